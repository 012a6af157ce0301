/*
 * Answers questions about texture format numbers and computes how many bytes images and mip chains
 * take. The predicates and lookups rest on ranges of the enum, so the numeric order of the formats
 * matters: a new number placed inside a range silently joins that class. Chain sizes are sums of
 * CalculateImageSize over the levels, and sizes too large for the result become kImageSizeOverflow
 * instead of wrapping.
 */
#include "Runtime/Image/TextureFormat.h"

#include <algorithm>
#include <bit>

namespace
{
// Indexed by format number 0-61; compressed and unassigned numbers hold 0.
constexpr uint8_t kBytesPerPixel[62] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2,     // 0-9
    0, 0, 0, 2, 4, 2, 4, 8, 4, 8,      // 10-19
    16, 2, 0, 12, 0, 0, 0, 0, 0, 0,    // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 50-59
    0, 0,                              // 60-61
};
}

int32_t GetBytesPerPixel(int32_t format)
{
    // The entries are one byte each, so sizeof gives the entry count. The cast keeps the
    // comparison signed, and the first test stops negative numbers from indexing the table.
    if (format >= 0 && format < int32_t(sizeof(kBytesPerPixel)))
        return kBytesPerPixel[format];
    if (format == kTexFormatABGR32)
        return 4;
    if (format == kTexFormatLuminance8)
        return 1;
    return 0;
}

bool IsImageFormat(int32_t format)
{
    // R16 (9) has a pixel size in the table but is not an image format, so a non-zero
    // GetBytesPerPixel does not imply true here.
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGR24) ||
           (format >= kTexFormatRGBA4444 && format <= kTexFormatPacked16) || format == kTexFormatRGBFloat ||
           format == kTexFormatABGR32 || format == kTexFormatLuminance8;
}

bool IsValidTextureFormat(int32_t format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatUnsized22) ||
           (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatATC_RGBA8) ||
           (format >= kTexFormatEAC_R && format <= kTexFormatUnsized61);
}

int32_t GetASTCBlockEdge(int32_t format)
{
    // In the order of the enum: both ASTC runs must stay contiguous and list the same six sizes.
    // Format 57 gives index 57 - 54 = 3, edge 8.
    static constexpr int32_t kEdges[6] = {4, 5, 6, 8, 10, 12};
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGB_12x12)
        return kEdges[format - kTexFormatASTC_RGB_4x4];
    if (format >= kTexFormatASTC_RGBA_4x4 && format <= kTexFormatASTC_RGBA_12x12)
        return kEdges[format - kTexFormatASTC_RGBA_4x4];
    return 0;
}

namespace
{
// The formats stored in 4x4 blocks.
bool IsFourByFourBlockFormat(int32_t format)
{
    // ASTC 4x4 is left out although its blocks are 4x4 too, so it gets block size 1 and minimum
    // mip size 1 below.
    return IsCompressedDXTTextureFormat(format) || (format >= kTexFormatETC_RGB4 && format <= kTexFormatATC_RGBA8) ||
           (format >= kTexFormatEAC_R && format <= kTexFormatETC2_RGBA8);
}

// Saturates rather than truncates: a size cut to 32 bits could look small and pass a comparison
// with a buffer's length.
uint32_t ClampSize(int64_t bytes) { return bytes > int64_t(kImageSizeOverflow) ? kImageSizeOverflow : uint32_t(bytes); }
}

int32_t GetTextureFormatBlockSize(int32_t format) { return IsFourByFourBlockFormat(format) ? 4 : 1; }

