// Texture uploads through the OpenGL ES device on Mesa: upload formats and
// CPU conversion, cube faces and levels, compressed data GL samples natively
// or the device decodes, and texture data that does not hold what its
// header claims.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"
#include "tests/GfxDevice/opengles/support/GLCallRecorderGLES.h"
#include "tests/GfxDevice/opengles/support/TestSupportGLES.h"
#include "tests/Image/CompressedTestData.h"
#include "tests/Support/LogCapture.h"

namespace
{
// All four channels are zero, alpha included, so a clear with it leaves bytes that none of the
// texels below has.
const ColorRGBAf kBlack(0.0f, 0.0f, 0.0f, 0.0f);

// Four RGBA texels (bottom-left, bottom-right, top-left, top-right).
const uint8_t kTexels[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};

// The four texels in one of the uncompressed byte layouts.
std::vector<uint8_t> TexelsAs(int32_t format)
{
    // Each case reorders one R, G, B, A texel into the byte order of the layout. The three-byte
    // layouts drop alpha without losing anything, because every texel's alpha is 255 and comes
    // back as 255 when GL samples an RGB texture. A format with no case adds nothing, so the
    // result is empty.
    std::vector<uint8_t> data;
    for (const uint8_t* t : kTexels)
    {
        switch (format)
        {
            case kTexFormatRGBA32: data.insert(data.end(), {t[0], t[1], t[2], t[3]}); break;
            case kTexFormatARGB32: data.insert(data.end(), {t[3], t[0], t[1], t[2]}); break;
            case kTexFormatBGRA32: data.insert(data.end(), {t[2], t[1], t[0], t[3]}); break;
            case kTexFormatRGB24: data.insert(data.end(), {t[0], t[1], t[2]}); break;
            case kTexFormatBGR24: data.insert(data.end(), {t[2], t[1], t[0]}); break;
        }
    }
    return data;
}

// Adds to the drawing fixture a way to see a texture's contents as bytes and a way to count the GL
// calls that carried them.
class DeviceTextureTest : public DeviceDrawTest
{
protected:
    // Draws the point-sampled texture over a target of its size, blending
    // off, and reads it back: the texels themselves, alpha included.
    std::vector<uint8_t> DrawTexture(TextureID texture, int32_t width, int32_t height)
    {
        // RenderInto has to come first: it makes the target that DrawQuad draws into and records
        // the size ReadBack uses.
        RenderInto(width, height, kBlack);
        // With both matrices identity, the default quad from -1 to 1 covers the target exactly.
        // Texture and target have the same size, so each pixel centre falls on a texel centre: in
        // a 2x2 target the centres sample at 0.25 and 0.75.
        device->SetViewMatrix(Matrix4x4f::identity());
        device->SetProjectionMatrix(Matrix4x4f::identity());
        UseProgram(kTexturedProgramText);
        DrawQuad(texture);
        return ReadBack();
    }

    int32_t CountUploadCalls(const GLCallRecorderGLES& recorder)
    {
        // The opening bracket ends each name, so a longer GL name with the same beginning is not
        // counted. Calls that only allocate storage are not in the list; the sum is the number of
        // levels sent, whichever of the four calls sent them.
        int32_t count = 0;
        for (const char* name : {"glTexImage2D(", "glTexSubImage2D(", "glCompressedTexImage2D(",
                                 "glCompressedTexSubImage2D("})
            count += int32_t(recorder.CallsStartingWith(name).size());
        return count;
    }
};
}

TEST_F(DeviceTextureTest, UploadFormatsFollowTheConversionRules)
{
    const GraphicsCaps& caps = Api().GetCaps();
    // ARGB32 and BGR24 have no matching GL byte order, so they are reordered on the CPU to a
    // layout with the same channels and size. RGBA32 needs nothing and maps to itself.
    EXPECT_EQ(GetUploadFormatGLES(caps, kTexFormatARGB32), kTexFormatRGBA32);
    EXPECT_EQ(GetUploadFormatGLES(caps, kTexFormatBGR24), kTexFormatRGB24);
    EXPECT_EQ(GetUploadFormatGLES(caps, kTexFormatARGB4444), kTexFormatRGBA4444);
    EXPECT_EQ(GetUploadFormatGLES(caps, kTexFormatRGBA32), kTexFormatRGBA32);
    // A compressed format the driver cannot sample maps to RGBA32, the layout its decoded pixels
    // are uploaded in.
    EXPECT_EQ(GetUploadFormatGLES(caps, kTexFormatATC_RGB4), kTexFormatRGBA32) << "llvmpipe has no ATC";
    EXPECT_EQ(GetUploadFormatGLES(caps, kTexFormatPVRTC_RGB4), kTexFormatRGBA32) << "nor PVRTC";
}

