/*
 * Checks reading, sampling and writing of pixels in raw level data, and the decode factors that go
 * with a texture's usage mode. For compressed formats the whole level is decoded once through
 * DecompressNativeTextureFormat, and the rectangle, single-pixel and bilinear reads must agree
 * with that result. Refused calls are checked for their return value, for the message they log and
 * for leaving the destination alone. Each test builds its own buffers, and a LogCapture is cleared
 * between cases so that messages do not add up.
 */
#include "tests/Image/CompressedTestData.h"
#include "tests/Image/ImageTestSupport.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/PixelAccess.h"
#include "Runtime/Image/TextureDecodeValues.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TexturePixels.h"

namespace
{
std::vector<uint8_t> RandomLevel(int32_t width, int32_t height, int32_t format, uint32_t seed)
{
    return RandomBytes(CalculateImageSize(width, height, format), seed);
}

// The whole level decoded, rows width x 4 bytes.
std::vector<uint8_t> DecodeWhole(const std::vector<uint8_t>& data, int32_t width, int32_t height, int32_t format)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    // An EXPECT is used because a gtest ASSERT cannot sit in a function that returns a value.
    // After a failure the caller still gets a buffer of the right size.
    EXPECT_TRUE(DecompressNativeTextureFormat(format, width, height, data.data(), data.size(), width, height,
                                              pixels.data()));
    return pixels;
}

ColorRGBA32 WholePixel(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y)
{
    ColorRGBA32 c;
    // The copy relies on ColorRGBA32 being four bytes in the same channel order as the decoded
    // output.
    std::memcpy(&c, &pixels[(size_t(y) * width + x) * 4], 4);
    return c;
}
}

TEST(TexturePixels, CompressedRectanglesDecodeTheirCoveringBlocks)
{
    struct Case
    {
        int32_t format, width, height, x, y, w, h;
    };
    const Case cases[] = {
        {kTexFormatETC2_RGBA8, 20, 16, 3, 5, 13, 7},   // blocks (0, 4) .. (16, 12)
        {kTexFormatETC2_RGB, 20, 16, 0, 0, 3, 2},      // the first block itself
        {kTexFormatETC_RGB4, 6, 6, 5, 5, 1, 1},        // the last block of a 6x6 level
        {kTexFormatETC2_RGBA1, 9, 9, 8, 0, 1, 9},
        {kTexFormatASTC_RGB_6x6, 37, 21, 7, 8, 10, 9},
        {kTexFormatASTC_RGBA_10x10, 37, 21, 36, 20, 1, 1},
        {kTexFormatPVRTC_RGBA4, 32, 16, 0, 0, 32, 16},
    };
    for (const Case& c : cases)
    {
        // The level sits inside a larger buffer (as in a mip chain) except
        // for the 6x6 ETC level, stored at its 32 bytes of four blocks.
        std::vector<uint8_t> data = RandomLevel(c.width, c.height, c.format, uint32_t(c.format + c.x));
        // CalculateImageSize gives 18 bytes for this level, but the block holding pixel (5, 5)
        // starts at byte 24, so the buffer is extended to cover it.
        if (c.format == kTexFormatETC_RGB4)
            data.resize(32, 0x5A);
        const std::vector<uint8_t> whole = DecodeWhole(data, c.width, c.height, c.format);
        std::vector<ColorRGBA32> out32(size_t(c.w) * c.h);
        std::vector<ColorRGBAf> out(size_t(c.w) * c.h);
        ASSERT_TRUE(GetPixels32(data.data(), data.size(), c.width, c.height, c.format, c.x, c.y, c.w, c.h,
                                out32.data()));
        ASSERT_TRUE(GetPixels(data.data(), data.size(), c.width, c.height, c.format, c.x, c.y, c.w, c.h, out.data()));
        for (int32_t j = 0; j < c.h; ++j)
            for (int32_t i = 0; i < c.w; ++i)
            {
                // Pixels of the rectangle are stored tightly, c.w to a row, while the reference
                // keeps the full level width; hence the two different index formulas.
                const ColorRGBA32 expected = WholePixel(whole, c.width, c.x + i, c.y + j);
                ASSERT_EQ(out32[size_t(j) * c.w + i], expected) << c.format << " at " << c.x + i << "," << c.y + j;
                ASSERT_EQ(out[size_t(j) * c.w + i], expected.ToColorRGBAf());
            }
        // A single-pixel read is a 1x1 rectangle, which PVRTC refuses, so that format is compared
        // only as a whole level.
        if (!IsCompressedPVRTCTextureFormat(c.format))
        {
            EXPECT_EQ(GetPixel(data.data(), data.size(), c.width, c.height, c.format, true, c.x, c.y),
                      WholePixel(whole, c.width, c.x, c.y).ToColorRGBAf())
                << c.format;
        }
    }

    // The widened rectangle of the ETC2 RGBA8 case: 16x8 pixels from (0, 4).
    const std::vector<uint8_t> data = RandomLevel(20, 16, kTexFormatETC2_RGBA8, 1);
    // Start and end are rounded outwards to the block edge of 4: columns 3 to 16 become 0 to 16,
    // and rows 5 to 12 become 4 to 12. The caller needs decodedWidth as the row stride and edge to
    // find its first pixel inside the result.
    int32_t decodedWidth = 0, edge = 0;
    uint8_t* decoded = DecodeCompressedRegion(data.data(), data.size(), 20, 16, kTexFormatETC2_RGBA8, 3, 5, 13, 7,
                                              decodedWidth, edge);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decodedWidth, 16);
    EXPECT_EQ(edge, 4);
    // The caller owns the returned buffer and must release it under the temporary allocation
    // label.
    TAVIX_FREE(kMemTempAlloc, decoded);
}

