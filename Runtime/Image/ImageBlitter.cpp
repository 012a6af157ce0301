/*
 * Copies, converts, scales, clears and flips images that are described by ImageReference.
 * BlitImageWithMode is the centre: it sends equal sizes and formats to a plain row copy, float or
 * half formats to BlitImageFloat, conversion without scaling to ConvertImageRows, and the rest to
 * ScaleIntegerImage. BlitImageAt clips its rectangle and then goes through the same dispatch in
 * copy mode. Both scalers walk the source with 16.16 fixed-point positions from the axis helpers.
 * Unsupported requests are logged through ErrorString and return no status to the caller.
 */
#include "Runtime/Image/ImageBlitter.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/FormatConverter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/TexturePixelLayout.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kFloatBlitOnlyRGBA = "Bilinear floating-point blitter is only supported for RGBA float formats";
const char* const kFloatBlitDifferentFormats =
    "Bilinear floating-point blitter is not supported for different pixel formats";

bool IsFloatOrHalf(int32_t format) { return IsFloatTextureFormat(format) || IsHalfTextureFormat(format); }

void LogUnsupportedPair(int32_t srcFormat, int32_t dstFormat)
{
    ErrorString(FormatString("Blitting texture format %d into texture format %d is not supported", srcFormat,
                             dstFormat).c_str());
}

// A walk along one source axis in 16.16 fixed point: the position for destination pixel 0 and the
// advance per destination pixel. The high 16 bits select a source pixel, and the low 16 bits are
// the weight of the next one in bilinear scaling.
struct ScaleAxis
{
    uint32_t start;
    uint32_t step;
};

// Each destination pixel's centre mapped into the source.
ScaleAxis PointAxis(int32_t s, int32_t d)
{
    // Starting half a step in samples the middle of each destination pixel. Going from 4 pixels to
    // 2, the step is 2.0 and the start 1.0, so source pixels 1 and 3 are taken; starting at 0
    // would lean towards the left and top.
    const uint32_t step = d > 0 ? uint32_t((uint64_t(s) << 16) / uint64_t(d)) : 0;
    return {step / 2, step};
}

// Shrinking: the destination pixel's centre minus half a source pixel.
// Enlarging (or equal): the first and last pixels map onto the first and
// last source pixels (or, the step being truncated, just before the last).
ScaleAxis BilinearAxis(int32_t s, int32_t d)
{
    if (d < s)
    {
        // Here the step is at least 1.0, so the subtraction below cannot wrap. From 4 pixels to 2
        // the positions are 0.5 and 2.5, which blend pixels 0 with 1 and 2 with 3 equally.
        const uint32_t step = uint32_t((uint64_t(s) << 16) / uint64_t(d));
        return {step / 2 - 32768, step};
    }
    // From 2 pixels to 4 the span is 65536 and the step 21845, so the last position is 65535, just
    // short of pixel 1. A one-pixel source has span 0 and stays on its only pixel. The divisor of
    // 1 covers a one-pixel destination.
    const uint64_t span = (uint64_t(s) << 16) - 65536;
    return {0, uint32_t(span / uint64_t(d > 1 ? d - 1 : 1))};
}

// Copies the overlapping top-left area of two images. The pixel size comes from the source alone,
// so both images must share a format. Padding at the end of the rows is left alone.
void CopyRows(const ImageReference& src, const ImageReference& dst)
{
    const int32_t rows = std::min(src.GetHeight(), dst.GetHeight());
    const size_t bytes = size_t(std::min(src.GetWidth(), dst.GetWidth())) * GetBytesPerPixel(src.GetFormat());
    for (int32_t y = 0; y < rows; ++y)
        std::memmove(dst.GetRowPtr(y), src.GetRowPtr(y), bytes);
}

