/*
 * Reads and writes the pixels of one mip level by two routes. Uncompressed formats are addressed
 * in place, after a check that the level fits its data. Block-compressed formats are first
 * expanded by DecodeCompressedRegion into a temporary RGBA32 buffer, which the reader copies from
 * and frees. Rectangle reads for both colour types share one template, and bilinear sampling is
 * built on the single-pixel and rectangle reads. Arguments are checked before output is written,
 * so a refused call changes nothing.
 */
#include "Runtime/Image/TexturePixels.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/PixelAccess.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

const char* const kWidthAndHeightMustBePositiveMessage = "Width and height must be positive";

namespace
{
// Start value of the single-pixel reads, and so their result when a read is refused.
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Compressed formats whose pixels can be read at any rectangle.
bool IsRegionDecodableFormat(int32_t format)
{
    // PVRTC is absent because it is decoded only as a whole level; callers that accept it test for
    // it separately.
    return format == kTexFormatETC_RGB4 || IsCompressedETC2TextureFormat(format) ||
           IsCompressedASTCTextureFormat(format);
}

bool IsWholeLevel(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h)
{
    return x == 0 && y == 0 && w == width && h == height;
}

// An uncompressed level must lie inside its data.
bool CheckUncompressedData(const void* data, size_t dataSize, int32_t width, int32_t height, int32_t format)
{
    const uint32_t needed = CalculateImageSize(width, height, format);
    // Null data passes only when the level needs no bytes at all.
    if (width > 0 && height > 0 && (data != nullptr || needed == 0) && needed <= dataSize)
        return true;
    ErrorString(FormatString("Texture data of %zu bytes does not hold %d x %d pixels of texture format %d", dataSize,
                             width, height, format).c_str());
    return false;
}

const uint8_t* PixelPointer(const void* data, int32_t width, int32_t format, int64_t x, int64_t y)
{
    // The factors are widened to size_t before multiplying, so large levels do not overflow 32
    // bits. The coordinates must already lie inside the level; a negative one would become a huge
    // offset.
    return static_cast<const uint8_t*>(data) + size_t(y) * size_t(GetRowBytes(width, format)) +
           size_t(x) * size_t(GetBytesPerPixel(format));
}

// A coordinate outside 0 .. size - 1 clamped to the edge, or wrapped
// (repeat); 0 for an empty side.
int64_t FixCoordinate(int64_t c, int32_t size, bool clamp)
{
    if (c >= 0 && c < size)
        return c;
    // This also keeps the remainder below from dividing by zero.
    if (size <= 0)
        return 0;
    if (clamp)
        return c < 0 ? 0 : size - 1;
    // The remainder takes the sign of c, so negatives need one more step: with size 4, c = -1
    // gives -1 and then 3, while c = 5 gives 1.
    const int64_t wrapped = c % size;
    return wrapped < 0 ? wrapped + size : wrapped;
}

// "Texture rectangle is out of bounds" with the last failed test's numbers.
bool CheckRectangleBounds(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h)
{
    char text[255];
    bool outside = false;
    // All four tests run and each failure overwrites the text, so a rectangle failing several is
    // logged once, with the last one's numbers.
    if (x < 0)
        outside = std::snprintf(text, sizeof(text), "Texture rectangle is out of bounds (%d < 0)", x) > 0;
    if (y < 0)
        outside = std::snprintf(text, sizeof(text), "Texture rectangle is out of bounds (%d < 0)", y) > 0;
    // Summed in 64 bits: a large x plus w could overflow 32 bits and seem to lie inside.
    if (int64_t(x) + w > width)
        outside = std::snprintf(text, sizeof(text), "Texture rectangle is out of bounds (%d + %d > %d)", x, w,
                                width) > 0;
    if (int64_t(y) + h > height)
        outside = std::snprintf(text, sizeof(text), "Texture rectangle is out of bounds (%d + %d > %d)", y, h,
                                height) > 0;
    if (outside)
        ErrorString(text);
    return !outside;
}

ColorRGBAf ReadDecodedPixel(const uint8_t* pixels, int32_t decodedWidth, int32_t column, int32_t row)
{
    ColorRGBA32 bytes;
    std::memcpy(&bytes, pixels + (size_t(row) * size_t(decodedWidth) + size_t(column)) * 4, 4);
    return bytes.ToColorRGBAf();
}

// Overloads with the same name let GetPixelsOf work for both colour types: the type of the output
// entry picks either the conversion to floats or the plain copy of four bytes.
void StoreDecoded(const uint8_t* pixel, ColorRGBAf& out)
{
    ColorRGBA32 bytes;
    std::memcpy(&bytes, pixel, 4);
    out = bytes.ToColorRGBAf();
}
void StoreDecoded(const uint8_t* pixel, ColorRGBA32& out) { std::memcpy(&out, pixel, 4); }
bool ReadPixel(const uint8_t* pixel, int32_t format, ColorRGBAf& out) { return ReadPixelAsColor(pixel, format, out); }
bool ReadPixel(const uint8_t* pixel, int32_t format, ColorRGBA32& out) { return ReadPixelAsColor32(pixel, format, out); }

// Shared body of GetPixels and GetPixels32. It tests the size, the bounds, the format and then the
// data, and only afterwards writes to out, which is packed w entries per row regardless of the
// level's width.
template<class Color>
bool GetPixelsOf(const void* data, size_t dataSize, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                 int32_t w, int32_t h, Color* out)
{
    if (w <= 0 || h <= 0)
    {
        ErrorString(kWidthAndHeightMustBePositiveMessage);
        return false;
    }
    if (!CheckRectangleBounds(width, height, x, y, w, h))
        return false;
    // A PVRTC rectangle smaller than the level fails this test and ends in the default case of the
    // switch below, with the unsupported format message.
    if (IsRegionDecodableFormat(format) ||
        (IsCompressedPVRTCTextureFormat(format) && IsWholeLevel(width, height, x, y, w, h)))
    {
        int32_t decodedWidth = 0, edge = 0;
        uint8_t* decoded = DecodeCompressedRegion(data, dataSize, width, height, format, x, y, w, h, decodedWidth, edge);
        if (decoded == nullptr)
            return false;
        for (int32_t j = 0; j < h; ++j)
        {
            // The buffer starts at a block boundary, so the remainders find the rectangle in it.
            // With 6-pixel blocks, x = 7 and w = 3, the buffer covers columns 6 to 11 and the row
            // starts at column 1. For PVRTC x and y are 0 here, so both remainders are 0.
            const uint8_t* row = decoded + (size_t(y % edge + j) * size_t(decodedWidth) + size_t(x % edge)) * 4;
            for (int32_t i = 0; i < w; ++i)
                StoreDecoded(row + size_t(i) * 4, out[size_t(j) * w + i]);
        }
        TAVIX_FREE(kMemTempAlloc, decoded);
        return true;
    }
    // The rectangle reads accept just these formats. GetPixel has no such list and leaves the
    // choice to ReadPixelAsColor.
    switch (format)
    {
        case kTexFormatAlpha8: case kTexFormatRGB24: case kTexFormatRGBA32: case kTexFormatARGB32:
        case kTexFormatRGB565: case kTexFormatBGRA32: case kTexFormatRGBAHalf: case kTexFormatRGBAFloat:
            break;
        default:
            ErrorString(kUnsupportedReadFormatMessage);
            return false;
    }
    if (!CheckUncompressedData(data, dataSize, width, height, format))
        return false;
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            ReadPixel(PixelPointer(data, width, format, x + i, y + j), format, out[size_t(j) * w + i]);
    return true;
}
}

