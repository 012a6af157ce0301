// Overlay canvases drawn by the player loop on the OpenGL ES device into the
// host's display (colour, depth and stencil), read back pixel by pixel: a
// 32 x 32 quad centred in canvas space covers its pixels exactly, the scale
// factor scales it, and a canvas of a higher sorting order draws over. The
// background is whatever the frame leaves where nothing draws (no camera
// clears here), read from a corner.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/Tavix/ScreenManagerHeadless.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "tests/Support/ObjectCleanup.h"
#include "tests/UI/UITestHost.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
// The display is square, with its centre at 32 on both axes; the pixel positions in the tests are
// worked out from this.
const int32_t kSize = 64;
ScreenManagerHeadless* s_Screen;

ScreenManager* MakeScreen()
{
    s_Screen = TAVIX_NEW(ScreenManagerHeadless, kMemManager)();
    s_Screen->SetScreenSize(kSize, kSize);
    return s_Screen;
}

// Builds what a drawn canvas needs: a screen, the UI shader, a white texture and one quad that the
// overlays share. Tests add canvases with MakeOverlay, step frames and read pixels back. The raw
// pointers are owned by the fixture and destroyed in TearDown.
class CanvasDrawingGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpUITestFrames();
        ASSERT_TRUE(SetUITestScreen(kSize, kSize, 96.0f));
        // The factory has to be in place before InitScreenManager, which takes no argument saying
        // which screen to build.
        SetScreenManagerFactory(&MakeScreen);
        InitScreenManager();
        InstallShaderServices();
        shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),                                                            "UI-Default.shader");
        ASSERT_NE(nullptr, shader);
        shader->ParseIfNeeded();
        mapper = static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        // The shader is added under its name before the mapper goes into the context, so whoever
        // finds the mapper there finds the shader in it.
        mapper->AddShader(shader, "UI/Default");
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);

        white = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_TRUE(white->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, -1, 0));
        // One white texel, like the quad's white vertices, adds no tint of its own, so the colour
        // read back can be compared with the renderer's colour.
        const ColorRGBA32 pixel(255, 255, 255, 255);
        white->SetPixels32(0, &pixel, 1);
        white->Apply(false, false);
        white->SetFilterMode(0);

        quad = MakeQuad(16.0f);
    }
    void TearDown() override
    {
        // Roots go in the reverse of the order they were made, before the mesh and texture that
        // their renderers use.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            DestroyObjectHighLevel(*it, true);
        roots.clear();
        // A frame without canvases lets every canvas go before the shader.
        StepUITestFrames(1, 0.016f);
        Object::DestroySingleObject(quad);
        Object::DestroySingleObject(white);
        // The default material goes before the shader it draws with.
        if (Material* material = UI::Canvas::GetDefaultCanvasMaterial())
            Object::DestroySingleObject(material);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        // A failed ASSERT ends SetUp early but TearDown still runs, so the mapper and the shader
        // may still be null here.
        if (mapper != nullptr)
            Object::DestroySingleObject(mapper);
        if (shader != nullptr)
            Object::DestroySingleObject(shader);
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        TearDownUITestFrames();
    }

    // Corners at (+-half, +-half), canvas space, white vertices.
    Mesh* MakeQuad(float half)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        const Vector3f positions[4] = {{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}};
        const ColorRGBA32 colors[4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255},
                                       {255, 255, 255, 255}};
        // The pairs follow the corner order: bottom left, top left, top right, bottom right.
        const float uv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
        mesh->SetVertices(positions, 4);
        mesh->SetColors32(colors, 4);
        mesh->SetUV(0, uv, 4);
        // Two triangles that share the diagonal from corner 0 to corner 2.
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0));
        return mesh;
    }

    GameObject* MakeRectObject(const char* name, GameObject* parent)
    {
        // The null ends the list of component names.
        GameObject* go = CreateGameObjectWithComponents(name, "RectTransform", nullptr);
        if (parent != nullptr)
            go->GetTransformPtr()->SetParent(parent->GetTransformPtr(), Transform::kLocalPositionStays);
        else
            roots.push_back(go);
        // Only an object without a parent was added to roots; a child is left to go with its
        // parent.
        return go;
    }

    // An overlay root canvas of the sorting order with one renderer drawing
    // the quad in the colour.
    UI::Canvas* MakeOverlay(int32_t order, const ColorRGBAf& color)
    {
        GameObject* root = MakeRectObject("Canvas", nullptr);
        UI::Canvas* canvas = static_cast<UI::Canvas*>(AddComponent(*root, kClassCanvas));
        // The canvas is off while its mode and order change, so it is enabled with both already
        // set.
        canvas->SetEnabled(false);
        canvas->SetRenderMode(UI::kRenderModeOverlay);
        canvas->SetSortingOrder(order);
        canvas->SetEnabled(true);
        GameObject* element = MakeRectObject("Quad", root);
        UI::CanvasRenderer* renderer = static_cast<UI::CanvasRenderer*>(AddComponent(*element, kClassCanvasRenderer));
        renderer->SetMesh(quad);
        renderer->SetColor(color);
        renderer->SetTexture(white);
        // The count comes first, so that slot 0 exists when the material is put in it.
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(UI::Canvas::GetDefaultCanvasMaterial(), 0);
        return canvas;
    }


    static ColorRGBA32 Pixel(int32_t x, int32_t y)
    {
        ColorRGBA32 pixel;
        // A failed read marks the test as failed but does not stop it; the caller still gets a
        // pixel to compare.
        EXPECT_TRUE(ReadUITestPixel(x, y, pixel));
        return pixel;
    }

    Shader* shader = nullptr;
    ScriptMapper* mapper = nullptr;
    Texture2D* white = nullptr;
    Mesh* quad = nullptr;
    std::vector<GameObject*> roots;
};