TEST_F(DeviceTextureTest, ConvertedLayoutsDrawTheirTexels)
{
    for (int32_t format : {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGRA32, kTexFormatRGB24, kTexFormatBGR24})
    {
        SCOPED_TRACE(format);
        // Whatever the layout, the drawn result has to be the same RGBA bytes, so a wrong channel
        // order shows up as swapped colours.
        const std::vector<uint8_t> pixels = DrawTexture(Texture2D(format, 2, 2, TexelsAs(format)), 2, 2);
        EXPECT_EQ(pixels, TexelsAs(kTexFormatRGBA32));
        // RenderInto overwrites both handles without releasing what they named, so each round
        // gives its target back before the next one makes another.
        device->DestroyRenderSurface(target);
        device->DeleteTexture(targetTexture);
    }
}

TEST_F(DeviceTextureTest, ACubeOfThreeLevelsIsEighteenLevelUploadsFaceByFace)
{
    // RGBA32, 4x4: 64 + 16 + 4 bytes per face.
    const size_t faceSize = (16 + 4 + 1) * 4;
    // Six faces of 84 bytes, 504 in all, each face holding its whole level chain before the next
    // face begins.
    std::vector<uint8_t> data(faceSize * 6);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    const TextureID texture = device->CreateTextureID();
    // Textures made without the Texture2D helper have to be listed by hand, or TearDown would not
    // delete them.
    textures.push_back(texture);
    GLCallRecorderGLES recorder(Api());
    device->UploadTextureCube(texture, data.data(), data.size(), int32_t(faceSize), 4, kTexFormatRGBA32, 3, 0, 0);
    EXPECT_EQ(CountUploadCalls(recorder), 18);
    // The levels may be sent into storage allocated beforehand or each with its own glTexImage2D.
    // Either is accepted, but one kind of call has to account for all 18 uploads.
    std::vector<std::string> uploads = recorder.CallsStartingWith("glTexSubImage2D(");
    if (uploads.empty())
        uploads = recorder.CallsStartingWith("glTexImage2D(");
    ASSERT_EQ(uploads.size(), 18u);
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t level = 0; level < 3; ++level)
        {
            char prefix[64];
            // The six face targets are consecutive enum values from 0x8515. Face 1, level 2 is
            // therefore expected at index 5 as "(0x8516, 2,". The index order is what proves that
            // a face's levels are sent together.
            std::snprintf(prefix, sizeof(prefix), "(0x%X, %d,", GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level);
            EXPECT_NE(uploads[size_t(face * 3 + level)].find(prefix), std::string::npos)
                << uploads[size_t(face * 3 + level)];
        }
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DeviceTextureTest, LevelsPastTheDataAreNotSentAndTheFirstIsLogged)
{
    // Three levels of 4x4 RGBA32 need 84 bytes; 82 hold the first two only.
    std::vector<uint8_t> data(82, 7);
    const TextureID texture = device->CreateTextureID();
    textures.push_back(texture);
    LogCapture log;
    GLCallRecorderGLES recorder(Api());
    device->UploadTexture2D(texture, kTexDim2D, data.data(), data.size(), 4, 4, kTexFormatRGBA32, 3, 0, 0, 0);
    EXPECT_EQ(CountUploadCalls(recorder), 2);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].find("level 2 of face 0 needs data up to byte 84"), std::string::npos);

    // A cube whose last face is cut: five faces, then the error.
    recorder.Clear();
    const TextureID cube = device->CreateTextureID();
    textures.push_back(cube);
    // 383 bytes: face 5 starts at 320 and would end at 384, one byte past the data, while faces 0
    // to 4 are complete.
    std::vector<uint8_t> faces(64 * 6 - 1, 9);
    device->UploadTextureCube(cube, faces.data(), faces.size(), 64, 4, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_EQ(CountUploadCalls(recorder), 5);
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_NE(log.Messages()[1].find("level 0 of face 5"), std::string::npos);
}

TEST_F(DeviceTextureTest, APVRTCTextureIsWarnedAboutAndDrawsItsDecodedPixels)
{
    const std::vector<uint8_t> data = RandomBytes(32, 48);
    // The capture has to be open before the upload, since that is when the warning is logged.
    LogCapture log;
    const TextureID texture = Texture2D(kTexFormatPVRTC_RGB4, 8, 8, data);
    EXPECT_EQ(log.Count("WARNING: PVRTC texture format is not supported, decompressing texture"), 1);

    // The expected pixels come from calling the decoder directly on the same data, so the
    // comparison covers what the device does around it: choosing the format, uploading and
    // sampling.
    std::vector<uint8_t> decoded(8 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, 8, 8, data.data(), data.size(), 8, 8,
                                              decoded.data()));
    EXPECT_LE(MaxDifference(DrawTexture(texture, 8, 8), decoded), 1);
}

