/*
 * Checks the single-pixel writers and readers, in byte and float colour form, against stored bytes
 * worked out by hand. Where a format is accepted, a test writes a colour into a small local
 * buffer, compares the raw bytes and often reads the same buffer back, so a later step can depend
 * on what the last write left there. The final test covers refused formats, where the logged
 * messages and the unchanged output are the result.
 */
#include "tests/Image/ImageTestSupport.h"

#include "Runtime/Image/HalfFloat.h"
#include "Runtime/Image/PixelAccess.h"

#include <cmath>

namespace
{
// Copies n raw bytes so that a mismatch compares and prints as a whole; p must have at least n
// readable bytes.
std::vector<uint8_t> Bytes(const uint8_t* p, int32_t n) { return std::vector<uint8_t>(p, p + n); }
}

TEST(PixelAccess, Color32WritesAndReadsEveryByteFormat)
{
    // The colour (0x12, 0x34, 0x56, 0x78): stored bytes and what reads back.
    const ColorRGBA32 color(0x12, 0x34, 0x56, 0x78);
    struct Case
    {
        int32_t format;
        // Its length also decides how many bytes of the written pixel are compared.
        std::vector<uint8_t> stored;
        ColorRGBA32 read;
    };
    // Fields narrower than a byte keep the top bits, and 16-bit pixels lie low byte first:
    // ARGB4444 packs 7, 1, 3, 5 into 0x7135, stored as 0x35, 0x71, and each 4-bit value reads back
    // times 17. Channels a format lacks read as 255, so Alpha8 comes back white.
    const Case cases[] = {
        {kTexFormatAlpha8, {0x78}, {255, 255, 255, 0x78}},
        {kTexFormatARGB4444, {0x35, 0x71}, {17, 51, 85, 119}},
        {kTexFormatRGB24, {0x12, 0x34, 0x56}, {0x12, 0x34, 0x56, 255}},
        {kTexFormatRGBA32, {0x12, 0x34, 0x56, 0x78}, color},
        {kTexFormatARGB32, {0x78, 0x12, 0x34, 0x56}, color},
        // 5-6-5: 2, 13, 10 widened by repeating their top bits.
        {kTexFormatRGB565, {0xAA, 0x11}, {16, 52, 82, 255}},
        {kTexFormatBGR24, {0x56, 0x34, 0x12}, {0x12, 0x34, 0x56, 255}},
        {kTexFormatRGBA4444, {0x57, 0x13}, {17, 51, 85, 119}},
        {kTexFormatBGRA32, {0x56, 0x34, 0x12, 0x78}, color},
    };
    for (const Case& c : cases)
    {
        uint8_t pixel[16] = {};
        ASSERT_TRUE(WritePixelFromColor32(pixel, c.format, color)) << c.format;
        EXPECT_EQ(Bytes(pixel, int32_t(c.stored.size())), c.stored) << c.format;
        ColorRGBA32 read;
        ASSERT_TRUE(ReadPixelAsColor32(pixel, c.format, read)) << c.format;
        EXPECT_EQ(read, c.read) << c.format;
        // The float reader divides the same fields by their maximum (within
        // one step of the byte reader's bit replication: 6-bit 13 is 52 as a
        // byte, 13/63 x 255 = 52.6 as a float).
        ColorRGBAf value;
        ASSERT_TRUE(ReadPixelAsColor(pixel, c.format, value));
        EXPECT_NEAR(value.r * 255, c.read.r, 1.0) << c.format;
        EXPECT_NEAR(value.g * 255, c.read.g, 1.0) << c.format;
        EXPECT_NEAR(value.b * 255, c.read.b, 1.0) << c.format;
        EXPECT_NEAR(value.a * 255, c.read.a, 1.0) << c.format;
    }
    // ABGR32 stays out of the table because both readers refuse it, which would fail the read
    // assertions of the loop.
    uint8_t abgr[4] = {};
    ASSERT_TRUE(WritePixelFromColor32(abgr, kTexFormatABGR32, color));
    EXPECT_EQ(Bytes(abgr, 4), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
}

TEST(PixelAccess, FloatWritesRoundClampedChannels)
{
    // One value above the range, one halfway case, one NaN and one plain fraction, so clamping,
    // rounding and NaN handling all show in a single pixel.
    const ColorRGBAf color(1.5f, 0.5f, std::nanf(""), 0.2f);
    uint8_t pixel[16] = {};
    ASSERT_TRUE(WritePixelFromColor(pixel, kTexFormatRGB565, color));
    // 31, trunc(0.5 x 63 + 0.5) = 32, NaN as 0.
    EXPECT_EQ(Bytes(pixel, 2), (std::vector<uint8_t>{0x00, 0xFC}));
    ASSERT_TRUE(WritePixelFromColor(pixel, kTexFormatARGB4444, color));
    // a: trunc(0.2 x 15 + 0.5) = 3; r 15, g 8, b 0.
    EXPECT_EQ(Bytes(pixel, 2), (std::vector<uint8_t>{0x80, 0x3F}));
    ASSERT_TRUE(WritePixelFromColor(pixel, kTexFormatRGBA32, color));
    EXPECT_EQ(Bytes(pixel, 4), (std::vector<uint8_t>{255, 128, 0, 51}));

    // Float formats keep values above 1 unclamped, and ARGBFloat stores alpha first.
    ASSERT_TRUE(WritePixelFromColor(pixel, kTexFormatARGBFloat, ColorRGBAf(1, 2, 3, 4)));
    float stored[4];
    std::memcpy(stored, pixel, 16);
    EXPECT_EQ(std::vector<float>(stored, stored + 4), (std::vector<float>{4, 1, 2, 3}));
    ColorRGBAf back;
    ASSERT_TRUE(ReadPixelAsColor(pixel, kTexFormatARGBFloat, back));
    EXPECT_EQ(back, ColorRGBAf(1, 2, 3, 4));
}

TEST(PixelAccess, HalfWritesTruncate)
{
    // 1 + 0.75 ulp: the truncating conversion keeps 1.0 (rounding would give
    // 0x3C01); a byte becomes byte x 0.003921569 first.
    uint8_t pixel[8] = {};
    ASSERT_TRUE(WritePixelFromColor(pixel, kTexFormatRHalf, ColorRGBAf(1.000732421875f, 0, 0, 0)));
    EXPECT_EQ(Bytes(pixel, 2), (std::vector<uint8_t>{0x00, 0x3C}));
    ASSERT_TRUE(WritePixelFromColor32(pixel, kTexFormatRGBAHalf, ColorRGBA32(255, 0, 128, 255)));
    uint16_t halves[4];
    std::memcpy(halves, pixel, 8);
    EXPECT_EQ(halves[0], 0x3C00);  // 1.0000001 truncated
    EXPECT_EQ(halves[1], 0x0000);
    EXPECT_EQ(halves[2], 0x3804);  // 0.50196 truncated
    ColorRGBAf read;
    // The buffer still holds the RGBAHalf pixel, whose first half is 1.0; RHalf reads that as red
    // and fills the three missing channels with 1.
    ASSERT_TRUE(ReadPixelAsColor(pixel, kTexFormatRHalf, read));
    EXPECT_EQ(read, ColorRGBAf(1, 1, 1, 1));
    ColorRGBA32 read32;
    // 0x3804 is 0.501953, which times 255 is 127.998, so getting 128 back needs rounding on the
    // read even though the write truncates.
    ASSERT_TRUE(ReadPixelAsColor32(pixel, kTexFormatRGBAHalf, read32));
    EXPECT_EQ(read32, ColorRGBA32(255, 0, 128, 255));

    ASSERT_TRUE(WritePixelFromColor32(pixel, kTexFormatRGFloat, ColorRGBA32(255, 51, 0, 0)));
    float floats[2];
    std::memcpy(floats, pixel, 8);
    EXPECT_EQ(floats[0], 255 * 0.003921569f);
    EXPECT_EQ(floats[1], 51 * 0.003921569f);
    // Blue and alpha were given as 0, but RGFloat has no room for them, so the 1 read here is the
    // default of an absent channel.
    ASSERT_TRUE(ReadPixelAsColor(pixel, kTexFormatRGFloat, read));
    EXPECT_EQ(read.b, 1.0f);
    EXPECT_EQ(read.a, 1.0f);
}

TEST(PixelAccess, RefusedFormatsLogAndLeaveTheOutputAlone)
{
    LogCapture log;
    uint8_t pixel[16] = {1, 2, 3, 4};
    // The byte writer refuses ARGBFloat although the float writer accepts it, so this call stands
    // outside the loop, which expects both to refuse.
    EXPECT_FALSE(WritePixelFromColor32(pixel, kTexFormatARGBFloat, ColorRGBA32(9, 9, 9, 9)));
    for (int32_t format : {int32_t(kTexFormatR16), int32_t(kTexFormatPacked16), int32_t(kTexFormatDXT1),
                           int32_t(kTexFormatLuminance8), 999})
    {
        EXPECT_FALSE(WritePixelFromColor32(pixel, format, ColorRGBA32(9, 9, 9, 9)));
        EXPECT_FALSE(WritePixelFromColor(pixel, format, ColorRGBAf(0, 0, 0, 0)));
    }
    EXPECT_EQ(Bytes(pixel, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    // One message from the single call plus two for each of five formats: 1 + 5 x 2 = 11.
    EXPECT_EQ(log.Messages(), std::vector<std::string>(11, kUnsupportedWriteFormatMessage));

    // Drops the write messages so that the read count starts from zero: 3 formats x 2 readers = 6.
    log.Clear();
    ColorRGBA32 color32(7, 7, 7, 7);
    ColorRGBAf color(7, 7, 7, 7);
    for (int32_t format : {int32_t(kTexFormatABGR32), int32_t(kTexFormatR16), int32_t(kTexFormatETC2_RGB)})
    {
        EXPECT_FALSE(ReadPixelAsColor32(pixel, format, color32));
        EXPECT_FALSE(ReadPixelAsColor(pixel, format, color));
    }
    EXPECT_EQ(color32, ColorRGBA32(7, 7, 7, 7));
    EXPECT_EQ(color, ColorRGBAf(7, 7, 7, 7));
    EXPECT_EQ(log.Messages(), std::vector<std::string>(6, kUnsupportedReadFormatMessage));
}