TEST(TexturePixels, RectangleChecksAndMessages)
{
    LogCapture log;
    const std::vector<uint8_t> rgba(8 * 4 * 4, 0);
    // The value 9 is a marker: if a refused read wrote anything at the start of the output, the
    // check after the loop would see it.
    std::vector<ColorRGBAf> out(64, ColorRGBAf(9, 9, 9, 9));
    struct Case
    {
        int32_t format, x, y, w, h;
        const char* message;
    };
    const char* const kReadMessage = kUnsupportedReadFormatMessage;
    // The level is 8x4. In the row with x = -1 and width 10 both the left and the right edge fail,
    // and only the right one is reported. With width INT32_MAX the sum 1 + 2147483647 does not fit
    // in 32 bits, so the check must not wrap to a negative end and accept it.
    const Case cases[] = {
        {kTexFormatRGBA32, 0, 0, 0, 1, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 2, -1, "Width and height must be positive"},
        {kTexFormatRGBA32, -2, 0, 1, 1, "Texture rectangle is out of bounds (-2 < 0)"},
        {kTexFormatRGBA32, 0, -3, 1, 1, "Texture rectangle is out of bounds (-3 < 0)"},
        // The later test wins.
        {kTexFormatRGBA32, -1, 0, 10, 1, "Texture rectangle is out of bounds (-1 + 10 > 8)"},
        {kTexFormatRGBA32, 1, 2, 1, 3, "Texture rectangle is out of bounds (2 + 3 > 4)"},
        {kTexFormatRGBA32, 1, 1, INT32_MAX, 1, "Texture rectangle is out of bounds (1 + 2147483647 > 8)"},
        {kTexFormatBGR24, 0, 0, 1, 1, kReadMessage},
        {kTexFormatDXT5, 0, 0, 4, 4, kReadMessage},
        // PVRTC reads only the whole level.
        {kTexFormatPVRTC_RGB4, 0, 0, 4, 4, kReadMessage},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        EXPECT_FALSE(GetPixels(rgba.data(), rgba.size(), 8, 4, c.format, c.x, c.y, c.w, c.h, out.data()));
        EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message});
    }
    EXPECT_EQ(out[0], ColorRGBAf(9, 9, 9, 9));

    // Uncompressed levels must lie inside their data.
    log.Clear();
    // One byte short is refused even though pixel (0, 0) itself is present, because the test is on
    // the whole level and not on the rectangle.
    EXPECT_FALSE(GetPixels(rgba.data(), rgba.size() - 1, 8, 4, kTexFormatRGBA32, 0, 0, 1, 1, out.data()));
    // GetPixel has no success flag; a failed read logs and returns opaque white.
    EXPECT_EQ(GetPixel(rgba.data(), rgba.size() - 1, 8, 4, kTexFormatRGBA32, true, 0, 0), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.Messages().size(), 2u);
}

