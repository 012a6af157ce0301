/*
 * Checks texture uploads, readbacks, screenshots and grabs of the Metal device by comparing
 * formats, level counts and bytes. Uploads go to a texture ID, and the fixture's lookup finds the
 * Metal texture behind it for inspection. Readbacks and grabs instead work on a surface set as
 * render target within a started frame. Row order matters throughout: Metal counts rows from the
 * top, while readback rectangles and the images they fill count from the bottom.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/GfxDeviceMetal/MetalDeviceTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
class TexturesMetalTest : public MetalDeviceFixture
{
protected:
    // Gives null for an ID without a texture, which is how the tests see that a deletion took
    // effect.
    MTLTexture* Texture(TextureID id) { return m_Device->GetTextures().FindTexture(id); }
};
}

TEST_F(TexturesMetalTest, PixelFormatsAndLevelCountsFollowTheFormat)
{
    struct Case
    {
        int32_t format;
        TextureDimension dimension;
        // A value of 1 asks for an sRGB format where the texture's format has one.
        int32_t colorSpace;
        MTLPixelFormat pixelFormat;
        // Levels smaller than the format's minimum are dropped: 256, 128, 64, 32, 16 makes 5 for a
        // minimum of 16. Going on to 8 makes 6, to 4 makes 7, and to 1 the full 9.
        uint64_t levels;
    };
    // A 256-square chain of 9 levels.
    const Case cases[] = {
        {kTexFormatPVRTC_RGBA4, kTexDimCube, 0, MTLPixelFormatPVRTC_RGBA_4BPP, 5},  // minimum 16
        {kTexFormatPVRTC_RGBA4, kTexDim2D, 0, MTLPixelFormatPVRTC_RGBA_4BPP, 6},    // minimum 8
        {kTexFormatRGB24, kTexDim2D, 0, MTLPixelFormatRGBA8Unorm, 9},
        {kTexFormatRGB24, kTexDim2D, 1, MTLPixelFormatRGBA8Unorm_sRGB, 9},
        {kTexFormatETC2_RGB, kTexDim2D, 1, MTLPixelFormatETC2_RGB8_sRGB, 7},
        {kTexFormatASTC_RGB_6x6, kTexDim2D, 1, MTLPixelFormatRGBA8Unorm, 9},  // decoded, never sRGB
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        LogCapture log;
        const int32_t faces = c.dimension == kTexDimCube ? 6 : 1;
        // The data always covers all 9 levels, even where fewer are kept. A cube holds six such
        // chains in a row, so the size passed per face is a sixth of the total.
        std::vector<uint8_t> data(size_t(CalculateImageMipMapSize(256, 256, c.format, 9)) * size_t(faces), 0x40);
        const TextureID id = m_Device->CreateTextureID();
        if (c.dimension == kTexDimCube)
            m_Device->UploadTextureCube(id, data.data(), data.size(), int32_t(data.size() / 6), 256, c.format, 9, 0,
                                        c.colorSpace);
        else
            m_Device->UploadTexture2D(id, c.dimension, data.data(), data.size(), 256, 256, c.format, 9, 0, 0,
                                      c.colorSpace);
        ASSERT_NE(nullptr, Texture(id));
        EXPECT_EQ(c.pixelFormat, Texture(id)->pixelFormat());
        EXPECT_EQ(c.levels, Texture(id)->mipmapLevelCount());
        EXPECT_EQ(c.dimension == kTexDimCube ? MTLTextureTypeCube : MTLTextureType2D, Texture(id)->textureType());
        m_Device->DeleteTexture(id);
        EXPECT_EQ(nullptr, Texture(id));
    }
}

TEST_F(TexturesMetalTest, ConvertedPixelsReadBackAndLaterUploadsAreClipped)
{
    const uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
    const TextureID id = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(id, kTexDim2D, rgb, sizeof(rgb), 2, 1, kTexFormatRGB24, 1, 0, 0, 0);
    uint8_t back[8] = {};
    ASSERT_TRUE(Texture(id)->getBytes(back, 8, MTLRegionMake2D(0, 0, 2, 1), 0));
    // RGB24 has no alpha, so the conversion fills in 255 for each pixel.
    EXPECT_EQ((std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}), std::vector<uint8_t>(back, back + 8));

    // A larger second upload writes into the texture the first made.
    const uint8_t big[4 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    LogCapture log;
    m_Device->UploadTexture2D(id, kTexDim2D, big, sizeof(big), 4, 2, kTexFormatRGB24, 1, 0, 0, 0);
    // The texture keeps its 2 x 1 size. Of the 4 x 2 source only the first two pixels of the first
    // row fit, bytes 1 to 6.
    EXPECT_EQ(2u, Texture(id)->width());
    ASSERT_TRUE(Texture(id)->getBytes(back, 8, MTLRegionMake2D(0, 0, 2, 1), 0));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}), std::vector<uint8_t>(back, back + 8));
    EXPECT_TRUE(log.Messages().empty()) << log.Stop();

    // Sub-rectangles are clipped to level 0 and converted like the texture.
    const uint8_t patch[2 * 2 * 3] = {90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101};
    // The patch is placed at x = 1, y = -1. Its first row falls outside, so its second row (96 to
    // 101) lands on row 0; there pixel 96, 97, 98 goes to x = 1 and the next one, at x = 2, is cut
    // off.
    m_Device->UploadTextureSubData2D(id, patch, sizeof(patch), 0, 1, -1, 2, 2, kTexFormatRGB24, 0);
    ASSERT_TRUE(Texture(id)->getBytes(back, 8, MTLRegionMake2D(0, 0, 2, 1), 0));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 255, 96, 97, 98, 255}), std::vector<uint8_t>(back, back + 8));
}

TEST_F(TexturesMetalTest, ShortOrUndecodableDataNeverUploadsGarbage)
{
    // DXT has no decoder: the decoded buffer's zeroes are uploaded.
    std::vector<uint8_t> dxt(CalculateImageSize(8, 8, kTexFormatDXT5), 0xFF);
    const TextureID id = m_Device->CreateTextureID();
    LogCapture log;
    m_Device->UploadTexture2D(id, kTexDim2D, dxt.data(), dxt.size(), 8, 8, kTexFormatDXT5, 1, 0, 0, 0);
    ASSERT_NE(nullptr, Texture(id));
    // Zeroes rather than 0xFF show that the compressed bytes were not copied in as pixels.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), MetalPixel(Texture(id), 0, 7, 7));

    // Data for one and a half levels: only the first level is written.
    std::vector<uint8_t> rgba(16 * 4 + 8, 0x22);
    const TextureID short_ = m_Device->CreateTextureID();
    // Level 0 takes 4 * 4 * 4 = 64 of the 72 bytes. Level 1 needs 16 and only 8 are left, so it is
    // skipped as a whole and reads as zero.
    m_Device->UploadTexture2D(short_, kTexDim2D, rgba.data(), rgba.size(), 4, 4, kTexFormatRGBA32, 3, 0, 0, 0);
    EXPECT_EQ((std::vector<uint8_t>{0x22, 0x22, 0x22, 0x22}), MetalPixel(Texture(short_), 0));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), MetalPixel(Texture(short_), 1));
    // The capture also spans the DXT upload, so the warning is searched for among all messages.
    bool warned = false;
    for (const std::string& message : log.Messages())
        warned = warned || message.find("is shorter than its levels") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(TexturesMetalTest, ReadbackTakesRowsFromTheBottomFlippedIntoTheImage)
{
    // A 4x4 BGRA target whose rows, top to bottom, hold 0, 10, 20, 30.
    RenderSurfaceHandle color = MakeColorSurface(4, 4, 1);
    MTLTexture* texture = AsMetalSurface(color)->texture;
    for (uint64_t row = 0; row < 4; ++row)
    {
        const std::vector<uint8_t> pixels(16, uint8_t(row * 10));
        texture->replaceRegion(MTLRegionMake2D(0, row, 4, 1), 0, pixels.data(), 16);
    }
    StartFrame();
    m_Device->SetRenderTargets(Targets(color, RenderSurfaceHandle()));
    // The 0xAA filler reveals writes outside the requested rectangle.
    std::vector<uint8_t> image(8 * 8 * 4, 0xAA);
    ImageReference view(8, 8, 32, kTexFormatRGBA32, image.data());
    // Reads the 4 x 2 rectangle at the target's lower left into the image at column 2, row 3. The
    // bottom row (30) lands in image row 3 and the one above it (20) in row 4; row 5 and column 1
    // keep their filler.
    EXPECT_TRUE(m_Device->ReadbackImage(view, 0, 0, 4, 2, 2, 3));
    EXPECT_EQ(30, image[3 * 32 + 2 * 4]);
    EXPECT_EQ(20, image[4 * 32 + 2 * 4]);
    EXPECT_EQ(0xAA, image[5 * 32 + 2 * 4]);
    EXPECT_EQ(0xAA, image[3 * 32 + 1 * 4]);
    // The readback leaves the targets set and a command buffer in place, so the frame can go on.
    EXPECT_EQ(kMetalPassTargetsSet, m_Device->GetPassState());
    EXPECT_NE(nullptr, GetMetalBackendState().commandBuffer.Get());

    // Outside the target the region reads zeroes; past the image's edge
    // the rectangle is cut.
    EXPECT_TRUE(m_Device->ReadbackImage(view, 2, -2, 4, 4, 0, 0));
    // Source rows -2 and -1 give image rows 0 and 1, so the target's bottom row (30) arrives in
    // row 2. Source columns 2 and 3 fill image columns 0 and 1, and the next two are past the
    // right edge.
    EXPECT_EQ(0, image[0 * 32 + 3]);      // below the target
    EXPECT_EQ(30, image[2 * 32 + 4]);
    EXPECT_EQ(20, image[3 * 32]);
    EXPECT_EQ(0, image[2 * 32 + 2 * 4]);  // right of the target
    EXPECT_TRUE(m_Device->ReadbackImage(view, 0, 0, 4, 4, 6, 6));
    // From (6, 6) only 2 x 2 pixels fit into the 8 x 8 image.
    EXPECT_EQ(30, image[6 * 32 + 7 * 4]);
    EXPECT_EQ(20, image[7 * 32 + 7 * 4]);
}

TEST_F(TexturesMetalTest, ScreenshotsAreBottomRowFirst)
{
    StartFrame();
    MTLTexture* display = AsMetalSurface(m_DisplayColor)->texture;
    // Each row repeats a single byte value, so the check depends on row order alone and not on
    // channel order.
    const std::vector<uint8_t> top(64 * 4, 200), bottom(64 * 4, 50);
    display->replaceRegion(MTLRegionMake2D(0, 0, 64, 1), 0, top.data(), 256);
    display->replaceRegion(MTLRegionMake2D(0, 31, 64, 1), 0, bottom.data(), 256);
    std::vector<uint8_t> rgba(64 * 32 * 4, 0);
    EXPECT_TRUE(m_Device->CaptureScreenshot(0, 0, 64, 32, rgba.data()));
    EXPECT_EQ(50, rgba[0]);
    // A row is 64 * 4 = 256 bytes, so this is the start of the last of 32 rows, the top of the
    // display.
    EXPECT_EQ(200, rgba[31 * 256]);
}

TEST_F(TexturesMetalTest, SameFormatGrabsBlitOnTheGpu)
{
    StartFrame();
    RenderSurfaceHandle target = MakeColorSurface(8, 8, 1);
    RenderSurfaceHandle grab = MakeColorSurface(4, 4, 1);
    m_Device->SetRenderTargets(Targets(target, RenderSurfaceHandle()));
    m_Device->Clear(kGfxClearColor, ColorRGBAf(1, 1, 0, 1), 1.0f, 0);
    // No draw follows the clear, so the grab itself has to see that the clear is carried out
    // before the copy.
    m_Device->GrabIntoRenderTexture(grab, RenderSurfaceHandle(), 2, 2, 4, 4);
    EXPECT_EQ(1, CountCommands("copyFromTexture:"));
    CommitFrame();
    // Yellow (1, 1, 0, 1) in BGRA order.
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 255, 255}), MetalPixel(AsMetalSurface(grab)->texture, 0, 3, 3));
}
