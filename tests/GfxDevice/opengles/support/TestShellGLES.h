#pragma once
// The application shell's OpenGL ES services for device tests: a headless
// Mesa context of the ES version the GL level asks for (kept for the
// process, made anew when another version is asked), presents counted, and
// a switch for a shell without any context. InstallTestShellGLES fills every
// entry of ShellSeamsGLES; RemoveTestShellGLES empties them again.

#include <cstdint>

void InstallTestShellGLES();
void RemoveTestShellGLES();
// false: initialisation finds no context.
void SetTestShellContextAvailableGLES(bool available);
// What the next context check answers: usable, and recreated since the last
// check (answered once).
void SetTestShellContextCheckGLES(bool usable, bool recreated);
// A lost context: the current one is destroyed with every GL object in it,
// a new one of the same version is made current, and the next context check
// answers usable and recreated. False when no new context could be made.
bool ReplaceTestShellContextGLES();
uint32_t GetTestShellPresentCountGLES();
