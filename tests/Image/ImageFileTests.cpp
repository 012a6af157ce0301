/*
 * Builds PNG and JPEG files in memory, decodes them and compares the bytes with known pixels, then
 * checks the PNG encoder by decoding its output. DecodeBytes carries most cases: it gives the
 * bytes to a decoder, sizes a tightly packed buffer from the reported width and height, decodes,
 * and records whether an error was raised. Gradient feeds the lossless PNG checks and SmoothRGB
 * the lossy JPEG ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <png.h>

#include "Runtime/Image/ImageDecoder.h"
#include "Runtime/Image/ImageEncoding.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/Image/ImageFileWriters.h"

namespace
{
// If the source is rejected at once, the size stays 0 and pixels stays empty. If decoding fails
// later, pixels may hold filler, so read it only when ok is true.
struct Decoded
{
    bool ok = false;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

template<class Decoder>
Decoded DecodeBytes(const std::vector<uint8_t>& bytes, int32_t format, bool flip = false)
{
    Decoder decoder;
    decoder.SetMemorySource(bytes.data(), bytes.size());
    Decoded result;
    if (decoder.HasError())
        return result;
    const int32_t rowBytes = decoder.GetWidth() * GetBytesPerPixel(format);
    // The 0xCD filler makes bytes the decoder skipped differ from the zeros and 255s that tests
    // often expect.
    result.pixels.assign(size_t(rowBytes) * size_t(decoder.GetHeight()), 0xCD);
    decoder.Decode(result.pixels.data(), rowBytes, flip, format);
    // Asked again after Decode, because a file can pass the first check and still fail while its
    // rows are read.
    result.ok = !decoder.HasError();
    result.width = decoder.GetWidth();
    result.height = decoder.GetHeight();
    return result;
}

// Neighbouring bytes differ, so a swapped channel or shifted row shows up. Byte 33 is 231 ^ 1 =
// 230; the i >> 5 term changes the pattern every 32 bytes.
std::vector<uint8_t> Gradient(int width, int height, int channels)
{
    std::vector<uint8_t> pixels(size_t(width) * height * channels);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t((i * 7) ^ (i >> 5));
    return pixels;
}

// Slow ramps keep JPEG loss small enough for a tight tolerance. With width 64, column 32 gives red
// 32 * 255 / 64 = 127.
std::vector<uint8_t> SmoothRGB(int width, int height)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = uint8_t(x * 255 / width);
            p[1] = uint8_t(y * 255 / height);
            p[2] = 128;
        }
    return rgb;
}
}

TEST(PngDecoder, OneBitGreyBecomesOpaqueARGBWithEqualChannels)
{
    // 8x2: row 0 alternating, row 1 all white.
    std::vector<uint8_t> png = WriteTestPNG(8, 2, PNG_COLOR_TYPE_GRAY, 1, {{0xAA}, {0xFF}});
    Decoded decoded = DecodeBytes<PngDecoder>(png, kTexFormatARGB32);
    ASSERT_TRUE(decoded.ok);
    for (int x = 0; x < 8; ++x)
    {
        const uint8_t* p = &decoded.pixels[size_t(x) * 4];
        // 0xAA is 10101010 with the leftmost pixel in the high bit, so x = 0 is set and x = 1 is
        // clear. A set bit has to widen to 255, not stay 1.
        const uint8_t expected = (x % 2 == 0) ? 255 : 0;
        EXPECT_EQ(255, p[0]) << x;
        EXPECT_EQ(expected, p[1]) << x;
        EXPECT_EQ(p[1], p[2]);
        EXPECT_EQ(p[1], p[3]);
        // Row 1 starts at byte 32, after 8 pixels of 4 bytes; + 2 is the green byte in ARGB order.
        EXPECT_EQ(255, decoded.pixels[32 + size_t(x) * 4 + 2]);
    }
}

TEST(PngDecoder, TargetOrdersPalettesTransparencyAndInterlace)
{
    // A palette image with transparency, interlaced, 3x3.
    std::vector<uint8_t> palette = {10, 20, 30, 40, 50, 60};
    std::vector<std::vector<uint8_t>> rows(3, std::vector<uint8_t>{0, 1, 0});
    std::vector<uint8_t> png = WriteTestPNG(3, 3, PNG_COLOR_TYPE_PALETTE, 8, rows, true, palette, {255, 7});
    struct Case
    {
        int32_t format;
        // The pixel at x = 1 in memory order. It uses palette entry 1, colour (40, 50, 60), whose
        // alpha is the second transparency value, 7.
        uint8_t second[4];
    } cases[] = {
        {kTexFormatRGBA32, {40, 50, 60, 7}},
        {kTexFormatARGB32, {7, 40, 50, 60}},
        {kTexFormatBGRA32, {60, 50, 40, 7}},
    };
    for (const Case& c : cases)
    {
        Decoded decoded = DecodeBytes<PngDecoder>(png, c.format);
        ASSERT_TRUE(decoded.ok) << c.format;
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(0, std::memcmp(&decoded.pixels[size_t(y) * 12 + 4], c.second, 4)) << c.format << " row " << y;
    }
    // The same transparent image must be refused for RGB24, which has no alpha channel.
    EXPECT_FALSE(DecodeBytes<PngDecoder>(png, kTexFormatRGB24).ok);
}

TEST(PngDecoder, CorruptedCrcStillLoadsAndTruncatedFilesFail)
{
    const std::vector<uint8_t> rgba = Gradient(4, 4, 4);
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < 4; ++y)
        rows.emplace_back(rgba.begin() + y * 16, rgba.begin() + (y + 1) * 16);
    std::vector<uint8_t> png = WriteTestPNG(4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows);
    Decoded clean = DecodeBytes<PngDecoder>(png, kTexFormatRGBA32);
    ASSERT_TRUE(clean.ok);
    EXPECT_EQ(rgba, clean.pixels);

    // The image data chunk's CRC follows its data.
    std::vector<uint8_t> badCrc = png;
    const size_t idat = size_t(std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1) - png.begin());
    ASSERT_LT(idat, png.size());
    // A PNG chunk is a big-endian 4-byte length, a 4-byte type, the data, then the CRC, so the
    // length sits just before the type name.
    const size_t length = size_t(png[idat - 4]) << 24 | size_t(png[idat - 3]) << 16 | size_t(png[idat - 2]) << 8 | png[idat - 1];
    // Skipping the 4 type bytes and the data lands on the first CRC byte; XOR with a non-zero
    // value is certain to change it.
    badCrc[idat + 4 + length] ^= 0x5A;
    Decoded loaded = DecodeBytes<PngDecoder>(badCrc, kTexFormatRGBA32);
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(rgba, loaded.pixels);

    // The cuts leave nothing, the 8-byte signature alone, part of the header chunk, and a file
    // without its 12-byte end chunk and the last 8 bytes of the image data chunk.
    for (size_t cut : {size_t(0), size_t(8), size_t(20), png.size() - 20})
    {
        std::vector<uint8_t> truncated(png.begin(), png.begin() + long(cut));
        EXPECT_FALSE(DecodeBytes<PngDecoder>(truncated, kTexFormatRGBA32).ok) << cut;
    }
    PngDecoder none;
    none.SetMemorySource(nullptr, 10);
    EXPECT_TRUE(none.HasError());
    EXPECT_EQ(0, none.GetWidth());
}

TEST(PngDecoder, RowsThatDoNotFitTheDestinationAreRefused)
{
    std::vector<uint8_t> png = WriteTestPNG(4, 1, PNG_COLOR_TYPE_GRAY, 8, {{1, 2, 3, 4}});
    // The decoder is driven directly because DecodeBytes would make the rows wide enough. Four
    // pixels need 16 bytes in RGBA32, but the row offered has 8. The refusal must come before the
    // first write, and it resets the width to 0.
    PngDecoder decoder;
    decoder.SetMemorySource(png.data(), png.size());
    ASSERT_FALSE(decoder.HasError());
    std::vector<uint8_t> small(8, 0xEE);
    decoder.Decode(small.data(), 8, false, kTexFormatRGBA32);
    EXPECT_TRUE(decoder.HasError());
    EXPECT_EQ(0, decoder.GetWidth());
    EXPECT_EQ(std::vector<uint8_t>(8, 0xEE), small);
}

TEST(JpegDecoder, DecodesIntoEveryTargetOrderAndFlips)
{
    const std::vector<uint8_t> rgb = SmoothRGB(64, 48);
    std::vector<uint8_t> jpeg = WriteTestJPEG(64, 48, rgb, 95);
    Decoded plain = DecodeBytes<JpegDecoder>(jpeg, kTexFormatRGB24);
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(64, plain.width);
    EXPECT_EQ(48, plain.height);
    // JPEG is lossy, so the check bounds the largest error of a single channel instead of asking
    // for equality.
    int worst = 0;
    for (size_t i = 0; i < rgb.size(); ++i)
        worst = std::max(worst, std::abs(int(rgb[i]) - int(plain.pixels[i])));
    EXPECT_LE(worst, 12);

    Decoded flipped = DecodeBytes<JpegDecoder>(jpeg, kTexFormatRGB24, true);
    ASSERT_TRUE(flipped.ok);
    // The first row of the plain decode must be the last, row 47, of the flipped one; a row is 64
    // * 3 bytes.
    EXPECT_EQ(0, std::memcmp(&plain.pixels[0], &flipped.pixels[47 * 64 * 3], 64 * 3));

    struct Case
    {
        int32_t format;
        int r, g, b, a; // channel positions, -1 for none
    } cases[] = {
        {kTexFormatRGBA32, 0, 1, 2, 3}, {kTexFormatARGB32, 1, 2, 3, 0}, {kTexFormatBGR24, 2, 1, 0, -1},
        {kTexFormatBGRA32, 2, 1, 0, 3},
    };
    for (const Case& c : cases)
    {
        Decoded decoded = DecodeBytes<JpegDecoder>(jpeg, c.format);
        ASSERT_TRUE(decoded.ok) << c.format;
        const int bpp = GetBytesPerPixel(c.format);
        // Pixel 100 is column 36 of row 1. In the RGB24 decode it starts at byte 300, which the
        // comparisons below use.
        const uint8_t* p = &decoded.pixels[size_t(bpp) * 100];
        EXPECT_EQ(plain.pixels[300], p[c.r]) << c.format;
        EXPECT_EQ(plain.pixels[301], p[c.g]) << c.format;
        EXPECT_EQ(plain.pixels[302], p[c.b]) << c.format;
        // JPEG stores no alpha, so it must come out opaque. BGR24 has to skip this, since index -1
        // would read the pixel before.
        if (c.a >= 0)
        {
            EXPECT_EQ(255, p[c.a]) << c.format;
        }
    }
    EXPECT_FALSE(DecodeBytes<JpegDecoder>(jpeg, kTexFormatRGB565).ok);

    // Grey files come out as RGB.
    std::vector<uint8_t> grey(64 * 48, 77);
    Decoded fromGrey = DecodeBytes<JpegDecoder>(WriteTestJPEG(64, 48, grey, 90, true), kTexFormatRGB24);
    ASSERT_TRUE(fromGrey.ok);
    EXPECT_NEAR(77, fromGrey.pixels[5], 2);
    EXPECT_EQ(fromGrey.pixels[3], fromGrey.pixels[4]);
}

TEST(JpegDecoder, TruncatedFilesEndAtTheAppendedMarkerAndNonJpegFails)
{
    std::vector<uint8_t> jpeg = WriteTestJPEG(64, 64, SmoothRGB(64, 64), 90);
    std::vector<uint8_t> truncated(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 2 / 3));
    Decoded decoded = DecodeBytes<JpegDecoder>(truncated, kTexFormatRGB24);
    // Unlike a cut PNG, a JPEG missing its last third still counts as decoded at full size; the
    // pixels themselves are not compared.
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(64, decoded.width);

    const std::vector<uint8_t> notJpeg = {0xFF, 0x00, 0x12, 0x34, 0x56};
    JpegDecoder decoder;
    decoder.SetMemorySource(notJpeg.data(), notJpeg.size());
    EXPECT_TRUE(decoder.HasError());
    EXPECT_EQ(0, decoder.GetWidth());
    EXPECT_EQ(0, decoder.GetHeight());
    // libjpeg writes its quantization tables ahead of the frame header, so 100 bytes end before
    // the image size is given.
    std::vector<uint8_t> header(jpeg.begin(), jpeg.begin() + 100);
    EXPECT_FALSE(DecodeBytes<JpegDecoder>(header, kTexFormatRGB24).ok);
}

TEST(ImageEncoding, EncodeThenDecodeGivesTheSamePixels)
{
    Image image(5, 3, kTexFormatARGB32);
    const std::vector<uint8_t> pixels = Gradient(5, 3, 4);
    for (int y = 0; y < 3; ++y)
        std::memcpy(image.GetRowPtr(y), &pixels[size_t(y) * 20], 20);
    dynamic_array<uint8_t> png;
    ASSERT_TRUE(EncodeImageToPNG(image, png));
    std::vector<uint8_t> bytes(png.begin(), png.end());
    // Byte 25 is the colour type: 8 signature bytes, 8 of chunk length and type, 8 of width and
    // height, then 1 of bit depth.
    EXPECT_EQ(PNG_COLOR_TYPE_RGB_ALPHA, bytes[25]);

    // The PNG's first row is the image's last.
    Decoded unflipped = DecodeBytes<PngDecoder>(bytes, kTexFormatARGB32);
    ASSERT_TRUE(unflipped.ok);
    EXPECT_EQ(0, std::memcmp(&unflipped.pixels[0], &pixels[40], 20));
    Decoded roundTrip = DecodeBytes<PngDecoder>(bytes, kTexFormatARGB32, true);
    EXPECT_EQ(pixels, roundTrip.pixels);

    // All bits set is white, and a 5-bit 31 must widen to 255 rather than 248. RGB565 has no
    // alpha, so the file is plain RGB and decodes as opaque.
    Image rgb565(2, 2, kTexFormatRGB565);
    std::memset(rgb565.GetImageData(), 0xFF, 8);
    dynamic_array<uint8_t> rgbPng;
    ASSERT_TRUE(EncodeImageToPNG(rgb565, rgbPng));
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, rgbPng[25]);
    Decoded white = DecodeBytes<PngDecoder>(std::vector<uint8_t>(rgbPng.begin(), rgbPng.end()), kTexFormatRGBA32);
    ASSERT_TRUE(white.ok);
    EXPECT_EQ(std::vector<uint8_t>(16, 255), white.pixels);

    dynamic_array<uint8_t> nothing;
    EXPECT_FALSE(EncodeImageToPNG(ImageReference(), nothing));
    EXPECT_FALSE(SaveImageAsPNG(image, "/nonexistent-folder/x.png"));
}
