/*
 * Creates, presents and destroys the OpenGL ES buffers of a display surface. A frame is drawn into
 * the multisample, target or screen framebuffer, the first of these that exists, then resolved,
 * scaled to the screen if need be, and shown. Buffers are built in the order screen, target,
 * depth, engine records, since later steps read names and formats that earlier ones stored in the
 * surface; a name of 0 means the buffer does not exist. InitRenderingGLES must run before them,
 * because its capability flags decide on multisampling, stencil and discarding.
 */
#include "Classes/Tavix/GlesHelper.h"

#include <cstdio>

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/DisplaySurfaceGLES.h"
#include "Classes/Tavix/HostWindow.h"
#include "Classes/Tavix/RenderPluginDelegate.h"
#include "Classes/Tavix/RenderSurfaceEntries.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Logging/LogAssert.h"

#define CHECK_GLES(device) CheckGLESError(device, __FILE__, __LINE__)

namespace
{
constexpr uint32_t kColorFormatRGBA8 = 0x8058;       // GL_RGBA8_OES
constexpr uint32_t kDepth24Stencil8 = 0x88F0;        // GL_DEPTH24_STENCIL8_OES
constexpr uint32_t kDepthComponent24 = 0x81A6;       // GL_DEPTH_COMPONENT24_OES

// Shared by all display surfaces and false until InitRenderingGLES has run; till then surfaces
// come out single-sampled, with depth but no stencil.
bool s_Discard = false;
bool s_Multisampling = false;
bool s_PackedDepthStencil = false;

ShellSurfaceDescGLES RenderDesc(const TavixDisplaySurfaceGLES& s)
{
    return ShellSurfaceDescGLES{s.renderWidth, s.renderHeight, 1, uint32_t(s.sampleCount > 1 ? s.sampleCount : 1), 1};
}

ShellSurfaceDescGLES ScreenDesc(const TavixDisplaySurfaceGLES& s)
{
    return ShellSurfaceDescGLES{s.screenWidth, s.screenHeight, 1, 1, 1};
}

bool Multisampled(const TavixDisplaySurfaceGLES& s) { return s_Multisampling && s.sampleCount > 1; }

// Multisample storage of the surface's sample count (ES 3's core entry; ES 2
// never gets here without the capability, which Mesa does not offer).
void MultisampleStorage(ApiGLES& api, const TavixDisplaySurfaceGLES& s, uint32_t format)
{
    // Acts on the renderbuffer bound at the moment, so the caller binds its own first.
    api.glRenderbufferStorageMultisample(GL_RENDERBUFFER, s.sampleCount, format, GLsizei(s.renderWidth),
                                         GLsizei(s.renderHeight));
}

void Invalidate(ApiGLES& api, const TavixDisplaySurfaceGLES& s, GLenum target, bool color)
{
    // ES 2's discard entry is not loaded by the device: only ES 3 invalidates.
    if (s.api < apiOpenGLES3)
        return;
    const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    // With color the whole array goes in, three attachments; without it, all + 1 skips the colour
    // entry and passes the last two, depth and stencil.
    api.glInvalidateFramebuffer(target, color ? 3 : 2, color ? all : all + 1);
}

// Through the API's state cache: a deleted name must not stay bound there,
// or a later object given the same name would never be bound.
void DeleteFramebuffer(ApiGLES& api, GLuint& name)
{
    if (name != 0)
        api.DeleteFramebuffer(name, 0);
    // Zeroed so that a second delete does nothing and the other functions see the buffer as
    // absent.
    name = 0;
}

void DeleteRenderbuffer(ApiGLES& api, GLuint& name)
{
    if (name != 0)
        api.DeleteRenderbuffer(name);
    name = 0;
}
}

EAGLContextScope::EAGLContextScope(void* context)
{
    if (context == nullptr)
        return;
    void* current = TavixGetShellCurrentContextGLES();
    // Scopes nest: when CreateScreenBuffersGLES calls DestroyScreenBuffersGLES, the inner scope
    // finds the context already current and switches neither on entry nor on exit.
    if (current != context)
    {
        m_Previous = current;
        m_Requested = context;
        TavixMakeContextCurrentGLES(context);
    }
}

