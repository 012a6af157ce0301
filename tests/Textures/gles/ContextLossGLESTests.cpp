// A lost GL context on the OpenGL ES device (Mesa): the shell destroys its
// context, with every GL object in it, and makes a new one. The device's
// recovery uploads the textures again and re-creates the render textures
// that were created, so both draw as before: pixels read back.
#include <vector>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"
#include "tests/Textures/TextureTestSupport.h"

namespace
{
constexpr int32_t kSize = 8;

class ContextLossGLESTest : public DeviceDrawTest
{
protected:
    // A depth-less RGBA8 render texture, created.
    ObjectPtr<RenderTexture> Target()
    {
        ObjectPtr<RenderTexture> texture = MakeObject<RenderTexture>();
        texture->SetWidth(kSize);
        texture->SetHeight(kSize);
        texture->SetDepthFormat(0);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(texture->Create());
        return texture;
    }

    // Draws the texture over the whole of the render texture, then reads
    // it back.
    std::vector<uint8_t> DrawInto(RenderTexture& target, TextureID texture)
    {
        EXPECT_TRUE(RenderTexture::SetActive(&target));
        device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetViewMatrix(identity);
        device->SetProjectionMatrix(identity);
        DrawQuad(texture);
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4, 0);
        ImageReference image(kSize, kSize, kSize * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
        return pixels;
    }

    // Flat states and the textured program (programs do not survive a lost
    // context, so one is made on each).
    void PrepareDraws()
    {
        GfxRasterState raster;
        raster.cullMode = kCullOff;
        device->SetRasterState(device->CreateRasterState(raster));
        GfxDepthState depth;
        depth.depthFunc = 0;
        depth.depthWrite = 0;
        device->SetDepthState(device->CreateDepthState(depth));
        UseProgram(kTexturedProgramText);
    }
};

TEST_F(ContextLossGLESTest, TexturesAndRenderTexturesDrawAsBeforeOnTheNewContext)
{
    // A 2x2 texture made at run time: red, green / blue, white, point sampled.
    ObjectPtr<::Texture2D> texture = MakeObject<::Texture2D>();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
    const ColorRGBA32 colors[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                   ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 255, 255, 255)};
    texture->SetPixels32(0, colors, 4);
    texture->Apply(false, false);
    texture->SetFilterMode(0);
    ObjectPtr<RenderTexture> target = Target();
    ObjectPtr<RenderTexture> painted = Target();

    PrepareDraws();
    const std::vector<uint8_t> before = DrawInto(*target, texture->GetTextureID());
    ASSERT_EQ(before[0], 255);  // the red quarter, as a check of the draw itself
    ASSERT_EQ(before[1], 0);

    ASSERT_TRUE(ReplaceTestShellContextGLES());
    ASSERT_TRUE(device->HandleInvalidState());
    // Buffers and programs of the old context are gone for good.
    quadIndices = nullptr;
    PrepareDraws();

    EXPECT_TRUE(target->IsCreated());
    EXPECT_TRUE(painted->IsCreated());
    EXPECT_EQ(0, MaxDifference(DrawInto(*target, texture->GetTextureID()), before));

    // A render texture is drawn into and then sampled on the new context.
    ASSERT_TRUE(RenderTexture::SetActive(painted.get()));
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    const std::vector<uint8_t> green = DrawInto(*target, painted->GetTextureID());
    for (size_t i = 0; i < green.size(); i += 4)
        ASSERT_EQ(std::vector<uint8_t>(green.begin() + long(i), green.begin() + long(i) + 4),
                  (std::vector<uint8_t>{0, 255, 0, 255}))
            << "pixel " << i / 4;
    EXPECT_EQ(GLenum(GL_NO_ERROR), Api().glGetError());

    RenderTexture::SetActive(nullptr);
}
}
