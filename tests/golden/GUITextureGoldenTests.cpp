// A nine-sliced GUITexture drawn by the OpenGL ES device on llvmpipe into a
// 128x64 target over a flat clear, with the built-in GUI texture shader
// made from the data builder's sources: a 16 x 16 texture whose 4-texel
// border ring holds a colour for each corner and each edge around a middle
// of its own, sliced by 4-pixel borders. Sliced, every border stays 4 pixels
// wide and the middle fills the rest; stretched, the borders would widen
// with the element (a quarter of it) and cover the middle's probes.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/GUITextureDrawing.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "tests/golden/GoldenImage.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
constexpr int32_t kGUITextureGoldenWidth = 128;
constexpr int32_t kGUITextureGoldenHeight = 64;

// The colour of each of the nine cells (column, row from the bottom-left;
// 1, 1 the middle) and the cell of a texel.
ColorRGBA32 CellColour(int32_t column, int32_t row)
{
    static const ColorRGBA32 kColours[3][3] = {
        {ColorRGBA32(220, 40, 40, 255), ColorRGBA32(240, 140, 30, 255), ColorRGBA32(40, 200, 60, 255)},
        {ColorRGBA32(230, 230, 230, 255), ColorRGBA32(60, 60, 200, 255), ColorRGBA32(30, 110, 40, 255)},
        {ColorRGBA32(240, 220, 40, 255), ColorRGBA32(40, 200, 210, 255), ColorRGBA32(200, 40, 200, 255)},
    };
    return kColours[row][column];
}

int32_t CellOfTexel(int32_t t)
{
    return t < 4 ? 0 : t < 12 ? 1 : 2;
}

class GUITextureGoldenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CreateNativeTextureMaps();
        device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
        ASSERT_TRUE(device->Init(2));
        SetGfxDevice(device);
        InstallShaderServices();
        ASSERT_TRUE(GoldenRendererIsLlvmpipe(CurrentGoldenSource("")));
        shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                          "Internal-GUITexture.shader");
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->IsSupported());
        material = Material::CreateFromShader(shader, 0);
        UseGUITextureMaterial(material);

        texture = static_cast<Texture2D*>(
            Object::Produce(Texture2D::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, -1, 0);
        std::vector<ColorRGBA32> texels(256);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                texels[size_t(y) * 16 + x] = CellColour(CellOfTexel(x), CellOfTexel(y));
        texture->SetPixels32(0, texels.data(), int32_t(texels.size()));
        texture->SetFilterMode(0);
        texture->Apply(false, false);

        targetTexture = device->CreateTextureID();
        target = device->CreateRenderColorSurface(targetTexture, kGUITextureGoldenWidth, kGUITextureGoldenHeight, 1,
                                                  1, kTexDim2D, 0, 0);
        ASSERT_TRUE(target.IsValid());
    }

    void TearDown() override
    {
        if (go != nullptr)
            DestroyObjectHighLevel(go);
        GUITexture::CleanupClass();
        for (Object* object : {static_cast<Object*>(texture), static_cast<Object*>(material),
                               static_cast<Object*>(shader)})
            if (object != nullptr)
                Object::DestroySingleObject(object);
        Material::CleanupClass();
        Shader::CleanupClass();
        if (target.IsValid())
        {
            device->DestroyRenderSurface(target);
            device->DeleteTexture(targetTexture);
        }
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
        DestroyNativeTextureMaps();
    }

    GfxDeviceGLES* device = nullptr;
    Shader* shader = nullptr;
    Material* material = nullptr;
    Texture2D* texture = nullptr;
    GameObject* go = nullptr;
    RenderSurfaceHandle target;
    TextureID targetTexture = 0;
};
}

TEST_F(GUITextureGoldenTest, NineSlicedTextureShowsItsCornersEdgesAndMiddle)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    device->SetViewport(RectInt(0, 0, kGUITextureGoldenWidth, kGUITextureGoldenHeight));
    device->Clear(kGfxClearColor, ColorRGBAf(0.1f, 0.1f, 0.12f, 1.0f), 1.0f, 0);

    // 112 x 48 pixels from (8, 8); corners of 4 texels map to 4 pixels.
    go = CreateGameObjectWithComponents("Panel", "Transform", "GUITexture", nullptr);
    go->GetTransform().SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
    go->GetTransform().SetLocalScale(Vector3f(112.0f / 128.0f, 48.0f / 64.0f, 1.0f));
    GUITexture* element = static_cast<GUITexture*>(go->QueryComponent(kClassGUITexture));
    element->SetTexture(texture);
    element->SetBorders(4, 4, 4, 4);
    element->RenderGUIElement(Rectf(0.0f, 0.0f, float(kGUITextureGoldenWidth), float(kGUITextureGoldenHeight)));

    std::vector<uint8_t> pixels(size_t(kGUITextureGoldenWidth) * kGUITextureGoldenHeight * 4);
    ImageReference frame(kGUITextureGoldenWidth, kGUITextureGoldenHeight, kGUITextureGoldenWidth * 4,
                         kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(device->ReadbackImage(frame, 0, 0, kGUITextureGoldenWidth, kGUITextureGoldenHeight, 0, 0));
    // Probes (rows from the bottom): the middle of each cell its colour, the
    // middle's colour just past the 4-pixel borders (12 pixels in, where a
    // stretched texture would still show its 28-pixel and 12-pixel borders),
    // the clear outside.
    auto probe = [&](int32_t x, int32_t y) {
        const uint8_t* p = &pixels[(size_t(y) * kGUITextureGoldenWidth + x) * 4];
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    };
    const struct
    {
        int32_t x, y;
        ColorRGBA32 expected;
    } probes[] = {
        {10, 10, CellColour(0, 0)},  {64, 10, CellColour(1, 0)},  {117, 10, CellColour(2, 0)},
        {10, 32, CellColour(0, 1)},  {64, 32, CellColour(1, 1)},  {117, 32, CellColour(2, 1)},
        {10, 53, CellColour(0, 2)},  {64, 53, CellColour(1, 2)},  {117, 53, CellColour(2, 2)},
        {16, 32, CellColour(1, 1)},  {111, 32, CellColour(1, 1)}, {64, 16, CellColour(1, 1)},
        {64, 47, CellColour(1, 1)},  {2, 2, ColorRGBA32(26, 26, 31, 255)},
    };
    for (const auto& p : probes)
    {
        const ColorRGBA32 seen = probe(p.x, p.y);
        EXPECT_NEAR(seen.r, p.expected.r, 3) << p.x << "," << p.y;
        EXPECT_NEAR(seen.g, p.expected.g, 3) << p.x << "," << p.y;
        EXPECT_NEAR(seen.b, p.expected.b, 3) << p.x << "," << p.y;
    }
    EXPECT_TRUE(MatchesGolden("legacy_gui", "nine_sliced_texture",
                              GoldenImage::FromBottomUp(kGUITextureGoldenWidth, kGUITextureGoldenHeight, pixels),
                              CurrentGoldenSource("ctest -R GUITextureGoldenTest.NineSliced")));
}
