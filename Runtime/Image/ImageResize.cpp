/*
 * Compiles stb_image_resize privately into this unit and wraps it in one checked call. The pixel
 * format selects a channel layout, each axis picks its own filter, and the library then reads and
 * writes the two views directly, each with its own row length. Its working memory passes through
 * two hooks, whose macros must be defined before the library header is included.
 */
#include "Runtime/Image/ImageResize.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>

namespace
{
void* AllocateResizeMemory(size_t size) { return TAVIX_MALLOC_NULL(kMemTempAlloc, size); }
void FreeResizeMemory(void* memory) { TAVIX_FREE(kMemTempAlloc, memory); }
}

// The library's own checks are internal consistency asserts; the engine
// validates the arguments instead and must never abort on an image.
#define STBIR_ASSERT(condition) ((void)0)
// The context is the null passed last to stbir_resize. Casting it to void marks it as used, and
// the comma expression yields the allocated pointer.
#define STBIR_MALLOC(size, context) ((void)(context), AllocateResizeMemory(size))
#define STBIR_FREE(memory, context) ((void)(context), FreeResizeMemory(memory))
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace
{
struct ChannelLayout
{
    stbir_datatype type;
    int channels;
    // Counted in channels, not bytes: 3 for RGBA order, 0 for ARGB. With flags of 0 the library
    // weights colours by this channel while filtering, so transparent pixels do not bleed into
    // opaque ones.
    int alphaChannel;
};

// Formats that differ only in the order of their colour channels share a layout, since those
// channels are filtered alike and keep their places. On false the layout stays unset and must not
// be read.
bool GetChannelLayout(int32_t format, ChannelLayout& layout)
{
    switch (format)
    {
        case kTexFormatAlpha8: layout = {STBIR_TYPE_UINT8, 1, 0}; return true;
        case kTexFormatRGB24:
        case kTexFormatBGR24: layout = {STBIR_TYPE_UINT8, 3, STBIR_ALPHA_CHANNEL_NONE}; return true;
        case kTexFormatRGBA32:
        case kTexFormatBGRA32: layout = {STBIR_TYPE_UINT8, 4, 3}; return true;
        case kTexFormatARGB32: layout = {STBIR_TYPE_UINT8, 4, 0}; return true;
        case kTexFormatARGBFloat: layout = {STBIR_TYPE_FLOAT, 4, 0}; return true;
        case kTexFormatRGBAFloat: layout = {STBIR_TYPE_FLOAT, 4, 3}; return true;
        case kTexFormatRGBFloat: layout = {STBIR_TYPE_FLOAT, 3, STBIR_ALPHA_CHANNEL_NONE}; return true;
        default: return false;
    }
}

// Mitchell along a side that shrinks, cubic B-spline along one that grows
// or keeps its length.
stbir_filter FilterFor(int32_t sourceSide, int32_t destinationSide)
{
    // Each axis is decided separately: 200 x 50 scaled to 100 x 100 uses Mitchell across and the
    // B-spline down. The B-spline does not reproduce its input samples, so a side of unchanged
    // length still comes out slightly softened.
    return destinationSide < sourceSide ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
}

constexpr int32_t kMaxResizedSide = 65535;
}

bool ResizeImageHighQuality(const ImageReference& source, const ImageReference& destination)
{
    ChannelLayout layout;
    // One layout describes both buffers in the library call, so the formats must be equal. The
    // second test also fills the layout used below.
    if (source.GetFormat() != destination.GetFormat() || !GetChannelLayout(source.GetFormat(), layout))
    {
        ErrorString(FormatString("High-quality scaling from texture format %d to %d is not supported",
                                 source.GetFormat(), destination.GetFormat()).c_str());
        return false;
    }
    if (std::max({source.GetWidth(), source.GetHeight(), destination.GetWidth(), destination.GetHeight()}) >
        kMaxResizedSide)
    {
        ErrorString(FormatString("Image scaling from %d x %d to %d x %d pixels is not supported: sides are limited to %d",
                                 source.GetWidth(), source.GetHeight(), destination.GetWidth(),
                                 destination.GetHeight(), kMaxResizedSide).c_str());
        return false;
    }
    // Linear colour space means the stored channel values are filtered as they are, without an
    // sRGB conversion.
    const int result = stbir_resize(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
                                    destination.GetImageData(), destination.GetWidth(), destination.GetHeight(),
                                    destination.GetRowBytes(), layout.type, layout.channels, layout.alphaChannel, 0,
                                    STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                                    FilterFor(source.GetWidth(), destination.GetWidth()),
                                    FilterFor(source.GetHeight(), destination.GetHeight()), STBIR_COLORSPACE_LINEAR,
                                    nullptr);
    // The library returns 0 on failure, for instance when its working memory cannot be allocated.
    if (result == 0)
    {
        ErrorString(FormatString("Scaling an image from %d x %d to %d x %d pixels failed", source.GetWidth(),
                                 source.GetHeight(), destination.GetWidth(), destination.GetHeight()).c_str());
        return false;
    }
    return true;
}