const ColorRGBA32 kRed(255, 0, 0, 255);
const ColorRGBA32 kGreen(0, 255, 0, 255);
}

TEST_F(CanvasDrawingGLESTest, AQuadCentredInCanvasSpaceCoversItsPixelsAndScalesWithTheCanvas)
{
    UI::Canvas* canvas = MakeOverlay(0, ColorRGBAf(1, 0, 0, 1));
    ASSERT_TRUE(StepUITestFrames(2, 0.016f));
    const ColorRGBA32 background = Pixel(0, 0);
    // If the background were red, the checks just outside the quad could not tell it from the
    // quad.
    ASSERT_NE(kRed.GetUInt32(), background.GetUInt32());

    // The quad reaches 16 units either side of the centre at 32, so it covers pixels 16 to 47.
    // Positions 15 and 48 are the first ones outside, and each position is tried along both axes.
    const struct
    {
        int32_t at;
        ColorRGBA32 expected;
    } cases[] = {{15, background}, {16, kRed}, {31, kRed}, {47, kRed}, {48, background}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected.GetUInt32(), Pixel(c.at, 32).GetUInt32()) << "x " << c.at;
        EXPECT_EQ(c.expected.GetUInt32(), Pixel(32, c.at).GetUInt32()) << "y " << c.at;
    }

    // At twice the scale the half size is 32 pixels, so the quad runs from 0 to 63 and reaches
    // every edge of the display.
    canvas->SetScaleFactor(2.0f);
    ASSERT_TRUE(StepUITestFrames(2, 0.016f));
    for (int32_t at : {0, 63})
    {
        EXPECT_EQ(kRed.GetUInt32(), Pixel(at, 32).GetUInt32()) << "x " << at;
        EXPECT_EQ(kRed.GetUInt32(), Pixel(32, at).GetUInt32()) << "y " << at;
    }
}

TEST_F(CanvasDrawingGLESTest, ACanvasOfAHigherSortingOrderDrawsOver)
{
    // The canvas with the higher order is made first, so drawing in order of creation would leave
    // red on top and fail the test.
    MakeOverlay(1, ColorRGBAf(0, 1, 0, 1));
    MakeOverlay(0, ColorRGBAf(1, 0, 0, 1));
    ASSERT_TRUE(StepUITestFrames(2, 0.016f));
    EXPECT_EQ(kGreen.GetUInt32(), Pixel(32, 32).GetUInt32());
    // Pixel (8, 8) lies outside the 16 to 47 range of both quads, so neither colour may appear
    // there. This shows that the green at the centre comes from a quad and not from a filled
    // display.
    EXPECT_NE(kRed.GetUInt32(), Pixel(8, 8).GetUInt32());
    EXPECT_NE(kGreen.GetUInt32(), Pixel(8, 8).GetUInt32());
}