// The bilinear float blitter works on four-float pixels of one format.
bool CheckBilinearFloatFormats(int32_t srcFormat, int32_t dstFormat)
{
    if (srcFormat != dstFormat)
    {
        ErrorString(kFloatBlitDifferentFormats);
        return false;
    }
    // Sixteen bytes means four 32-bit floats. Half formats and float formats with fewer channels
    // are refused here, because the blend loop reads each pixel as four floats.
    if (GetBytesPerPixel(srcFormat) != 16)
    {
        ErrorString(kFloatBlitOnlyRGBA);
        return false;
    }
    return true;
}

void BilinearFloatBlit(const ImageReference& src, const ImageReference& dst)
{
    if (!CheckBilinearFloatFormats(src.GetFormat(), dst.GetFormat()))
        return;
    const ScaleAxis ax = BilinearAxis(src.GetWidth(), dst.GetWidth());
    const ScaleAxis ay = BilinearAxis(src.GetHeight(), dst.GetHeight());
    const uint32_t lastColumn = uint32_t(src.GetWidth() - 1);
    const uint32_t lastRow = uint32_t(src.GetHeight() - 1);
    uint32_t y = ay.start;
    for (int32_t dy = 0; dy < dst.GetHeight(); ++dy, y += ay.step)
    {
        // At the bottom and right edges the second sample falls back to the last row or column, so
        // the blend repeats the edge pixel instead of reading past the image.
        const uint32_t r0 = std::min(y >> 16, lastRow);
        const uint32_t r1 = std::min(r0 + 1, lastRow);
        const uint8_t* upper = src.GetRowPtr(int32_t(r0));
        const uint8_t* lower = src.GetRowPtr(int32_t(r1));
        uint8_t* out = dst.GetRowPtr(dy);
        // The low 16 bits become a fraction in the range 0 to just below 1: 16384 gives 0.25, so
        // the upper row weighs 0.75 and the lower 0.25.
        const float fy = float(y & 65535) / 65536.0f;
        uint32_t x = ax.start;
        for (int32_t dx = 0; dx < dst.GetWidth(); ++dx, x += ax.step)
        {
            const uint32_t c0 = std::min(x >> 16, lastColumn);
            const uint32_t c1 = std::min(c0 + 1, lastColumn);
            const float fx = float(x & 65535) / 65536.0f;
            // Rows need not be float-aligned: copy the four pixels out.
            float p[4][4];
            std::memcpy(p[0], upper + c0 * 16, 16);
            std::memcpy(p[1], upper + c1 * 16, 16);
            std::memcpy(p[2], lower + c0 * 16, 16);
            std::memcpy(p[3], lower + c1 * 16, 16);
            float result[4];
            for (int c = 0; c < 4; ++c)
            {
                // Blend along x in both rows first, then along y between the two results.
                const float top = p[0][c] * (1.0f - fx) + p[1][c] * fx;
                const float bottom = p[2][c] * (1.0f - fx) + p[3][c] * fx;
                result[c] = top * (1.0f - fy) + bottom * fy;
            }
            std::memcpy(out + size_t(dx) * 16, result, 16);
        }
    }
}

// Either side a float or half format.
void BlitImageFloat(const ImageReference& src, const ImageReference& dst, bool scale)
{
    const int32_t sf = src.GetFormat();
    const int32_t df = dst.GetFormat();
    // The blit mode is not passed in, so every float scale is bilinear. This branch needs no
    // converter, and a pair with differing formats is turned down inside BilinearFloatBlit.
    if (IsFloatOrHalf(sf) && IsFloatOrHalf(df) && scale)
    {
        BilinearFloatBlit(src, dst);
        return;
    }
    FormatConverter converter;
    if (!MakeFormatConverter(sf, df, converter))
    {
        LogUnsupportedPair(sf, df);
        return;
    }
    // Without scaling, row conversion alone does the job, clipped to the smaller image.
    if (!scale)
    {
        ConvertImageRows(dst, src, converter);
        return;
    }
    if (IsFloatOrHalf(sf))
    {
        // Scale in the source's format, then convert. When the float blitter
        // refuses the format the destination gets the zeroed temporary.
        Image scaled(dst.GetWidth(), dst.GetHeight(), sf);
        if (!scaled.HasData())
            return;
        // Clearing first gives the conversion below defined input even if the blitter writes
        // nothing.
        std::memset(scaled.GetImageData(), 0, size_t(scaled.GetRowBytes()) * size_t(scaled.GetHeight()));
        BilinearFloatBlit(src, scaled);
        ConvertImageRows(dst, scaled, converter);
        return;
    }
    // Convert into the destination's format, then scale.
    if (!CheckBilinearFloatFormats(df, df))
        return;
    // The temporary keeps the source's size, since scaling comes second in this order. The format
    // was checked beforehand so that a refusal costs neither the allocation nor the conversion.
    Image converted(src.GetWidth(), src.GetHeight(), df);
    if (!converted.HasData())
        return;
    ConvertImageRows(converted, src, converter);
    BilinearFloatBlit(converted, dst);
}

