// A GUIText label drawn by the OpenGL ES device on Mesa with the font shader
// (made from the data builder's sources) and a dynamic DejaVu Sans font
// whose atlas the device holds: its pixels land inside the label's screen
// rectangle and nowhere else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/Utilities/Seam.h"
#include "tests/TextRendering/DynamicFontTestSupport.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
// Only the font's own face: no installed font is looked up.
SystemFontFile NoMatch(const char*, bool, bool)
{
    return SystemFontFile();
}

// Only the first two characters are compared, so "2.0" gives 1, while "3.1" or an unset variable
// gives 2. The null test comes first because strncmp may not be handed a null pointer.
int32_t Level()
{
    const char* override = std::getenv("MESA_GLES_VERSION_OVERRIDE");
    return override != nullptr && std::strncmp(override, "2.", 2) == 0 ? 1 : 2;
}

// Target, viewport, camera rectangle and readback all take their size from these two, so a pixel's
// index is also its camera coordinate.
const int32_t kWidth = 128;
const int32_t kHeight = 64;

class GUITextMesaTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        // Emptied here and again in TearDown, so no cached text mesh passes from one test's device
        // to the next.
        TextMeshCache::Clear();
        SetSystemFontMatcher(&NoMatch);
        CreateNativeTextureMaps();
        device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
        // A fatal failure in SetUp skips the test body, but TearDown still runs; that is why
        // TearDown asks whether the target is valid before destroying it.
        ASSERT_TRUE(device->Init(Level()));
        SetGfxDevice(device);
        InstallShaderServices();
        Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
        targetTexture = device->CreateTextureID();
        target = device->CreateRenderColorSurface(targetTexture, kWidth, kHeight, 1, 1, kTexDim2D, 0, 0);
        ASSERT_TRUE(target.IsValid());
        GfxRenderTargetSetup setup;
        setup.color[0] = target;
        setup.colorCount = 1;
        device->SetRenderTargets(setup);
        device->SetViewport(RectInt(0, 0, kWidth, kHeight));
        // Opaque black leaves red at 0, so a bright red byte in the readback can only come from
        // drawing.
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    }
    // Runs in dependency order: cached meshes, objects, materials and shaders go while the device
    // is still current, then the surface and its texture. The device is unset before it is
    // destroyed, and the native texture maps, made before it, go last.
    void TearDown() override
    {
        TextMeshCache::Clear();
        TextTest::TearDown();
        SetSystemFontMatcher(nullptr);
        Material::CleanupClass();
        Shader::CleanupClass();
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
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
    RenderSurfaceHandle target;
    TextureID targetTexture = 0;
};

TEST_F(GUITextMesaTest, TextPixelsLieOnlyInsideTheScreenRectangle)
{
    Shader* shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), "Font.shader");
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->IsSupported());
    Font* font = NewDynamicFont(ReadFontFile(TAVIX_DEJAVU_SANS_FILE), 16);
    Material* material = Material::CreateFromShader(shader, 0);
    Texture* atlas = font->GetTexturePPtr();
    ASSERT_NE(atlas, nullptr);
    // The text samples its glyphs through this property, so the material must hold the font's own
    // atlas before the font takes the material.
    material->SetTexture(InternShaderPropertyName("_MainTex"), atlas, atlas->GetInstanceID());
    font->SetMaterial(PPtr<Material>(material));

    // The null pointer ends the variable list of component names.
    GameObject* go = CreateGameObjectWithComponents("Label", "Transform", "GUIText", nullptr);
    GUIText* text = static_cast<GUIText*>(go->QueryComponent(kClassGUIText));
    text->SetFont(PPtr<Font>(font));
    text->SetText("HH");
    // Moves the label away from the target's left and lower edges, so stray pixels there would
    // still be on the target and be counted.
    text->SetPixelOffset(Vector2f(40.0f, 40.0f));
    const Rectf camera(0.0f, 0.0f, float(kWidth), float(kHeight));
    text->RenderGUIElement(camera);
    // No screen manager here: the rectangle is in the camera's pixels, as
    // the label sits at the origin.
    const Rectf rect = text->GetScreenRect(camera);
    ASSERT_GT(rect.width, 0.0f);
    ASSERT_GT(rect.height, 0.0f);

    // Four bytes a pixel without row padding: 128 * 64 * 4 = 32768 bytes, with rows 512 bytes
    // apart.
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4, 0);
    ImageReference image(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, kWidth, kHeight, 0, 0));
    int inside = 0;
    int outside = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            // Tests the red byte alone; pixel (1, 1) is at (128 + 1) * 4 = 516. Values below 64
            // pass for background, which also drops the faintest smoothed edges.
            if (pixels[(size_t(y) * kWidth + x) * 4] < 64)
                continue;
            // Pixel centres, with a pixel of slack for the glyphs' edges.
            const float cx = float(x) + 0.5f;
            const float cy = float(y) + 0.5f;
            // With a rectangle starting at x = 40, pixel 39 (centre 39.5) would still count as
            // inside and pixel 38 (centre 38.5) as outside.
            if (cx >= rect.x - 1.0f && cx <= rect.x + rect.width + 1.0f && cy >= rect.y - 1.0f &&
                cy <= rect.y + rect.height + 1.0f)
                ++inside;
            else
                ++outside;
        }
    // Without this lower bound a label that drew nothing would pass, since it has no pixels
    // outside either.
    EXPECT_GT(inside, 20) << "rect " << rect.x << " " << rect.y << " " << rect.width << " " << rect.height;
    EXPECT_EQ(outside, 0) << "rect " << rect.x << " " << rect.y << " " << rect.width << " " << rect.height;
    DestroyObjectHighLevel(go);
}
}
