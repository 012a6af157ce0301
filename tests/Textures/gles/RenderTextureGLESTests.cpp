// Render textures, clears and the built-in default texture on the OpenGL ES
// device (Mesa): partial viewports are cleared with the clear shader's quad
// (the GLES device cannot clear part of a target), whole targets through
// the device; pixels read back.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"
#include "tests/Textures/TextureTestSupport.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
const ColorRGBAf kRed(1.0f, 0.0f, 0.0f, 1.0f);
const ColorRGBAf kGreen(0.0f, 1.0f, 0.0f, 1.0f);

// Reads in binary mode, so line ends arrive as stored and the searches for "\n" work on them. A
// file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Adds the shader layer and built-in textures to the drawing fixture. The tests paint a target,
// read it back and compare every byte with a computed picture.
class RenderTextureGLESTest : public DeviceDrawTest
{
protected:
    void SetUp() override
    {
        DeviceDrawTest::SetUp();
        // The clear shader's programs are made through the shader layer
        // and the device's program table.
        InstallGfxDeviceGLES();
        InstallShaderServices();
    }
    void TearDown() override
    {
        // The global clear shader is unset before the shaders are destroyed, so it never points at
        // a dead one. The base class comes last, because the objects released here were made on
        // its device.
        Shader::SetClearShader(nullptr);
        for (Shader* shader : shaders)
            Object::DestroySingleObject(shader);
        DestroyBuiltinTextures();
        DeviceDrawTest::TearDown();
    }

    // There is no explicit Create: making the texture active creates it. The caller must hold the
    // result for as long as it is the active target.
    ObjectPtr<RenderTexture> ActiveTarget(int32_t size)
    {
        ObjectPtr<RenderTexture> texture = MakeObject<RenderTexture>();
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDepthFormat(0);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(RenderTexture::SetActive(texture.get()));
        return texture;
    }

    // The clear shader from the builder's sources; with dropLastPass, a
    // copy whose subshader has 7 passes.
    Shader* ClearShader(bool dropLastPass)
    {
        std::string folder = PlayerData::GetBuiltinShaderFolder();
        if (dropLastPass)
        {
            const std::string text = ReadText(folder + "/Internal-Clear.shader");
            // The last pass is found from the end of the text, and its closing brace is the first
            // one at that indentation after it.
            const size_t start = text.rfind("\n Pass {");
            const size_t end = text.find("\n }\n", start);
            // The process ID keeps test processes that run at the same time out of each other's
            // folder.
            folder = std::filesystem::temp_directory_path() / ("rt_clear_" + std::to_string(getpid()));
            std::filesystem::create_directories(folder);
            // Skipping 3 characters passes the newline, space and brace that close the pass and
            // keeps the newline after them. The stream is a temporary, so the file is closed by
            // the end of this statement and complete when the shader is built from it.
            std::ofstream(folder + "/Internal-Clear.shader") << text.substr(0, start) + text.substr(end + 3);
            std::filesystem::copy_file(PlayerData::GetBuiltinShaderFolder() + "/Internal-Clear.shader.0.glsl",
                                       folder + "/Internal-Clear.shader.0.glsl",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        Shader* shader = PlayerData::MakeBuiltinShaderFromSources(folder, "Internal-Clear.shader");
        if (dropLastPass)
            std::filesystem::remove_all(folder);
        // The fixture owns the shader until TearDown; callers get a plain pointer and must not
        // destroy it.
        if (shader != nullptr)
            shaders.push_back(shader);
        return shader;
    }

    // Reads whichever target is active, as tightly packed RGBA rows. The image is only a view of
    // the vector's memory, so the readback fills the vector.
    std::vector<uint8_t> ReadTarget(int32_t size)
    {
        std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4, 0);
        ImageReference image(size, size, size * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, size, size, 0, 0));
        return pixels;
    }

    // The expected picture: the first greenColumns columns opaque green, the others opaque red.
    // With 64 and 32 the left half is green; with both numbers equal the whole picture is.
    static std::vector<uint8_t> Filled(int32_t size, int32_t greenColumns)
    {
        std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
            {
                uint8_t* pixel = &pixels[size_t(y * size + x) * 4];
                pixel[0] = x < greenColumns ? 0 : 255;
                pixel[1] = x < greenColumns ? 255 : 0;
                pixel[2] = 0;
                pixel[3] = 255;
            }
        return pixels;
    }

    // A running count, so tests compare it with a value taken just before instead of with a fixed
    // number.
    uint32_t DrawCalls() const { return device->GetFrameStats().GetDrawStats().drawCalls; }