// The integer scaler: converts source rows into a working format when
// needed (each source row once, two rows cached), runs the kernel of the
// working format, converts the result into the destination's format.
void ScaleIntegerImage(const ImageReference& src, const ImageReference& dst, int32_t mode)
{
    const int32_t sf = src.GetFormat();
    const int32_t df = dst.GetFormat();
    const bool bilinear = mode == kBlitBilinearScale;

    int32_t work = sf;
    if (sf != df)
    {
        if (!bilinear)
            work = dst.GetWidth() < src.GetWidth() ? sf : df;  // convert the narrower rows
        else
        {
            static const int32_t kBilinearWorkFormats[] = {
                kTexFormatARGB32, kTexFormatABGR32, kTexFormatBGRA32, kTexFormatRGBA32, kTexFormatRGB24, kTexFormatBGR24,
                kTexFormatRGB565, kTexFormatARGB4444, kTexFormatRGBA4444, kTexFormatAlpha8, kTexFormatLuminance8};
            // The first listed format that matches either end wins, so only the other end needs
            // converting. For RGB565 to RGB24 that is RGB24, which stands earlier in the list, and
            // the source rows are converted. If neither end is listed, both are converted through
            // ARGB32.
            work = kTexFormatARGB32;
            for (int32_t candidate : kBilinearWorkFormats)
                if (candidate == sf || candidate == df)
                {
                    work = candidate;
                    break;
                }
        }
    }
    const int32_t kind = bilinear ? kScanlineBilinearScale : kScanlinePointScale;
    ScanlineFunction kernel = GetScanlineFunction(work, work, kind);
    // The fallback also applies when source and destination formats are equal but have no kernel
    // of their own. The row is then converted to ARGB32, scaled and converted back.
    if (kernel == nullptr)
    {
        work = kTexFormatARGB32;
        kernel = GetScanlineFunction(work, work, kind);
    }
    FormatConverter srcConverter;
    FormatConverter dstConverter;
    // A converter is set up only for an end that differs from the working format. IsValid
    // therefore tells the code below whether that end needs converting.
    if ((sf != work && !MakeFormatConverter(sf, work, srcConverter)) ||
        (df != work && !MakeFormatConverter(work, df, dstConverter)))
    {
        LogUnsupportedPair(sf, df);
        return;
    }

    // Row buffers: converted source rows (two for bilinear), then the scaled
    // row awaiting conversion into the destination.
    const size_t rowBytes = size_t(std::max(src.GetWidth(), dst.GetWidth()) + 1) * GetBytesPerPixel(work);
    const int32_t srcBuffers = srcConverter.IsValid() ? (bilinear ? 2 : 1) : 0;
    const int32_t bufferCount = srcBuffers + (dstConverter.IsValid() ? 1 : 0);
    // All row buffers share one allocation, so the single free at the end releases them together.
    // Nothing between here and there returns early.
    uint8_t* buffers = bufferCount > 0 ? static_cast<uint8_t*>(TAVIX_MALLOC(kMemNewDelete, rowBytes * bufferCount)) : nullptr;
    struct CachedRow
    {
        uint8_t* pixels;
        int32_t row;
    };
    // No pointer arithmetic on a null buffer (no conversion on either side).
    CachedRow cache[2] = {{buffers, -1}, {buffers != nullptr ? buffers + rowBytes : nullptr, -1}};
    // The scaled row follows the source buffers. With fewer than two of those, the second cache
    // entry does not refer to a separate buffer, and sourceRow does not use it.
    uint8_t* scaledRow = buffers != nullptr ? buffers + rowBytes * srcBuffers : nullptr;
    auto sourceRow = [&](int32_t row, int32_t keep) -> const uint8_t* {
        if (srcBuffers == 0)
            return src.GetRowPtr(row);
        for (int32_t i = 0; i < srcBuffers; ++i)
            if (cache[i].row == row)
                return cache[i].pixels;
        // The slot holding the other row of the current pair must survive, as the kernel reads
        // both. With rows 3 and 4 cached and 4 and 5 wanted, row 4 is found in the second slot and
        // row 5 replaces row 3 in the first.
        CachedRow& slot = (srcBuffers == 2 && cache[0].row == keep) ? cache[1] : cache[0];
        srcConverter.Convert(slot.pixels, src.GetRowPtr(row), src.GetWidth());
        slot.row = row;
        return slot.pixels;
    };

    const ScaleAxis ax = bilinear ? BilinearAxis(src.GetWidth(), dst.GetWidth()) : PointAxis(src.GetWidth(), dst.GetWidth());
    const ScaleAxis ay = bilinear ? BilinearAxis(src.GetHeight(), dst.GetHeight()) : PointAxis(src.GetHeight(), dst.GetHeight());
    // The horizontal fields are the same for every row and are set once. The loop changes just the
    // row pointers and the vertical weight.
    ScanlineJob job;
    job.count = dst.GetWidth();
    job.x = ax.start;
    job.xStep = ax.step;
    job.srcWidth = src.GetWidth();
    uint32_t y = ay.start;
    for (int32_t dy = 0; dy < dst.GetHeight(); ++dy, y += ay.step)
    {
        const int32_t upper = std::min(int32_t(y >> 16), src.GetHeight() - 1);
        // On the last source row, upper and lower are the same row, which needs only one
        // conversion.
        const int32_t lower = upper + 1 < src.GetHeight() ? upper + 1 : upper;
        job.src = sourceRow(upper, lower);
        job.src2 = bilinear ? sourceRow(lower, upper) : job.src;
        job.yWeight = y & 65535;
        // With no destination conversion the kernel writes straight into the image. Otherwise it
        // writes to the scaled row, which is converted right after.
        job.dst = dstConverter.IsValid() ? scaledRow : dst.GetRowPtr(dy);
        kernel(job);
        if (dstConverter.IsValid())
            dstConverter.Convert(dst.GetRowPtr(dy), scaledRow, dst.GetWidth());
    }
    if (buffers != nullptr)
        TAVIX_FREE(kMemNewDelete, buffers);
}

