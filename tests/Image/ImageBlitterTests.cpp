/*
 * Tests the blits, clears and flips of the image code on small images, mostly of odd sizes.
 * Integer scaling is compared with a reference that mixes one channel at a time in 16.16 fixed
 * point, and scaling between formats with the same work split into separate blits. Other tests use
 * tables of bytes worked out by hand. Refusals are recognised by the captured log messages and by
 * a destination that keeps its earlier bytes. Packed() gives an image's pixels without row gaps,
 * so whole images can be compared at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "Runtime/Image/FormatConverter.h"
#include "Runtime/Image/HalfFloat.h"
#include "Runtime/Image/ImageBlitter.h"
#include "tests/Image/ImageTestSupport.h"

namespace
{
// The refusal tests compare these texts in full, so a change of wording in the blitter has to be
// made here too.
const char* const kOnlyRGBA = "Bilinear floating-point blitter is only supported for RGBA float formats";
const char* const kDifferentFormats = "Bilinear floating-point blitter is not supported for different pixel formats";

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// The channel fields that the scaling kernels mix, with their weight width.
struct KernelFields
{
    std::vector<std::pair<uint32_t, uint32_t>> fields;  // shift, mask
    // The fraction of a position is cut to this many bits before mixing, so it decides the
    // rounding of the expected bytes and not just their precision.
    uint32_t weightBits;
};

KernelFields FieldsOf(int32_t format)
{
    switch (format)
    {
        // Green has six bits but is mixed with the same 5-bit weights as red and blue.
        case kTexFormatRGB565: return {{{11, 31}, {5, 63}, {0, 31}}, 5};
        // Both orders split into the same four nibbles, and mixing treats each alike, so which
        // nibble is alpha makes no difference.
        case kTexFormatARGB4444:
        case kTexFormatRGBA4444: return {{{0, 15}, {4, 15}, {8, 15}, {12, 15}}, 4};
        default:
        {
            // In the remaining formats each byte is a channel of its own, so byte order does not
            // matter here either.
            KernelFields k{{}, 8};
            for (int i = 0; i < GetBytesPerPixel(format); ++i)
                k.fields.push_back({uint32_t(8 * i), 255});
            return k;
        }
    }
}

// Reads a pixel of up to four bytes as a little-endian number. The zero start matters, because a 1
// to 3 byte pixel leaves the upper bytes of v unwritten.
uint32_t LoadPixel(const std::vector<uint8_t>& pixels, size_t index, int bytes)
{
    uint32_t v = 0;
    std::memcpy(&v, &pixels[index * bytes], bytes);
    return v;
}

// Source position of the first destination pixel and the advance per pixel, both in 16.16 fixed
// point: the upper 16 bits are the source index, the lower 16 the fraction.
struct Axis
{
    uint32_t start, step;
};
// Works for one axis at a time, so a blit may shrink in width and grow in height. The shift is
// done in 64 bits because s << 16 can exceed 32.
Axis ReferenceAxis(int32_t s, int32_t d, bool bilinear)
{
    if (!bilinear)
    {
        // Point sampling starts half a step in. For 3 to 4 the step is 49152 (0.75) and the start
        // 24576 (0.375), so the positions 0.375, 1.125, 1.875 and 2.625 pick columns 0, 1, 1 and
        // 2.
        const uint32_t step = uint32_t((uint64_t(s) << 16) / d);
        return {step / 2, step};
    }
    if (d < s)
    {
        // Shrinking bilinearly starts half a step in, less half a source pixel. Since d < s the
        // step is at least 65536, so the subtraction cannot go below zero. For 4 to 2 the step is
        // 2.0 and the start 0.5.
        const uint32_t step = uint32_t((uint64_t(s) << 16) / d);
        return {step / 2 - 32768, step};
    }
    // Growing, or keeping the size, spreads the first and last pixels over the first and last
    // source pixels: 2 to 4 gives 65536 / 3 = 21845. The max avoids a division by zero when the
    // destination is one pixel long.
    return {0, uint32_t(((uint64_t(s) << 16) - 65536) / std::max(d - 1, 1))};
}

// The scaling kernels one channel at a time.
std::vector<uint8_t> ReferenceScale(const std::vector<uint8_t>& src, int32_t sw, int32_t sh, int32_t dw, int32_t dh,
                                    int32_t format, bool bilinear)
{
    const int bytes = GetBytesPerPixel(format);
    const KernelFields k = FieldsOf(format);
    // A pair of weights adds up to one, so mixing two equal values returns the same value.
    const uint32_t n = k.weightBits, one = 1u << n;
    const Axis ax = ReferenceAxis(sw, dw, bilinear), ay = ReferenceAxis(sh, dh, bilinear);
    std::vector<uint8_t> out(size_t(dw) * dh * bytes);
    for (int32_t y = 0; y < dh; ++y)
    {
        const uint32_t py = ay.start + uint32_t(y) * ay.step;
        // The second row is clamped to the last one, as the second column is below; a position on
        // the last source pixel would otherwise read past the image.
        const uint32_t r0 = py >> 16, r1 = std::min<uint32_t>(r0 + 1, sh - 1);
        for (int32_t x = 0; x < dw; ++x)
        {
            const uint32_t px = ax.start + uint32_t(x) * ax.step;
            const uint32_t c0 = px >> 16, c1 = std::min<uint32_t>(c0 + 1, sw - 1);
            uint32_t result = 0;
            if (!bilinear)
                result = LoadPixel(src, size_t(r0) * sw + c0, bytes);
            else
            {
                // Keeps the top n bits of the fraction. The weight therefore stays below one, and
                // a position just short of a pixel never takes that pixel's full value.
                const uint32_t h = (px >> (16 - n)) & (one - 1), v = (py & 65535) >> (16 - n);
                const uint32_t p00 = LoadPixel(src, size_t(r0) * sw + c0, bytes), p10 = LoadPixel(src, size_t(r0) * sw + c1, bytes);
                const uint32_t p01 = LoadPixel(src, size_t(r1) * sw + c0, bytes), p11 = LoadPixel(src, size_t(r1) * sw + c1, bytes);
                for (auto [shift, mask] : k.fields)
                {
                    // Copies: clang 14 cannot capture a structured binding.
                    auto f = [s = shift, m = mask](uint32_t p) { return (p >> s) & m; };
                    // The two rows are mixed horizontally first and the results vertically, with a
                    // truncating shift after each step. Another order, or a single shift at the
                    // end, would give different low bits.
                    const uint32_t top = (f(p00) * (one - h) + f(p10) * h) >> n;
                    const uint32_t bottom = (f(p01) * (one - h) + f(p11) * h) >> n;
                    result |= ((top * (one - v) + bottom * v) >> n) << shift;
                }
            }
            std::memcpy(&out[(size_t(y) * dw + x) * bytes], &result, bytes);
        }
    }
    return out;
}

struct Size
{
    int32_t w, h;
};
// Includes a single pixel and a two-column image, where the clamped neighbours come into play, and
// widths that are not multiples of four.
const Size kSizes[] = {{1, 1}, {3, 5}, {13, 7}, {4, 4}, {2, 9}};
}

TEST(ImageBlitter, KernelsMatchThePerChannelFormulas)
{
    std::mt19937 rng(3);
    for (int32_t format : IntegerFormats())
        for (bool bilinear : {false, true})
            for (Size s : kSizes)
                for (Size d : kSizes)
                {
                    // Equal sizes leave nothing to scale, so no kernel is under test.
                    if (s.w == d.w && s.h == d.h)
                        continue;
                    TestImage src(s.w, s.h, format), dst(d.w, d.h, format);
                    src.FillRandom(rng);
                    BlitImageWithMode(src.View(), dst.View(), bilinear ? kBlitBilinearScale : kBlitPointScale);
                    ASSERT_EQ(dst.Packed(), ReferenceScale(src.Packed(), s.w, s.h, d.w, d.h, format, bilinear))
                        << format << (bilinear ? " bilinear " : " point ") << s.w << "x" << s.h << " -> " << d.w << "x" << d.h;
                }
}

TEST(ImageBlitter, ScalingStepsAndPositions)
{
    // 4x4 -> 2x2 bilinear samples at 0.5 and 2.5: averages of pairs.
    TestImage shrinkSrc(4, 4, kTexFormatAlpha8), shrinkDst(2, 2, kTexFormatAlpha8);
    // The value is 10x + 50y, so each result shows where it was sampled. At (0.5, 0.5) the upper
    // row gives 5 and the lower 55, and their average is 30; at (2.5, 0.5) it is 50.
    std::vector<uint8_t> grid;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            grid.push_back(uint8_t(10 * x + 50 * y));
    shrinkSrc.SetPacked(grid);
    BlitImageWithMode(shrinkSrc.View(), shrinkDst.View(), kBlitBilinearScale);
    EXPECT_EQ(shrinkDst.Packed(), Bytes({30, 50, 130, 150}));

    // 2x2 -> 4x4 bilinear: step 21845, the last column keeps 1/256 of the first.
    TestImage growSrc(2, 2, kTexFormatAlpha8), growDst(4, 4, kTexFormatAlpha8);
    growSrc.SetPacked(Bytes({0, 255, 0, 255}));
    BlitImageWithMode(growSrc.View(), growDst.View(), kBlitBilinearScale);
    // The positions 0, 21845, 43690 and 65535 give the 8-bit weights 0, 85, 170 and 255. Mixing 0
    // with 255 and truncating yields 255 * 85 / 256 = 84, then 169 and 254.
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::vector<uint8_t>(growDst.Pixel(0, y), growDst.Pixel(0, y) + 4), Bytes({0, 84, 169, 254}));

    // 3x3 -> 4x4 point: step 0.75, start 0.375, columns 0, 1, 1, 2.
    TestImage pointSrc(3, 3, kTexFormatRGB565), pointDst(4, 4, kTexFormatRGB565);
    // Nine 16-bit pixels numbered 1 to 9, low byte first. The rows follow the same 0, 1, 1, 2
    // pattern as the columns, so the second and third output rows are equal.
    pointSrc.SetPacked(Bytes({1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0}));
    BlitImageWithMode(pointSrc.View(), pointDst.View(), kBlitPointScale);
    EXPECT_EQ(pointDst.Packed(), Bytes({1, 0, 2, 0, 2, 0, 3, 0, 4, 0, 5, 0, 5, 0, 6, 0,
                                        4, 0, 5, 0, 5, 0, 6, 0, 7, 0, 8, 0, 8, 0, 9, 0}));
}

TEST(ImageBlitter, ConvertedScalingEqualsConvertingThenScaling)
{
    // Source and destination conversions around the kernel (with the
    // two-row cache) give what converting whole images around it gives.
    struct Case
    {
        // work is the format in which the kernel is expected to run. In each case below it is the
        // one of the pair with more bytes per pixel, whether that is the source or the
        // destination.
        int32_t sf, df, mode, work;
    };
    const Case cases[] = {
        {kTexFormatRGBA4444, kTexFormatRGB24, kBlitBilinearScale, kTexFormatRGB24},
        {kTexFormatARGB32, kTexFormatRGB565, kBlitBilinearScale, kTexFormatARGB32},
        {kTexFormatRGB565, kTexFormatAlpha8, kBlitBilinearScale, kTexFormatRGB565},
        {kTexFormatLuminance8, kTexFormatRGBA32, kBlitPointScale, kTexFormatRGBA32},
        {kTexFormatBGRA32, kTexFormatRGB565, kBlitPointScale, kTexFormatBGRA32},
        {kTexFormatRGBAFloat, kTexFormatRGB24, kBlitBilinearScale, kTexFormatRGBAFloat},
        {kTexFormatRGB24, kTexFormatARGBFloat, kBlitBilinearScale, kTexFormatARGBFloat},
    };
    std::mt19937 rng(4);
    for (const Case& c : cases)
        for (Size s : kSizes)
            for (Size d : kSizes)
            {
                if (s.w == d.w && s.h == d.h)
                    continue;
                TestImage src(s.w, s.h, c.sf), dst(d.w, d.h, c.df);
                src.FillRandom(rng);
                BlitImageWithMode(src.View(), dst.View(), c.mode);

                // The same job in three blits: convert at the source size, scale within the work
                // format, convert at the destination size. Conversion rounds, so the bytes only
                // agree when the direct blit converts at the same points.
                TestImage srcInWork(s.w, s.h, c.work), dstInWork(d.w, d.h, c.work), expected(d.w, d.h, c.df);
                BlitImageWithMode(src.View(), srcInWork.View(), kBlitCopy);
                BlitImageWithMode(srcInWork.View(), dstInWork.View(), c.mode);
                BlitImageWithMode(dstInWork.View(), expected.View(), kBlitCopy);
                ASSERT_EQ(dst.Packed(), expected.Packed())
                    << c.sf << " -> " << c.df << " " << s.w << "x" << s.h << " -> " << d.w << "x" << d.h;
            }
}

TEST(ImageBlitter, BilinearFloatBlitMixesAllFourFloats)
{
    TestImage src(2, 2, kTexFormatRGBAFloat), dst(3, 3, kTexFormatRGBAFloat);
    const float values[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::vector<uint8_t> bytes(sizeof(values));
    std::memcpy(bytes.data(), values, sizeof(values));
    src.SetPacked(bytes);
    BlitImageWithMode(src.View(), dst.View(), kBlitPointScale);  // float scaling is always bilinear
    // 2 to 3 gives a step of one half, so the centre pixel lies at (0.5, 0.5) and weighs all four
    // source pixels equally: its first float is (0 + 4 + 8 + 12) / 4 = 6.
    float centre[4];
    std::memcpy(centre, dst.Pixel(1, 1), sizeof(centre));
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(centre[c], (values[c] + values[4 + c] + values[8 + c] + values[12 + c]) / 4.0f);
    float corner[4];
    std::memcpy(corner, dst.Pixel(2, 2), sizeof(corner));
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(corner[c], values[12 + c]);  // the last pixel lands on the last source pixel
}

TEST(ImageBlitter, MismatchedFloatScalingIsRefused)
{
    struct Case
    {
        int32_t sf, df;
        const char* message;
    };
    // Two differing float formats get the message about different formats. An equal pair other
    // than RGBAFloat gets the one about RGBA, and so does an integer source scaled into RGBAHalf.
    const Case cases[] = {
        {kTexFormatRGBAFloat, kTexFormatRGBAHalf, kDifferentFormats},
        {kTexFormatRGBAHalf, kTexFormatRGBAFloat, kDifferentFormats},
        {kTexFormatRGBAHalf, kTexFormatRGBAHalf, kOnlyRGBA},
        {kTexFormatRHalf, kTexFormatRGHalf, kDifferentFormats},
        {kTexFormatRFloat, kTexFormatRFloat, kOnlyRGBA},
        {kTexFormatRGBAFloat, kTexFormatARGBFloat, kDifferentFormats},
        {kTexFormatARGB32, kTexFormatRGBAHalf, kOnlyRGBA},
    };
    std::mt19937 rng(5);
    for (const Case& c : cases)
    {
        LogCapture log;
        TestImage src(4, 4, c.sf), dst(3, 2, c.df);
        src.FillRandom(rng);
        const std::vector<uint8_t> before = dst.Packed();
        BlitImageWithMode(src.View(), dst.View(), kBlitBilinearScale);
        // Comparing the whole list also proves that the refusal is logged once and that nothing
        // else is logged with it.
        EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message}) << c.sf << " -> " << c.df;
        EXPECT_EQ(dst.Packed(), before) << c.sf << " -> " << c.df;
    }
}

TEST(ImageBlitter, ScaledHalfSourceGivesTheConvertedZeroImage)
{
    LogCapture log;
    TestImage src(4, 4, kTexFormatRGBAHalf), dst(2, 3, kTexFormatARGB32);
    std::mt19937 rng(6);
    src.FillRandom(rng);
    BlitImageWithMode(src.View(), dst.View(), kBlitBilinearScale);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{kOnlyRGBA});
    // Unlike the refused pairs in the previous test, this destination is written: the refusal is
    // logged, yet the pixels end up as zeros and not as their earlier content.
    EXPECT_EQ(dst.Packed(), std::vector<uint8_t>(2 * 3 * 4, 0));
}

TEST(ImageBlitter, FormatsWithoutConvertersAreRefused)
{
    std::mt19937 rng(7);
    // Packed16 is paired with each of the others in both directions, so a missing converter is met
    // on the source side as well as on the destination side.
    for (int32_t other : {kTexFormatARGB32, kTexFormatRGB565, kTexFormatRGBAFloat, kTexFormatRHalf})
        for (auto [sf, df] : {std::pair<int32_t, int32_t>{kTexFormatPacked16, other}, std::pair<int32_t, int32_t>{other, kTexFormatPacked16}})
            for (int32_t mode : {kBlitCopy, kBlitPointScale, kBlitBilinearScale})
            {
                LogCapture log;
                TestImage src(3, 5, sf), dst(13, 7, df);
                src.FillRandom(rng);
                const std::vector<uint8_t> before = dst.Packed();
                BlitImageWithMode(src.View(), dst.View(), mode);
                EXPECT_EQ(dst.Packed(), before) << sf << " -> " << df << " mode " << mode;
                // Only the number of messages is checked, not their wording; copying must complain
                // as scaling does.
                EXPECT_EQ(log.Messages().size(), 1u) << sf << " -> " << df << " mode " << mode;
            }
    // Packed16 into itself is a plain copy, and point scaling moves whole pixels.
    TestImage src(3, 5, kTexFormatPacked16), copy(3, 5, kTexFormatPacked16), wide(6, 5, kTexFormatPacked16);
    src.FillRandom(rng);
    BlitImageWithMode(src.View(), copy.View(), kBlitBilinearScale);
    EXPECT_EQ(copy.Packed(), src.Packed());
    BlitImageWithMode(src.View(), wide.View(), kBlitPointScale);
    // Widening 3 to 6 has a step of 0.5 and a start of 0.25, so column 4 lies at 2.25 and takes
    // source column 2. The height is unchanged, so row 2 stays row 2, and a pixel is two bytes.
    EXPECT_EQ(std::vector<uint8_t>(wide.Pixel(4, 2), wide.Pixel(4, 2) + 2), std::vector<uint8_t>(src.Pixel(2, 2), src.Pixel(2, 2) + 2));
}

TEST(ImageBlitter, BadModesAndOversizedScalingAreRefused)
{
    LogCapture log;
    // 65536 << 16 no longer fits in 32 bits, so an image this wide is beyond 16.16 positions. It
    // is tried both as source and as destination.
    TestImage small(2, 1, kTexFormatAlpha8), wide(65536, 1, kTexFormatAlpha8);
    small.SetPacked(Bytes({1, 2}));
    BlitImageWithMode(wide.View(), small.View(), kBlitPointScale);
    BlitImageWithMode(small.View(), wide.View(), kBlitBilinearScale);
    // Source and destination are the same image of the same size, so the mode value 3 is the only
    // thing left to refuse.
    BlitImageWithMode(small.View(), small.View(), 3);
    EXPECT_EQ(log.Messages().size(), 3u);
    EXPECT_EQ(small.Packed(), Bytes({1, 2}));
    BlitImageWithMode(wide.View(), small.View(), kBlitCopy);  // no scaling: no limit
    // The wide image was never filled by the test, so the copy brings over the 0xCD bytes that a
    // new TestImage holds. That also shows the blit really ran.
    EXPECT_EQ(small.Packed(), Bytes({0xCD, 0xCD}));
}

TEST(ImageBlitter, EveryPairAndModeStaysInsideOddSizedRows)
{
    // Under AddressSanitizer every row gap is poisoned and every buffer ends
    // at its last pixel: no converter, kernel or copy may step past a row.
    LogCapture log;
    std::mt19937 rng(8);
    const Size sizes[] = {{1, 1}, {3, 5}, {13, 7}};
    for (int32_t sf : AllImageFormats())
        for (int32_t df : AllImageFormats())
            for (Size s : sizes)
            {
                TestImage src(s.w, s.h, sf);
                src.FillRandom(rng);
                for (Size d : sizes)
                    for (int32_t mode : {kBlitCopy, kBlitPointScale, kBlitBilinearScale})
                    {
                        // A fresh destination for each blit has its own buffer and gaps, so a
                        // stray write is caught at the blit that makes it.
                        TestImage dst(d.w, d.h, df);
                        BlitImageWithMode(src.View(), dst.View(), mode);
                    }
            }
    log.Clear();
}

TEST(ImageBlitter, CopyWithoutScalingTakesTheOverlap)
{
    TestImage src(5, 3, kTexFormatRGB24), dst(3, 4, kTexFormatRGB24);
    std::mt19937 rng(9);
    src.FillRandom(rng);
    // The source has three rows and the destination four, so this row lies outside the overlap and
    // must keep its bytes. Nine bytes are three RGB24 pixels, the whole destination width.
    const std::vector<uint8_t> lastRow(dst.Pixel(0, 3), dst.Pixel(0, 3) + 9);
    BlitImageWithMode(src.View(), dst.View(), kBlitCopy);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::vector<uint8_t>(dst.Pixel(0, y), dst.Pixel(0, y) + 9), std::vector<uint8_t>(src.Pixel(0, y), src.Pixel(0, y) + 9));
    EXPECT_EQ(std::vector<uint8_t>(dst.Pixel(0, 3), dst.Pixel(0, 3) + 9), lastRow);
}

TEST(ImageBlitter, BlitAtOffsetClipsToTheDestination)
{
    struct Case
    {
        int32_t x, y;
        std::vector<uint8_t> expected;  // 4x4 destination, 0 = untouched
    };
    // Source pixels are numbered 1 + x + 4y. At offset (-1, -1) source pixel (1, 1), which is 6,
    // lands on (0, 0). Offsets of 4 and -4 just miss the destination, and with the extreme offsets
    // adding the image size to the offset would overflow 32 bits.
    const Case cases[] = {
        {-1, -1, Bytes({6, 7, 8, 0, 10, 11, 12, 0, 14, 15, 16, 0, 0, 0, 0, 0})},
        {2, 3, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2})},
        {4, 0, std::vector<uint8_t>(16, 0)},
        {-4, 0, std::vector<uint8_t>(16, 0)},
        {INT32_MIN, INT32_MAX, std::vector<uint8_t>(16, 0)},
    };
    TestImage src(4, 4, kTexFormatAlpha8);
    std::vector<uint8_t> values;
    for (int i = 1; i <= 16; ++i)
        values.push_back(uint8_t(i));
    src.SetPacked(values);
    for (const Case& c : cases)
    {
        TestImage dst(4, 4, kTexFormatLuminance8);
        dst.SetPacked(std::vector<uint8_t>(16, 0));
        // The view labels the Luminance8 memory as Alpha8, the format of the source, so the
        // one-byte pixels arrive with their values unchanged. The row size is taken from the real
        // image, because its rows may have gaps.
        BlitImageAt(src.View(), ImageReference(4, 4, dst.View().GetRowBytes(), kTexFormatAlpha8, dst.Pixel(0, 0)), c.x, c.y);
        EXPECT_EQ(dst.Packed(), c.expected) << c.x << ", " << c.y;
    }
}

TEST(ImageBlitter, ClearWritesTheSelectedChannels)
{
    struct Case
    {
        int32_t format;
        std::vector<uint8_t> before;
        ColorRGBA32 color;
        int32_t flags;
        std::vector<uint8_t> after;
    };
    const ColorRGBA32 orange(255, 128, 0, 255);
    // In RGB565 orange is 31 << 11 | 32 << 5 = 0xFC00, stored low byte first, and an alpha-only
    // clear changes nothing as there is no alpha. The 4444 formats keep the upper nibble of each
    // channel: 0x4F, 0x1F, 0x2F, 0x3F become 0x4123. Flags of 3 write colour and alpha together,
    // as the ABGR32 case shows.
    const Case cases[] = {
        {kTexFormatRGB565, Bytes({0x34, 0x12}), orange, kClearImageColor, Bytes({0x00, 0xFC})},
        {kTexFormatRGB565, Bytes({0x34, 0x12}), orange, kClearImageAlpha, Bytes({0x34, 0x12})},
        {kTexFormatARGB32, Bytes({1, 2, 3, 4}), ColorRGBA32(9, 9, 9, 200), kClearImageAlpha, Bytes({200, 2, 3, 4})},
        {kTexFormatBGRA32, Bytes({1, 2, 3, 4}), ColorRGBA32(10, 20, 30, 40), kClearImageColor, Bytes({30, 20, 10, 4})},
        {kTexFormatARGB4444, Bytes({0x00, 0x00}), ColorRGBA32(0x1F, 0x2F, 0x3F, 0x4F), 3, Bytes({0x23, 0x41})},
        {kTexFormatRGBA4444, Bytes({0x00, 0x00}), ColorRGBA32(0x1F, 0x2F, 0x3F, 0x4F), kClearImageAlpha, Bytes({0x04, 0x00})},
        {kTexFormatBGR24, Bytes({1, 2, 3}), ColorRGBA32(10, 20, 30, 40), 3, Bytes({30, 20, 10})},
        {kTexFormatAlpha8, Bytes({1}), ColorRGBA32(10, 20, 30, 40), kClearImageColor, Bytes({1})},
        {kTexFormatAlpha8, Bytes({1}), ColorRGBA32(10, 20, 30, 40), kClearImageAlpha, Bytes({40})},
        {kTexFormatLuminance8, Bytes({1}), ColorRGBA32(200, 100, 50, 10), kClearImageColor, Bytes({122})},
        {kTexFormatABGR32, Bytes({1, 2, 3, 4}), ColorRGBA32(10, 20, 30, 40), 3, Bytes({40, 30, 20, 10})},
    };
    for (const Case& c : cases)
    {
        TestImage image(3, 5, c.format);
        std::vector<uint8_t> before, after;
        // The one-pixel patterns are repeated over all 15 pixels of the 3x5 image, so a clear that
        // misses a row or the end of one fails.
        for (int i = 0; i < 15; ++i)
        {
            before.insert(before.end(), c.before.begin(), c.before.end());
            after.insert(after.end(), c.after.begin(), c.after.end());
        }
        image.SetPacked(before);
        ClearImageChannels(image.View(), c.color, c.flags);
        EXPECT_EQ(image.Packed(), after) << c.format << " flags " << c.flags;
    }
}

TEST(ImageBlitter, ClearRefusesFloatAndUnconvertibleFormats)
{
    // Two float formats of different pixel sizes and one format without converters. Each must log
    // exactly one message and keep its pixels, but the wording is only fixed for the float ones.
    for (int32_t format : {kTexFormatRGBAFloat, kTexFormatRHalf, kTexFormatPacked16})
    {
        LogCapture log;
        TestImage image(3, 5, format);
        const std::vector<uint8_t> before = image.Packed();
        ClearImageChannels(image.View(), ColorRGBA32(1, 2, 3, 4), 3);
        EXPECT_EQ(image.Packed(), before);
        ASSERT_EQ(log.Messages().size(), 1u);
        if (format != kTexFormatPacked16)
        {
            EXPECT_EQ(log.Messages()[0], "Clearing float images not supported in player");
        }
    }
}

TEST(ImageBlitter, FlipMirrorsRowsInPlace)
{
    // The formats range from 1 to 16 bytes per pixel, so the row lengths run from 3 to 48 bytes.
    for (int32_t format : {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBAHalf, kTexFormatARGBFloat})
        for (int32_t height : {1, 4, 5})
        {
            TestImage image(3, height, format);
            std::mt19937 rng(10);
            image.FillRandom(rng);
            const std::vector<uint8_t> before = image.Packed();
            FlipImageRows(image.View());
            const size_t row = size_t(3) * GetBytesPerPixel(format);
            // Old row y has to appear as row height - 1 - y: at height 5, row 0 goes to row 4 and
            // row 2 stays.
            for (int32_t y = 0; y < height; ++y)
                EXPECT_TRUE(std::equal(before.begin() + y * row, before.begin() + (y + 1) * row,
                                       image.Pixel(0, height - 1 - y)))
                    << format << " row " << y << " of " << height;
        }
}

TEST(ImageBlitter, EmptyViewsAreIgnored)
{
    TestImage image(2, 2, kTexFormatARGB32);
    image.SetPacked(std::vector<uint8_t>(16, 7));
    // Both views point at real pixels of the image, so a call that failed to ignore them would
    // have memory to read or overwrite. One is empty through its zero width, the other through its
    // compressed format, for all that its dimensions are valid.
    const ImageReference empty(0, 2, 8, kTexFormatARGB32, image.Pixel(0, 0));
    const ImageReference compressed(4, 4, 8, kTexFormatDXT5, image.Pixel(0, 0));
    EXPECT_FALSE(empty.HasData());
    EXPECT_FALSE(compressed.HasData());
    BlitImageWithMode(empty, image.View(), kBlitCopy);
    BlitImageWithMode(compressed, image.View(), kBlitBilinearScale);
    BlitImageAt(empty, image.View(), 0, 0);
    ClearImageChannels(empty, ColorRGBA32(0, 0, 0, 0), 3);
    FlipImageRows(compressed);
    // A single check after all five calls is enough, since the image is either the destination or
    // the memory behind the view in each of them.
    EXPECT_EQ(image.Packed(), std::vector<uint8_t>(16, 7));
}
