/*
 * Keeps the main display's Metal queue, textures and surface records in one static,
 * s_MetalDisplay, and plugs them into the engine's shell table. InstallHostMetal fills the table,
 * and the engine drives the display through it. A frame starts by making whatever textures are
 * missing and pointing the colour and depth records at them. It ends in PresentMetalFrame, which
 * presents and commits, then moves the drawable to lastPresented, the texture screenshots read.
 * Destruction empties the static, and the next frame start sets the display up again.
 */
#include "Classes/Tavix/DisplaySurfaceMetal.h"

#include <cstring>

#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/DisplaySurfaceGLES.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/HostWindow.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/TavixAppController.h"
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/ShellMetal.h"
#include "Runtime/Platform/Metal/ReplayGLES/ReplayGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
constexpr int32_t kMetalDefaultWidth = 1024;
constexpr int32_t kMetalDefaultHeight = 768;

// The queue and the textures are counted references, while the two surface records are plain
// pointers that live from frame to frame until TavixDestroyMainDisplayMTL gives them back to the
// device.
struct HostMetalDisplay
{
    MetalRef<MTLCommandQueue> queue;
    MetalRef<MTLTexture> drawable;       // the frame's layer texture
    // With the quality level's anti-aliasing: the samples the frame is
    // drawn into, resolved into the drawable (depth has as many samples).
    MetalRef<MTLTexture> multisampled;
    // The count that multisampled and depth were made with; at 1 there is no multisampled texture
    // and the drawable is drawn into directly.
    int32_t sampleCount = 1;
    MetalRef<MTLTexture> depth;
    MetalRef<MTLTexture> lastPresented;
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    MetalFinalBlitState blit;
    int32_t width = 0;
    int32_t height = 0;
};

HostMetalDisplay s_MetalDisplay;

bool IsMetalSelected() { return IsRenderingAPISelected() && TavixSelectedRenderingAPI() == apiMetal; }

// A source counts only when both its sides are positive, so a width from one is never paired with
// a height from another. With a main display of 800 by 0 and a screen manager at 2048 by 1536 the
// result is 2048 by 1536; with neither usable it is 1024 by 768.
void MetalDisplaySize(int32_t& width, int32_t& height)
{
    if (const DisplayConnection* main = DisplayManager::Instance().mainDisplay())
        if (main->screenWidth() > 0 && main->screenHeight() > 0)
        {
            width = main->screenWidth();
            height = main->screenHeight();
            return;
        }
    const ScreenManager* screen = GetScreenManagerPtr();
    const bool sized = screen != nullptr && screen->GetWidth() > 0 && screen->GetHeight() > 0;
    width = sized ? screen->GetWidth() : kMetalDefaultWidth;
    height = sized ? screen->GetHeight() : kMetalDefaultHeight;
}

// The caller owns the returned texture: the new call hands over one reference, which the callers
// pass to Adopt rather than retain again.
MTLTexture* NewMetalDisplayTexture(MTLPixelFormat format, int32_t width, int32_t height, int32_t samples = 1)
{
    MTLTextureDescriptor* descriptor = new MTLTextureDescriptor();
    descriptor->width = uint64_t(width);
    descriptor->height = uint64_t(height);
    descriptor->pixelFormat = format;
    if (samples > 1)
    {
        descriptor->textureType = MTLTextureType2DMultisample;
        descriptor->sampleCount = uint64_t(samples);
    }
    descriptor->usage = MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead;
    MTLTexture* texture = GetMetalSystemDefaultDevice()->newTextureWithDescriptor(descriptor);
    descriptor->release();
    return texture;
}

