// Materials on built-in shaders (made from the data builder's sources)
// drawn by the OpenGL ES device on Mesa: the colour set with SetColor
// reaches the pixels (Internal-Colored), and so does a texture made at run
// time, through the material's rebuilds (Sprites-Default).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Shaders/Assets/ShaderAssetTestSupport.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
int32_t Level()
{
    // Mesa's override variable picks the level: "2.0" gives 1, while "3.2" or an unset variable
    // gives 2.
    const char* override = std::getenv("MESA_GLES_VERSION_OVERRIDE");
    return override != nullptr && std::strncmp(override, "2.", 2) == 0 ? 1 : 2;
}

// Gives each test a GL device of its own. A test sets up its material, calls RenderInto once,
// applies a pass, draws the quad with the bindings that pass returned and reads single pixels
// back. Target and buffers are kept until TearDown, which needs the device alive to delete them.
class MesaMaterialTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The maps are made before the device and destroyed after it, so they exist for as long as
        // it can use them.
        CreateNativeTextureMaps();
        device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(device->Init(Level()));
        SetGfxDevice(device);
        InstallShaderServices();
    }
    void TearDown() override
    {
        // The target is valid only if the test got as far as RenderInto. The surface is destroyed
        // before the texture it draws to.
        if (target.IsValid())
        {
            device->DestroyRenderSurface(target);
            device->DeleteTexture(targetTexture);
        }
        for (GfxBuffer* buffer : buffers)
            device->DeleteBuffer(buffer);
        // The global pointer is cleared first, so it never refers to a device that is being
        // destroyed.
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
        DestroyNativeTextureMaps();
    }

    void RenderInto(int32_t width, int32_t height)
    {
        targetTexture = device->CreateTextureID();
        target = device->CreateRenderColorSurface(targetTexture, width, height, 1, 1, kTexDim2D, 0, 0);
        ASSERT_TRUE(target.IsValid());
        GfxRenderTargetSetup setup;
        setup.color[0] = target;
        setup.colorCount = 1;
        device->SetRenderTargets(setup);
        // Cleared to opaque black, which none of the expected colours equals, so a pixel the quad
        // misses is noticed.
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // With all three matrices at identity the positions are clip coordinates, and a quad from
        // -1 to 1 covers the whole target.
        device->SetWorldMatrix(Matrix4x4f::identity());
        device->SetViewMatrix(Matrix4x4f::identity());
        device->SetProjectionMatrix(Matrix4x4f::identity());
    }

    // A full-target quad of white vertices (position xy, colour rgba,
    // texture coordinates uv from 0 at the bottom left to 1).
    void DrawQuad(const VertexChannelBindings& bindings)
    {
        const float w = 1.0f;
        // Eight floats a vertex: two for position, four for colour, two for texture coordinates.
        // White leaves the colour from the material or texture unchanged when the shader
        // multiplies by it.
        const std::vector<float> values = {-1, -1, w, w, w, w, 0, 0, 1, -1, w, w, w, w, 1, 0,
                                           1,  1,  w, w, w, w, 1, 1, -1, 1, w, w, w, w, 0, 1};
        VertexBuffer* vertices = device->CreateVertexBuffer();
        // Noted at once, so that TearDown deletes the buffer even if the test fails later on.
        buffers.push_back(vertices);
        device->UpdateBuffer(vertices, kGfxBufferUsageStatic, 0, values.size() * sizeof(float), values.data(), 0);
        // Two triangles that share the diagonal from corner 0 to corner 2.
        const std::vector<uint16_t> indexValues = {0, 1, 2, 0, 2, 3};
        IndexBuffer* indices = device->CreateIndexBuffer();
        buffers.push_back(indices);
        device->UpdateBuffer(indices, kGfxBufferUsageStatic, 0, indexValues.size() * sizeof(uint16_t),
                             indexValues.data(), 0);
        ChannelLayoutKey layout;
        // The byte offsets follow the float order above: position at 0, colour at 2 * 4 = 8,
        // texture coordinates at 6 * 4 = 24. The stride of 32 is all eight floats; these numbers
        // must change together with the vertex data.
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 2};
        layout.channels[kShaderChannelColor] = ChannelInfo{0, 8, kChannelFormatFloat, 4};
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, kChannelFormatFloat, 2};
        VertexStreamSource stream;
        stream.buffer = vertices;
        stream.stride = 32;
        DrawBuffersRange range;
        range.indexCount = 6;
        range.vertexCount = 4;
        device->DrawBuffers(indices, &stream, 1, &range, 1, device->GetVertexDeclaration(layout), bindings);
    }

    std::vector<uint8_t> ReadPixel(int32_t x, int32_t y)
    {
        // Starts at zero, so a failed readback also gives alpha 0 and can't match the opaque
        // colours the tests expect.
        std::vector<uint8_t> pixel(4, 0);
        ImageReference image(1, 1, 4, kTexFormatRGBA32, pixel.data());
        EXPECT_TRUE(device->ReadbackImage(image, x, y, 1, 1, 0, 0));
        return pixel;
    }

    GfxDeviceGLES* device = nullptr;
    RenderSurfaceHandle target;
    TextureID targetTexture = 0;
    std::vector<GfxBuffer*> buffers;
};
}