EAGLContextScope::~EAGLContextScope()
{
    // m_Requested is tested and not m_Previous, since a null m_Previous is a proper state to go
    // back to: no context was current before.
    if (m_Requested != nullptr)
        TavixMakeContextCurrentGLES(m_Previous);
}

void InitRenderingGLES(DeviceServicesGLES& device, int32_t api)
{
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
    {
        ErrorString("api == apiOpenGLES2 || api == apiOpenGLES3");
        return;
    }
    if (api == apiOpenGLES3)
    {
        // Discarding, multisample storage and packed depth-stencil are all part of core ES 3, so
        // no extension is asked for.
        s_Discard = s_Multisampling = s_PackedDepthStencil = true;
        return;
    }
    ApiGLES& gl = device.GetApi();
    s_Discard = gl.QueryExtension("GL_EXT_discard_framebuffer");
    // Multisample storage on ES 2 needs discard as well; a driver with the
    // one but not the other renders single-sampled.
    s_Multisampling = gl.QueryExtension("GL_APPLE_framebuffer_multisample") && s_Discard;
    s_PackedDepthStencil = gl.QueryExtension("GL_OES_packed_depth_stencil");
}

bool IsDiscardSupportedGLES() { return s_Discard; }
bool IsMultisamplingSupportedGLES() { return s_Multisampling; }
bool IsPackedDepthStencilSupportedGLES() { return s_PackedDepthStencil; }
void ResetRenderingCapsGLES() { s_Discard = s_Multisampling = s_PackedDepthStencil = false; }

void* CreateSharedEAGLContext(void* context)
{
    // The host renders every display in the main context, whose objects all
    // displays share: the display's own context is that one.
    return context;
}

void CreateScreenBuffersGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(*surface);
    // The old buffers go first, so calling this again after a size change does not lose their
    // names.
    DestroyScreenBuffersGLES(device, surface);
    ApiGLES& api = device.GetApi();
    // The multisample storage and the engine's colour records use this format later, one reason
    // why the screen buffers come first.
    surface->colorFormat = kColorFormatRGBA8;
    const int32_t width = surface->layer != nullptr ? surface->layer->drawableWidth : 0;
    const int32_t height = surface->layer != nullptr ? surface->layer->drawableHeight : 0;
    api.glGenRenderbuffers(1, &surface->screenColorRenderbuffer);
    api.glBindRenderbuffer(GL_RENDERBUFFER, surface->screenColorRenderbuffer);
    api.glRenderbufferStorage(GL_RENDERBUFFER, surface->colorFormat, width, height);
    CHECK_GLES(device);
    api.glGenFramebuffers(1, &surface->screenFramebuffer);
    TavixBindFramebufferGLES(device, 0, surface->screenFramebuffer);
    api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  surface->screenColorRenderbuffer);
    CHECK_GLES(device);
}

void DestroyScreenBuffersGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(*surface);
    ApiGLES& api = device.GetApi();
    api.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    TavixBindFramebufferGLES(device, 0, 0);
    DeleteRenderbuffer(api, surface->screenColorRenderbuffer);
    // Without a target or multisample framebuffer the depth buffer belongs
    // to the screen framebuffer and goes with it.
    if (surface->targetFramebuffer == 0 && surface->msaaFramebuffer == 0)
        DeleteRenderbuffer(api, surface->depthRenderbuffer);
    DeleteFramebuffer(api, surface->screenFramebuffer);
    CHECK_GLES(device);
}

void CreateTargetBuffersGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(*surface);
    DestroyTargetBuffersGLES(device, surface);
    ApiGLES& api = device.GetApi();
    // No texture cache here (its failure path: an ordinary texture).
    const bool needTarget = surface->renderWidth != surface->screenWidth ||
                            surface->renderHeight != surface->screenHeight || surface->useTextureCache != 0;
    // Rendering at 1024 by 768 for a 2048 by 1536 screen needs the target, which is scaled up at
    // present. With equal sizes and no texture cache it is left out, and the frame is drawn
    // straight into the screen buffer or resolved into it.
    if (needTarget)
    {
        api.glGenTextures(1, &surface->targetColorRT);
        GLint saved = 0;
        api.glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
        api.glBindTexture(GL_TEXTURE_2D, surface->targetColorRT);
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The default minifying filter expects mipmaps; with only level 0 defined the texture
        // would be incomplete and could not be sampled properly.
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        api.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(surface->renderWidth), GLsizei(surface->renderHeight), 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        api.glGenFramebuffers(1, &surface->targetFramebuffer);
        TavixBindFramebufferGLES(device, 0, surface->targetFramebuffer);
        api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetColorRT, 0);
        api.glBindTexture(GL_TEXTURE_2D, GLuint(saved));
        CHECK_GLES(device);
    }
    if (Multisampled(*surface))
    {
        // Made at render size, like the target, because the multisample resolve in
        // PreparePresentGLES copies between equal rectangles.
        api.glGenRenderbuffers(1, &surface->msaaColorRenderbuffer);
        api.glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRenderbuffer);
        api.glGenFramebuffers(1, &surface->msaaFramebuffer);
        TavixBindFramebufferGLES(device, 0, surface->msaaFramebuffer);
        MultisampleStorage(api, *surface, surface->colorFormat);
        api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      surface->msaaColorRenderbuffer);
        CHECK_GLES(device);
    }
}

void DestroyTargetBuffersGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(*surface);
    ApiGLES& api = device.GetApi();
    // Tested before the cache pointer is cleared below: a texture that came with a cache is not
    // deleted here, only its name is dropped.
    if (surface->targetColorRT != 0 && surface->cvTextureCache == nullptr)
        api.glDeleteTextures(1, &surface->targetColorRT);
    surface->targetColorRT = 0;
    TavixBindFramebufferGLES(device, 0, 0);
    TavixBindFramebufferGLES(device, 1, 0);
    surface->cvTextureCacheTexture = surface->cvPixelBuffer = surface->cvTextureCache = nullptr;
    DeleteFramebuffer(api, surface->targetFramebuffer);
    DeleteRenderbuffer(api, surface->msaaColorRenderbuffer);
    DeleteFramebuffer(api, surface->msaaFramebuffer);
    CHECK_GLES(device);
}

void CreateDepthBufferGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(*surface);
    DestroyDepthBufferGLES(device, surface);
    // The old buffer is gone by now, so depthRenderbuffer is 0, and CreateEngineSurfacesGLES takes
    // that as a surface without depth.
    if (surface->noDepthAndStencil != 0)
        return;
    ApiGLES& api = device.GetApi();
    // With the packed format one renderbuffer holds both parts and is attached twice below;
    // otherwise there is depth only.
    surface->depthFormat = s_PackedDepthStencil ? kDepth24Stencil8 : kDepthComponent24;
    api.glGenRenderbuffers(1, &surface->depthRenderbuffer);
    api.glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRenderbuffer);
    // Depth must have as many samples as the colour buffer beside it, or the framebuffer is
    // incomplete.
    if (!Multisampled(*surface))
        api.glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, GLsizei(surface->renderWidth),
                                  GLsizei(surface->renderHeight));
    else
        MultisampleStorage(api, *surface, surface->depthFormat);
    // Depth belongs to the framebuffer the frame is drawn into. This reads names that the screen
    // and target steps store, so it must run after both.
    const GLuint framebuffer = surface->msaaFramebuffer != 0     ? surface->msaaFramebuffer
                               : surface->targetFramebuffer != 0 ? surface->targetFramebuffer
                                                                 : surface->screenFramebuffer;
    TavixBindFramebufferGLES(device, 0, framebuffer);
    api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRenderbuffer);
    if (s_PackedDepthStencil)
        api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      surface->depthRenderbuffer);
    CHECK_GLES(device);
}

void DestroyDepthBufferGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(*surface);
    DeleteRenderbuffer(device.GetApi(), surface->depthRenderbuffer);
    CHECK_GLES(device);
}

void CreateEngineSurfacesGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(*surface);
    const ShellSurfaceDescGLES render = RenderDesc(*surface);
    const ShellSurfaceDescGLES screen = ScreenDesc(*surface);
    // Starts with the screen buffers, which the multisample or target ones override in the same
    // order of preference as in CreateDepthBufferGLES, so the colour and depth records describe
    // one framebuffer. Colour is either a texture or a renderbuffer; the other name is 0.
    GLuint texture = 0, renderbuffer = surface->screenColorRenderbuffer, framebuffer = surface->screenFramebuffer;
    if (surface->msaaFramebuffer != 0)
    {
        renderbuffer = surface->msaaColorRenderbuffer;
        framebuffer = surface->msaaFramebuffer;
    }
    else if (surface->targetFramebuffer != 0)
    {
        texture = surface->targetColorRT;
        renderbuffer = 0;
        framebuffer = surface->targetFramebuffer;
    }
    surface->engineColorBuffer = TavixCreateRenderSurfaceGLES(device, surface->engineColorBuffer, true, texture,
                                                              renderbuffer, surface->colorFormat, render);
    surface->engineDepthBuffer =
        surface->depthRenderbuffer != 0
            ? TavixCreateRenderSurfaceGLES(device, surface->engineDepthBuffer, false, 0, surface->depthRenderbuffer,
                                           surface->depthFormat, render)
            : TavixInitRenderSurface(device, surface->engineDepthBuffer, false, render);
    TavixSetFramebufferForSurfaceGLES(device, surface->engineColorBuffer, surface->engineDepthBuffer, framebuffer);

    // The system records describe the screen itself and are needed only when the frame is drawn
    // elsewhere and has to be brought there.
    if (surface->msaaFramebuffer != 0 || surface->targetFramebuffer != 0)
    {
        surface->systemColorBuffer = TavixCreateRenderSurfaceGLES(device, surface->systemColorBuffer, true, 0,
                                                                  surface->screenColorRenderbuffer,
                                                                  surface->colorFormat, screen);
        surface->systemDepthBuffer = TavixInitRenderSurface(device, surface->systemDepthBuffer, false, screen);
        TavixSetFramebufferForSurfaceGLES(device, surface->systemColorBuffer, surface->systemDepthBuffer,
                                          surface->screenFramebuffer);
        // The resolved record serves frames that are multisampled and also have a target: 4
        // samples at 1024 by 768 are resolved into the target texture, and this record is then the
        // source of the blit to a 2048 by 1536 screen.
        if (surface->msaaFramebuffer != 0 && surface->targetFramebuffer != 0)
            surface->resolvedColorBuffer = TavixCreateRenderSurfaceGLES(
                device, surface->resolvedColorBuffer, true, surface->targetColorRT, 0, surface->colorFormat, render);
        else
        {
            TavixDestroyRenderSurface(device, surface->resolvedColorBuffer);
            surface->resolvedColorBuffer = nullptr;
        }
        return;
    }
    // The frame goes straight to the screen here, so records left from an earlier set-up with a
    // target or multisampling are dropped.
    for (RenderSurfaceBase** record :
         {&surface->systemColorBuffer, &surface->systemDepthBuffer, &surface->resolvedColorBuffer})
    {
        TavixDestroyRenderSurface(device, *record);
        *record = nullptr;
    }
}

void DestroyEngineSurfacesGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(*surface);
    for (RenderSurfaceBase** record : {&surface->engineColorBuffer, &surface->systemColorBuffer,
                                       &surface->engineDepthBuffer, &surface->systemDepthBuffer,
                                       &surface->resolvedColorBuffer})
    {
        TavixDestroyRenderSurface(device, *record);
        *record = nullptr;
    }
}

