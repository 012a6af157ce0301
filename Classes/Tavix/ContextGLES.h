#pragma once
// The host's OpenGL ES context query: the EGL context current on the calling
// thread, which the OpenGL ES back end records as its context (ApiGLES at
// construction, initialisation and every state reset). InstallHostGraphics
// hands it to the back end. Any thread.

void* TavixGetCurrentEAGLContext();
