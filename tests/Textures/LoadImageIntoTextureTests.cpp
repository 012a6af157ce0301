// PNG and JPEG bytes into a Texture2D on the recording device: the target
// formats, re-initialisation, the placeholder for anything else, the
// compressed path's refusal and non-readable loads.
#include "TextureTestSupport.h"

#include <png.h>

#include <cstring>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/LoadImageIntoTexture.h"
#include "tests/Image/ImageFileWriters.h"

namespace
{
using LoadImageTest = TextureDeviceTest;

// Uses EXPECT because GoogleTest's ASSERT macros return without a value and so cannot stand in a
// function that returns one; after a failed initialisation the texture is still handed back.
ObjectPtr<Texture2D> MakeTexture(int32_t width, int32_t height, int32_t format, bool mips = false)
{
    ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
    EXPECT_TRUE(texture->InitTexture(width, height, format, mips ? kTextureCreateMipMap : 0, 1, -1, 0));
    return texture;
}

// Null when the texture has no CPU copy, so callers check the pointer before reading through it.
const uint8_t* Pixels(const Texture2D& texture)
{
    return texture.GetTextureData() != nullptr ? texture.GetTextureData()->GetData().data() : nullptr;
}

// Size and format are asserted before the comparison, since 192 bytes is right only for 8 x 8
// pixels of three bytes. A failed ASSERT leaves this helper but not the test that called it.
void ExpectPlaceholder(const Texture2D& texture)
{
    ASSERT_EQ(8, texture.GetDataWidth());
    ASSERT_EQ(8, texture.GetDataHeight());
    ASSERT_EQ(kTexFormatRGB24, texture.GetTextureFormat());
    EXPECT_EQ(1, texture.GetMipmapCount());
    ASSERT_NE(nullptr, Pixels(texture));
    EXPECT_EQ(0, std::memcmp(GetImageLoadPlaceholderPixels(), Pixels(texture), 192));
}
}

TEST(LoadImagePlaceholder, IsARedQuestionMarkOnWhite)
{
    const uint8_t* p = GetImageLoadPlaceholderPixels();
    // Looks at the green byte, which is 0 in red and 255 in white; pixel (3, 0) has it at 3 * 3 +
    // 1 = 10.
    auto red = [&](int x, int y) { return p[(y * 8 + x) * 3 + 1] == 0; };
    // Row 0 is the bottom row: it holds the mark's dot, row 2 is the gap above the dot, and row 7
    // is the top of the hook.
    EXPECT_TRUE(red(3, 0) && red(4, 0) && !red(2, 0) && !red(5, 0));
    EXPECT_TRUE(red(2, 7) && red(5, 7) && !red(1, 7));
    for (int x = 0; x < 8; ++x)
        EXPECT_FALSE(red(x, 2));
    EXPECT_EQ(255, p[0]);
    EXPECT_EQ(255, p[2]);
}

TEST_F(LoadImageTest, BytesThatAreNoImageGiveThePlaceholderAndTrue)
{
    // These bytes start like a JPEG (0xFF) and a PNG (0x89, P, N) and then depart from the
    // signature, so a check of the first byte alone would not do. The last two cases have no bytes
    // at all, once with a null pointer and once without.
    const uint8_t notJpeg[] = {0xFF, 0x01, 0x02, 0x03, 0x04, 0x05};
    const uint8_t notPng[] = {0x89, 'P', 'N', 'X', 0, 0};
    const uint8_t text[] = {'h', 'e', 'l', 'l', 'o'};
    struct Case
    {
        const uint8_t* data;
        size_t length;
    } cases[] = {{notJpeg, sizeof(notJpeg)}, {notPng, sizeof(notPng)}, {text, sizeof(text)}, {nullptr, 0},
                 {notJpeg, 0}};
    for (const Case& c : cases)
    {
        // Each case gets a new texture that differs from the placeholder in size, format and level
        // count, so all three must be replaced.
        ObjectPtr<Texture2D> texture = MakeTexture(4, 4, kTexFormatARGB32, true);
        EXPECT_TRUE(LoadImageIntoTexture(*texture, c.data, c.length, false, false));
        ExpectPlaceholder(*texture);
    }
}

