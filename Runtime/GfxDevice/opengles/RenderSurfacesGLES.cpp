/*
 * Makes the GL objects behind render surfaces and fills in records for surfaces the shell brings
 * along. A colour or depth surface first gets its format and sample count, then a texture name if
 * it has a texture ID, and last its storage, which goes to the texture when there is a name and to
 * a renderbuffer otherwise. The shell functions only describe objects that exist already, and
 * allocate a record when the caller passes none. Texture binds go through the device, so its
 * record of bound units stays correct.
 */
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"

#include <algorithm>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
int32_t ClampSamples(const ApiGLES& api, int32_t samples)
{
    // The inner max treats a reported limit of 0 as 1. With a limit of 4, a request for 8 gives 4
    // and a request for 0 gives 1.
    return std::max(1, std::min(samples, std::max(1, api.GetCaps().gles.maxSamples)));
}

// Binds the surface's texture on unit 0 through the device, so that the
// device's unit records stay right.
void BindSurfaceTexture(DeviceServicesGLES& device, const RenderSurfaceGLES& surface)
{
    GfxTextureBinding binding;
    binding.textureUnit = 0;
    binding.texture = surface.textureID;
    device.GetDevice().SetTextures(kShaderFragment, 1, &binding);
}

bool CreateSurface(DeviceServicesGLES& device, RenderSurfaceGLES& surface, FormatGLES format, const char* kind)
{
    // A surface without storage (the depth of a render texture without a
    // depth buffer) needs no GL format: only one that gets storage is refused.
    const bool storage = (surface.flags & kSurfaceCreateNeverUsed) == 0;
    // The refusal comes before any field is written, so a refused surface keeps its earlier format
    // and sample count.
    if (format == kFormatNoneGLES && storage)
    {
        ErrorString(FormatString("Render texture: the %s surface's format has no GL format; no storage is created.",
                                 kind));
        return false;
    }
    ApiGLES& api = device.GetApi();
    surface.format = format;
    surface.samples = ClampSamples(api, surface.samples);
    // The texture name has to exist before storage is made, because CreateSurfaceStorageGLES picks
    // texture or renderbuffer by whether the ID has a name.
    EnsureSurfaceTextureGLES(api, surface);
    if (storage)
        CreateSurfaceStorageGLES(device, surface);
    return true;
}
}

bool CreateColorSurfaceGLES(DeviceServicesGLES& device, RenderSurfaceGLES& surface, FormatGLES format)
{
    return CreateSurface(device, surface, format, "colour");
}

