// One repaint pass of the immediate-mode GUI drawn by the OpenGL ES device on
// llvmpipe into a 128x64 target: a GUI style with a nine-sliced bordered
// background, an image left of a text label in DejaVu Sans, through the
// GUI clip materials made from the data builder's shader sources.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Seam.h"
#include "tests/golden/GoldenImage.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
// Draws one GUI style through a real OpenGL ES device and compares the pixels with a stored golden
// picture. The fixture's SetUp builds what the draw reads: the device, the screen, the two clip
// materials, a dynamic font with its atlas, and two small generated textures. The test then fakes
// a repaint event in the shared GUI state, draws between the clip's Begin and End, and reads the
// surface back. TearDown takes the globals back and destroys the objects while the device still
// exists.
constexpr int32_t kIMGUIGoldenWidth = 128;
constexpr int32_t kIMGUIGoldenHeight = 64;

// The screen the GUI projection is made for.
class IMGUIGoldenScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return kIMGUIGoldenWidth; }
    int32_t GetHeight() const override { return kIMGUIGoldenHeight; }
};

// Calls texel once for each position, stores the rows one after another and uploads them as level
// 0. The caller owns the result; the fixture destroys both of its textures in TearDown.
Texture2D* NewIMGUIGoldenTexture(int32_t side, ColorRGBA32 (*texel)(int32_t x, int32_t y, int32_t side))
{
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(Texture2D::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->InitTexture(side, side, kTexFormatRGBA32, 0, 1, -1, 0);
    std::vector<ColorRGBA32> texels(size_t(side) * side);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            texels[size_t(y) * side + x] = texel(x, y, side);
    texture->SetPixels32(0, texels.data(), int32_t(texels.size()));
    texture->SetFilterMode(0);
    texture->Apply(false, false);
    return texture;
}

// A 4-texel dark blue frame around light grey.
ColorRGBA32 FramedTexel(int32_t x, int32_t y, int32_t side)
{
    // With side 16 the frame covers columns and rows 0 to 3 and 12 to 15, which leaves an 8 x 8
    // grey middle. The width of 4 has to match the style's m_Border in the test, or the slices
    // would cut through the frame.
    const bool frame = x < 4 || y < 4 || x >= side - 4 || y >= side - 4;
    return frame ? ColorRGBA32(30, 50, 140, 255) : ColorRGBA32(200, 200, 200, 255);
}

ColorRGBA32 CheckerTexel(int32_t x, int32_t y, int32_t)
{
    // Integer division makes cells of 2 x 2 texels. Texel (2, 0) gives 1 + 0, odd, so red; texel
    // (2, 2) gives 1 + 1, even, so yellow.
    return ((x / 2 + y / 2) & 1) != 0 ? ColorRGBA32(230, 40, 40, 255) : ColorRGBA32(250, 210, 40, 255);
}

class IMGUIGoldenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CreateNativeTextureMaps();
        device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
        ASSERT_TRUE(device->Init(2));
        SetGfxDevice(device);
        InstallShaderServices();
        // A failed ASSERT here ends SetUp and skips the test body, but gtest still runs TearDown.
        // That is why TearDown checks the objects and the target before it destroys them.
        ASSERT_TRUE(GoldenRendererIsLlvmpipe(CurrentGoldenSource("")));
        Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
        // The factory has to be in place before InitScreenManager, so that the manager made there
        // reports the 128 x 64 size the projection is built from.
        SetScreenManagerFactory([]() -> ScreenManager* { return TAVIX_NEW(IMGUIGoldenScreen, kMemManager)(); });
        InitScreenManager();
        // The module is a member of the fixture, so the global pointer to it must be cleared in
        // TearDown before the fixture dies.
        SetITextRendering(&text);
        TextMeshCache::Clear();

        // The order of the names matters: materials[0] becomes the texture clip material and
        // materials[1] the text one in the call after the loop.
        for (const char* name : {"Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader"})
        {
            Shader* shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), name);
            ASSERT_NE(shader, nullptr) << name;
            ASSERT_TRUE(shader->IsSupported()) << name;
            shaders.push_back(shader);
            materials.push_back(Material::CreateFromShader(shader, 0));
        }
        SetGUIDrawingMaterials(nullptr, materials[0], materials[1]);

        std::ifstream file(TAVIX_DEJAVU_SANS_FILE, std::ios::binary);
        font = static_cast<Font*>(Object::Produce(kClassFont, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        font->SetName("Golden Font");
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontSize(16);
        // Stream buffer iterators copy the raw bytes to the end of the file; formatted extraction
        // would drop bytes that look like whitespace.
        font->SetFontData(Font::FontData(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
        font->GetFontNames().push_back(Font::FontName("Golden Font"));
        atlas = static_cast<Texture2D*>(
            Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        atlas->Reset();
        font->SetTexture(PPtr<Texture>(atlas));
        // Runs last, when the size, the font bytes, the name and the atlas texture are already
        // set.
        font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

        background = NewIMGUIGoldenTexture(16, &FramedTexel);
        image = NewIMGUIGoldenTexture(16, &CheckerTexel);

        targetTexture = device->CreateTextureID();
        target = device->CreateRenderColorSurface(targetTexture, kIMGUIGoldenWidth, kIMGUIGoldenHeight, 1, 1,
                                                  kTexDim2D, 0, 0);
        ASSERT_TRUE(target.IsValid());
    }

    void TearDown() override
    {
        // The GUI state is shared beyond this fixture, so no clip may stay on its stack for a
        // later test.
        if (GUIState* gui = GetGUIState(0))
            gui->m_Clip.Clear();
        TextMeshCache::Clear();
        ReleaseGUIDrawingResources();
        SetITextRendering(nullptr);
        for (Object* object : {static_cast<Object*>(font), static_cast<Object*>(atlas),
                               static_cast<Object*>(background), static_cast<Object*>(image)})
            if (object != nullptr)
                Object::DestroySingleObject(object);
        for (Shader* shader : shaders)
            Object::DestroySingleObject(shader);
        Material::CleanupClass();
        Shader::CleanupClass();
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        // The surface goes before the texture it was created on, and both go while the device is
        // still alive.
        if (target.IsValid())
        {
            device->DestroyRenderSurface(target);
            device->DeleteTexture(targetTexture);
        }
        // The global pointer is cleared first, so it never refers to a destroyed device.
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
        DestroyNativeTextureMaps();
    }

    GfxDeviceGLES* device = nullptr;
    TextRenderingModule text;
    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
    Font* font = nullptr;
    Texture2D* atlas = nullptr;
    Texture2D* background = nullptr;
    Texture2D* image = nullptr;
    RenderSurfaceHandle target;
    TextureID targetTexture = 0;
};
}

TEST_F(IMGUIGoldenTest, ABorderedBackgroundTextAndAnImageInOneRepaint)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    device->SetViewport(RectInt(0, 0, kIMGUIGoldenWidth, kIMGUIGoldenHeight));
    device->Clear(kGfxClearColor, ColorRGBAf(0.1f, 0.1f, 0.12f, 1.0f), 1.0f, 0);

    GUIStyle style;
    // The style refers to its font and textures by instance ID, so the objects must stay alive
    // until Draw has looked them up.
    style.m_Font = GUIStyleFontReference{font->GetInstanceID()};
    style.m_Normal.background = GUIStyleTextureReference{background->GetInstanceID()};
    style.m_Normal.textColor = ColorRGBAf(0.05f, 0.1f, 0.3f, 1.0f);
    // Matches the 4-texel frame of the background. The corners keep their size, while the 8 x 8
    // middle is stretched to 108 x 40 in the 116 x 48 rectangle.
    style.m_Border = RectOffset{4, 4, 4, 4};
    style.m_Padding = RectOffset{8, 8, 6, 6};
    style.m_Alignment = 4;
    style.m_ImagePosition = kImageLeft;
    GUIContentData content;
    content.text = UTF16String("Tavix");
    content.image = image->GetInstanceID();

    GUIState& gui = *GetGUIState(0);
    gui.m_Enabled = 1;
    // White tints leave the colours of the textures and of the text as the style gives them.
    gui.m_Color = gui.m_BackgroundColor = gui.m_ContentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    gui.GetEvent() = InputEvent(0);
    // The type is set before the clip begins, because Begin, Draw and End all work from this same
    // event.
    gui.GetEvent().type = InputEvent::kRepaint;
    gui.m_Clip.Begin(gui.GetEvent());
    // The rectangle runs from 6 to 122 across and from 8 to 56 down, so a margin of 6 and 8 pixels
    // of the clear colour stays visible around it.
    style.Draw(gui, Rectf(6.0f, 8.0f, 116.0f, 48.0f), content, false, false, false, false);
    gui.m_Clip.End(gui.GetEvent());

    std::vector<uint8_t> pixels(size_t(kIMGUIGoldenWidth) * kIMGUIGoldenHeight * 4);
    // The image reference points into pixels, with 512 bytes to a row, so the readback fills the
    // vector directly and the vector must outlive it.
    ImageReference frame(kIMGUIGoldenWidth, kIMGUIGoldenHeight, kIMGUIGoldenWidth * 4, kTexFormatRGBA32,
                         pixels.data());
    ASSERT_TRUE(device->ReadbackImage(frame, 0, 0, kIMGUIGoldenWidth, kIMGUIGoldenHeight, 0, 0));
    // OpenGL returns the bottom row first, so the rows are turned over before they are compared
    // with the picture.
    EXPECT_TRUE(MatchesGolden("imgui", "style_draw",
                              GoldenImage::FromBottomUp(kIMGUIGoldenWidth, kIMGUIGoldenHeight, pixels),
                              CurrentGoldenSource("ctest -R IMGUIGoldenTest.ABorderedBackground")));
}