int32_t GetMinimumMipSizeForFormat(int32_t format)
{
    if (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2)
        return 16;
    if (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
        return 8;
    return IsFourByFourBlockFormat(format) ? 4 : 1;
}

bool HasAlphaTextureFormat(int32_t format)
{
    switch (format)
    {
        case kTexFormatAlpha8: case kTexFormatARGB4444: case kTexFormatRGBA32: case kTexFormatARGB32:
        case kTexFormatARGBFloat: case kTexFormatR16: case kTexFormatDXT3: case kTexFormatDXT5:
        case kTexFormatRGBA4444: case kTexFormatBGRA32: case kTexFormatRGBAHalf: case kTexFormatRGBAFloat:
        case kTexFormatPVRTC_RGBA2: case kTexFormatPVRTC_RGBA4: case kTexFormatATC_RGBA8:
        case kTexFormatETC2_RGBA1: case kTexFormatETC2_RGBA8:
            return true;
        default:
            return format >= kTexFormatASTC_RGBA_4x4 && format <= kTexFormatASTC_RGBA_12x12;
    }
}

uint32_t CalculateImageSize(int32_t width, int32_t height, int32_t format)
{
    // 64-bit arithmetic: no product of two 32-bit sides can overflow it.
    const int64_t w = width > 0 ? width : 0;
    const int64_t h = height > 0 ? height : 0;
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatATC_RGB4:
            // Partial blocks count as whole ones: a 5x5 DXT1 image has 2 x 2 blocks of 8 bytes, 32
            // in all.
            return ClampSize((w + 3) / 4 * ((h + 3) / 4) * 8);
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case kTexFormatATC_RGBA8:
            return ClampSize((w + 3) / 4 * ((h + 3) / 4) * 16);
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2:
            // The minimum size applies to empty sides too, so a 0x0 or 4x4 image takes 16 * 8 * 2
            // / 8 = 32 bytes. The ETC and EAC cases below clamp in the same way, while DXT, ATC
            // and ASTC give 0 for a side of 0.
            return ClampSize((std::max<int64_t>(w, 16) * std::max<int64_t>(h, 8) * 2 + 7) / 8);
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4:
            return ClampSize((std::max<int64_t>(w, 8) * std::max<int64_t>(h, 8) * 4 + 7) / 8);
        case kTexFormatETC_RGB4:
        case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1:
            return ClampSize((std::max<int64_t>(w, 4) * 4 * std::max<int64_t>(h, 4) + 7) / 8);
        case kTexFormatEAC_RG:
        case kTexFormatEAC_RG_SIGNED:
        case kTexFormatETC2_RGBA8:
            return ClampSize(std::max<int64_t>(w, 4) * std::max<int64_t>(h, 4));
        default:
            break;
    }
    // The same rounding up with the block edge n and 16 bytes per block: 10x10 pixels in 6x6
    // blocks need 2 x 2 blocks, 64 bytes.
    if (const int64_t n = GetASTCBlockEdge(format))
        return ClampSize((w + n - 1) / n * ((h + n - 1) / n) * 16);
    return ClampSize(h * w * GetBytesPerPixel(format));
}

uint32_t CalculateImageMipMapSize(int32_t width, int32_t height, int32_t format, int32_t mipCount)
{
    if (width <= 0 || height <= 0 || mipCount <= 0)
        return 0;
    uint64_t total = 0;
    // At most 32 levels are summed one by one, with the shift held at 31 because shifting a 32-bit
    // value by 32 is undefined. An 8x8 DXT1 chain of 4 levels adds 32 + 8 + 8 + 8 = 56 bytes.
    const int32_t shifted = std::min(mipCount, 32);
    for (int32_t i = 0; i < shifted; ++i)
        total += CalculateImageSize(std::max(width >> std::min(i, 31), 1), std::max(height >> std::min(i, 31), 1), format);
    // From level 31 on both sides are 1 (a count read from a file may ask for
    // billions of such levels).
    total += uint64_t(mipCount - shifted) * CalculateImageSize(1, 1, format);
    // A level that already saturated pushes the total to the limit, so the overflow mark carries
    // through to the chain.
    return total >= kImageSizeOverflow ? kImageSizeOverflow : uint32_t(total);
}

int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth)
{
    // The 0 in the list makes negative sides count as empty and keeps the conversion to unsigned
    // from producing a huge value. For 6x3x1 the largest side 6 has bit width 3: levels 6, 3 and
    // 1.
    const uint32_t largest = uint32_t(std::max({width, height, depth, 0}));
    return largest == 0 ? 0 : int32_t(std::bit_width(largest));
}

uint32_t CalculateMipMapChainSize(int32_t width, int32_t height, int32_t format)
{
    return CalculateImageMipMapSize(width, height, format, CalculateMipMapCount3D(width, height, 1));
}