TEST_F(DeviceTextureTest, ALevelBelowTheDecodersBlockGridIsUploadedPacked)
{
    // PVRTC decodes over at least 2x2 blocks (8x8 pixels); a 4x4 texture
    // must still arrive as 4 rows of 4.
    const std::vector<uint8_t> data = RandomBytes(32, 7);
    std::vector<uint8_t> decoded(4 * 4 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, 4, 4, data.data(), data.size(), 4, 4,
                                              decoded.data()));
    const TextureID texture = Texture2D(kTexFormatPVRTC_RGB4, 4, 4, data);
    // If the rows kept the 8-pixel spacing of the decoded blocks, row 1 would begin at byte 32
    // instead of 16 and the drawn picture would not match.
    EXPECT_LE(MaxDifference(DrawTexture(texture, 4, 4), decoded), 1);
}

TEST_F(DeviceTextureTest, AFormatWithoutADecoderUploadsZeroedPixels)
{
    // ATC: llvmpipe cannot sample it and there is no decoder.
    const TextureID texture = Texture2D(kTexFormatATC_RGB4, 4, 4, RandomBytes(8, 3));
    EXPECT_EQ(DrawTexture(texture, 4, 4), std::vector<uint8_t>(4 * 4 * 4, 0));
}

TEST_F(DeviceTextureTest, UncompressedFormatsTheDeviceCannotSampleAreRefusedBeforeGL)
{
    // R16 at level 1 (no GL_EXT_texture_norm16 there), and whatever else the
    // capabilities mark unsupported after the layout conversions: logged, no
    // GL call, no GL error. Every other uncompressed format reaches GL
    // without an error.
    const GraphicsCaps& caps = Api().GetCaps();
    if (level == 1)
    {
        EXPECT_FALSE(caps.SupportsTextureFormat(kTexFormatR16));
    }
    for (int32_t format = kTexFormatAlpha8; format <= kTexFormatRGBAFloat; ++format)
    {
        if (IsAnyCompressedTextureFormat(format))
            continue;
        SCOPED_TRACE(format);
        // Support is asked for the format after conversion, not the one passed in: ARGB32 counts
        // as supported when RGBA32 is.
        const bool supported = caps.SupportsTextureFormat(GetUploadFormatGLES(caps, format));
        const TextureID texture = device->CreateTextureID();
        textures.push_back(texture);
        const std::vector<uint8_t> data(CalculateImageSize(4, 4, format), 0x40);
        // A new capture and recorder for each format keep one format's calls and messages out of
        // the next one's counts.
        LogCapture log;
        GLCallRecorderGLES recorder(Api());
        device->UploadTexture2D(texture, kTexDim2D, data.data(), data.size(), 4, 4, format, 1, 0, 0, 0);
        EXPECT_EQ(CountUploadCalls(recorder), supported ? 1 : 0);
        // The message names the format the caller passed, not the converted one, and must appear
        // exactly when no upload was made.
        EXPECT_EQ(log.Contains("Texture upload: format " + std::to_string(format) +
                               " is not supported by this device; nothing is uploaded"),
                  !supported);
        EXPECT_EQ(GLenum(GL_NO_ERROR), Api().glGetError());
    }
}

TEST_F(DeviceTextureTest, AnETCLevelCutInsideABlockIsSentAsWholeZeroPaddedBlocks)
{
    // 6x6 ETC1 is 18 bytes by the engine's size rule; GL takes 2x2 blocks.
    const std::vector<uint8_t> data = RandomBytes(CalculateImageSize(6, 6, kTexFormatETC_RGB4), 11);
    ASSERT_EQ(data.size(), 18u);
    GLCallRecorderGLES recorder(Api());
    const TextureID texture = Texture2D(kTexFormatETC_RGB4, 6, 6, data);
    // Where the device decodes ETC1 itself there is no compressed upload to look at, so the rest
    // does not apply.
    if (!Api().GetCaps().SupportsTextureFormat(kTexFormatETC_RGB4))
        GTEST_SKIP() << "ETC1 is decoded here";
    std::vector<std::string> uploads = recorder.CallsStartingWith("glCompressedTex");
    ASSERT_EQ(uploads.size(), 1u);
    // The recorder prints the size argument just before the data pointer, so this text means GL
    // was told 32 bytes.
    EXPECT_NE(uploads[0].find(", 32, ptr)"), std::string::npos) << uploads[0];
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));

    // The expected data keeps the two whole blocks, 16 bytes, drops the cut third one and fills up
    // to 32 with zeros.
    std::vector<uint8_t> padded(data.begin(), data.begin() + 16);
    padded.resize(32, 0);
    std::vector<uint8_t> decoded(6 * 6 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, 6, 6, padded.data(), padded.size(), 6, 6,
                                              decoded.data()));
    EXPECT_LE(MaxDifference(DrawTexture(texture, 6, 6), decoded), 1);
}

