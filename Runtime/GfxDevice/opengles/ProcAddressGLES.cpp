/*
 * Finds GL entry points by name, through whichever pair of lookups is installed in one shared
 * record. A null member falls through to the built-in way: dlsym on the program's own handle for
 * exported names, eglGetProcAddress for extensions.
 */
#include "Runtime/GfxDevice/opengles/ProcAddressGLES.h"

#include <EGL/egl.h>
#include <dlfcn.h>

namespace
{
GLProcLookupsGLES s_Lookups;

void* ProgramNamespace()
{
    // Opened once; a function-local static is initialised thread-safely.
    static void* const s_Handle = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    return s_Handle;
}

void* DefaultExportedLookup(const char* name)
{
    void* handle = ProgramNamespace();
    // Some platforms read a null handle in dlsym as their default search scope, so a failed dlopen
    // is answered with null here.
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

void* DefaultExtensionLookup(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
}

void SetGLProcLookups(const GLProcLookupsGLES* lookups)
{
    s_Lookups = lookups != nullptr ? *lookups : GLProcLookupsGLES();
}

void* GetGLProcAddress(const char* name)
{
    if (name == nullptr)
        return nullptr;
    return s_Lookups.exported != nullptr ? s_Lookups.exported(name) : DefaultExportedLookup(name);
}

void* GetGLExtensionProcAddress(const char* name)
{
    if (name == nullptr)
        return nullptr;
    return s_Lookups.extension != nullptr ? s_Lookups.extension(name) : DefaultExtensionLookup(name);
}