TEST(TexturePixels, UncompressedReadsWrapOrClamp)
{
    // 3x2 RGBA32: pixel (x, y) has red 10 x (y * 3 + x).
    std::vector<uint8_t> data(3 * 2 * 4, 255);
    for (int32_t i = 0; i < 6; ++i)
        data[size_t(i) * 4] = uint8_t(10 * i);
    const auto red = [&](bool clamp, int32_t x, int32_t y) {
        // Adding 0.5 before the cast rounds to the nearest integer, since the trip through float
        // may land just under it.
        return int32_t(GetPixel(data.data(), data.size(), 3, 2, kTexFormatRGBA32, clamp, x, y).r * 255.0f + 0.5f);
    };
    EXPECT_EQ(red(false, -1, 0), 20);
    EXPECT_EQ(red(true, -1, 0), 0);
    // Wrapping takes (4, 3) to column 1, row 1, which is 10 x (3 + 1) = 40; clamping takes it to
    // column 2, row 1, which is 50.
    EXPECT_EQ(red(false, 4, 3), 40);
    EXPECT_EQ(red(true, 4, 3), 50);
    EXPECT_EQ(red(false, INT32_MIN, INT32_MIN), 10);  // -2^31 wraps to column 1, row 0
    // The two extremes clamp to opposite ends, column 2 and row 0. The neighbour column and row
    // must not be computed with an overflowing addition.
    EXPECT_EQ(red(true, INT32_MAX, INT32_MIN), 20);

    std::vector<ColorRGBA32> out(2);
    ASSERT_TRUE(GetPixels32(data.data(), data.size(), 3, 2, kTexFormatRGBA32, 1, 1, 2, 1, out.data()));
    EXPECT_EQ(out[0].r, 40);
    EXPECT_EQ(out[1].r, 50);
}