ColorRGBAf GetImagePixel(const ImageReference& image, int32_t x, int32_t y)
{
    ColorRGBAf color = kWhite;
    if (image.HasData())
        ReadPixelAsColor(image.GetRowPtr(y) + size_t(x) * GetBytesPerPixel(image.GetFormat()), image.GetFormat(),
                         color);
    return color;
}

ColorRGBAf GetPixel(const void* data, size_t dataSize, int32_t width, int32_t height, int32_t format, bool clamp,
                    int32_t x, int32_t y)
{
    // An empty side yields 0 here; the size checks further down then refuse the level, so no pixel
    // is read from it.
    const int64_t px = FixCoordinate(x, width, clamp);
    const int64_t py = FixCoordinate(y, height, clamp);
    if (IsRegionDecodableFormat(format))
    {
        // Each call allocates a buffer and decodes a whole block for one pixel, so reading many
        // neighbouring pixels is cheaper through GetPixels. With 4-pixel blocks, px = 13 lies in
        // the block starting at 12 and is read at column 13 % 4 = 1.
        int32_t decodedWidth = 0, edge = 0;
        uint8_t* decoded =
            DecodeCompressedRegion(data, dataSize, width, height, format, int32_t(px), int32_t(py), 1, 1, decodedWidth, edge);
        if (decoded == nullptr)
            return kWhite;
        const ColorRGBAf color = ReadDecodedPixel(decoded, decodedWidth, int32_t(px % edge), int32_t(py % edge));
        TAVIX_FREE(kMemTempAlloc, decoded);
        return color;
    }
    // Reached by PVRTC and the other compressed formats that cannot be decoded around a single
    // pixel.
    if (IsAnyCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedReadFormatMessage);
        return kWhite;
    }
    if (!CheckUncompressedData(data, dataSize, width, height, format))
        return kWhite;
    ColorRGBAf color = kWhite;
    ReadPixelAsColor(PixelPointer(data, width, format, px, py), format, color);
    return color;
}

