/*
 * Pins down when an image view or an owned image has usable data, and checks the pixel layout
 * table against the byte sizes used elsewhere. Views are tried with good and bad sizes, strides
 * and formats, while owned images are tested for alignment, padding and size limits.
 */
#include <gtest/gtest.h>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TexturePixelLayout.h"
#include "tests/Image/ImageTestSupport.h"

TEST(ImageReference, ViewsKeepDataOnlyForImageFormatsAndWholeRows)
{
    uint8_t pixels[64] = {};
    struct Case
    {
        int32_t width, height, rowBytes, format;
        bool hasData;
    };
    // A stride may exceed the pixels, as 20 does for 4 * 4 bytes, but never fall short. A view
    // without data still reports the format and row bytes it was given.
    const Case cases[] = {
        {4, 4, 16, kTexFormatARGB32, true},
        {4, 4, 20, kTexFormatARGB32, true},
        {4, 4, 15, kTexFormatARGB32, false},  // row shorter than its pixels (logged)
        {5, 3, 5, kTexFormatLuminance8, true},
        {5, 3, 5, kTexFormatAlpha8, true},
        {3, 3, 6, kTexFormatPacked16, true},
        {2, 2, 8, kTexFormatRGBFloat, false},  // 12 bytes per pixel (logged)
        {4, 4, 16, kTexFormatDXT5, false},
        {4, 4, 16, kTexFormatR16, false},
        {4, 4, 16, kTexFormatUnsized22, false},
        {0, 4, 16, kTexFormatARGB32, false},
        {4, -1, 16, kTexFormatARGB32, false},
        {4, 4, 16, 0, false},
        {4, 4, 16, 999, false},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        const ImageReference view(c.width, c.height, c.rowBytes, c.format, pixels);
        EXPECT_EQ(view.HasData(), c.hasData) << c.format << " " << c.width << "x" << c.height;
        EXPECT_EQ(view.GetFormat(), c.format);
        EXPECT_EQ(view.GetRowBytes(), c.rowBytes);
        // A message is due only for a short row in an image format: 15 < 16, or 8 < 2 * 12. Other
        // rejected views stay silent.
        EXPECT_EQ(log.Messages().size(), c.rowBytes < c.width * GetBytesPerPixel(c.format) && IsImageFormat(c.format) ? 1u : 0u);
    }
    EXPECT_FALSE(ImageReference(4, 4, 16, kTexFormatARGB32, nullptr).HasData());
}

TEST(ImageReference, ImagesOwnPaddedBuffersOfCheckedSize)
{
    Image image(13, 7, kTexFormatRGB24);
    ASSERT_TRUE(image.HasData());
    EXPECT_EQ(image.GetRowBytes(), 39);
    // Code that relies on 16-byte alignment would break if this changed.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetImageData()) % 16, 0u);
    image.GetImageData()[39 * 7 + GetImageDataPadding() - 1] = 1;  // the padding is ours to touch

    EXPECT_EQ(Image(1, 1, kTexFormatLuminance8).GetRowBytes(), 1);
    EXPECT_FALSE(Image(0, 7, kTexFormatRGB24).HasData());
    EXPECT_FALSE(Image(4, 4, kTexFormatDXT1).HasData());
    LogCapture log;
    // The size is 65536 * 65536 * 4 = 2^34 bytes, which wraps to 0 in 32 bits, so it must be
    // caught before allocating.
    const Image huge(65536, 65536, kTexFormatARGB32);
    EXPECT_FALSE(huge.HasData());
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST(TexturePixelLayout, RowsAgreeWithTheStorageSizes)
{
    for (int32_t format : AllImageFormats())
    {
        if (format == kTexFormatPacked16)
            continue;  // sized only; it has no layout of its own
        EXPECT_EQ(int32_t(GetTexturePixelLayout(format).bytesPerPixel), GetBytesPerPixel(format)) << format;
    }

    const TexturePixelLayout& rgba = GetTexturePixelLayout(kTexFormatRGBA32);
    // Unknown formats share the RGBA32 entry itself, hence the address comparison.
    for (int32_t format : {0, 42, 999})
        EXPECT_EQ(&GetTexturePixelLayout(format), &rgba) << format;
    EXPECT_EQ(rgba.alpha.mask, 0xFF000000u);
    EXPECT_EQ(rgba.red.mask, 0xFFu);
    EXPECT_EQ(GetTexturePixelLayout(kTexFormatABGR32).red.mask, 0xFF000000u);
    EXPECT_EQ(GetTexturePixelLayout(kTexFormatRGB565).green.mask, 0x7E0u);
    EXPECT_EQ(GetTexturePixelLayout(kTexFormatARGBFloat).alpha.mask, 0x1u);
    EXPECT_EQ(GetTexturePixelLayout(kTexFormatRGBAHalf).kind, uint32_t(kTexturePixelHalf));
    EXPECT_EQ(GetTexturePixelLayout(kTexFormatLuminance8).bytesPerPixel, 1u);
}
