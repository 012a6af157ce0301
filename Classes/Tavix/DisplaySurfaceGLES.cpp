#include "Classes/Tavix/DisplaySurfaceGLES.h"

#include <algorithm>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTargetsGLES.h"
#include "Runtime/GfxDevice/opengles/ShellGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/ScreenManager/ScreenManager.h"

namespace
{
constexpr int32_t kDefaultWidth = 1024;
constexpr int32_t kDefaultHeight = 768;

struct MainDisplayGLES
{
    GLuint framebuffer = 0;
    GLuint colorRenderbuffer = 0;
    GLuint depthRenderbuffer = 0;
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
};
MainDisplayGLES s_Display;

void DeleteDisplayObjects(ApiGLES& api)
{
    if (s_Display.framebuffer != 0)
        api.DeleteFramebuffer(s_Display.framebuffer, 0);
    if (s_Display.colorRenderbuffer != 0)
        api.DeleteRenderbuffer(s_Display.colorRenderbuffer);
    if (s_Display.depthRenderbuffer != 0)
        api.DeleteRenderbuffer(s_Display.depthRenderbuffer);
    s_Display.framebuffer = s_Display.colorRenderbuffer = s_Display.depthRenderbuffer = 0;
}
}

RenderSurfaceBase* TavixCreateRenderSurfaceGLES(DeviceServicesGLES& device, RenderSurfaceBase* surface, bool isColor,
                                               GLuint texture, GLuint renderbuffer, uint32_t format,
                                               const ShellSurfaceDescGLES& desc)
{
    RenderSurfaceGLES* record = ToSurfaceGLES(surface);
    const TextureID textureID = RegisterShellSurfaceGLES(device.GetDevice(), record, texture, texture != 0);
    return CreateShellRenderSurfaceFromInternalGLES(device, record, isColor, kTexDim2D, textureID, renderbuffer, format,
                                                    0, desc);
}

RenderSurfaceBase* TavixInitRenderSurface(DeviceServicesGLES& device, RenderSurfaceBase* surface, bool isColor,
                                          const ShellSurfaceDescGLES& desc)
{
    GfxDevice& gfx = device.GetDevice();
    if (surface == nullptr)
        surface = gfx.AllocRenderSurface(isColor);
    else if (surface->textureID != 0)
        gfx.DeleteTexture(surface->textureID);
    RenderSurfaceGLES* record = ToSurfaceGLES(surface);
    if (record == nullptr)
        return nullptr;
    *record = RenderSurfaceGLES{};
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
    if (s_Display.framebuffer != 0)
        TavixDestroyMainDisplaySurfaceGLES(device);
    const FormatGLES depthFormat = kFormatDepth24GLES;
    const bool packed = api.GetTranslate().HasDepthAndStencil(depthFormat);
    s_Display.colorRenderbuffer = api.CreateRenderbuffer(1, kFormatRGBA8GLES, width, height);
    s_Display.depthRenderbuffer = api.CreateRenderbuffer(1, depthFormat, width, height);
    s_Display.framebuffer = api.CreateFramebuffer();
    const GLuint previous = api.GetFramebufferBinding(0);
    TavixBindFramebufferGLES(device, 0, s_Display.framebuffer);
    const GLenum target = api.GetTranslate().GetFramebufferTarget(0);
    api.glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s_Display.colorRenderbuffer);
    api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s_Display.depthRenderbuffer);
    if (packed)
        api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s_Display.depthRenderbuffer);
    TavixBindFramebufferGLES(device, 0, previous);
    if (!api.CheckFramebufferStatus(s_Display.framebuffer, kFramebufferReportGLES))
    {
        ErrorString(FormatString("OpenGL ES: the main display's %dx%d framebuffer is not complete.", width, height));
        DeleteDisplayObjects(api);
        return false;
    }

    const ShellSurfaceDescGLES desc{uint32_t(width), uint32_t(height), 1, 1, 1};
    const FormatDescGLES& colorDesc = api.GetTranslate().GetFormatDesc(kFormatRGBA8GLES);
    const FormatDescGLES& depthDesc = api.GetTranslate().GetFormatDesc(depthFormat);
    s_Display.color = ToSurfaceGLES(TavixCreateRenderSurfaceGLES(device, s_Display.color, true, 0,
                                                                 s_Display.colorRenderbuffer, colorDesc.internalFormat,
                                                                 desc));
    s_Display.depth = ToSurfaceGLES(TavixCreateRenderSurfaceGLES(device, s_Display.depth, false, 0,
                                                                 s_Display.depthRenderbuffer, depthDesc.internalFormat,
                                                                 desc));
    TavixSetFramebufferForSurfaceGLES(device, s_Display.color, s_Display.depth, s_Display.framebuffer);

    // The display is the context's default target from now on.
    RenderTargetsGLES& targets = device.GetTargets();
    targets.SetDefaultTarget(*s_Display.color, *s_Display.depth, s_Display.framebuffer);
    targets.ResetApplied();
    return true;
}

