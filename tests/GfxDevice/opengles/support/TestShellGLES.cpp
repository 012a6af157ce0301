/*
 * The functions in the unnamed namespace become the shell's entry points and share one headless
 * EGL context and a few switches, all of them file-wide. Initialisation creates or reuses the
 * context, the later calls bind or report it, and the setters change what the next calls answer.
 */
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"

#include <memory>

#include "Runtime/GfxDevice/opengles/ShellGLES.h"
#include "tests/GfxDevice/opengles/support/HeadlessContextGLES.h"

namespace
{
std::unique_ptr<HeadlessContextGLES> s_Context;
int s_ContextMajor = 0;
bool s_Available = true;
bool s_Usable = true;
bool s_Recreated = false;
uint32_t s_Presents = 0;

bool InitMainDisplayRendering(int32_t level)
{
    if (!s_Available)
        return false;
    // Level 1 asks for ES 2 and any other level for ES 3.
    const int major = level == 1 ? 2 : 3;
    if (s_Context == nullptr || s_ContextMajor != major)
    {
        // Without this reset the new context would be built while the old one still exists.
        s_Context.reset();
        s_Context = std::make_unique<HeadlessContextGLES>(major);
        s_ContextMajor = major;
    }
    // No surface is bound, so drawing needs a framebuffer object.
    return s_Context->IsValid() && eglMakeCurrent(s_Context->GetDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE,
                                                  s_Context->GetContext()) == EGL_TRUE;
}

void* GetMainContext() { return s_Context != nullptr && s_Context->IsValid() ? s_Context->GetContext() : nullptr; }

bool MakeContextCurrent(void* context)
{
    // With no valid context, releasing it (null) still succeeds, while binding one fails.
    if (s_Context == nullptr || !s_Context->IsValid())
        return context == nullptr;
    return eglMakeCurrent(s_Context->GetDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          context != nullptr ? static_cast<EGLContext>(context) : EGL_NO_CONTEXT) == EGL_TRUE;
}

bool CheckContext(bool* recreated)
{
    *recreated = s_Recreated;
    s_Recreated = false;
    return s_Usable;
}

void NotifyPresent(const ShellPresentGLES&) { ++s_Presents; }
}

void InstallTestShellGLES()
{
    ShellSeamsGLES& shell = Seam<ShellSeamsGLES>();
    shell.initMainDisplayRendering = &InitMainDisplayRendering;
    shell.getMainScreenContext = &GetMainContext;
    shell.getRenderingContext = &GetMainContext;
    shell.makeContextCurrent = &MakeContextCurrent;
    shell.checkContext = &CheckContext;
    shell.notifyPresent = &NotifyPresent;
}

// Only the seams are emptied: the context, the switches and the present count carry over to the
// next test in the process.
void RemoveTestShellGLES() { Seam<ShellSeamsGLES>() = ShellSeamsGLES{}; }

void SetTestShellContextAvailableGLES(bool available) { s_Available = available; }

uint32_t GetTestShellPresentCountGLES() { return s_Presents; }

void SetTestShellContextCheckGLES(bool usable, bool recreated)
{
    s_Usable = usable;
    s_Recreated = recreated;
}

bool ReplaceTestShellContextGLES()
{
    if (s_Context == nullptr)
        return false;
    // As in initialisation, the old context is destroyed before its successor is built.
    s_Context.reset();
    s_Context = std::make_unique<HeadlessContextGLES>(s_ContextMajor);
    s_Usable = true;
    s_Recreated = true;
    return s_Context->IsValid();
}