TEST_F(MesaMaterialTest, TheColourSetOnTheMaterialIsDrawn)
{
    ShaderAssetPtr shader(
        PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), "Internal-Colored.shader"));
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->IsSupported());
    // The material is destroyed at the end of the test, while the shader pointer above still holds
    // its shader.
    Material* material = Material::CreateFromShader(shader.get(), 0);
    ASSERT_NE(material, nullptr);
    material->SetColor(InternShaderPropertyName("_Color"), ColorRGBAf(0.2f, 0.6f, 0.4f, 1.0f));
    material->SetFloat(InternShaderPropertyName("_Cull"), 0.0f);

    RenderInto(16, 16);
    const VertexChannelBindings* bindings = material->ApplyPass(0, GetDefaultPassContext(), 0);
    ASSERT_NE(bindings, nullptr);
    DrawQuad(*bindings);

    // The set colour in bytes: 0.2 * 255 = 51, 0.6 * 255 = 153, 0.4 * 255 = 102.
    const uint8_t expected[4] = {51, 153, 102, 255};
    // Two opposite corners and the middle, enough to show that the quad reaches across the target.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{8, 8}, std::pair{15, 15}})
    {
        const std::vector<uint8_t> pixel = ReadPixel(x, y);
        // One step of difference is allowed, since the conversion from float to byte may round
        // either way.
        for (int c = 0; c < 4; ++c)
            EXPECT_LE(std::abs(int(pixel[size_t(c)]) - int(expected[c])), 1) << "pixel " << x << "," << y << " channel " << c;
    }

    // Applied again unchanged, the pass allocates nothing.
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    // The first application above has already done any one-time work, so these ten repeats must
    // leave the count exactly as it was.
    for (int draw = 0; draw < 10; ++draw)
        material->ApplyPass(0, GetDefaultPassContext(), 0);
    EXPECT_EQ(GetMemoryManager().GetHeapAllocationCount(), before);
    Object::DestroySingleObject(material);
}

TEST_F(MesaMaterialTest, ARunTimeTextureOnTheMaterialIsDrawnAfterItsRebuilds)
{
    ShaderAssetPtr shader(
        PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), "Sprites-Default.shader"));
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->IsSupported());
    // 2x2 opaque texels, point-sampled, each covering a quarter of the target.
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(Texture2D::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
    // The first two texels are the bottom row and the last two the top one, matching texture
    // coordinates that start at the bottom left.
    const ColorRGBA32 texels[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                   ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 255, 0, 255)};
    texture->SetPixels32(0, texels, 4);
    texture->SetFilterMode(0);
    // Comes after the pixels are set, to pass them on to the device texture that the draw samples.
    texture->Apply(false, false);

    Material* material = Material::CreateFromShader(shader.get(), 0);
    ASSERT_NE(material, nullptr);
    material->SetTexture(InternShaderPropertyName("_MainTex"), texture, texture->GetInstanceID());
    // Awakening and setting the shader again both rebuild the material's properties; the texture
    // set before must come through both.
    material->AwakeFromLoad(kDidLoadFromDisk);
    material->SetShader(shader.get());
    // Copied after the rebuilds, so the copy has to carry the texture along as well.
    Material* copy = Material::CreateCopy(*material, 0);
    ASSERT_NE(copy, nullptr);

    RenderInto(16, 16);
    for (Material* drawn : {material, copy})
    {
        const VertexChannelBindings* bindings = drawn->ApplyPass(0, GetDefaultPassContext(), 0);
        ASSERT_NE(bindings, nullptr);
        DrawQuad(*bindings);
        // Each texel covers 8 x 8 pixels of the 16 x 16 target, and the samples lie well inside.
        // Pixel (12, 3) has its centre at u = 12.5 / 16 = 0.78 and v = 3.5 / 16 = 0.22, which is
        // the right texel of the bottom row, texels[1].
        const struct
        {
            int32_t x, y;
            const ColorRGBA32& texel;
        } samples[] = {{3, 3, texels[0]}, {12, 3, texels[1]}, {3, 12, texels[2]}, {12, 12, texels[3]}};
        for (const auto& sample : samples)
        {
            const std::vector<uint8_t> pixel = ReadPixel(sample.x, sample.y);
            // Compared exactly, since point sampling of channels that are 0 or 255 leaves nothing
            // to round.
            EXPECT_EQ(pixel, (std::vector<uint8_t>{sample.texel.r, sample.texel.g, sample.texel.b, 255}))
                << (drawn == copy ? "copy" : "material") << " pixel " << sample.x << "," << sample.y;
        }
    }
    // The two materials go before the texture they refer to.
    Object::DestroySingleObject(copy);
    Object::DestroySingleObject(material);
    Object::DestroySingleObject(texture);
}