TEST(TexturePixels, BilinearSamplesBetweenTexelCentres)
{
    // 2x2 RGBA32 with red 0, 100 / 200, 40.
    const std::vector<uint8_t> data = {0, 0, 0, 255, 100, 0, 0, 255, 200, 0, 0, 255, 40, 0, 0, 255};
    const auto sample = [&](bool clamp, float u, float v) {
        return GetPixelBilinear(data.data(), data.size(), 2, 2, kTexFormatRGBA32, clamp, u, v).r * 255.0f;
    };
    // Coordinates are scaled by the size with no half-texel shift, so 0 falls exactly on texel 0.
    // For u = 0.75 the position is 1.5: halfway from texel 1 (red 100) to texel 2, which wraps to
    // red 0 and gives 50, or clamps back to 100. At (0.25, 0.25) the result is (0 + 100 + 200 +
    // 40) / 4 = 85.
    EXPECT_EQ(sample(false, 0.0f, 0.0f), 0.0f);
    EXPECT_NEAR(sample(false, 0.75f, 0.0f), 50.0f, 1e-3);   // texel 1 and wrapped texel 0
    EXPECT_NEAR(sample(true, 0.75f, 0.0f), 100.0f, 1e-3);   // texel 1 twice
    EXPECT_NEAR(sample(false, 0.25f, 0.25f), 85.0f, 1e-3);  // a quarter of each
    // Converting NaN or a float beyond the integer range to an integer is undefined in C++, so
    // such coordinates have to be caught first; the expected result is that of coordinate 0.
    EXPECT_EQ(sample(false, std::nanf(""), 0.0f), 0.0f);
    EXPECT_EQ(sample(false, 1e30f, 0.0f), 0.0f);

    // Decodable compressed levels: inside, one 2x2 read; at the edges, four
    // single reads; both as the whole decode.
    const std::vector<uint8_t> etc = RandomLevel(8, 8, kTexFormatETC2_RGB, 3);
    const std::vector<uint8_t> whole = DecodeWhole(etc, 8, 8, kTexFormatETC2_RGB);
    // On eight texels u = 0.4 gives 3.2, so the read spans texels 3 and 4 and crosses a block
    // border. At 0.99 the position 7.92 pairs texel 7 with wrapped texel 0, and at -0.01 wrapped
    // texel 7 comes first.
    for (auto [u, v] : {std::pair{0.4f, 0.3f}, std::pair{0.99f, 0.99f}, std::pair{-0.01f, 0.5f}})
    {
        const ColorRGBAf got = GetPixelBilinear(etc.data(), etc.size(), 8, 8, kTexFormatETC2_RGB, false, u, v);
        const ColorRGBAf expected =
            GetPixelBilinear(whole.data(), whole.size(), 8, 8, kTexFormatRGBA32, false, u, v);
        EXPECT_EQ(got, expected) << u << "," << v;
    }

    LogCapture log;
    EXPECT_EQ(GetPixelBilinear(etc.data(), etc.size(), 8, 8, kTexFormatDXT1, false, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1));
    // One message is expected for the whole sample, not one for each of the four texels it would
    // blend.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{kUnsupportedReadFormatMessage});
}

TEST(TexturePixels, SetPixelsWritesSupportedFormats)
{
    LogCapture log;
    std::vector<uint8_t> data(4 * 4 * 16, 0xCD);
    const std::vector<ColorRGBAf> colors = {ColorRGBAf(1, 0.5f, 0, 1), ColorRGBAf(0, 0, 1, 0.2f),
                                            ColorRGBAf(0.25f, 0.75f, 2, -1)};
    struct Case
    {
        int32_t format, x, y, w, h, length;
        const char* message;
    };
    const char* const kWriteMessage = kUnsupportedWriteFormatMessage;
    // Each row breaks one rule. Formats that can be read are not necessarily writable, and the
    // array length is compared with width x height, so 2x2 needs four colours and three are
    // refused.
    const Case refused[] = {
        {kTexFormatBGRA32, 0, 0, 1, 1, 3, kWriteMessage},
        {kTexFormatETC2_RGB, 0, 0, 1, 1, 3, kWriteMessage},
        {kTexFormatRGBFloat, 0, 0, 1, 1, 3, kWriteMessage},
        {kTexFormatARGBFloat, 0, 0, 1, 1, 3, kWriteMessage},
        {kTexFormatRGBA32, 0, 0, 0, 1, 3, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 2, 2, 3, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 3, 0, 2, 1, 3, "Texture rectangle is out of bounds"},
        {kTexFormatRGBA32, 0, -1, 1, 1, 3, "Texture rectangle is out of bounds"},
    };
    for (const Case& c : refused)
    {
        log.Clear();
        EXPECT_FALSE(SetPixels(data.data(), data.size(), 4, 4, c.format, c.x, c.y, c.w, c.h, c.length, colors.data()));
        EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message}) << c.format;
    }
    // All refusals come before the first write, so the fill is intact and the later checks can
    // still use it as a guard.
    EXPECT_EQ(data, std::vector<uint8_t>(4 * 4 * 16, 0xCD));

    ASSERT_TRUE(SetPixels(data.data(), data.size(), 4, 4, kTexFormatRGBA32, 1, 2, 3, 1, 3, colors.data()));
    // The first pixel is index 2 x 4 + 1 = 9, so three pixels cover bytes 36 to 47. Channels are
    // clamped and rounded: 0.5 becomes 128, 0.2 becomes 51, 0.25 becomes 64, 2 becomes 255 and -1
    // becomes 0. Bytes 35 and 48 guard both ends.
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 36, data.begin() + 48),
              (std::vector<uint8_t>{255, 128, 0, 255, 0, 0, 255, 51, 64, 191, 255, 0}));
    EXPECT_EQ(data[35], 0xCD);
    EXPECT_EQ(data[48], 0xCD);

    // Float formats copy their first floats unclamped.
    ASSERT_TRUE(SetPixels(data.data(), data.size(), 2, 2, kTexFormatRGFloat, 1, 1, 1, 1, 3, colors.data() + 2));
    float stored[2];
    // Pixel (1, 1) of a level two wide is index 3, and two floats take 8 bytes. The colour's blue
    // and alpha have no place in this format and are dropped.
    std::memcpy(stored, &data[3 * 8], 8);
    EXPECT_EQ(stored[0], 0.25f);
    EXPECT_EQ(stored[1], 0.75f);
}