TEST_F(LoadImageTest, OneBitGreyPngLoadsAsOpaqueARGB32)
{
    // At one bit a pixel a row of eight fits in one byte: 0xF0 is four white pixels then four
    // black, and 0x0F the reverse.
    std::vector<uint8_t> png = WriteTestPNG(8, 2, PNG_COLOR_TYPE_GRAY, 1, {{0xF0}, {0x0F}});
    ObjectPtr<Texture2D> texture = MakeTexture(2, 2, kTexFormatRGB24);
    ASSERT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), false, false));
    ASSERT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
    ASSERT_EQ(8, texture->GetDataWidth());
    ASSERT_EQ(2, texture->GetDataHeight());
    const uint8_t* pixels = Pixels(*texture);
    ASSERT_NE(nullptr, pixels);
    // The file's first row is the texture's last (bottom row first).
    for (int x = 0; x < 8; ++x)
    {
        // A row takes 8 * 4 = 32 bytes, so this is the second stored row; x = 5 starts at byte 52.
        // Byte 0 of each pixel is alpha, followed by the three equal colours.
        const uint8_t* top = pixels + 32 + x * 4;
        const uint8_t value = x < 4 ? 255 : 0;
        EXPECT_EQ(255, top[0]);
        EXPECT_EQ(value, top[1]) << x;
        EXPECT_EQ(top[1], top[2]);
        EXPECT_EQ(top[1], top[3]);
        EXPECT_EQ(x < 4 ? 0 : 255, pixels[x * 4 + 1]) << x;
    }
    EXPECT_TRUE(device.uploaded.count(texture->GetTextureID()) == 1);
}

TEST_F(LoadImageTest, JpegReinitialisesTheTextureAsRGB24AndCanDropTheCpuCopy)
{
    std::vector<uint8_t> rgb(640 * 480 * 3);
    // Evaluated from left to right: pixel number, column, then a third of the column. Byte 2820
    // belongs to pixel 940, column 300, and becomes 100. The ramp ends at 639 / 3 = 213, so it
    // fits a byte.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i / 3 % 640 / 3);
    std::vector<uint8_t> jpeg = WriteTestJPEG(640, 480, rgb, 80);
    ObjectPtr<Texture2D> texture = MakeTexture(2, 2, kTexFormatARGB32);
    ASSERT_TRUE(LoadImageIntoTexture(*texture, jpeg.data(), jpeg.size(), false, false));
    EXPECT_EQ(640, texture->GetDataWidth());
    EXPECT_EQ(480, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    EXPECT_TRUE(texture->IsReadable());

    ObjectPtr<Texture2D> other = MakeTexture(2, 2, kTexFormatARGB32);
    // The last argument gives up the CPU copy after the upload: the texture is still on the device
    // but has no data to read.
    ASSERT_TRUE(LoadImageIntoTexture(*other, jpeg.data(), jpeg.size(), false, true));
    EXPECT_FALSE(other->IsReadable());
    EXPECT_EQ(nullptr, other->GetTextureData());
    EXPECT_TRUE(other->IsUploaded());
}

TEST_F(LoadImageTest, CompressingOnAnS3TCDeviceDecodesButReportsFalseWithZeroedBlocks)
{
    std::vector<uint8_t> png = WriteTestPNG(8, 8, PNG_COLOR_TYPE_GRAY, 8, std::vector<std::vector<uint8_t>>(8, std::vector<uint8_t>(8, 200)));
    // Has to be set before the load, which picks the target format from the capabilities.
    GetGraphicsCaps().hasS3TCCompression = true;
    ObjectPtr<Texture2D> texture = MakeTexture(4, 4, kTexFormatRGB24, true);
    // The result is false, yet the texture has already been re-initialised as DXT5, with its data
    // allocated and zeroed.
    EXPECT_FALSE(LoadImageIntoTexture(*texture, png.data(), png.size(), true, false));
    EXPECT_EQ(kTexFormatDXT5, texture->GetTextureFormat());
    ASSERT_NE(nullptr, texture->GetTextureData());
    for (uint8_t b : texture->GetTextureData()->GetData())
        ASSERT_EQ(0, b);

    // A side that is not a power of two on a device without support for
    // such sides: the level count follows the rounded device size (33 wide:
    // seven levels at 64), and the zeroed pixels still hold all of them.
    GetGraphicsCaps().npotTextures = kNPOTNone;
    std::vector<uint8_t> jpeg = WriteTestJPEG(33, 17, std::vector<uint8_t>(33 * 17 * 3, 90), 80);
    ObjectPtr<Texture2D> odd = MakeTexture(4, 4, kTexFormatARGB32, true);
    EXPECT_FALSE(LoadImageIntoTexture(*odd, jpeg.data(), jpeg.size(), true, true));
    EXPECT_EQ(kTexFormatDXT5, odd->GetTextureFormat());
    EXPECT_EQ(7, odd->GetMipmapCount());
    // The CPU data is still there although the last argument asked to drop it; a load that reports
    // false does not reach that step.
    ASSERT_NE(nullptr, odd->GetTextureData());
    // The byte count comes from the real 33 x 17 size; only the number of levels follows the
    // rounded one.
    EXPECT_EQ(CalculateImageMipMapSize(33, 17, kTexFormatDXT5, 7), odd->GetTextureData()->GetData().size());
    GetGraphicsCaps().npotTextures = kNPOTFull;

    // Without S3TC the flag is ignored.
    GetGraphicsCaps().hasS3TCCompression = false;
    // Loads into the texture the first load left as DXT5, so the format has to change back to an
    // uncompressed one.
    EXPECT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), true, false));
    EXPECT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
}
