/*
 * Scales images, pads pixels or compressed blocks out to a larger area, and builds mip chains.
 * BlitImage is the entry for scaling: it takes the high-quality mode through one common format,
 * converting before and after the resize where needed, and hands other modes to the plain blitter.
 * GenerateMipMapChain also works through BlitImage, reading one level to write the next in the
 * same buffer. No state is kept between calls.
 */
#include "Runtime/Image/ImageOperations.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/ImageResize.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>
#include <cstring>
#include <limits>

// Picks the format in which the resize runs, or 0 when neither side leads to one. A listed format
// is used directly if either side has it; failing that, a 16-bit packed format is widened to its
// 8-bit counterpart.
int32_t GetHighQualityScalingFormat(int32_t sourceFormat, int32_t destinationFormat)
{
    static constexpr int32_t kScalingFormats[] = {kTexFormatAlpha8,    kTexFormatRGB24,     kTexFormatBGR24,
                                                  kTexFormatRGBA32,    kTexFormatBGRA32,    kTexFormatARGB32,
                                                  kTexFormatRGBFloat,  kTexFormatARGBFloat, kTexFormatRGBAFloat};
    // The table's order decides, not which side has the format: RGBA32 to RGB24, in either
    // direction, scales in RGB24 because that entry comes first.
    for (int32_t format : kScalingFormats)
        if (format == sourceFormat || format == destinationFormat)
            return format;
    const auto either = [&](int32_t format) { return sourceFormat == format || destinationFormat == format; };
    if (either(kTexFormatARGB4444))
        return kTexFormatARGB32;
    if (either(kTexFormatRGBA4444))
        return kTexFormatRGBA32;
    if (either(kTexFormatRGB565))
        return kTexFormatRGB24;
    return 0;
}

namespace
{
// Runs up to three steps: convert the source to the scaling format, resize, convert to the
// destination format. A side already in the scaling format skips its conversion. RGB565 to
// ARGB4444 needs all three, with ARGB32 in between.
void BlitHighQuality(const ImageReference& destination, const ImageReference& source)
{
    const int32_t scaling = GetHighQualityScalingFormat(source.GetFormat(), destination.GetFormat());
    if (scaling == 0)
    {
        ErrorString(FormatString("High-quality scaling from texture format %d to %d is not supported",
                                 source.GetFormat(), destination.GetFormat()).c_str());
        return;
    }
    const bool sourceScales = source.GetFormat() == scaling;
    const bool destinationScales = destination.GetFormat() == scaling;
    if (sourceScales && destinationScales)
    {
        ResizeImageHighQuality(source, destination);
        return;
    }
    if (sourceScales)
    {
        const Image scaled(destination.GetWidth(), destination.GetHeight(), scaling);
        // The copy depends on the resize succeeding, so a failure doesn't put the temporary's
        // unfinished pixels into the destination.
        if (ResizeImageHighQuality(source, scaled))
            BlitImageWithMode(scaled, destination, kBlitCopy);
        return;
    }
    // The temporary has the source's size because kBlitCopy doesn't scale; a smaller one would
    // lose part of the image.
    const Image converted(source.GetWidth(), source.GetHeight(), scaling);
    BlitImageWithMode(source, converted, kBlitCopy);
    if (destinationScales)
    {
        ResizeImageHighQuality(converted, destination);
        return;
    }
    const Image scaled(destination.GetWidth(), destination.GetHeight(), scaling);
    if (ResizeImageHighQuality(converted, scaled))
        BlitImageWithMode(scaled, destination, kBlitCopy);
}
}

// The destination comes first here but second in BlitImageWithMode. Both have the same type, so
// swapped arguments would still compile.
void BlitImage(const ImageReference& destination, const ImageReference& source, int32_t mode)
{
    if (!source.HasData() || !destination.HasData())
        return;
    // The high-quality mode must be caught here, as BlitImageWithMode refuses modes other than 0
    // to 2.
    if (mode == kBlitHighQualityScale)
        BlitHighQuality(destination, source);
    else
        BlitImageWithMode(source, destination, mode);
}