// Point and bilinear positions are 16.16: sides up to 65535 pixels.
bool CheckScaledSides(const ImageReference& src, const ImageReference& dst)
{
    // 65535 << 16 is 0xFFFF0000 and still fits in 32 bits, while one pixel more would wrap to 0.
    // Blits that do not scale skip this check.
    if (std::max({src.GetWidth(), src.GetHeight(), dst.GetWidth(), dst.GetHeight()}) <= kMaxScaledImageSide)
        return true;
    ErrorString(FormatString("Image scaling from %d x %d to %d x %d pixels is not supported: sides are limited to %d",
                             src.GetWidth(), src.GetHeight(), dst.GetWidth(), dst.GetHeight(), kMaxScaledImageSide).c_str());
    return false;
}
}

void BlitImageWithMode(const ImageReference& src, const ImageReference& dst, int32_t mode)
{
    if (!src.HasData() || !dst.HasData())
        return;
    // The range test relies on kBlitCopy being the lowest mode and kBlitBilinearScale the highest.
    // ScaleIntegerImage treats a mode other than bilinear as point scaling.
    if (mode < kBlitCopy || mode > kBlitBilinearScale)
    {
        ErrorString(FormatString("Image blit mode %d is not supported", mode).c_str());
        return;
    }
    // A scaling mode between images of equal size counts as no scaling and takes the cheaper copy
    // or convert path. Copy mode with unequal sizes clips to the common area.
    const bool scale = mode != kBlitCopy &&
                       (src.GetWidth() != dst.GetWidth() || src.GetHeight() != dst.GetHeight());
    const bool convert = src.GetFormat() != dst.GetFormat();
    if (!scale && !convert)
    {
        CopyRows(src, dst);
        return;
    }
    if (scale && !CheckScaledSides(src, dst))
        return;
    // Float and half formats must branch off before the integer paths; one such side is enough.
    if (IsFloatOrHalf(src.GetFormat()) || IsFloatOrHalf(dst.GetFormat()))
    {
        BlitImageFloat(src, dst, scale);
        return;
    }
    if (!scale)
    {
        FormatConverter converter;
        if (!MakeFormatConverter(src.GetFormat(), dst.GetFormat(), converter))
        {
            LogUnsupportedPair(src.GetFormat(), dst.GetFormat());
            return;
        }
        ConvertImageRows(dst, src, converter);
        return;
    }
    ScaleIntegerImage(src, dst, mode);
}