    std::vector<Shader*> shaders;
};

TEST_F(RenderTextureGLESTest, PartialViewportsAreClearedWithTheQuadAndWholeTargetsByTheDevice)
{
    if (level != 2)
        GTEST_SKIP() << "level 2 only";
    // The quad is only needed where the device cannot clear part of a target, so the counts below
    // depend on this.
    ASSERT_FALSE(GetGraphicsCaps().hasNonFullscreenClear);
    Shader* clear = ClearShader(false);
    ASSERT_NE(nullptr, clear);
    Shader::SetClearShader(clear);

    ObjectPtr<RenderTexture> square = ActiveTarget(100);
    uint32_t draws = DrawCalls();
    // The viewport covers the whole target, so the device clears it and the draw count stands
    // still. At 100x50 below, the quad adds exactly one draw call.
    device->SetViewport(RectInt(0, 0, 100, 100));
    ClearRenderTarget(kGfxClearColor, kRed, 1.0f, 0, nullptr);
    EXPECT_EQ(draws, DrawCalls());
    device->SetViewport(RectInt(0, 0, 100, 50));
    ClearRenderTarget(kGfxClearColor, kGreen, 1.0f, 0, nullptr);
    EXPECT_EQ(draws + 1, DrawCalls());
    square.reset();

    // Red by the device, the left half green by the quad: exactly that.
    ObjectPtr<RenderTexture> texture = ActiveTarget(64);
    device->SetViewport(RectInt(0, 0, 64, 64));
    ClearRenderTarget(kGfxClearColor, kRed, 1.0f, 0, nullptr);
    device->SetViewport(RectInt(0, 0, 32, 64));
    ClearRenderTarget(kGfxClearColor, kGreen, 1.0f, 0, nullptr);
    device->SetViewport(RectInt(0, 0, 64, 64));
    EXPECT_EQ(0, MaxDifference(ReadTarget(64), Filled(64, 32)));

    // A clear shader whose subshader has 7 passes draws nothing.
    Shader* sevenPasses = ClearShader(true);
    ASSERT_NE(nullptr, sevenPasses);
    Shader::SetClearShader(sevenPasses);
    draws = DrawCalls();
    // A red clear of 48 columns would overwrite the 32 green ones, so an unchanged picture shows
    // that neither the quad nor the device painted anything.
    device->SetViewport(RectInt(0, 0, 48, 64));
    ClearRenderTarget(kGfxClearColor, kRed, 1.0f, 0, nullptr);
    EXPECT_EQ(draws, DrawCalls());
    device->SetViewport(RectInt(0, 0, 64, 64));
    EXPECT_EQ(0, MaxDifference(ReadTarget(64), Filled(64, 32)));
    // The texture is destroyed when the test returns, so it must stop being the active target
    // first.
    RenderTexture::SetActive(nullptr);
}

TEST_F(RenderTextureGLESTest, ARenderTextureWithoutDepthIsCreatedAndClearedWithoutAnError)
{
    // Its depth surface has no storage, so no format is needed for it.
    LogCapture log;
    // The log capture is already running, so messages from creating the target are caught too.
    ObjectPtr<RenderTexture> texture = ActiveTarget(16);
    ASSERT_TRUE(texture->IsCreated());
    device->SetViewport(RectInt(0, 0, 16, 16));
    // Calls the device directly, as no clear shader is set in this test.
    device->Clear(kGfxClearColor, kGreen, 1.0f, 0);
    EXPECT_EQ(0, MaxDifference(ReadTarget(16), Filled(16, 16)));
    // Comparing the messages themselves, not their number, makes a failure print what was logged.
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
    RenderTexture::SetActive(nullptr);
}

TEST_F(RenderTextureGLESTest, TheDefaultTextureSamplesAsMidGreyInGammaSpace)
{
    CreateBuiltinTextures();
    const TextureID texture = GetDefaultTextureIDOfDimension(2);
    ASSERT_NE(0, texture);
    // The target starts as 0, 0, 0, 255, which differs from 128 in all four channels, so a pixel
    // the quad missed would show.
    RenderInto(8, 8, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    UseProgram(kTexturedProgramText);
    device->SetViewMatrix(Matrix4x4f::identity());
    device->SetProjectionMatrix(Matrix4x4f::identity());
    DrawQuad(texture);
    // Alpha is compared as well: all 256 bytes of the 8x8 target must be exactly 128.
    EXPECT_EQ(0, MaxDifference(ReadBack(), std::vector<uint8_t>(8 * 8 * 4, 128)));
}
}
