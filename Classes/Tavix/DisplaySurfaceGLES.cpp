/*
 * Makes, hands out, reads back and destroys the main screen's OpenGL ES surface, and wraps the
 * shell's GL objects in engine surface records. InstallDisplaySurfaceGLES hooks creation,
 * destruction and the screenshot grab into the seams. Creation without a size picks one and calls
 * the sized version, which registers the screen, has its DisplayConnection build the surface and
 * makes the result the device's default target. The surface belongs to that connection and is
 * looked up anew on each call, so a pointer or framebuffer name obtained here must not be kept
 * across a destroy or re-creation.
 */
#include "Classes/Tavix/DisplaySurfaceGLES.h"

#include <algorithm>

#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/GlesHelper.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTargetsGLES.h"
#include "Runtime/GfxDevice/opengles/ShellGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/PlayerSettingsEntries.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
constexpr int32_t kDefaultWidth = 1024;
constexpr int32_t kDefaultHeight = 768;

// Null in two cases: no main screen is registered yet, or its connection has no surface at the
// moment.
TavixDisplaySurfaceGLES* MainSurface()
{
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main != nullptr ? main->surfaceGLES() : nullptr;
}

// Picks the framebuffer the engine draws into, the earliest stage that exists: multisampled, then
// target, then screen. With msaa 0, target 5 and screen 3 the result is 5; with msaa 7 it is 7.
GLuint EngineFramebuffer(const TavixDisplaySurfaceGLES& s)
{
    return s.msaaFramebuffer != 0 ? s.msaaFramebuffer : s.targetFramebuffer != 0 ? s.targetFramebuffer : s.screenFramebuffer;
}
}

RenderSurfaceBase* TavixCreateRenderSurfaceGLES(DeviceServicesGLES& device, RenderSurfaceBase* surface, bool isColor,
                                               GLuint texture, GLuint renderbuffer, uint32_t format,
                                               const ShellSurfaceDescGLES& desc)
{
    RenderSurfaceGLES* record = ToSurfaceGLES(surface);
    // A surface backed by a renderbuffer arrives with texture 0, so the last argument is false for
    // it.
    const TextureID textureID = RegisterShellSurfaceGLES(device.GetDevice(), record, texture, texture != 0);
    return CreateShellRenderSurfaceFromInternalGLES(device, record, isColor, kTexDim2D, textureID, renderbuffer, format,
                                                    0, desc);
}

RenderSurfaceBase* TavixInitRenderSurface(DeviceServicesGLES& device, RenderSurfaceBase* surface, bool isColor,
                                          const ShellSurfaceDescGLES& desc)
{
    GfxDevice& gfx = device.GetDevice();
    // The API check guards allocation alone; a record passed in is reset whichever API is
    // selected.
    if (surface == nullptr)
    {
        // A placeholder is made for the selected API only (OpenGL ES 2 or 3,
        // Metal): none without one.
        const int32_t api = TavixSelectedRenderingAPI();
        if (api != apiOpenGLES2 && api != apiOpenGLES3 && api != apiMetal)
            return nullptr;
        surface = gfx.AllocRenderSurface(isColor);
    }
    else if (surface->textureID != 0)
        gfx.DeleteTexture(surface->textureID);
    // The old texture has to be deleted before this point, because the reset below clears the
    // record's textureID and the texture could no longer be found through it.
    RenderSurfaceGLES* record = ToSurfaceGLES(surface);
    if (record == nullptr)
        return nullptr;
    *record = RenderSurfaceGLES{};
    // The reset has cleared every field, so whatever a placeholder needs is set again from here
    // on.
    record->samples = 1;
    record->dim = kTexDim2D;
    record->colorSurface = isColor ? 1 : 0;
    record->width = int32_t(desc.width);
    record->height = int32_t(desc.height);
    record->backBuffer = desc.backBuffer != 0 ? 1 : 0;
    record->flags = kSurfaceCreateNeverUsed;
    return record;
}