// Converts the common top-left area row by row. The converter is not const because a two-step one
// owns a row buffer. The width is the same for each row, so that buffer grows on the first row at
// most.
void ConvertImageRows(const ImageReference& dst, const ImageReference& src, FormatConverter& converter)
{
    if (!src.HasData() || !dst.HasData())
        return;
    const int32_t rows = std::min(src.GetHeight(), dst.GetHeight());
    const int32_t count = std::min(src.GetWidth(), dst.GetWidth());
    for (int32_t y = 0; y < rows; ++y)
        converter.Convert(dst.GetRowPtr(y), src.GetRowPtr(y), count);
}

void BlitImageAt(const ImageReference& src, const ImageReference& dst, int32_t x, int32_t y)
{
    if (!src.HasData() || !dst.HasData())
        return;
    // With 64-bit coordinates, x plus the width cannot overflow even when x is close to the
    // int32_t limit.
    RectT<int64_t> area(x, y, src.GetWidth(), src.GetHeight());
    area.Intersect(RectT<int64_t>(0, 0, dst.GetWidth(), dst.GetHeight()));
    if (area.IsEmpty())
        return;
    // A negative position skips the source pixels that fall outside. With x = -3, a source 10 wide
    // and a destination 8 wide, the area starts at 0 with width 7, and srcX is 3.
    const int32_t srcX = int32_t(area.x - x);
    const int32_t srcY = int32_t(area.y - y);
    // Both parts are views into the original pixels. They keep the full images' row bytes, so
    // stepping down a row still lands in the same column.
    ImageReference srcPart(int32_t(area.width), int32_t(area.height), src.GetRowBytes(), src.GetFormat(),
                           src.GetRowPtr(srcY) + size_t(srcX) * GetBytesPerPixel(src.GetFormat()));
    ImageReference dstPart(int32_t(area.width), int32_t(area.height), dst.GetRowBytes(), dst.GetFormat(),
                           dst.GetRowPtr(int32_t(area.y)) + size_t(area.x) * GetBytesPerPixel(dst.GetFormat()));
    BlitImageWithMode(srcPart, dstPart, kBlitCopy);
}

