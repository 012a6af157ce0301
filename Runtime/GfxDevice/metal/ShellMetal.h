#pragma once
// What the Metal device asks of the application shell: the Metal device and
// bundle it created, the main display's command queue, drawable and
// surfaces, the present, and a few facts about the system. The shell (the
// host, Classes/Tavix) fills the entries at start-up; without an entry the
// device takes the fallback noted beside it.
//
// Threads: the main thread.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Utilities/Seam.h"

class MTLDevice;
class MTLCommandQueue;
class MetalBundle;
struct RenderSurfaceBase;
class GfxDevice;

// The frame the shell is asked to present: the player loop's timings and
// the device's statistics of the frame.
struct MetalFrameStats
{
    int64_t playerLoopSums[7];
    int32_t fixedStepCount;
    GfxDrawStats stats;
};

TAVIX_SEAMS(ShellSeamsMetal,
    // Sets up rendering of the main display (its Metal layer). Without it:
    // nothing to set up.
    void (*initMainDisplayRendering)();
    // The screen size last reported; without it 0 x 0.
    void (*getScreenSize)(uint32_t* width, uint32_t* height);
    // The MTLDevice the shell created at API selection, and the framework
    // bundle; null when Metal is off (then no Metal device is created).
    MTLDevice* (*getMetalDevice)();
    MetalBundle* (*getMetalBundle)();
    // The main display's command queue; null without a display.
    MTLCommandQueue* (*getMainDisplayCommandQueue)();
    // Acquires each display's next drawable and refreshes its surfaces.
    void (*startDisplayFrameRendering)();
    // The main display's colour and depth surface records (the current
    // drawable's textures).
    RenderSurfaceBase* (*getMainDisplayColorSurface)();
    RenderSurfaceBase* (*getMainDisplayDepthSurface)();
    // Presents the frame (final blit, presentDrawable:).
    void (*notifyPresent)(const MetalFrameStats& frame);
    // Whether the system is 8.1 or later (stencil face order); without it true.
    bool (*systemAtLeast81)();
    // Physical memory in MB; without it 1024.
    int32_t (*getPhysicalMemoryMB)();
    // The device is going: the shell releases the display surfaces it made
    // with it.
    void (*destroyMainDisplaySurfaces)(GfxDevice& device);
)
