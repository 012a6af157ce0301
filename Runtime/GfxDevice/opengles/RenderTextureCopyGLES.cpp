/*
 * Copies pixels out of the current render target, either into another render texture on the GPU or
 * into an image in memory. Both functions save the draw and read framebuffer bindings, point the
 * read binding at the draw framebuffer, and may ask for a resolved temporary of the source colour
 * surface. They then choose a transfer path from the formats and the driver's capabilities. The
 * temporary has to live until the transfer is done, so it is released at the end, just before the
 * read binding is put back.
 */
#include "Runtime/GfxDevice/opengles/RenderTextureCopyGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTargetsGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureResolveGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
constexpr int32_t kReadBufferColor0 = 3;

// A per-call pixel buffer.
class TempPixels
{
public:
    explicit TempPixels(size_t size) : m_Data(TAVIX_MALLOC(kMemTempAlloc, size)) {}
    ~TempPixels() { TAVIX_FREE(kMemTempAlloc, m_Data); }
    // The destructor frees the block, so a copied object would free the same memory twice.
    TempPixels(const TempPixels&) = delete;
    TempPixels& operator=(const TempPixels&) = delete;
    void* Get() const { return m_Data; }

private:
    void* m_Data;
};

// Both ends are inclusive: 6 and 13 pass, 5 and 14 do not. The grab uses the answer to let GL copy
// between different formats of equal integerness without the channel test.
bool IsDesktopLevel(int32_t level) { return level >= 6 && level <= 13; }

// Whether the source can stand for the destination's channels: both known,
// at least as many colour channels, alpha when the destination has it.
bool CoversChannels(const ApiGLES& api, FormatGLES source, FormatGLES destination, bool needSomeChannel)
{
    int32_t sourceColors = 0, destinationColors = 0;
    bool sourceAlpha = false, destinationAlpha = false;
    if (!GetFormatChannelsGLES(api, source, sourceColors, sourceAlpha) ||
        !GetFormatChannelsGLES(api, destination, destinationColors, destinationAlpha))
        return false;
    // Without this test two formats that have neither colour nor alpha would pass the comparison
    // below, since 0 >= 0 holds and no alpha is asked for.
    if (needSomeChannel && ((sourceColors == 0 && !sourceAlpha) || (destinationColors == 0 && !destinationAlpha)))
        return false;
    // Three colours with alpha cover three without it. Three without alpha do not cover three with
    // alpha, and one colour does not cover three.
    return sourceColors >= destinationColors && (sourceAlpha || !destinationAlpha);
}

// The natural GL read of an image format: external format, type and bytes
// per pixel; false for formats read-back does not handle. ARGB32, ARGB float
// and RGB565 have no natural read (they are always converted).
struct ImageReadGLES
{
    // GL_NONE marks a format without a natural read; the read-back tests for it before it reads
    // straight into the image.
    GLenum format = GL_NONE;
    GLenum type = GL_NONE;
    int32_t bytesPerPixel = 0;
};
bool GetImageRead(const ApiGLES& api, int32_t imageFormat, ImageReadGLES& read)
{
    // Cases that break go on to the format table for their external format and type. Cases that
    // return true here leave both at GL_NONE, but still give the pixel size, which the read-back
    // needs to find the destination address.
    switch (imageFormat)
    {
        case kTexFormatAlpha8: read.bytesPerPixel = 1; break;
        case kTexFormatRGB24: read.bytesPerPixel = 3; break;
        case kTexFormatRGBA32: read.bytesPerPixel = 4; break;
        case kTexFormatRGBAHalf: read.bytesPerPixel = 8; break;
        case kTexFormatRGBAFloat: read.bytesPerPixel = 16; break;
        case kTexFormatRGB565: read.bytesPerPixel = 2; return true;
        case kTexFormatARGB32: read.bytesPerPixel = 4; return true;
        case kTexFormatARGBFloat: read.bytesPerPixel = 16; return true;
        default: return false;
    }
    const FormatDescGLES& desc = api.GetTranslate().GetFormatDesc(api.GetTranslate().GetFormat(imageFormat, false));
    read.format = desc.externalFormat;
    read.type = desc.type;
    return true;
}