void TavixDestroyRenderSurface(DeviceServicesGLES& device, RenderSurfaceBase* surface)
{
    // Null is accepted and ignored, so callers can pass a surface that was never made.
    if (surface != nullptr)
        device.GetDevice().DeallocRenderSurface(surface);
}

void TavixSetFramebufferForSurfaceGLES(DeviceServicesGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                       GLuint framebuffer)
{
    RenderTargetSetupGLES setup;
    setup.Init(ToSurfaceGLES(color), ToSurfaceGLES(depth));
    device.GetTargets().RegisterFramebuffer(setup, framebuffer);
}

void TavixBindFramebufferGLES(DeviceServicesGLES& device, int32_t target, GLuint framebuffer)
{
    device.GetApi().BindFramebuffer(target, framebuffer);
}

bool TavixCreateMainDisplaySurfaceGLES(DeviceServicesGLES& device, int32_t width, int32_t height)
{
    ApiGLES& api = device.GetApi();
    // Feature level 1 selects OpenGL ES 2; every other level is treated as OpenGL ES 3.
    InitRenderingGLES(device, api.GetCaps().gles.featureLevel == 1 ? apiOpenGLES2 : apiOpenGLES3);
    RegisterHostMainScreen(width, height);
    // The dereference relies on the registration just above, which leaves a main display in place.
    DisplayConnection& main = *DisplayManager::Instance().mainDisplay();
    // The surface is made anew (a new context has none of the old objects);
    // whether screenshots come from it stays.
    const int32_t screenshots = main.surfaceGLES() != nullptr ? main.surfaceGLES()->screenshotEnabled : 0;
    main.destroySurface();
    // In field order: no multisampling, width and height of -1 for the screen's own size, no sRGB,
    // depth and stencil dropped when the player settings disable them, no texture cache.
    const RenderingSurfaceParams params{0, -1, -1, 0, TavixDisableDepthAndStencilBuffers() ? 1 : 0, 0};
    main.recreateSurface(device, params);
    TavixDisplaySurfaceGLES* surface = main.surfaceGLES();
    // A surface that could not be made gives framebuffer 0 and so takes the same failure path as
    // an incomplete one.
    const GLuint framebuffer = surface != nullptr ? EngineFramebuffer(*surface) : 0;
    if (framebuffer == 0 || !api.CheckFramebufferStatus(framebuffer, kFramebufferReportGLES))
    {
        ErrorString(FormatString("OpenGL ES: the main display's %dx%d framebuffer is not complete.", width, height));
        main.destroySurface();
        return false;
    }
    // The surface is not null here, since a nonzero framebuffer can only have come from one.
    surface->screenshotEnabled = screenshots;

    // The display is the context's default target from now on.
    RenderTargetsGLES& targets = device.GetTargets();
    targets.SetDefaultTarget(*ToSurfaceGLES(surface->engineColorBuffer), *ToSurfaceGLES(surface->engineDepthBuffer),
                             framebuffer);
    targets.ResetApplied();
    return true;
}

bool TavixCreateMainDisplaySurfaceGLES(DeviceServicesGLES& device)
{
    // Both dimensions must be positive: a registered 0 x 600 screen is passed over and the screen
    // manager is asked next.
    if (const DisplayConnection* main = DisplayManager::Instance().mainDisplay())
        if (main->screenWidth() > 0 && main->screenHeight() > 0)
            return TavixCreateMainDisplaySurfaceGLES(device, main->screenWidth(), main->screenHeight());
    const ScreenManager* screen = GetScreenManagerPtr();
    const bool sized = screen != nullptr && screen->GetWidth() > 0 && screen->GetHeight() > 0;
    return TavixCreateMainDisplaySurfaceGLES(device, sized ? screen->GetWidth() : kDefaultWidth,
                                             sized ? screen->GetHeight() : kDefaultHeight);
}

// The device argument is unused; the connection destroys its surface through the device it was
// made with.
void TavixDestroyMainDisplaySurfaceGLES(DeviceServicesGLES&)
{
    if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
        main->destroySurface();
}