ColorRGBAf GetPixelBilinear(const void* data, size_t dataSize, int32_t width, int32_t height, int32_t format,
                            bool clamp, float u, float v)
{
    const bool decodable = IsRegionDecodableFormat(format);
    if (!decodable && IsAnyCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedReadFormatMessage);
        return kWhite;
    }
    // Positions beyond what a 64-bit texel index holds (and NaN) sample
    // texel 0.
    const float fx = float(width) * u, fy = float(height) * v;
    // Floor rather than truncation keeps the fraction in 0 to 1 for negative positions: fx = -0.25
    // gives texel -1 and tx = 0.75.
    const float floorX = std::floor(fx), floorY = std::floor(fy);
    // Converting a float outside the int64 range is undefined. The limit 1e18 lies below 2^63
    // (about 9.22e18) and leaves room for x0 + 1. NaN fails both comparisons and so counts as
    // unusable.
    const bool usable = std::fabs(floorX) < 1e18f && std::fabs(floorY) < 1e18f;
    const int64_t x0 = usable ? int64_t(floorX) : 0, y0 = usable ? int64_t(floorY) : 0;
    const float tx = usable ? fx - floorX : 0.0f, ty = usable ? fy - floorY : 0.0f;

    ColorRGBAf samples[4];  // (x0, y0), (x0 + 1, y0), (x0, y0 + 1), (x0 + 1, y0 + 1)
    // With all four neighbours inside the level, one decode serves them all. The test also proves
    // that x0 and y0 fit the 32-bit casts.
    if (decodable && x0 >= 0 && x0 + 1 < width && y0 >= 0 && y0 + 1 < height)
    {
        if (!GetPixels(data, dataSize, width, height, format, int32_t(x0), int32_t(y0), 2, 2, samples))
            return kWhite;
    }
    else if (decodable)
    {
        // Bit 0 of i selects the column and bit 1 the row, so i = 2 is (x0, y0 + 1). Coordinates
        // are brought into the level while still 64-bit, because x0 may not fit int32_t; GetPixel
        // then leaves them unchanged. Wrapped neighbours can lie on opposite edges, so each is
        // decoded on its own.
        for (int32_t i = 0; i < 4; ++i)
            samples[i] = GetPixel(data, dataSize, width, height, format, clamp,
                                  int32_t(FixCoordinate(x0 + (i & 1), width, clamp)),
                                  int32_t(FixCoordinate(y0 + (i >> 1), height, clamp)));
    }
    else
    {
        // One check covers all four reads, since FixCoordinate keeps every neighbour inside the
        // level.
        if (!CheckUncompressedData(data, dataSize, width, height, format))
            return kWhite;
        for (int32_t i = 0; i < 4; ++i)
        {
            samples[i] = kWhite;
            ReadPixelAsColor(PixelPointer(data, width, format, FixCoordinate(x0 + (i & 1), width, clamp),
                                          FixCoordinate(y0 + (i >> 1), height, clamp)),
                             format, samples[i]);
        }
    }
    // Blends along x within each row, then between the rows along y. With width 4 and u = 0.3, fx
    // is 1.2, so texel 1 weighs 0.8 and texel 2 weighs 0.2.
    return (samples[0] * (1.0f - tx) + samples[1] * tx) * (1.0f - ty) + (samples[2] * (1.0f - tx) + samples[3] * tx) * ty;
}

