#include "Classes/Tavix/ContextGLES.h"

#include <EGL/egl.h>

void* TavixGetCurrentEAGLContext()
{
    const EGLContext context = eglGetCurrentContext();
    return context != EGL_NO_CONTEXT ? context : nullptr;
}
