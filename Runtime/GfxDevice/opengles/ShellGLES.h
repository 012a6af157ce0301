#pragma once
// What the OpenGL ES device asks of the application shell: its GL contexts,
// the main display's surfaces and its present. The shell (the host, Classes/Tavix)
// fills the entries at start-up; the device calls them at the moments its
// initialisation, frames, thread moves and destruction fix.
//
// Contexts are the shell's opaque handles (an EGL context here); the device
// only passes them back.
//
// Threads: the thread that owns the device.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Utilities/Seam.h"

class DeviceServicesGLES;

// The frame the shell is asked to present.
struct ShellPresentGLES
{
    GfxDrawStats stats;  // the statistics of the frame just ended
};

TAVIX_SEAMS(ShellSeamsGLES,
    // Sets up rendering for the main display at the GL level (1 ES 2.0, 2-4
    // ES 3.x, 6-13 desktop) and makes its context current on the calling
    // thread; false when no main context exists. Without the entry there is
    // no context and the device cannot be initialised.
    bool (*initMainDisplayRendering)(int32_t level);
    // The main display's context, and the context the shell renders with
    // (the main one on this platform); null when none.
    void* (*getMainScreenContext)();
    void* (*getRenderingContext)();
    // Makes the context current on the calling thread (null: none current).
    bool (*makeContextCurrent)(void* context);
    // Whether the current context can be used, and (recreated) whether the
    // shell had to make it anew since the last question.
    bool (*checkContext)(bool* recreated);
    // The main display's framebuffer and surfaces, made once the device's
    // GL objects exist (and registered as the default render target); false
    // when they cannot be made. Destroyed again while the main context is
    // current, before the device's render-target state goes. The device is
    // handed in: it is not installed yet while it initialises.
    bool (*createMainDisplaySurface)(DeviceServicesGLES& device);
    void (*destroyMainDisplaySurface)(DeviceServicesGLES& device);
    // Presents the frame (the shell copies the display's framebuffer out and
    // swaps, where it has a window).
    void (*notifyPresent)(const ShellPresentGLES& frame);
)