bool CreateDepthSurfaceGLES(DeviceServicesGLES& device, RenderSurfaceGLES& surface, FormatGLES format)
{
    if (!CreateSurface(device, surface, format, "depth"))
        return false;
    ApiGLES& api = device.GetApi();
    const GLuint texture = surface.textureID != 0 ? GetTextureNameGLES(surface.textureID) : 0;
    // Comparison makes a shadow sampler return the result of reference <= stored depth instead of
    // the depth itself. A surface with two or more samples gets it only where the driver has
    // multisampled textures.
    if (texture != 0 && (surface.flags & kSurfaceCreateShadowmap) != 0 &&
        (surface.samples < 2 || api.GetCaps().gles.hasTextureMultisample))
    {
        // glTexParameteri acts on the texture bound to the active unit, so the bind has to come
        // first.
        BindSurfaceTexture(device, surface);
        const GLenum target = api.GetTranslate().GetTextureTarget(surface.dim);
        api.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        api.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return true;
}

void EnsureSurfaceTextureGLES(ApiGLES& api, RenderSurfaceGLES& surface)
{
    if (surface.textureID == 0 || surface.renderbuffer != 0)
        return;
    TextureRecordGLES* record = GetOrCreateTextureRecordGLES(surface.textureID);
    // A record that already has a name keeps it, so calling this repeatedly generates no second
    // texture.
    if (record == nullptr || record->name != 0)
        return;
    record->name = api.GenTexture();
    record->target = TextureDimension(surface.dim);
}

void CreateSurfaceStorageGLES(DeviceServicesGLES& device, RenderSurfaceGLES& surface)
{
    ApiGLES& api = device.GetApi();
    const GraphicsCaps& caps = api.GetCaps();
    // SetSamplerState at the end is given no texture name and relies on this bind.
    BindSurfaceTexture(device, surface);
    const GLuint texture = surface.textureID != 0 ? GetTextureNameGLES(surface.textureID) : 0;

    if (texture == 0)
    {
        // Renderbuffers that exist already are kept, so a second call neither replaces nor leaks
        // them.
        if (surface.renderbuffer == 0)
            surface.renderbuffer = api.CreateRenderbuffer(surface.samples, surface.format, surface.width, surface.height);
        // The separate stencil buffer copies the depth buffer's sample count and size, since the
        // attachments of one framebuffer must agree in their sample counts.
        if (surface.colorSurface == 0 && api.GetTranslate().HasDepthAndStencil(surface.format) &&
            caps.hasRenderTargetStencil && !caps.gles.hasPackedDepthStencil && surface.stencilRenderbuffer == 0)
            surface.stencilRenderbuffer =
                api.CreateRenderbuffer(surface.samples, kFormatStencil8GLES, surface.width, surface.height);
        return;
    }

    const NativeSurfaceStorageSeams& seams = Seam<NativeSurfaceStorageSeams>();
    // The seam is asked only for flagged surfaces and only when one is installed. If it answers
    // false, the storage is made below as for any other surface.
    const bool provided = (surface.flags & kSurfaceCreateNativeStorage) != 0 && seams.providesStorage != nullptr &&
                          seams.providesStorage(&surface);
    if (!provided)
    {
        // A mip-mapped surface gets the full chain: 256 x 128 needs 9 levels, from 256 x 128 down
        // to 1 x 1. Other surfaces get a single level.
        const int32_t levels = (surface.flags & kSurfaceCreateMipmap) != 0
                                   ? CalculateMipMapCount3D(surface.width, surface.height, std::max(surface.depth, 1))
                                   : 1;
        api.CreateTextureStorage(texture, TextureDimension(surface.dim), surface.format, levels, surface.width,
                                 surface.height, surface.depth);
    }
    // This stands outside the branch above, so 2D textures whose storage came from the seam get
    // the same sampling.
    if (surface.dim == kTexDim2D)
        api.SetSamplerState(kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 0, false, -1, 0.0f, -1);
}

TextureID RegisterShellSurfaceGLES(GfxDevice& device, RenderSurfaceGLES* surface, GLuint texture, bool createID)
{
    // The surface's own ID wins, and createID matters only without one. A newly created ID is not
    // written into the surface; the caller has it only from the return value.
    TextureID id = surface != nullptr ? surface->textureID : 0;
    if (id == 0 && createID)
        id = device.CreateTextureID();
    if (id == 0)
        return 0;
    if (TextureRecordGLES* record = GetOrCreateTextureRecordGLES(id))
        record->name = texture;
    return id;
}

RenderSurfaceGLES* AllocShellRenderSurfaceGLES(GfxDevice& device, RenderSurfaceGLES* surface, bool color,
                                               const ShellSurfaceDescGLES& desc)
{
    if (surface == nullptr)
        surface = ToSurfaceGLES(device.AllocRenderSurface(color));
    if (surface == nullptr)
        return nullptr;
    surface->colorSurface = color ? 1 : 0;
    // The flags are replaced as a whole. HasSurfaceStorage then answers false, which keeps
    // framebuffer setup from attaching this surface.
    surface->flags = kSurfaceCreateNeverUsed;
    surface->width = int32_t(desc.width);
    surface->height = int32_t(desc.height);
    surface->depth = int32_t(desc.depth);
    // Only the lower bound is enforced, as no GL storage is made from this count.
    surface->samples = std::max(1, int32_t(desc.samples));
    surface->dim = kTexDim2D;
    surface->backBuffer = desc.backBuffer != 0 ? 1 : 0;
    return surface;
}

RenderSurfaceGLES* CreateShellRenderSurfaceGLES(DeviceServicesGLES& device, RenderSurfaceGLES* surface, bool color,
                                                TextureDimension dimension, TextureID texture, GLuint renderbuffer,
                                                FormatGLES format, uint32_t flags, const ShellSurfaceDescGLES& desc)
{
    // On this path the dimension, texture, renderbuffer and format arguments are ignored, and so
    // are the other flag bits.
    if ((flags & kSurfaceCreateNeverUsed) != 0)
        return AllocShellRenderSurfaceGLES(device.GetDevice(), surface, color, desc);
    if (surface == nullptr)
        surface = ToSurfaceGLES(device.GetDevice().AllocRenderSurface(color));
    if (surface == nullptr)
        return nullptr;
    ApiGLES& api = device.GetApi();
    surface->colorSurface = color ? 1 : 0;
    surface->textureID = texture;
    surface->flags = flags;
    surface->dim = dimension;
    surface->width = int32_t(desc.width);
    surface->height = int32_t(desc.height);
    surface->depth = int32_t(desc.depth);
    surface->samples = ClampSamples(api, int32_t(desc.samples));
    surface->backBuffer = desc.backBuffer != 0 ? 1 : 0;
    surface->renderbuffer = renderbuffer;
    surface->format = format;
    // Cleared so that a reused record does not carry an earlier stencil name into the new
    // description.
    surface->stencilRenderbuffer = 0;
    // Does nothing when a renderbuffer was passed. A texture ID that already has a name, for
    // instance from RegisterShellSurfaceGLES, keeps it; one without gets a fresh name.
    EnsureSurfaceTextureGLES(api, *surface);
    return surface;
}

RenderSurfaceGLES* CreateShellRenderSurfaceFromInternalGLES(DeviceServicesGLES& device, RenderSurfaceGLES* surface,
                                                            bool color, TextureDimension dimension,
                                                            TextureID texture, GLuint renderbuffer,
                                                            uint32_t internalFormat, uint32_t flags,
                                                            const ShellSurfaceDescGLES& desc)
{
    return CreateShellRenderSurfaceGLES(device, surface, color, dimension, texture, renderbuffer,
                                        GetFormatFromInternalGLES(internalFormat), flags, desc);
}