TEST(TextureDecodeValues, ByUsageMode)
{
    struct Case
    {
        int32_t mode;
        bool linear;
        Vector4f expected;
    };
    // In linear mode the multiplier is raised to 2.2: 2 becomes 4.5947938 and 5 becomes 34.493244.
    // Modes 2 and 5 then also carry 2.2 in y. Mode 4 is marked by -1 in z, and the unknown mode -1
    // gives the same values as mode 0.
    const Case cases[] = {
        {0, false, {1, 0.01f, 0, 0}},         {1, false, {2, 0.01f, 0, 0}},          {7, true, {4.5947938f, 0.01f, 0, 0}},
        {2, false, {5, 1, 0, 0}},             {2, true, {34.493244f, 2.2f, 0, 0}},   {5, true, {34.493244f, 2.2f, 0, 0}},
        {4, true, {2, 0.01f, -1, 0}},         {3, true, {1, 0.01f, 0, 0}},           {-1, false, {1, 0.01f, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const Vector4f v = GetTextureDecodeValues(c.mode, c.linear);
        EXPECT_EQ(v.x, c.expected.x) << c.mode;
        EXPECT_EQ(v.y, c.expected.y) << c.mode;
        EXPECT_EQ(v.z, c.expected.z) << c.mode;
        EXPECT_EQ(v.w, 0.0f);
    }
    // With intensity: the linear variants go through the sRGB curve (0.5 ->
    // 0.214, 1 -> exactly 1, above 1 the 2.2 power).
    EXPECT_EQ(GetTextureDecodeValuesWithIntensity(0, false, 0.5f).x, 0.5f);
    EXPECT_NEAR(GetTextureDecodeValuesWithIntensity(0, true, 0.5f).x, 0.214041f, 1e-6);
    // The order matters: mode 1 doubles the intensity before the curve, so 2 x 0.5 = 1 stays
    // exactly 1. Mode 2 below applies the curve to the intensity alone and multiplies by 34.493244
    // afterwards.
    EXPECT_EQ(GetTextureDecodeValuesWithIntensity(1, true, 0.5f).x, 1.0f);
    EXPECT_NEAR(GetTextureDecodeValuesWithIntensity(7, true, 1.0f).x, 4.5947938f, 1e-5);
    EXPECT_NEAR(GetTextureDecodeValuesWithIntensity(2, true, 0.5f).x, 0.214041f * 34.493244f, 1e-4);
    EXPECT_EQ(GetTextureDecodeValuesWithIntensity(2, false, 0.5f).x, 2.5f);
    EXPECT_EQ(GetTextureDecodeValuesWithIntensity(2, true, 0.5f).y, 2.2f);
    EXPECT_EQ(GetTextureDecodeValuesWithIntensity(4, true, 3.0f).z, -1.0f);
    // Near zero the sRGB curve is a straight line, so 0.02 is simply divided by 12.92.
    EXPECT_NEAR(GetTextureDecodeValuesWithIntensity(0, true, 0.02f).x, 0.02f / 12.92f, 1e-9);
}