// Run twice by ctest: natively sampled, and with ASTC taken from the driver
// (MESA_EXTENSION_OVERRIDE) so the device decodes it.
TEST_F(DeviceTextureTest, AnASTCTextureDrawsTheSamePixelsNativeAndDecoded)
{
    const ASTCReference reference = EncodeWithAstcenc(8, 8, 4);
    ASSERT_FALSE(reference.blocks.empty());
    LogCapture log;
    const TextureID texture = Texture2D(kTexFormatASTC_RGBA_4x4, 8, 8, reference.blocks);
    const bool native = Api().GetCaps().SupportsTextureFormat(kTexFormatASTC_RGBA_4x4);
    // The warning belongs to the decoding path alone: one when the device decodes, none when the
    // driver samples the blocks.
    EXPECT_EQ(log.Count("ASTC texture format is not supported"), native ? 0 : 1);
    RecordProperty("astc", native ? "native" : "decoded");

    // Both ways are held to the same reference pixels, which ties them to each other although each
    // run takes only one of them.
    EXPECT_LE(MaxDifference(DrawTexture(texture, 8, 8), reference.decoded), 1);
}

TEST_F(DeviceTextureTest, SubImagesAreConvertedLikeWholeUploads)
{
    const TextureID texture = Texture2D(kTexFormatRGBA32, 2, 2, std::vector<uint8_t>(16, 0));
    // The top-right texel, given as ARGB32.
    const uint8_t argb[4] = {255, 10, 20, 30};
    device->UploadTextureSubData2D(texture, argb, sizeof(argb), 0, 1, 1, 1, 1, kTexFormatARGB32, 0);
    const std::vector<uint8_t> pixels = DrawTexture(texture, 2, 2);
    // Offset (1, 1) is the last texel of the bottom-up readback, bytes 12 to 15. Alpha moves from
    // first to last: 255, 10, 20, 30 becomes 10, 20, 30, 255.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 12, pixels.end()), (std::vector<uint8_t>{10, 20, 30, 255}));

    // Past the data: refused, logged.
    LogCapture log;
    // A 1x1 ARGB32 area needs 4 bytes and only 3 are declared.
    device->UploadTextureSubData2D(texture, argb, 3, 0, 0, 0, 1, 1, kTexFormatARGB32, 0);
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST_F(DeviceTextureTest, WithoutSparseTexturesCreationReportsOneByOneAndRecordsNothing)
{
    const TextureID texture = device->CreateTextureID();
    textures.push_back(texture);
    const SparseTextureInfo info = device->CreateSparseTexture(texture, 256, 256, kTexFormatRGBA32, 1, 0);
    // A tile of 1x1 is how the caller learns that no sparse texture was made.
    EXPECT_EQ(info.tileWidth, 1);
    EXPECT_EQ(info.tileHeight, 1);
    EXPECT_EQ(FindSparseTextureRecordGLES(texture), nullptr);
    const uint8_t tile[4] = {};
    // The texture has no record to upload into; the call only has to return.
    device->UploadSparseTextureTile(texture, 0, 0, 0, tile, sizeof(tile), 4);
}

// The device made under "-no-extensions" (its capabilities are detected
// once per device).
class DeviceNoExtensionsTest : public DeviceDrawTest
{
protected:
    void SetUp() override
    {
        // The switch has to be in place before the base SetUp, which initialises the device and
        // detects its capabilities. It is held by pointer because it must last from SetUp to
        // TearDown.
        m_CommandLine = new ScopedCommandLineGLES({"-no-extensions"});
        DeviceDrawTest::SetUp();
    }
    void TearDown() override
    {
        // The device goes first, so it lives entirely under the command line it was made with.
        DeviceDrawTest::TearDown();
        delete m_CommandLine;
    }

private:
    ScopedCommandLineGLES* m_CommandLine = nullptr;
};

TEST_F(DeviceNoExtensionsTest, BGRA32WithoutItsExtensionIsUploadedAsRGBA32)
{
    // ES 3 swizzles BGRA into place without any extension.
    EXPECT_EQ(GetUploadFormatGLES(Api().GetCaps(), kTexFormatBGRA32), level == 1 ? kTexFormatRGBA32 : kTexFormatBGRA32);
    RenderInto(2, 2, kBlack);
    device->SetViewMatrix(Matrix4x4f::identity());
    device->SetProjectionMatrix(Matrix4x4f::identity());
    UseProgram(kTexturedProgramText);
    DrawQuad(Texture2D(kTexFormatBGRA32, 2, 2, TexelsAs(kTexFormatBGRA32)));
    // The two levels upload different formats, but the drawn colours have to be the same.
    EXPECT_EQ(ReadBack(), TexelsAs(kTexFormatRGBA32));
}