RenderSurfaceBase* SetMetalDisplaySurface(RenderSurfaceBase* surface, bool isColor, MTLTexture* texture,
                                          MTLTexture* second, int32_t width, int32_t height)
{
    // The count is read from the texture itself, so the record cannot disagree with it: a 4-sample
    // texture gives 4, a null or single-sampled one gives 1.
    const int32_t samples = texture != nullptr && texture->sampleCount() > 1 ? int32_t(texture->sampleCount()) : 1;
    const MetalSurfaceDesc desc = {width, height, 1, samples, 1};
    const TextureID id = MetalSurfaceTextureID(surface, texture);
    surface = MetalFillRenderSurface(surface, isColor, kTexDim2D, id, MTLPixelFormatInvalid, 0, desc);
    if (surface == nullptr)
        return nullptr;
    // The display's own surfaces: targets of the back buffer, which the
    // engine draws unflipped (render textures are drawn flipped).
    surface->backBuffer = 1;
    RenderSurfaceMetal* metal = AsMetalSurface(surface);
    // The new textures are retained before the old ones are released, because a later frame may
    // set the same texture again; the other order could drop its last reference and then use it.
    MetalRetain(texture);
    MetalRetain(second);
    MetalRelease(metal->texture);
    MetalRelease(metal->secondTexture);
    metal->texture = texture;
    metal->secondTexture = second;
    return surface;
}

void InitMetalMainDisplay()
{
    // Nothing here runs Metal's shaders: the frames' draws are replayed on
    // Mesa's OpenGL ES, so presented frames hold their pixels.
    StartMetalReplayGLES();
    // A second call keeps the existing queue but reads the display size again.
    if (!s_MetalDisplay.queue)
        s_MetalDisplay.queue.Adopt(GetMetalSystemDefaultDevice()->newCommandQueue());
    MetalDisplaySize(s_MetalDisplay.width, s_MetalDisplay.height);
}

void GetMetalScreenSize(uint32_t* width, uint32_t* height)
{
    int32_t w = 0, h = 0;
    MetalDisplaySize(w, h);
    *width = uint32_t(w);
    *height = uint32_t(h);
}

MTLDevice* HostMetalDevice() { return static_cast<MTLDevice*>(TavixGetMetalDevice()); }
MetalBundle* HostMetalBundle() { return static_cast<MetalBundle*>(TavixGetMetalBundle()); }

// The order is fixed: the present is recorded in the command buffer before the commit, since a
// committed buffer takes no more work; lastPresented is set before the screenshot that reads it;
// the autorelease pool is drained last.
void PresentMetalFrame(const MetalFrameStats& frame)
{
    if (MTLCommandBuffer* buffer = TavixGetCurrentCommandBufferMTL())
        if (s_MetalDisplay.drawable)
            buffer->presentDrawable(s_MetalDisplay.drawable.Get());
    TavixCommitFrameMTL();
    s_MetalDisplay.lastPresented = s_MetalDisplay.drawable;
    // A drawable is shown once: the next frame takes a new one.
    s_MetalDisplay.drawable.Reset();
    TavixFrameStats stats = {};
    stats.fixedStepCount = frame.fixedStepCount;
    stats.drawStats = frame.stats;
    const ShellFrameFlags& flags = GetShellFrameFlags();
    if (!flags.skipPresent && !flags.quitting && IsScreenshotRequested())
        CaptureScreenshot();
    TavixNotifyPresent(stats);
    MetalDrainAutoreleasePool();
}

// Copies the last presented texture into image. The super-size argument is ignored, so the picture
// has the drawable's size. Before the first present it fails and leaves image untouched.
bool GrabMetalMainDisplay(int32_t, ScreenshotImage& image)
{
    MTLTexture* texture = s_MetalDisplay.lastPresented.Get();
    if (texture == nullptr)
    {
        ErrorString("Screenshot: there is no presented Metal frame to read");
        return false;
    }
    image.width = int32_t(texture->width());
    image.height = int32_t(texture->height());
    // Four bytes a pixel with packed rows: 1024 by 768 gives rows of 4096 bytes and 3145728 bytes
    // in all. The casts come before the products, so they are not computed in 32 bits.
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    if (!texture->getBytes(image.rgba.data(), uint64_t(image.width) * 4, MTLRegionMake2D(0, 0, texture->width(), texture->height()), 0))
        return false;
    // BGRA rows, top first: the image wants RGBA, top first.
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        std::swap(image.rgba[i], image.rgba[i + 2]);
    return true;
}

