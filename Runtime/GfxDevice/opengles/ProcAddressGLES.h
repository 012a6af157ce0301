#pragma once
// How the OpenGL ES back end finds GL functions by name.
//
// Two lookups, both replaceable (tests install a scripted driver):
// - the exported lookup finds a function the GL library exports under that
//   name: by default a symbol lookup in the program's own global namespace
//   (the program links libGLESv2, so every core ES name is there);
// - the extension lookup is the driver's loader (eglGetProcAddress by
//   default). It answers something for every name, even one the driver does
//   not have, so ApiGLES asks it only for a name whose extension the current
//   context reports, and only when the exported lookup found nothing.
//
// Threads: lookups may run on any thread (the global namespace is opened once
// under a one-time initialisation); SetGLProcLookups is for start-up and
// tests, before any lookup runs concurrently.

typedef void* (*GLProcLookup)(const char* name);

struct GLProcLookupsGLES
{
    GLProcLookup exported = nullptr;   // null: the default
    GLProcLookup extension = nullptr;  // null: the default
};

// Installs the lookups; a null record (or null member) restores the default.
void SetGLProcLookups(const GLProcLookupsGLES* lookups);

// The exported function of that name, or null.
void* GetGLProcAddress(const char* name);
// The driver loader's answer for the name (never trust it for a name whose
// extension the context does not report).
void* GetGLExtensionProcAddress(const char* name);
