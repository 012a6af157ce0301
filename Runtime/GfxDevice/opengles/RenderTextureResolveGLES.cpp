/*
 * Turns multisampled surfaces of the bound target into single-sample ones that can be read. Grabs
 * and read-back create a temporary, which is resolved and bound for reading, and later hand it
 * back together with the draw framebuffer to restore. The colour path works on whatever draw
 * framebuffer is current, so the source target has to be bound before it starts. Where the driver
 * resolves by itself, the colour functions do nothing.
 */
#include "Runtime/GfxDevice/opengles/RenderTextureResolveGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTargetsGLES.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// Read-buffer indices of ApiGLES::BlitFramebuffer: 3 + colour attachment.
constexpr int32_t kReadBufferColor0 = 3;
// Passed for the depth blit, which reads no colour attachment.
constexpr int32_t kReadBufferUnchanged = 1;

// Without multisampling there is nothing to resolve, and with multisampled rendering to textures
// the driver has already done it.
bool ResolvesImplicitly(const GraphicsCaps& caps)
{
    return !caps.hasMultiSample || caps.hasMultiSampleRenderToTexture;
}

// The attachment of the bound target that holds the source (matched by
// renderbuffer, else texture ID); the colour count when none does.
int32_t FindBoundAttachment(const RenderTargetSetupGLES& bound, const RenderSurfaceGLES& source)
{
    // A negative colour count is treated as no attachments.
    const int32_t count = bound.colorCount < 0 ? 0 : bound.colorCount;
    for (int32_t i = 0; i < count && i < kMaxSupportedRenderTargets; ++i)
        if (bound.color[i] != nullptr && source.renderbuffer != 0 && bound.color[i]->renderbuffer == source.renderbuffer)
            return i;
    // Textures are compared only after no renderbuffer matched. The tests against 0 keep two
    // surfaces that both lack an ID from being taken for the same one.
    for (int32_t i = 0; i < count && i < kMaxSupportedRenderTargets; ++i)
        if (bound.color[i] != nullptr && source.textureID != 0 && bound.color[i]->textureID == source.textureID)
            return i;
    return count;
}
}

bool GetFormatChannelsGLES(const ApiGLES& api, FormatGLES format, int32_t& colorChannels, bool& hasAlpha)
{
    // Depth and alpha-only formats both give 0 colour channels and differ in hasAlpha. In the
    // default case neither output is written, so callers must check the result before using them.
    switch (api.GetTranslate().GetFormatDesc(format).externalFormat)
    {
        case GL_DEPTH_COMPONENT:
        case GL_DEPTH_STENCIL: colorChannels = 0; hasAlpha = false; return true;
        case GL_RGB:
        case GL_RGB_INTEGER: colorChannels = 3; hasAlpha = false; return true;
        case GL_RGBA:
        case GL_RGBA_INTEGER: colorChannels = 3; hasAlpha = true; return true;
        case GL_RG:
        case GL_RG_INTEGER: colorChannels = 2; hasAlpha = false; return true;
        case GL_RED:
        case GL_RED_INTEGER: colorChannels = 1; hasAlpha = false; return true;
        case GL_ALPHA: colorChannels = 0; hasAlpha = true; return true;
        default: return false;
    }
}

FormatGLES GetSurfaceFormatGLES(const RenderSurfaceGLES& surface)
{
    return surface.format != kFormatNoneGLES ? surface.format : kFormatRGBA8GLES;
}

bool NeedsResolveGLES(ApiGLES& api, const RenderSurfaceGLES& surface, const RenderSurfaceGLES* other)
{
    const GraphicsCaps& caps = api.GetCaps();
    if (ResolvesImplicitly(caps))
        return false;
    const TranslateGLES& translate = api.GetTranslate();
    // A float surface read into a non-float one, or the reverse, goes through a temporary even
    // when it has a single sample.
    if (other != nullptr && caps.gles.hasBlitFramebuffer &&
        translate.IsFloatOrHalf(surface.format) != translate.IsFloatOrHalf(other->format))
        return true;
    // GL_SAMPLES describes the framebuffer bound at this moment, so the answer holds for the back
    // buffer only while it is bound.
    if (surface.backBuffer != 0)
        return api.GetInteger(GL_SAMPLES) > 0;
    return surface.samples > 1;
}

