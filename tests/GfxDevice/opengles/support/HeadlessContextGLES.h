#pragma once
// A GL context of Mesa's software renderer without a window: the EGL
// surfaceless platform, no surface, made current on the calling thread for
// its lifetime. The surfaceless context has no default framebuffer.

#include <EGL/egl.h>

class HeadlessContextGLES
{
public:
    // esMajor 2 or 3. Under MESA_GLES_VERSION_OVERRIDE=2.0 only 2 succeeds.
    explicit HeadlessContextGLES(int esMajor);
    ~HeadlessContextGLES();
    HeadlessContextGLES(const HeadlessContextGLES&) = delete;
    HeadlessContextGLES& operator=(const HeadlessContextGLES&) = delete;

    bool IsValid() const { return m_Context != EGL_NO_CONTEXT; }
    EGLContext GetContext() const { return m_Context; }
    EGLDisplay GetDisplay() const { return m_Display; }

private:
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
};