// GL_HALF_FLOAT and GL_HALF_FLOAT_OES are different enum values for the same kind of data, so both
// have to be tested.
bool IsFloatReadType(GLenum type) { return type == GL_FLOAT || type == GL_HALF_FLOAT || type == GL_HALF_FLOAT_OES; }
}

// The rectangle is taken from the first colour surface of the bound setup and lands at the
// destination's origin. With no such surface, or an empty rectangle, it returns before any binding
// changes.
void GrabIntoRenderTextureGLES(DeviceServicesGLES& device, RenderSurfaceGLES& destination, int32_t x, int32_t y,
                               int32_t width, int32_t height)
{
    ApiGLES& api = device.GetApi();
    const GraphicsCaps& caps = api.GetCaps();
    const TranslateGLES& translate = api.GetTranslate();
    RenderTargetsGLES& targets = device.GetTargets();
    const RenderTargetSetupGLES& bound = targets.GetBoundSetup();
    const RenderSurfaceGLES* source = bound.colorCount > 0 ? bound.color[0] : nullptr;
    if (source == nullptr || width <= 0 || height <= 0)
        return;

    // 1.
    const GLuint draw = api.GetFramebufferBinding(0);
    const GLuint read = api.GetFramebufferBinding(1);
    // Index 0 is the draw binding and 1 the read binding. glCopyTexSubImage2D and glReadPixels
    // take their pixels from the read binding, so it must name the framebuffer that was rendered
    // into.
    api.BindFramebuffer(1, draw);
    const TextureRecordGLES* destinationRecord = FindTextureRecordGLES(destination.textureID);
    // Taken before the copy, so the barriers below all refer to the same earlier write of the
    // destination; 0 stands for a texture without a record.
    const uint32_t destinationWrite = destinationRecord != nullptr ? destinationRecord->lastWrite : 0;

    // 2.
    RenderSurfaceGLES* temporary = nullptr;
    GLuint sourceFramebuffer = draw;
    if (NeedsResolveGLES(api, *source, &destination))
    {
        device.BarrierForRead(destinationWrite, kBarrierKindFramebufferGLES);
        // The direct resolve takes no rectangle, so it suits a grab of the full source alone. For
        // a 256x256 source, a 128x256 grab goes through the temporary instead.
        const bool whole = x == 0 && y == 0 && width == source->width && height == source->height;
        if (whole && (source->format == destination.format ||
                      CoversChannels(api, source->format, destination.format, false)))
        {
            // This path leaves before the common ending, so it puts both bindings back itself. No
            // temporary exists yet.
            ResolveColorSurfaceGLES(device, destination, *source);
            api.BindFramebuffer(1, read);
            api.BindFramebuffer(0, draw);
            return;
        }
        temporary = CreateResolveSurfaceGLES(device, *source, &destination);
        // When no temporary comes back, the original surface and the draw framebuffer remain the
        // source.
        if (temporary != nullptr)
        {
            source = temporary;
            sourceFramebuffer = targets.GetColorFramebuffer(temporary);
        }
    }

    // 3.
    GfxTextureBinding binding;
    // glCopyTexSubImage2D names no texture and writes to the one bound to GL_TEXTURE_2D, hence the
    // destination is bound first.
    binding.texture = destination.textureID;
    device.GetDevice().SetTextures(kShaderFragment, 1, &binding);
    device.BarrierForRead(destinationWrite, kBarrierKindTextureUpdateGLES);

    const GLuint sourceTexture = source->textureID != 0 ? GetTextureNameGLES(source->textureID) : 0;
    // A source without a texture name cannot be sampled by the blitter, and integer formats are
    // kept away from it as well.
    if (sourceTexture == 0 || translate.IsInteger(source->format))
    {
        // 4. Copies GL makes from the read framebuffer.
        const bool sameIntegerness = translate.IsInteger(source->format) == translate.IsInteger(destination.format);
        // Equal formats pass at once. Otherwise integerness must match, and below the desktop
        // levels neither side may be float or half and the source must cover the destination's
        // channels.
        const bool copyable =
            source->format == destination.format ||
            (sameIntegerness &&
             (IsDesktopLevel(caps.gles.featureLevel) ||
              (!translate.IsFloatOrHalf(source->format) && !translate.IsFloatOrHalf(destination.format) &&
               CoversChannels(api, source->format, destination.format, true))));
        if (copyable)
            api.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        else if (caps.gles.hasBlitFramebuffer && sameIntegerness)
            api.BlitFramebuffer(sourceFramebuffer, kReadBufferColor0, targets.GetColorFramebuffer(&destination), 0, x,
                                y, width, height, 0, 0, width, height, kBlitColor);
        else
        {
            // The last resort goes through memory. It handles RGBA8 destinations, whose four bytes
            // per pixel match the GL_RGBA and GL_UNSIGNED_BYTE read; for other formats an error is
            // logged and nothing is copied.
            device.BarrierForRead(destinationWrite, kBarrierKindPixelBufferGLES);
            if (destination.format == kFormatRGBA8GLES)
            {
                const size_t size = size_t(width) * size_t(height) * 4;
                TempPixels pixels(size);
                api.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.Get());
                api.UploadTextureSubImage(GetTextureNameGLES(destination.textureID), kTexDim2D, kFormatRGBA8GLES, 0,
                                          0, 0, 0, width, height, 1, int32_t(size), pixels.Get());
            }
            else
                ErrorString(FormatString("Unsupported render texture format :%d", int32_t(destination.format)));
        }
    }
    else
    {
        // 5. A texture of colour values: draw it.
        const GLuint target = targets.GetColorFramebuffer(&destination);
        api.BindFramebuffer(0, target);
        api.BindFramebuffer(1, target);
        targets.Blitter().BlitRect(device, source->width, source->height, source->textureID, x, y, width, height, 0,
                                   0, width, height);
    }

    // 6. Every binding as it was (the draw binding too: rendering goes on
    // into the active target).
    ReleaseResolveSurfaceGLES(device, draw, temporary);
    api.BindFramebuffer(1, read);
}