bool GetPixels(const void* data, size_t dataSize, int32_t width, int32_t height, int32_t format, int32_t x,
               int32_t y, int32_t blockWidth, int32_t blockHeight, ColorRGBAf* out)
{
    return GetPixelsOf(data, dataSize, width, height, format, x, y, blockWidth, blockHeight, out);
}

bool GetPixels32(const void* data, size_t dataSize, int32_t width, int32_t height, int32_t format, int32_t x,
                 int32_t y, int32_t blockWidth, int32_t blockHeight, ColorRGBA32* out)
{
    return GetPixelsOf(data, dataSize, width, height, format, x, y, blockWidth, blockHeight, out);
}

// Every check comes before the first write, so a refused call leaves the level as it was. The
// colours are read packed, blockWidth per row.
bool SetPixels(void* data, size_t dataSize, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
               int32_t blockWidth, int32_t blockHeight, int32_t arrayLength, const ColorRGBAf* colors)
{
    if (IsAnyCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedWriteFormatMessage);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString(kWidthAndHeightMustBePositiveMessage);
        return false;
    }
    // The product is taken in 64 bits so that a huge rectangle cannot wrap to a small count and
    // pass.
    if (arrayLength < int64_t(blockWidth) * blockHeight)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // Zero means the pixel goes through WritePixelFromColor; otherwise it is the number of leading
    // floats copied from each colour.
    int32_t floatCount = 0;
    // The writable formats differ from those GetPixels reads: BGRA32 can be read but not written,
    // while RHalf, RGHalf, RFloat and RGFloat can be written but not read back there.
    switch (format)
    {
        case kTexFormatAlpha8: case kTexFormatRGB24: case kTexFormatRGBA32: case kTexFormatARGB32:
        case kTexFormatRGB565: case kTexFormatRHalf: case kTexFormatRGHalf: case kTexFormatRGBAHalf:
            break;
        case kTexFormatRFloat: floatCount = 1; break;
        case kTexFormatRGFloat: floatCount = 2; break;
        case kTexFormatRGBAFloat: floatCount = 4; break;
        default:
            ErrorString(kUnsupportedWriteFormatMessage);
            return false;
    }
    if (!CheckUncompressedData(data, dataSize, width, height, format))
        return false;
    for (int32_t j = 0; j < blockHeight; ++j)
        for (int32_t i = 0; i < blockWidth; ++i)
        {
            // Casting const away is allowed because data came in as a writable pointer.
            uint8_t* pixel = const_cast<uint8_t*>(PixelPointer(data, width, format, x + i, y + j));
            const ColorRGBAf& color = colors[size_t(j) * blockWidth + i];
            // Floats are copied unconverted, so values outside 0 to 1 are kept.
            if (floatCount > 0)
                std::memcpy(pixel, color.GetPtr(), size_t(floatCount) * sizeof(float));
            else
                WritePixelFromColor(pixel, format, color);
        }
    return true;
}

