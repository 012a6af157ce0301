// Texture storage, uploads and deletion on Mesa, under the GL call recorder.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/GfxDevice/opengles/mesa/MesaTestSupport.h"
#include "tests/GfxDevice/opengles/support/GLCallFormat.h"
#include "tests/GfxDevice/opengles/support/GLCallRecorderGLES.h"

namespace
{
using Calls = std::vector<std::string>;

// Byte i is i * 7 + 3 modulo 256: byte 0 is 3, byte 36 is 255 and byte 37 wraps to 6. Values
// repeat only after 256 bytes, so the 64 bytes of a 4x4 image all differ and a shifted or swapped
// pixel shows.
std::vector<uint8_t> Pattern(int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7 + 3);
    return pixels;
}
}

TEST_F(MesaLevel1Test, UnsizedTextureIsDefinedByItsExternalFormatThenMipmapped)
{
    ResetState();
    GLuint texture = api.GenTexture();
    // Created after the reset and glGenTextures, so the log holds only what follows.
    GLCallRecorderGLES recorder(api);
    // Engine format 4 (32-bit RGBA), three levels.
    const FormatGLES format = api.GetTranslate().GetFormat(4, false);
    EXPECT_EQ(api.CreateTextureStorage(texture, kTexDim2D, format, 3, 4, 4, 1), 3);
    // Only level 0 is defined by hand; the other levels come from glGenerateMipmap. 6408 and
    // 0x1908 are both GL_RGBA: the internal format is a signed parameter and prints in decimal,
    // the external format is a GLenum and prints in hex.
    EXPECT_EQ(recorder.CallsStartingWith("glTexImage2D"),
              Calls{"glTexImage2D(0xDE1, 0, 6408, 4, 4, 0, 0x1908, 0x1401, null)"});
    EXPECT_EQ(recorder.CallsStartingWith("glGenerateMipmap"), Calls{"glGenerateMipmap(0xDE1)"});
    EXPECT_TRUE(recorder.CallsStartingWith("glTexStorage").empty());
    EXPECT_EQ(recorder.calls.back(), "glBindTexture(0xDE1, 0x0)") << "the unit's texture is bound back";
    // From here calls are still forwarded but no longer logged, which keeps cleanup out of the
    // record.
    recorder.recording = false;
    api.DeleteTexture(texture);
}

TEST_F(MesaLevel1Test, CompressedCubeWithoutStorageDefinesEveryFace)
{
    ResetState();
    GLuint texture = api.GenTexture();
    GLCallRecorderGLES recorder(api);
    api.CreateTextureStorage(texture, kTexDimCube, kFormatETC1GLES, 1, 8, 8, 1);
    Calls expected;
    // The six face targets are consecutive values from POSITIVE_X. The GLenum casts make the
    // constants print in hex, and the typed null pointer makes the data argument print as "null".
    for (GLenum face = 0; face < 6; ++face)
        expected.push_back(FormatGLCall("glCompressedTexImage2D", GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0,
                                        GLenum(GL_ETC1_RGB8_OES), 8, 8, 0, 0, static_cast<const void*>(nullptr)));
    EXPECT_EQ(recorder.CallsStartingWith("glCompressedTexImage2D"), expected);
    recorder.recording = false;
    api.DeleteTexture(texture);
}

TEST_F(MesaLevel2Test, DeletingATextureUnbindsItFromEveryUnitAndKeepsTheActiveOne)
{
    ResetState();
    GLuint texture = api.GenTexture();
    GLuint other = api.GenTexture();
    // The texture sits on units 0 and 3 while unit 5, the active one, holds another texture that
    // must survive the deletion.
    for (int32_t unit : {0, 3})
    {
        api.ActiveTexture(unit);
        api.BindTexture(texture, kTexDim2D);
    }
    api.ActiveTexture(5);
    api.BindTexture(other, kTexDim2D);

    GLCallRecorderGLES recorder(api);
    GLuint deleted = texture;
    api.DeleteTexture(deleted);
    EXPECT_EQ(deleted, kInvalidNameGLES);
    // 0x84C0 is GL_TEXTURE0, so the log reads: unbind on unit 0, unbind on unit 3, return to unit
    // 5, delete. Unit 5 gets no bind because it does not hold the deleted texture.
    EXPECT_EQ(recorder.calls,
              (Calls{"glActiveTexture(0x84C0)", "glBindTexture(0xDE1, 0x0)", "glActiveTexture(0x84C3)",
                     "glBindTexture(0xDE1, 0x0)", "glActiveTexture(0x84C5)", "glDeleteTextures(1, ptr)"}));
    recorder.recording = false;
    EXPECT_EQ(api.GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE5);
    EXPECT_EQ(api.GetInteger(GL_TEXTURE_BINDING_2D), GLint(other));
    // Each unit is checked twice, through the API's own answer and through the driver's binding.
    // The raw glActiveTexture selects the unit for the driver query.
    for (int32_t unit : {0, 3})
    {
        EXPECT_EQ(api.GetBoundTexture(unit), 0u);
        api.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        EXPECT_EQ(api.GetInteger(GL_TEXTURE_BINDING_2D), 0);
    }
    // Puts the driver back on unit 5, the unit last chosen through api.ActiveTexture, before the
    // API is used again.
    api.glActiveTexture(GL_TEXTURE5);
    api.DeleteTexture(other);
}

TEST_F(MesaLevel2Test, UploadedPixelsReadBackUnchanged)
{
    ResetState();
    MesaColorTarget target = CreateColorTarget(api, 4, 4);
    // A failed target has already been reset to zeros, so the test stops here instead of reading
    // from framebuffer 0.
    ASSERT_NE(target.framebuffer, 0u);
    EXPECT_NE(api.GetTranslate().GetFormatDesc(kFormatRGBA8GLES).flags & kFormatFlagImmutable, 0u)
        << "ES 3 textures live in immutable storage";

    const std::vector<uint8_t> level = Pattern(4, 4);
    api.BindTexture(target.texture, kTexDim2D);
    api.UploadTextureLevel(kTexDim2D, -1, kFormatRGBA8GLES, 0, 4, 4, 1, int32_t(level.size()), level.data());
    EXPECT_EQ(ReadColor(api, target.framebuffer, 4, 4), level);

    // A 2x2 corner at (2, 1) through the sub-image path, from another unit.
    api.ActiveTexture(2);
    const std::vector<uint8_t> corner = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    api.UploadTextureSubImage(target.texture, kTexDim2D, kFormatRGBA8GLES, 0, 2, 1, 0, 2, 2, 1,
                              int32_t(corner.size()), corner.data());
    // Uploads and reads both start at the bottom row, so no flip is needed. For x = 0, y = 1, c =
    // 0 the target index is ((1 + 1) * 4 + 2) * 4 = 40 and the source index is 8, so expected[40]
    // becomes 9.
    std::vector<uint8_t> expected = level;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            for (int32_t c = 0; c < 4; ++c)
                expected[size_t(((1 + y) * 4 + 2 + x) * 4 + c)] = corner[size_t((y * 2 + x) * 4 + c)];
    EXPECT_EQ(ReadColor(api, target.framebuffer, 4, 4), expected);
    // The texture was passed by name while unit 2 was active and empty, so a binding left behind
    // by the upload would show here.
    EXPECT_EQ(api.GetBoundTexture(2), 0u) << "unit 2 holds what it held before";

    api.ActiveTexture(0);
    DeleteColorTarget(api, target);
}