namespace
{
// The colour's byte whose top bit is srcTopBit moved onto the channel's
// top bit and cut to the channel's width.
uint32_t PlaceChannel(uint32_t packed, const TexturePixelChannel& channel, int32_t srcTopBit)
{
    // An absent channel has no top bit to align with, so it contributes nothing.
    if (channel.mask == 0)
        return 0;
    // For a 5-bit channel at shift 11 and red in bits 0 to 7, the shift is 11 + 5 - 1 - 7 = 8. Red
    // 0xFF becomes 0xFF00 and the mask leaves 0xF800. Low bits are cut off, not rounded, and the
    // mask also removes neighbouring channels that moved along.
    const int32_t shift = int32_t(channel.shift + channel.bits) - 1 - srcTopBit;
    const uint32_t moved = shift >= 0 ? packed << shift : packed >> -shift;
    return moved & channel.mask;
}

template<int Bytes>
void ClearRows(const ImageReference& image, uint32_t keep, uint32_t value)
{
    // The bits set in keep are the ones replaced by value; the pixel's other bits survive. Masking
    // value here stops unselected channels from leaking in.
    const uint32_t set = value & keep;
    for (int32_t y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int32_t x = 0; x < image.GetWidth(); ++x)
        {
            // For pixels under four bytes memcpy fills only part of the variable, so the rest must
            // start at zero. Copying also avoids any alignment demand on the row.
            uint32_t pixel = 0;
            std::memcpy(&pixel, row + x * Bytes, Bytes);
            pixel = (pixel & ~keep) | set;
            std::memcpy(row + x * Bytes, &pixel, Bytes);
        }
    }
}
}

void ClearImageChannels(const ImageReference& image, ColorRGBA32 color, int32_t flags)
{
    if (!image.HasData())
        return;
    const int32_t format = image.GetFormat();
    if (IsFloatOrHalf(format))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    if (GetIntegerFormatIndex(format) == kIntegerFormatNone)
    {
        ErrorString(FormatString("Clearing texture format %d is not supported", format).c_str());
        return;
    }
    const TexturePixelLayout& layout = GetTexturePixelLayout(format);
    // Channels that the flags leave out are missing from this mask and keep their old contents.
    // With neither flag set the mask is 0 and pixels are written back unchanged.
    const uint32_t keep = ((flags & kClearImageColor) ? layout.red.mask | layout.green.mask | layout.blue.mask : 0) |
                          ((flags & kClearImageAlpha) ? layout.alpha.mask : 0);
    const uint32_t packed = color.GetUInt32();
    uint32_t value;
    // A single luminance value has no separate channels to place, so it is computed from red,
    // green and blue. In the other case the numbers are the top bits of the colour's bytes: red
    // lowest, alpha highest.
    if (format == kTexFormatLuminance8)
        value = ComputeLuminance(color.r, color.g, color.b);
    else
        value = PlaceChannel(packed, layout.red, 7) | PlaceChannel(packed, layout.green, 15) |
                PlaceChannel(packed, layout.blue, 23) | PlaceChannel(packed, layout.alpha, 31);
    // Bytes is a template argument, so the copy size inside the pixel loop is a compile-time
    // constant.
    switch (layout.bytesPerPixel)
    {
        case 1: ClearRows<1>(image, keep, value); break;
        case 2: ClearRows<2>(image, keep, value); break;
        case 3: ClearRows<3>(image, keep, value); break;
        case 4: ClearRows<4>(image, keep, value); break;
        default: break;
    }
}

void FlipImageRows(const ImageReference& image)
{
    if (!image.HasData() || image.GetHeight() <= 1)
        return;
    const size_t bytes = size_t(image.GetWidth()) * GetBytesPerPixel(image.GetFormat());
    // Rows are swapped in place from both ends towards the middle. With height 5, rows 0 and 4 and
    // rows 1 and 3 trade places, and row 2 stays. Only pixel bytes move, not row padding.
    for (int32_t top = 0, bottom = image.GetHeight() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.GetRowPtr(top), image.GetRowPtr(top) + bytes, image.GetRowPtr(bottom));
}