// Validates the rectangle, widens it to whole blocks, allocates the buffer and decodes into it.
// The two output parameters are set only on success, so callers must test for null before using
// them.
uint8_t* DecodeCompressedRegion(const void* data, size_t dataSize, int32_t width, int32_t height, int32_t format,
                                int32_t x, int32_t y, int32_t regionWidth, int32_t regionHeight,
                                int32_t& decodedWidth, int32_t& blockEdge)
{
    const bool pvrtc = IsCompressedPVRTCTextureFormat(format);
    if ((!pvrtc && !IsRegionDecodableFormat(format)) || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        regionWidth <= 0 || regionHeight <= 0 || int64_t(x) + regionWidth > width ||
        int64_t(y) + regionHeight > height)
    {
        ErrorString(FormatString("Cannot decode the rectangle (%d, %d, %d, %d) of a %d x %d image of texture format %d",
                                 x, y, regionWidth, regionHeight, width, height, format).c_str());
        return nullptr;
    }
    // The edge is 0 for PVRTC, so every division by it below has to stay behind the pvrtc test.
    const int32_t edge = pvrtc ? 0 : (IsCompressedASTCTextureFormat(format) ? GetASTCBlockEdge(format) : 4);
    // The rectangle widened to whole blocks (PVRTC: the whole level).
    const int64_t left = pvrtc ? 0 : x / edge * edge;
    const int64_t top = pvrtc ? 0 : y / edge * edge;
    // Rounds the far side up: with 4-pixel blocks, x = 5 and regionWidth = 6, left is 4 and right
    // is 12, giving 8 columns. The result may pass the level's own width when that is not a
    // multiple of the edge.
    const int64_t right = pvrtc ? width : (int64_t(x) + regionWidth + edge - 1) / edge * edge;
    const int64_t bottom = pvrtc ? height : (int64_t(y) + regionHeight + edge - 1) / edge * edge;
    const int64_t columns = right - left, rows = bottom - top;
    uint8_t* pixels = nullptr;
    // Rounding up can push the column count past int32_t, which the casts below could not hold;
    // that case is reported like a failed allocation.
    if (columns <= std::numeric_limits<int32_t>::max())
        pixels = static_cast<uint8_t*>(TAVIX_MALLOC_NULL(kMemTempAlloc, uint64_t(columns) * uint64_t(rows) * 4));
    if (pixels == nullptr)
    {
        ErrorString(FormatString("Out of memory decoding %lld x %lld pixels of texture format %d",
                                 static_cast<long long>(columns), static_cast<long long>(rows), format).c_str());
        return nullptr;
    }
    bool decoded = true;
    if (pvrtc)
        decoded = DecompressNativeTextureFormat(format, width, height, data, dataSize, width, height, pixels);
    else
    {
        // Band by band: the band's first block lies at block row top / edge,
        // block column left / edge of the level.
        const size_t blockBytes = (format == kTexFormatETC2_RGBA8 || IsCompressedASTCTextureFormat(format)) ? 16 : 8;
        // Counted from the level's width, not the rectangle's, and rounded up, since a partial
        // block at the right edge is stored whole: width 10 with edge 4 has 3 blocks per row.
        const int64_t blocksPerRow = (int64_t(width) + edge - 1) / edge;
        // A rectangle's block rows are not adjacent in the source unless it spans the full width,
        // so each is decoded as a separate image one block high. In the output the bands follow
        // each other without gaps.
        for (int64_t band = top; band < bottom && decoded; band += edge)
        {
            // With 8-byte blocks, edge 4, width 16 and left = top = 4, the band starts at (1 * 4 +
            // 1) * 8 = 40.
            const uint64_t offset = (uint64_t(band / edge) * uint64_t(blocksPerRow) + uint64_t(left / edge)) * blockBytes;
            // The comparison comes first because the unsigned subtraction would wrap for a band
            // past the end. Such a band gets a null source and 0 bytes.
            const size_t available = offset < dataSize ? dataSize - size_t(offset) : 0;
            const void* source = available > 0 ? static_cast<const uint8_t*>(data) + offset : nullptr;
            decoded = DecompressNativeTextureFormat(format, int32_t(columns), edge, source, available, int32_t(columns),
                                                    edge, pixels + size_t(band - top) * size_t(columns) * 4);
        }
    }
    // The caller gets null on failure and could not free the buffer, so it is released here.
    if (!decoded)
    {
        TAVIX_FREE(kMemTempAlloc, pixels);
        return nullptr;
    }
    decodedWidth = int32_t(columns);
    blockEdge = pvrtc ? width : edge;
    return pixels;
}