bool TavixCreateMainDisplaySurfaceGLES(DeviceServicesGLES& device)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const bool sized = screen != nullptr && screen->GetWidth() > 0 && screen->GetHeight() > 0;
    return TavixCreateMainDisplaySurfaceGLES(device, sized ? screen->GetWidth() : kDefaultWidth,
                                             sized ? screen->GetHeight() : kDefaultHeight);
}

void TavixDestroyMainDisplaySurfaceGLES(DeviceServicesGLES& device)
{
    // The targets forget the display first: the default target becomes an
    // empty one on framebuffer 0.
    RenderTargetsGLES& targets = device.GetTargets();
    if (s_Display.framebuffer != 0)
    {
        targets.UnregisterFramebuffer(s_Display.framebuffer);
        RenderSurfaceGLES color = {};
        color.colorSurface = 1;
        color.backBuffer = 1;
        RenderSurfaceGLES depth = {};
        depth.backBuffer = 1;
        targets.SetDefaultTarget(color, depth, 0);
        targets.ResetApplied();
    }
    DeleteDisplayObjects(device.GetApi());
    TavixDestroyRenderSurface(device, s_Display.color);
    TavixDestroyRenderSurface(device, s_Display.depth);
    s_Display.color = nullptr;
    s_Display.depth = nullptr;
}

RenderSurfaceBase* TavixGetMainDisplayColorSurface() { return s_Display.color; }
RenderSurfaceBase* TavixGetMainDisplayDepthSurface() { return s_Display.depth; }
GLuint TavixGetMainDisplayFramebufferGLES() { return s_Display.framebuffer; }

bool TavixGrabMainDisplayGLES(int32_t superSize, ScreenshotImage& image)
{
    GfxDeviceGLES* device = GetRealGfxDeviceGLES();
    if (device == nullptr || s_Display.color == nullptr || s_Display.framebuffer == 0)
    {
        ErrorString("Screenshot: there is no OpenGL ES display to read");
        return false;
    }
    if (superSize > 1)
        WarningString(FormatString("Screenshot: super-size %d is not rendered; the display is read at its own size",
                                   superSize));
    const int32_t width = s_Display.color->width;
    const int32_t height = s_Display.color->height;
    image.width = width;
    image.height = height;
    image.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    if (width <= 0 || height <= 0 || !device->CaptureScreenshot(0, 0, width, height, image.rgba.data()))
        return false;
    const size_t row = size_t(width) * 4;
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.rgba.begin() + ptrdiff_t(size_t(top) * row),
                         image.rgba.begin() + ptrdiff_t(size_t(top + 1) * row),
                         image.rgba.begin() + ptrdiff_t(size_t(bottom) * row));
    return true;
}

void InstallDisplaySurfaceGLES()
{
    if (Seam<ScreenshotSeams>().grabScreenshot == nullptr)
        Seam<ScreenshotSeams>().grabScreenshot = &TavixGrabMainDisplayGLES;
    ShellSeamsGLES& shell = Seam<ShellSeamsGLES>();
    if (shell.createMainDisplaySurface == nullptr)
        shell.createMainDisplaySurface = [](DeviceServicesGLES& device) {
            return TavixCreateMainDisplaySurfaceGLES(device);
        };
    if (shell.destroyMainDisplaySurface == nullptr)
        shell.destroyMainDisplaySurface = &TavixDestroyMainDisplaySurfaceGLES;
}