// The screenshot table as it stood before InstallHostMetal put GrabMainDisplay into it; grabs are
// forwarded to it when Metal is not selected.
ScreenshotSeams s_GLESScreenshots;

// The API is looked up at each grab, not at installation, so the seam can be installed before an
// API has been chosen.
bool GrabMainDisplay(int32_t superSize, ScreenshotImage& image)
{
    if (IsMetalSelected())
        return GrabMetalMainDisplay(superSize, image);
    return s_GLESScreenshots.grabScreenshot != nullptr && s_GLESScreenshots.grabScreenshot(superSize, image);
}
}

MTLCommandQueue* TavixGetMainDisplayCommandQueue() { return s_MetalDisplay.queue.Get(); }

void TavixStartDisplayFrameRenderingMTL()
{
    if (!s_MetalDisplay.queue)
        InitMetalMainDisplay();
    // The quality level's anti-aliasing, as the OpenGL ES display takes it.
    const int32_t antiAliasing = TavixGetAntiAliasing(0);
    const int32_t sampleCount = antiAliasing >= 2 ? antiAliasing : 1;
    if (sampleCount != s_MetalDisplay.sampleCount)
    {
        // Colour and depth attachments of a pass must have equal sample counts, so both textures
        // are dropped together and made again below. Going from 1 to 4 samples keeps the drawable,
        // which is single-sampled in either case.
        s_MetalDisplay.multisampled.Reset();
        s_MetalDisplay.depth.Reset();
        s_MetalDisplay.sampleCount = sampleCount;
    }
    const int32_t width = s_MetalDisplay.width, height = s_MetalDisplay.height;
    if (!s_MetalDisplay.drawable)
        s_MetalDisplay.drawable.Adopt(NewMetalDisplayTexture(MTLPixelFormatBGRA8Unorm, width, height));
    if (sampleCount > 1 && !s_MetalDisplay.multisampled)
        s_MetalDisplay.multisampled.Adopt(NewMetalDisplayTexture(MTLPixelFormatBGRA8Unorm, width, height, sampleCount));
    if (!s_MetalDisplay.depth)
        s_MetalDisplay.depth.Adopt(NewMetalDisplayTexture(MTLPixelFormatDepth32Float, width, height, sampleCount));
    // With anti-aliasing the record's main texture is the multisampled one and the drawable goes
    // in as the second, where the samples are resolved to; otherwise the drawable is drawn into
    // directly.
    if (sampleCount > 1)
        s_MetalDisplay.colorSurface =
            TavixSetColorSurfaceMTL(s_MetalDisplay.colorSurface, s_MetalDisplay.multisampled.Get(),
                                    s_MetalDisplay.drawable.Get(), width, height);
    else
        s_MetalDisplay.colorSurface =
            TavixSetColorSurfaceMTL(s_MetalDisplay.colorSurface, s_MetalDisplay.drawable.Get(), nullptr, width, height);
    s_MetalDisplay.depthSurface = TavixSetDepthSurfaceMTL(s_MetalDisplay.depthSurface, s_MetalDisplay.depth.Get(),
                                                          nullptr, s_MetalDisplay.width, s_MetalDisplay.height);
}

RenderSurfaceBase* TavixGetMainDisplayColorSurfaceMTL() { return s_MetalDisplay.colorSurface; }
RenderSurfaceBase* TavixGetMainDisplayDepthSurfaceMTL() { return s_MetalDisplay.depthSurface; }

RenderSurfaceBase* TavixSetColorSurfaceMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* second,
                                           int32_t width, int32_t height)
{
    return SetMetalDisplaySurface(surface, true, texture, second, width, height);
}