void ResolveColorSurfaceGLES(DeviceServicesGLES& device, RenderSurfaceGLES& destination,
                             const RenderSurfaceGLES& source)
{
    ApiGLES& api = device.GetApi();
    if (ResolvesImplicitly(api.GetCaps()))
        return;
    RenderTargetsGLES& targets = device.GetTargets();
    const RenderTargetSetupGLES& bound = targets.GetBoundSetup();
    // Resetting the action to 0 makes the invalidation happen once: a second resolve of the same
    // target finds 0 and skips it.
    if (bound.depth != nullptr && bound.depth->storeAction == 1)
    {
        targets.Invalidate(0, true);
        bound.depth->storeAction = 0;
    }
    int32_t attachment = FindBoundAttachment(bound, source);
    // Keeps the index within the attachment range when a full set of colour surfaces holds no
    // match.
    if (attachment >= kMaxSupportedRenderTargets)
        attachment = kMaxSupportedRenderTargets - 1;

    // Read before the destination's framebuffer is looked up, so it still names the source target
    // whatever that lookup binds.
    const GLuint current = api.GetFramebufferBinding(0);
    const GLuint target = targets.GetColorFramebuffer(&destination);
    if (api.GetCaps().gles.featureLevel == 1 && source.samples > 1 &&
        api.glResolveMultisampleFramebufferAPPLE != nullptr)
    {
        // Slot 1 is the read binding and slot 0 the draw binding. The Apple resolve takes no
        // arguments and copies from one to the other, so both are set for the call and put back
        // afterwards.
        const GLuint read = api.GetFramebufferBinding(1);
        api.BindFramebuffer(1, current);
        api.BindFramebuffer(0, target);
        api.glResolveMultisampleFramebufferAPPLE();
        api.BindFramebuffer(1, read);
        api.BindFramebuffer(0, current);
    }
    else
        api.Blit(current, kReadBufferColor0 + attachment, target, source.width, source.height, kBlitColor);
    // Must follow the copy, since contents discarded earlier could no longer be resolved.
    targets.InvalidateDiscardedContents();
}

RenderSurfaceGLES* CreateResolveSurfaceGLES(DeviceServicesGLES& device, const RenderSurfaceGLES& source,
                                            const RenderSurfaceGLES* other)
{
    ApiGLES& api = device.GetApi();
    if (!NeedsResolveGLES(api, source, other))
        return nullptr;
    // A back buffer takes its format from the device capabilities and its sRGB choice from the
    // surface flags, not from its own format row.
    FormatGLES format = source.format;
    if (source.backBuffer != 0)
        format = api.GetTranslate().GetRenderTextureFormat(api.GetCaps().gles.backBufferFormat,
                                                           (source.flags & kSurfaceCreateSRGB) != 0);
    GfxDevice& gfx = device.GetDevice();
    // Null is therefore returned for a failed allocation as well as for a source that needs no
    // resolve.
    RenderSurfaceGLES* temporary = ToSurfaceGLES(gfx.AllocRenderSurface(true));
    if (temporary == nullptr)
        return nullptr;
    temporary->textureID = gfx.CreateTextureID();
    // The temporary has the full size of the source, so a rectangle given in source coordinates
    // applies to it unchanged.
    temporary->width = source.width;
    temporary->height = source.height;
    temporary->depth = 1;
    temporary->flags = 0;
    temporary->dim = kTexDim2D;
    temporary->samples = 1;
    temporary->backBuffer = 0;
    CreateColorSurfaceGLES(device, *temporary, format);
    ResolveColorSurfaceGLES(device, *temporary, source);
    // Bound after the resolve, which uses the read binding for its own copy.
    api.BindFramebuffer(1, device.GetTargets().GetColorFramebuffer(temporary));
    return temporary;
}

void ReleaseResolveSurfaceGLES(DeviceServicesGLES& device, GLuint drawFramebuffer, RenderSurfaceGLES* temporary)
{
    // Restored before the null test, so callers can make this call whether or not a temporary was
    // created.
    device.GetApi().BindFramebuffer(0, drawFramebuffer);
    if (temporary == nullptr)
        return;
    // The surface's GL objects go first, because DestroySurface still needs the structure that the
    // next call frees.
    device.GetTargets().DestroySurface(temporary, nullptr);
    device.GetDevice().DeallocRenderSurface(temporary);
}

void ResolveDepthGLES(DeviceServicesGLES& device, RenderSurfaceGLES& depth)
{
    ApiGLES& api = device.GetApi();
    if (!api.GetCaps().gles.hasBlitFramebuffer)
        return;
    RenderTargetsGLES& targets = device.GetTargets();
    // Prepare comes before the query so that the binding read next is the active target's
    // framebuffer, the source of the blit.
    targets.Prepare();
    const GLuint current = api.GetFramebufferBinding(0);
    api.Blit(current, kReadBufferUnchanged, targets.GetDepthFramebuffer(&depth), depth.width, depth.height,
             kBlitDepth);
    // Returns to the bound target after the blit has worked with the depth surface's framebuffer.
    targets.BindSlot(RenderTargetsGLES::kSlotBound);
}