// The steps run in the order resolve, screenshot, blit to the screen, discard. Discarding comes
// last, as it gives up contents the other steps still read.
void PreparePresentGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface)
{
    ApiGLES& api = device.GetApi();
    {
        EAGLContextScope scope(*surface);
        if (Multisampled(*surface) && surface->msaaFramebuffer != 0)
        {
            // Without a target the render and screen sizes are equal, because
            // CreateTargetBuffersGLES makes a target whenever they differ. So the unscaled resolve
            // fits the screen buffer as well.
            const GLuint destination =
                surface->targetFramebuffer != 0 ? surface->targetFramebuffer : surface->screenFramebuffer;
            TavixBindFramebufferGLES(device, 1, surface->msaaFramebuffer);
            TavixBindFramebufferGLES(device, 0, destination);
            // The resolve copies colour only, so the driver may forget the samples' depth and
            // stencil instead of storing them.
            Invalidate(api, *surface, GL_READ_FRAMEBUFFER, false);
            api.glBlitFramebuffer(0, 0, GLint(surface->renderWidth), GLint(surface->renderHeight), 0, 0,
                                  GLint(surface->renderWidth), GLint(surface->renderHeight), GL_COLOR_BUFFER_BIT,
                                  GL_NEAREST);
            CHECK_GLES(device);
        }
        if (surface->screenshotEnabled != 0 && TavixIsScreenshotRequested())
        {
            // The read binding moves to the resolved picture, since ES 3 cannot read pixels from a
            // multisampled framebuffer.
            TavixBindFramebufferGLES(device, 1,
                                     surface->targetFramebuffer != 0 ? surface->targetFramebuffer
                                                                     : surface->screenFramebuffer);
            TavixCaptureScreenshot();
        }
    }
    TavixSendFrameResolved();

    if (surface->targetColorRT != 0)
    {
        EAGLContextScope scope(TavixGetMainScreenContextGLES());
        // CreateEngineSurfacesGLES makes both when a target exists; without them the frame is not
        // brought to the screen and the discards below are skipped.
        if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
        {
            ErrorString("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
            return;
        }
        // A multisampled frame is read from its resolved record; without multisampling the
        // engine's colour record already stands for the target texture.
        TavixBlitToDisplaySurface(device,
                                  surface->resolvedColorBuffer != nullptr ? surface->resolvedColorBuffer
                                                                          : surface->engineColorBuffer,
                                  surface->systemColorBuffer, surface->systemDepthBuffer);
    }

    if (s_Discard)
    {
        EAGLContextScope scope(*surface);
        if (surface->msaaFramebuffer != 0)
            Invalidate(api, *surface, GL_READ_FRAMEBUFFER, true);
        if (surface->targetFramebuffer != 0)
        {
            TavixBindFramebufferGLES(device, 0, surface->targetFramebuffer);
            Invalidate(api, *surface, GL_FRAMEBUFFER, true);
        }
        // The screen keeps its colour, which PresentGLES is about to show; only depth and stencil
        // are dropped.
        TavixBindFramebufferGLES(device, 0, surface->screenFramebuffer);
        Invalidate(api, *surface, GL_FRAMEBUFFER, false);
        CHECK_GLES(device);
    }
}

void PresentGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface)
{
    if (surface->screenColorRenderbuffer == 0)
        return;
    EAGLContextScope scope(*surface);
    device.GetApi().glBindRenderbuffer(GL_RENDERBUFFER, surface->screenColorRenderbuffer);
    PresentHostLayer(device, *surface);
    CHECK_GLES(device);
}

void CheckGLESError(DeviceServicesGLES& device, const char* file, int line)
{
    // glGetError reports an error recorded since it was last asked, so the printed line is that of
    // the check, and the failing call may lie anywhere before it. GL_INVALID_OPERATION prints as
    // 0x0502.
    const GLenum error = device.GetApi().glGetError();
    if (error != GL_NO_ERROR)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", unsigned(error), file, line);
}