bool ReadbackImageGLES(DeviceServicesGLES& device, ImageReference& image, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t destinationX, int32_t destinationY)
{
    ApiGLES& api = device.GetApi();
    const GraphicsCaps& caps = api.GetCaps();
    const int32_t imageFormat = image.GetFormat();
    ImageReadGLES natural;
    if (!GetImageRead(api, imageFormat, natural))
        return false;
    // The sums are made in 64 bits because a destinationX of 2147483647 plus a width of 1 would
    // overflow 32 bits and could slip past the test. Unlike in the grab, an empty rectangle is
    // logged as an error.
    if (!image.HasData() || width <= 0 || height <= 0 || destinationX < 0 || destinationY < 0 ||
        int64_t(destinationX) + width > image.GetWidth() || int64_t(destinationY) + height > image.GetHeight())
    {
        ErrorString(FormatString("Reading back %dx%d pixels at (%d, %d) into a %dx%d image: the rectangle does not "
                                 "fit; nothing is read.",
                                 width, height, destinationX, destinationY, image.GetWidth(), image.GetHeight()));
        return false;
    }

    // 1.
    RenderTargetsGLES& targets = device.GetTargets();
    const GLuint draw = api.GetFramebufferBinding(0);
    const GLuint read = api.GetFramebufferBinding(1);
    api.BindFramebuffer(1, draw);
    const RenderTargetSetupGLES& active = targets.GetActiveSetup();
    const RenderTargetSetupGLES& bound = targets.GetBoundSetup();
    RenderSurfaceGLES* color = active.colorCount > 0 ? active.color[0] : nullptr;
    RenderSurfaceGLES* temporary = nullptr;
    if (color != nullptr)
    {
        // This writes to the surface record itself, so the format stays RGBA8 after the call.
        if (color->format == kFormatNoneGLES)
            color->format = kFormatRGBA8GLES;
        temporary = CreateResolveSurfaceGLES(device, *color, bound.colorCount > 0 ? bound.color[0] : nullptr);
    }

    // 2.
    GLenum readType = GL_UNSIGNED_BYTE;
    if (imageFormat == kTexFormatARGBFloat || imageFormat == kTexFormatRGBAHalf || imageFormat == kTexFormatRGBAFloat)
        readType = caps.gles.featureLevel == 1 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    GLenum readFormat = GL_RGBA;
    if (caps.gles.hasImplementationColorReadFormat)
    {
        // GL answers these two queries for the framebuffer bound for reading, so they must follow
        // the binding and resolve steps above. The answers replace the defaults.
        readFormat = GLenum(api.GetInteger(GL_IMPLEMENTATION_COLOR_READ_FORMAT));
        readType = GLenum(api.GetInteger(GL_IMPLEMENTATION_COLOR_READ_TYPE));
    }

    // 3-5. Straight into the image when GL writes exactly its rows, else
    // through a read of RGBA pixels converted by the image blitter.
    const int32_t bytesPerPixel = natural.bytesPerPixel;
    // With 1024-byte rows and 4-byte pixels, destination (3, 2) starts at 2 * 1024 + 3 * 4 = 2060
    // bytes.
    uint8_t* destination = image.GetImageData() + size_t(image.GetRowBytes()) * size_t(destinationY) +
                           size_t(bytesPerPixel) * size_t(destinationX);
    // The read gets no row stride, so the image's rows must be exactly the rectangle's. An RGB24
    // image 100 pixels wide needs 300-byte rows; with 304 it is converted through the temporary
    // buffer. Equal widths also imply destinationX is 0, given the bounds check above.
    const bool direct = natural.format != GL_NONE && readFormat == natural.format && readType == natural.type &&
                        width == image.GetWidth() && image.GetRowBytes() == width * bytesPerPixel;
    if (direct)
        api.glReadPixels(x, y, width, height, readFormat, readType, destination);
    else
    {
        int32_t tempFormat = kTexFormatRGBA32;
        GLenum tempType = GL_UNSIGNED_BYTE;
        // The temporary stays in floating point when both the driver's read type and the image are
        // float or half; otherwise bytes are read. tempFormat must describe the same layout as
        // tempType, or the blitter would misread the pixels.
        if (IsFloatReadType(readType) && (imageFormat == kTexFormatARGBFloat || imageFormat == kTexFormatRGBAHalf ||
                                          imageFormat == kTexFormatRGBAFloat))
        {
            tempType = readType;
            tempFormat = readType == GL_FLOAT ? kTexFormatRGBAFloat : kTexFormatRGBAHalf;
        }
        const int32_t tempRowBytes = GetRowBytes(width, tempFormat);
        TempPixels pixels(size_t(tempRowBytes) * size_t(height));
        api.glReadPixels(x, y, width, height, GL_RGBA, tempType, pixels.Get());
        const ImageReference source(width, height, tempRowBytes, tempFormat, pixels.Get());
        // The target has the rectangle's size but the image's own row stride, so pixels beside the
        // rectangle are left alone. With 64 four-byte pixels and 1024-byte rows, each row writes
        // 256 bytes and then steps 1024.
        const ImageReference target(width, height, image.GetRowBytes(), imageFormat, destination);
        BlitImage(target, source, 0);
    }

    // 6.
    ReleaseResolveSurfaceGLES(device, draw, temporary);
    api.BindFramebuffer(1, read);
    return true;
}
