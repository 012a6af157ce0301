// A Texture2D from the data builder's file on the OpenGL ES device: drawn
// with the built-in blit-copy program on a quad filling the target, its
// pixels read back; after SetPixels and Apply, the new ones.
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/DataBuilder/DataSetReader.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "BuildPaths.h"

namespace
{
Matrix4x4f Identity()
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    return matrix;
}

std::string BlitCopyProgramText()
{
    std::ifstream file(std::string(TAVIX_BUILTIN_SHADER_FOLDER) + "/Internal-BlitCopy.shader.0.glsl");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class TextureGLESTest : public DeviceDrawTest
{
protected:
    // What the tool writes into "sharedassets0.assets".
    std::map<std::string, std::vector<uint8_t>> BuildFiles()
    {
        PlayerDataBuilder builder;
        EXPECT_TRUE(PlayerData::AddTextures(builder));
        std::map<std::string, std::vector<uint8_t>> files;
        EXPECT_TRUE(builder.WriteFile(PlayerData::kFirstSharedAssetsFile, files[PlayerData::kFirstSharedAssetsFile]));
        return files;
    }

    std::vector<uint8_t> Draw(::Texture2D& texture)
    {
        // One target for the test (the fixture releases the last one made).
        const ColorRGBAf black(0.0f, 0.0f, 0.0f, 1.0f);
        if (!target.IsValid())
        {
            RenderInto(8, 8, black);
            UseProgram(BlitCopyProgramText());
        }
        else
            device->Clear(kGfxClearColor, black, 1.0f, 0);
        device->SetViewMatrix(Identity());
        device->SetProjectionMatrix(Identity());
        DrawQuad(texture.GetTextureID());
        return ReadBack();
    }
};

TEST_F(TextureGLESTest, TheToolsCheckerDrawsAndReadsBackThenItsNewPixelsAfterApply)
{
    const std::string program = BlitCopyProgramText();
    ASSERT_NE(std::string::npos, program.find("_MainTex"));

    DataSetReader data(BuildFiles());
    ::Texture2D* texture =
        data.Find<::Texture2D>(PlayerData::kFirstSharedAssetsFile, PlayerData::kCheckerTextureIdentifier);
    ASSERT_NE(nullptr, texture);
    texture->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_TRUE(texture->IsUploaded());
    texture->SetFilterMode(0);

    std::vector<uint8_t> expected(8 * 8 * 4);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            PlayerData::GetCheckerTexturePixel(x, y, &expected[size_t(y * 8 + x) * 4]);
    EXPECT_EQ(0, MaxDifference(Draw(*texture), expected));

    std::vector<ColorRGBAf> red(64, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    texture->SetPixels(0, 0, 8, 8, 64, red.data(), 0, 0);
    texture->Apply(true, false);
    for (size_t i = 0; i < expected.size(); i += 4)
    {
        expected[i] = 255;
        expected[i + 1] = expected[i + 2] = 0;
        expected[i + 3] = 255;
    }
    EXPECT_EQ(0, MaxDifference(Draw(*texture), expected));
    EXPECT_EQ(GLenum(GL_NO_ERROR), Api().glGetError());
    texture->UnloadFromGfxDevice(true);
}

// Anisotropy by the EXT extension (up to 16 on llvmpipe): the level the
// settings give is what the texture reads back. GLES has no per-texture mip
// bias, so the device leaves it out and raises no error.
TEST_F(TextureGLESTest, TheTexturesAnisotropyReadsBackAsTheEffectiveLevel)
{
    if (!GetGraphicsCaps().hasAnisoFilter)
        GTEST_SKIP() << "no anisotropic filtering at this level";
    DataSetReader data(BuildFiles());
    ::Texture2D* texture =
        data.Find<::Texture2D>(PlayerData::kFirstSharedAssetsFile, PlayerData::kCheckerTextureIdentifier);
    ASSERT_NE(nullptr, texture);
    texture->AwakeFromLoad(kDidLoadFromDisk);
    texture->GetSettings().m_MipBias = -1.5f;
    texture->SetAnisoLevel(8);
    const GLuint name = GLuint(device->GetNativeTexturePointer(texture->GetTextureID()));
    ASSERT_NE(0u, name);
    Api().glBindTexture(GL_TEXTURE_2D, name);
    GLint level = 0;
    Api().glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &level);
    EXPECT_EQ(texture->GetSettings().GetEffectiveAniso(), level);
    EXPECT_EQ(8, level);
    EXPECT_EQ(GLenum(GL_NO_ERROR), Api().glGetError());
    texture->UnloadFromGfxDevice(true);
}
}