RenderSurfaceBase* TavixGetMainDisplayColorSurface()
{
    const TavixDisplaySurfaceGLES* surface = MainSurface();
    return surface != nullptr ? surface->engineColorBuffer : nullptr;
}

RenderSurfaceBase* TavixGetMainDisplayDepthSurface()
{
    const TavixDisplaySurfaceGLES* surface = MainSurface();
    return surface != nullptr ? surface->engineDepthBuffer : nullptr;
}

GLuint TavixGetMainDisplayFramebufferGLES()
{
    const TavixDisplaySurfaceGLES* surface = MainSurface();
    return surface != nullptr ? EngineFramebuffer(*surface) : 0;
}

// The flag is stored in the surface, so without one the call has no effect. Successful re-creation
// carries it over.
void TavixEnableMainDisplayScreenshots()
{
    if (TavixDisplaySurfaceGLES* surface = MainSurface())
        surface->screenshotEnabled = 1;
}

bool ReadDisplayFramebufferGLES(DeviceServicesGLES& device, GLuint framebuffer, int32_t width, int32_t height,
                                std::vector<uint8_t>& rgba)
{
    if (width <= 0 || height <= 0)
        return false;
    // Four bytes per RGBA pixel, widened before multiplying so large sizes do not overflow
    // int32_t. A row is a multiple of 4 bytes, so GL's default pack alignment adds no padding.
    const size_t row = size_t(width) * 4;
    rgba.resize(row * size_t(height));
    ApiGLES& api = device.GetApi();
    // The read binding is saved and put back after the read, so the caller's framebuffer state is
    // unchanged.
    const GLuint previous = api.GetFramebufferBinding(1);
    api.BindFramebuffer(1, framebuffer);
    api.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    api.BindFramebuffer(1, previous);
    // Flips the image in place by swapping rows from the outside in. With height 5, rows 0 and 4
    // swap, then 1 and 3; row 2 stays.
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba.begin() + ptrdiff_t(size_t(top) * row), rgba.begin() + ptrdiff_t(size_t(top + 1) * row),
                         rgba.begin() + ptrdiff_t(size_t(bottom) * row));
    return true;
}

bool TavixGrabMainDisplayGLES(int32_t superSize, ScreenshotImage& image)
{
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const TavixDisplaySurfaceGLES* surface = main != nullptr ? main->surfaceGLES() : nullptr;
    if (surface == nullptr || main->device() == nullptr)
    {
        ErrorString("Screenshot: there is no OpenGL ES display to read");
        return false;
    }
    if (superSize > 1)
        WarningString(FormatString("Screenshot: super-size %d is not rendered; the display is read at its own size",
                                   superSize));
    image.width = int32_t(surface->renderWidth);
    image.height = int32_t(surface->renderHeight);
    // Unlike EngineFramebuffer, this leaves out msaaFramebuffer, because glReadPixels cannot read
    // a multisampled framebuffer.
    const GLuint framebuffer = surface->targetFramebuffer != 0 ? surface->targetFramebuffer : surface->screenFramebuffer;
    return ReadDisplayFramebufferGLES(*main->device(), framebuffer, image.width, image.height, image.rgba);
}

void InstallDisplaySurfaceGLES()
{
    if (Seam<ScreenshotSeams>().grabScreenshot == nullptr)
        Seam<ScreenshotSeams>().grabScreenshot = &TavixGrabMainDisplayGLES;
    ShellSeamsGLES& shell = Seam<ShellSeamsGLES>();
    // A lambda is used because the creation function is overloaded; it calls the version that
    // finds the size itself.
    if (shell.createMainDisplaySurface == nullptr)
        shell.createMainDisplaySurface = [](DeviceServicesGLES& device) {
            return TavixCreateMainDisplaySurfaceGLES(device);
        };
    if (shell.destroyMainDisplaySurface == nullptr)
        shell.destroyMainDisplaySurface = [](DeviceServicesGLES& device) {
            // Covers external screens too, whose surfaces may share this device, and not just the
            // main display's.
            DisplayManager::Instance().destroySurfacesOf(device);
        };
}