// Repeats the edge of the used region, which starts at row 0 and column 0, over the rest of the
// image. With 3 x 2 pixels used of 4 x 4, pixel 3 of rows 0 and 1 copies pixel 2, then rows 2 and
// 3 copy row 1.
void PadImageBorder(const ImageReference& image, int32_t usedWidth, int32_t usedHeight)
{
    if (!image.HasData() || usedWidth <= 0 || usedHeight <= 0)
        return;
    // Clamping keeps the edge pixel and edge row inside the image; a used size at or above the
    // image's leaves nothing to pad on that axis.
    usedWidth = std::min(usedWidth, image.GetWidth());
    usedHeight = std::min(usedHeight, image.GetHeight());
    const size_t pixelBytes = size_t(GetBytesPerPixel(image.GetFormat()));
    const size_t rowBytes = size_t(image.GetWidth()) * pixelBytes;
    for (int32_t y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* last = row + size_t(usedWidth - 1) * pixelBytes;
        for (uint8_t* pixel = row + size_t(usedWidth) * pixelBytes; pixel < row + rowBytes; pixel += pixelBytes)
            std::memcpy(pixel, last, pixelBytes);
    }
    // This row has already been padded to the right, so copying it whole fills the corner too; the
    // loops can't be swapped.
    const uint8_t* lastRow = image.GetRowPtr(usedHeight - 1);
    for (int32_t y = usedHeight; y < image.GetHeight(); ++y)
        std::memcpy(image.GetRowPtr(y), lastRow, rowBytes);
}

// Copies rows of 4 x 4 blocks into a wider or taller block grid, keeping them at the start.
// Without zeroFill the added blocks keep whatever the destination held.
void PadCompressedImageBlocks(int32_t format, const void* source, int32_t sourceWidth, int32_t sourceHeight,
                              void* destination, int32_t destinationWidth, int32_t destinationHeight, bool zeroFill)
{
    // Formats not listed count as 16 bytes per block, so the caller must pass only 4 x 4 block
    // formats.
    const size_t blockBytes = (format == kTexFormatDXT1 || format == kTexFormatETC_RGB4 ||
                               format == kTexFormatATC_RGB4 || format == kTexFormatEAC_R ||
                               format == kTexFormatEAC_R_SIGNED || format == kTexFormatETC2_RGB ||
                               format == kTexFormatETC2_RGBA1)
                                  ? 8
                                  : 16;
    // Partial blocks count as whole ones: 5 pixels take 2 columns, 0 take none. The 64-bit sum
    // keeps the + 3 from overflowing near the largest int32_t.
    const int64_t sourceColumns = (int64_t(std::max(sourceWidth, 0)) + 3) / 4;
    const int64_t sourceRows = (int64_t(std::max(sourceHeight, 0)) + 3) / 4;
    const int64_t destinationColumns = (int64_t(std::max(destinationWidth, 0)) + 3) / 4;
    const int64_t destinationRows = (int64_t(std::max(destinationHeight, 0)) + 3) / 4;
    if (destinationColumns < sourceColumns || destinationRows < sourceRows)
    {
        ErrorString(FormatString("Cannot pad %d x %d pixels of compressed blocks into %d x %d pixels", sourceWidth,
                                 sourceHeight, destinationWidth, destinationHeight).c_str());
        return;
    }
    const uint8_t* from = static_cast<const uint8_t*>(source);
    uint8_t* to = static_cast<uint8_t*>(destination);
    const size_t sourceRowBytes = size_t(sourceColumns) * blockBytes;
    const size_t destinationRowBytes = size_t(destinationColumns) * blockBytes;
    for (int64_t row = 0; row < sourceRows; ++row)
    {
        uint8_t* destinationRow = to + size_t(row) * destinationRowBytes;
        std::memcpy(destinationRow, from + size_t(row) * sourceRowBytes, sourceRowBytes);
        if (zeroFill)
            std::memset(destinationRow + sourceRowBytes, 0, destinationRowBytes - sourceRowBytes);
    }
    // Clears the block rows below the source. For DXT1 from 8 x 8 to 16 x 16 pixels, each copied
    // row gets 16 zero bytes after its 16, and this clears 2 rows of 32 bytes.
    if (zeroFill)
        std::memset(to + size_t(sourceRows) * destinationRowBytes, 0,
                    size_t(destinationRows - sourceRows) * destinationRowBytes);
}

