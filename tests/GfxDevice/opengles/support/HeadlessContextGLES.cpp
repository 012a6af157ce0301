/*
 * Brings up EGL without a window and makes a GLES context current with no surface. Each failure
 * leaves m_Context at EGL_NO_CONTEXT, so callers must check IsValid before making GL calls.
 */
#include "tests/GfxDevice/opengles/support/HeadlessContextGLES.h"

#include <EGL/eglext.h>

HeadlessContextGLES::HeadlessContextGLES(int esMajor)
{
    // The function belongs to an EGL extension, so it is fetched at run time; null ends the setup.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return;
    m_Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (m_Display == EGL_NO_DISPLAY || !eglInitialize(m_Display, nullptr, nullptr))
    {
        // Resetting the display makes the destructor return early.
        m_Display = EGL_NO_DISPLAY;
        return;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       esMajor >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // With no matching config the context is still tried with a null one, which EGL accepts where
    // contexts without a config are supported.
    if (!eglChooseConfig(m_Display, configAttributes, &config, 1, &configCount) || configCount == 0)
        config = nullptr;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, esMajor, EGL_NONE};
    m_Context = eglCreateContext(m_Display, config, EGL_NO_CONTEXT, contextAttributes);
    // A context that cannot be made current is destroyed, so a valid object was current when its
    // constructor returned.
    if (m_Context != EGL_NO_CONTEXT && !eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context))
    {
        eglDestroyContext(m_Display, m_Context);
        m_Context = EGL_NO_CONTEXT;
    }
}

HeadlessContextGLES::~HeadlessContextGLES()
{
    if (m_Display == EGL_NO_DISPLAY)
        return;
    // Released first, because EGL puts off destroying a context that is still current.
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_Context != EGL_NO_CONTEXT)
        eglDestroyContext(m_Display, m_Context);
    // The display stays initialised: terminating it unloads the driver, whose
    // few process-lifetime blocks then show as leaks of an unknown module.
}
