/*
 * Keeps one OpenGL ES context on an EGL display without a window and lends it to the graphics
 * device through ShellSeamsGLES. TavixInitMainDisplayRendering opens the display if need be,
 * creates or reuses the context for the level's ES version and makes it current without a surface.
 * The display, the context and its version are shared by the process and not locked, while the
 * context the shell last bound is remembered per thread.
 */
#include "Classes/Tavix/ContextGLES.h"

#include <atomic>

#include "Classes/Tavix/RenderSurfaceEntries.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ShellGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
EGLDisplay s_Display = EGL_NO_DISPLAY;
EGLContext s_MainContext = EGL_NO_CONTEXT;
int32_t s_MainContextMajor = 0;
bool s_Available = true;
// Counted by the thread that presents (the render thread when threaded),
// read by the main thread.
std::atomic<uint32_t> s_PresentedFrames{0};
thread_local void* s_ShellCurrentContext = nullptr;

bool InitDisplay()
{
    if (s_Display != EGL_NO_DISPLAY)
        return true;
    // The platform call is an extension, so its address is looked up at run time and may be null.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return false;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return false;
    // The display stays initialised for the process: terminating it unloads
    // the driver while its process-lifetime blocks are still in use.
    s_Display = display;
    return true;
}

EGLContext CreateContext(int32_t major)
{
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       major >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // A null config asks EGL for a context without one, which suits rendering without a surface
    // where the driver offers such contexts. Where it does not, eglCreateContext fails and the
    // caller logs the error.
    if (!eglChooseConfig(s_Display, configAttributes, &config, 1, &configCount) || configCount == 0)
        config = nullptr;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, major, EGL_NONE};
    return eglCreateContext(s_Display, config, EGL_NO_CONTEXT, contextAttributes);
}
}

void* TavixGetCurrentEAGLContext()
{
    const EGLContext context = eglGetCurrentContext();
    return context != EGL_NO_CONTEXT ? context : nullptr;
}

bool TavixCreateMainContextGLES(int32_t major)
{
    if (!s_Available || (major != 2 && major != 3) || !InitDisplay())
        return false;
    // A context's ES version is fixed at creation, so another version needs a new context. Asking
    // for 2 while an ES 3 context exists releases it on this thread, destroys it and creates
    // another; asking for 3 again skips both blocks and returns true.
    if (s_MainContext != EGL_NO_CONTEXT && s_MainContextMajor != major)
    {
        TavixMakeContextCurrentGLES(nullptr);
        eglDestroyContext(s_Display, s_MainContext);
        s_MainContext = EGL_NO_CONTEXT;
    }
    if (s_MainContext == EGL_NO_CONTEXT)
    {
        s_MainContext = CreateContext(major);
        if (s_MainContext == EGL_NO_CONTEXT)
        {
            ErrorString(FormatString("EGL: no OpenGL ES %d context (error 0x%x)", int(major), unsigned(eglGetError())));
            return false;
        }
        s_MainContextMajor = major;
    }
    return true;
}

bool TavixInitMainDisplayRendering(int32_t level)
{
    // Moving from level 2 to level 4 keeps the context, both being ES 3, while going back to level
    // 1 replaces it.
    if (level < 1 || level > 4 || !TavixCreateMainContextGLES(level == 1 ? 2 : 3))
        return false;
    return TavixMakeContextCurrentGLES(s_MainContext);
}

void* TavixGetMainScreenContextGLES() { return s_MainContext != EGL_NO_CONTEXT ? s_MainContext : nullptr; }

void* TavixGetRenderingContextGLES() { return TavixGetMainScreenContextGLES(); }

bool TavixMakeContextCurrentGLES(void* context)
{
    // Before a display exists there is nothing to release, so null succeeds and a real context
    // fails, without an EGL call.
    if (s_Display == EGL_NO_DISPLAY)
        return context == nullptr;
    const EGLContext egl = context != nullptr ? static_cast<EGLContext>(context) : EGL_NO_CONTEXT;
    if (eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl) != EGL_TRUE)
        return false;
    // Written only after EGL agreed, so a failed call leaves the record at the earlier context.
    // Calling eglMakeCurrent directly would leave the record out of date.
    s_ShellCurrentContext = context;
    return true;
}

void* TavixGetShellCurrentContextGLES()
{
    return s_ShellCurrentContext;
}

bool TavixCheckContextGLES(bool* recreated)
{
    if (recreated != nullptr)
        *recreated = false;
    return true;
}

void TavixPresentFrameGLES(const ShellPresentGLES& frame) { TavixPresentWithFrameStats(frame.stats); }
// Relaxed order is enough, as the count publishes no other data; it wraps to zero after 2^32
// frames.
void CountHostPresentedFrame() { s_PresentedFrames.fetch_add(1, std::memory_order_relaxed); }

uint32_t GetHostPresentedFrameCount() { return s_PresentedFrames.load(std::memory_order_relaxed); }

void DestroyHostContextGLES()
{
    if (s_Display == EGL_NO_DISPLAY)
        return;
    // A context keeps references of its own to what it last drew with,
    // whatever names were deleted (the multisampled display's colour buffer,
    // read by the last present's resolve, until the next clear or draw):
    // only destroying the context gives them back. It must not be current
    // when destroyed, or EGL only marks it.
    TavixMakeContextCurrentGLES(nullptr);
    if (s_MainContext != EGL_NO_CONTEXT)
        eglDestroyContext(s_Display, s_MainContext);
    s_MainContext = EGL_NO_CONTEXT;
    s_MainContextMajor = 0;
    eglReleaseThread();
}

void SetHostContextAvailableGLES(bool available) { s_Available = available; }

// Fills only the seams that are still empty, so entries installed earlier win; the context query
// is set at each call.
void InstallHostContextGLES()
{
    SetCurrentContextQueryGLES(&TavixGetCurrentEAGLContext);
    ShellSeamsGLES& shell = Seam<ShellSeamsGLES>();
    if (shell.initMainDisplayRendering == nullptr)
        shell.initMainDisplayRendering = &TavixInitGLESContext;
    if (shell.getMainScreenContext == nullptr)
        shell.getMainScreenContext = &TavixGetMainScreenContextGLES;
    if (shell.getRenderingContext == nullptr)
        shell.getRenderingContext = &TavixGetRenderingContextGLES;
    if (shell.makeContextCurrent == nullptr)
        shell.makeContextCurrent = &TavixMakeContextCurrentGLES;
    if (shell.checkContext == nullptr)
        shell.checkContext = &TavixCheckContextGLES;
    if (shell.notifyPresent == nullptr)
        shell.notifyPresent = &TavixPresentFrameGLES;
}