RenderSurfaceBase* TavixSetDepthSurfaceMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* second,
                                           int32_t width, int32_t height)
{
    return SetMetalDisplaySurface(surface, false, texture, second, width, height);
}

void TavixBeginMainDisplayFrameMetal()
{
    TavixStartDisplayFrameRenderingMTL();
    TavixStartFrameMTL(s_MetalDisplay.colorSurface, s_MetalDisplay.depthSurface);
}

void TavixCommitFrameMTL()
{
    if (MTLCommandBuffer* buffer = TavixPrepareCommitFrameMTL())
        buffer->commit();
}

void TavixBlitToDisplaySurfaceMTL(RenderSurfaceBase* source, TextureID backBufferTexture)
{
    GfxDeviceMetal* device = GetRealGfxDeviceMetal();
    if (device != nullptr)
        MetalBlitToDisplaySurface(s_MetalDisplay.blit, *device, source, s_MetalDisplay.colorSurface,
                                  s_MetalDisplay.depthSurface, backBufferTexture);
}

MTLTexture* TavixGetLastPresentedDrawableMTL() { return s_MetalDisplay.lastPresented.Get(); }

void TavixDestroyMainDisplayMTL(GfxDevice& device)
{
    // The records go first, through the device, while the textures they point at are still held by
    // the static.
    for (RenderSurfaceBase** surface : {&s_MetalDisplay.colorSurface, &s_MetalDisplay.depthSurface})
        if (*surface != nullptr)
        {
            device.DestroyRenderSurfacePlatform(*surface);
            device.DeallocRenderSurface(*surface);
            *surface = nullptr;
        }
    s_MetalDisplay.blit.Reset();
    s_MetalDisplay.drawable.Reset();
    s_MetalDisplay.multisampled.Reset();
    s_MetalDisplay.sampleCount = 1;
    s_MetalDisplay.depth.Reset();
    s_MetalDisplay.lastPresented.Reset();
    // An empty queue makes the next frame start run InitMetalMainDisplay, which also starts the
    // replay that is stopped here.
    s_MetalDisplay.queue.Reset();
    StopMetalReplayGLES();
}

void InstallHostMetal()
{
    ShellSeamsMetal& shell = Seam<ShellSeamsMetal>();
    shell.initMainDisplayRendering = &InitMetalMainDisplay;
    shell.getScreenSize = &GetMetalScreenSize;
    shell.getMetalDevice = &HostMetalDevice;
    shell.getMetalBundle = &HostMetalBundle;
    shell.getMainDisplayCommandQueue = &TavixGetMainDisplayCommandQueue;
    shell.startDisplayFrameRendering = &TavixStartDisplayFrameRenderingMTL;
    shell.getMainDisplayColorSurface = &TavixGetMainDisplayColorSurfaceMTL;
    shell.getMainDisplayDepthSurface = &TavixGetMainDisplayDepthSurfaceMTL;
    shell.notifyPresent = &PresentMetalFrame;
    shell.systemAtLeast81 = [] { return GetShellOSVersionFlags().ios81orNewer; };
    shell.getPhysicalMemoryMB = [] { return int32_t(1024); };
    shell.destroyMainDisplaySurfaces = &TavixDestroyMainDisplayMTL;
    // Screenshots read the display of the API that runs.
    ScreenshotSeams& screenshots = Seam<ScreenshotSeams>();
    // Without this test a second call would save GrabMainDisplay as its own fallback, and a
    // screenshot on OpenGL ES would call itself without end.
    if (screenshots.grabScreenshot != &GrabMainDisplay)
    {
        s_GLESScreenshots = screenshots;
        if (s_GLESScreenshots.grabScreenshot == nullptr)
            s_GLESScreenshots.grabScreenshot = &TavixGrabMainDisplayGLES;
        screenshots.grabScreenshot = &GrabMainDisplay;
    }
}