// Fills in the smaller levels behind level 0, tightly packed, so the buffer must have room for the
// whole chain. For 4 x 4 x 1 RGBA32, level 0 takes bytes 0 to 63, the 2 x 2 level starts at 64 and
// the next at 80.
void GenerateMipMapChain(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format)
{
    // Level 0 must fit the 32-bit row and image sizes of the views.
    if (pixels == nullptr || width <= 0 || height <= 0 || depth <= 0 || !IsImageFormat(format) ||
        int64_t(width) * height * depth * GetBytesPerPixel(format) > std::numeric_limits<int32_t>::max())
    {
        ErrorString(FormatString("Cannot generate mip maps of %d x %d x %d pixels of texture format %d", width, height,
                                 depth, format).c_str());
        return;
    }
    const int32_t levels = CalculateMipMapCount3D(width, height, depth);
    const size_t pixelBytes = size_t(GetBytesPerPixel(format));
    uint8_t* level = pixels;
    uint8_t* average = nullptr;  // one slice of the next level, for volumes
    for (int32_t i = 0; i + 1 < levels; ++i)
    {
        // Each side halves rounding down and stops at 1, so a 5 x 1 level is followed by 2 x 1.
        const int32_t nextWidth = std::max(width / 2, 1), nextHeight = std::max(height / 2, 1);
        const int32_t nextDepth = std::max(depth / 2, 1);
        const size_t sliceBytes = size_t(width) * height * pixelBytes;
        const size_t nextSliceBytes = size_t(nextWidth) * nextHeight * pixelBytes;
        uint8_t* next = level + sliceBytes * size_t(depth);
        const auto view = [&](int32_t w, int32_t h, uint8_t* data) {
            return ImageReference(w, h, int32_t(size_t(w) * pixelBytes), format, data);
        };
        // A single slice needs only the 2D reduction. Volumes also merge slices in pairs: both are
        // reduced in width and height, then averaged.
        if (depth < 2)
            BlitImage(view(nextWidth, nextHeight, next), view(width, height, level), kBlitBilinearScale);
        else
        {
            // Allocated once, at the first volume step; later slices are never larger, so the
            // buffer serves them all.
            if (average == nullptr)
                average = static_cast<uint8_t*>(TAVIX_MALLOC(kMemTempAlloc, nextSliceBytes + pixelBytes));
            // Slice k comes from slices 2k and 2k + 1, which stay in range because nextDepth is
            // depth / 2 here. Depth 5 gives two slices, from 0 and 1 and from 2 and 3; slice 4
            // isn't read.
            for (int32_t k = 0; k < nextDepth; ++k)
            {
                uint8_t* target = next + size_t(k) * nextSliceBytes;
                BlitImage(view(nextWidth, nextHeight, target), view(width, height, level + size_t(2 * k) * sliceBytes),
                          kBlitBilinearScale);
                BlitImage(view(nextWidth, nextHeight, average),
                          view(width, height, level + size_t(2 * k + 1) * sliceBytes), kBlitBilinearScale);
                // The sum is formed as int, so it can't wrap at 255, and the shift rounds down:
                // 255 and 254 give 254.
                for (size_t b = 0; b < nextSliceBytes; ++b)
                    target[b] = uint8_t((target[b] + average[b]) >> 1);
            }
        }
        level = next;
        width = nextWidth;
        height = nextHeight;
        depth = nextDepth;
    }
    TAVIX_FREE(kMemTempAlloc, average);
}
