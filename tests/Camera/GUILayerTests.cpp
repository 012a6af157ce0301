// The legacy GUI: the element registry and a camera's GUI layer (draw order,
// hit tests), GUITexture's rectangle, sliced quad and property sheet, and
// the screen-space texture draw, on the recording device.

#include <cstring>

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/GUITextureDrawing.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/StoredColorRGBAf.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Camera/RenderTestSupport.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// Mirrors the bytes of a recorded GUI vertex: three position floats, a packed colour and two
// texture coordinates, 24 bytes in all. VerticesOf copies raw memory into it, so the field order
// and sizes must follow the vertex format of the draw.
struct GUIQuadVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};

// Adds a GUI layer to the camera of the base fixture and owns the textures the tests make.
// Elements register through their own components, so a test calls Render on the layer before it
// relies on them being registered.
class GUILayerTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // The GUI material is in place before any element exists, so every draw in these tests
        // uses this one.
        UseGUITextureMaterial(MakeMaterial(MakeShader({""})));
        layer = static_cast<GUILayer*>(AddComponent(camera->GetGameObject(), kClassGUILayer));
        // Requests left by earlier tests' elements.
        layer->Render();
        // Cleared after the flush above, so the log starts with the test's own calls.
        device.ClearLog();
    }
    void TearDown() override
    {
        for (Texture2D* texture : textures)
            Object::DestroySingleObject(texture);
        textures.clear();
        // The shared material and shader are this test's.
        GUITexture::CleanupClass();
        CameraRenderTest::TearDown();
    }
    // Makes a blank RGBA32 texture. The fixture keeps it in its list and destroys it in TearDown,
    // so tests must not destroy it themselves.
    Texture2D* NewTexture(int32_t width, int32_t height)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0);
        textures.push_back(texture);
        return texture;
    }
    // A GUITexture at the viewport position (z is the draw order), scale
    // s, on the layer.
    GUITexture* AddElement(const Vector3f& position, const Vector3f& scale, uint32_t layerIndex = 0)
    {
        GameObject* go = CreateGameObjectWithComponents("gui", "Transform", nullptr);
        gameObjects.push_back(go);
        go->SetLayer(layerIndex);
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetLocalScale(scale);
        GUITexture* element = static_cast<GUITexture*>(AddComponent(*go, kClassGUITexture));
        // Gives every element some texture to draw. Tests that depend on the texture size replace
        // it.
        element->SetTexture(NewTexture(4, 4));
        return element;
    }
    // Valid only for draws made with the GUIQuadVertex layout: it reads vertexCount times 24 bytes
    // from the recorded data, whatever format the draw really had.
    static std::vector<GUIQuadVertex> VerticesOf(const RecordedDraw& draw)
    {
        std::vector<GUIQuadVertex> vertices(draw.vertexCount);
        std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(GUIQuadVertex));
        return vertices;
    }

    GUILayer* layer = nullptr;
    std::vector<Texture2D*> textures;
};
}

// Enabling and disabling only queue a change; the registered set moves when the layer renders.
// Opposite changes to one element before that render cancel out, whether the element started
// registered or not.
TEST_F(GUILayerTest, RegistrationsWaitForTheNextRenderAndCancelWithinAFrame)
{
    GUITexture* element = AddElement(Vector3f(0.5f, 0.5f, 1.0f), Vector3f(0.2f, 0.2f, 1.0f));
    // Counts are compared with this value rather than with fixed numbers, so elements already in
    // the registry do not matter.
    const size_t before = GetRegisteredGUIElementCount();
    EXPECT_EQ(GetPendingGUIElementChangeCount(), 1u);
    layer->Render();
    EXPECT_EQ(GetRegisteredGUIElementCount(), before + 1);
    // Off and on, on and off within a frame: the set as it was.
    element->SetEnabled(false);
    element->SetEnabled(true);
    layer->Render();
    EXPECT_EQ(GetRegisteredGUIElementCount(), before + 1);
    GUITexture* other = AddElement(Vector3f(0.5f, 0.5f, 1.0f), Vector3f(0.2f, 0.2f, 1.0f));
    // Added and switched off before any render, so this element never reaches the registered set
    // and leaves no pending change behind.
    other->SetEnabled(false);
    layer->Render();
    EXPECT_EQ(GetRegisteredGUIElementCount(), before + 1);
    EXPECT_EQ(GetPendingGUIElementChangeCount(), 0u);
}

// Checks order and masking through the positions of the recorded vertices, since the draws carry
// no element name.
TEST_F(GUILayerTest, ElementsDrawByLocalZInTheCullingMaskWithSRGBWritesOff)
{
    // An empty registry touches neither the device nor the sort.
    device.SetSRGBWrite(true);
    device.ClearLog();
    layer->Render();
    EXPECT_TRUE(DeviceCalls({"SetSRGBWrite"}).empty());

    // The z 2 element is added before the z 1 element, so drawing in order of registration would
    // fail the test.
    AddElement(Vector3f(0.7f, 0.5f, 2.0f), Vector3f(0.2f, 0.2f, 1.0f));
    AddElement(Vector3f(0.3f, 0.5f, 1.0f), Vector3f(0.2f, 0.2f, 1.0f));
    // Has the lowest z, so it would be the first draw if the culling mask, which has bit 9 cleared
    // below, were ignored.
    AddElement(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.2f, 0.2f, 1.0f), 9);
    camera->SetCullingMask(~(1u << 9));
    device.ClearLog();
    layer->Render();
    ASSERT_EQ(device.GetDraws().size(), 2u);
    // The camera is 100 pixels wide: the z 1 element's left edge at 20, then
    // the z 2 element's at 60.
    EXPECT_EQ(VerticesOf(device.GetDraws()[0])[0].x, 20.0f);
    // The left edge is the position less half the scale, times the width: (0.7 - 0.1) * 100 = 60,
    // and (0.3 - 0.1) * 100 = 20 for the first draw.
    EXPECT_EQ(VerticesOf(device.GetDraws()[1])[0].x, 60.0f);
    // One pair for two draws: the switch surrounds the whole layer, not each element. The closing
    // true is the state the test set at its start.
    EXPECT_EQ(DeviceCalls({"SetSRGBWrite"}), (std::vector<std::string>{"SetSRGBWrite(false)", "SetSRGBWrite(true)"}));
}

// In x, the back element covers pixels 20 to 80 and the front one 40 to 80. At 65 both are hit and
// z 2 wins over z 1; at 25 only the back one is there. The layer 2 element covers the whole
// viewport at z 5 and would win everywhere if its layer were not skipped.
TEST_F(GUILayerTest, HitTestsTakeTheGreatestZInsideTheViewportWithoutLayerTwo)
{
    GUITexture* back = AddElement(Vector3f(0.5f, 0.5f, 1.0f), Vector3f(0.6f, 0.6f, 1.0f));
    GUITexture* front = AddElement(Vector3f(0.6f, 0.6f, 2.0f), Vector3f(0.4f, 0.4f, 1.0f));
    GUITexture* ignored = AddElement(Vector3f(0.5f, 0.5f, 5.0f), Vector3f(1.0f, 1.0f, 1.0f), 2);
    GUITexture* tieA = AddElement(Vector3f(0.1f, 0.1f, 3.0f), Vector3f(0.1f, 0.1f, 1.0f));
    GUITexture* tieB = AddElement(Vector3f(0.1f, 0.1f, 3.0f), Vector3f(0.1f, 0.1f, 1.0f));
    // At equal z the lower instance ID wins. The test compares the IDs instead of assuming that
    // they grow in creation order.
    GUITexture* tieLow = tieA->GetInstanceID() < tieB->GetInstanceID() ? tieA : tieB;
    layer->Render();
    (void)ignored;
    EXPECT_EQ(layer->HitTest(Vector2f(65, 65)), front);
    EXPECT_EQ(layer->HitTest(Vector2f(25, 25)), back);
    EXPECT_EQ(layer->HitTest(Vector2f(90, 10)), nullptr);  // only the layer 2 element
    EXPECT_EQ(layer->HitTest(Vector2f(10, 10)), tieLow);
    // Outside the camera's viewport (its right half) nothing is hit, though
    // the element reaches there.
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    // The viewport now ends at pixel 50, so 65 lies outside it even though it was a hit a moment
    // ago.
    EXPECT_EQ(layer->HitTest(Vector2f(65, 65)), nullptr);
}

// The transform gives a rectangle centred on the position and sized by the scale, both as
// fractions of the camera rectangle. The inset then shifts the corner and adds to the size in
// pixels.
TEST_F(GUILayerTest, ScreenRectFollowsTheTransformAndTheInset)
{
    const Rectf cameraRect(0.0f, 0.0f, 800.0f, 600.0f);
    GUITexture* full = AddElement(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    const Rectf whole = full->GetScreenRect(cameraRect);
    EXPECT_EQ(whole, Rectf(0.0f, 0.0f, 800.0f, 600.0f));
    GUITexture* inset = AddElement(Vector3f(0.25f, 0.5f, 0.0f), Vector3f(0.5f, 0.2f, 1.0f));
    inset->SetPixelInset(Rectf(10.0f, -5.0f, 20.0f, 10.0f));
    const Rectf r = inset->GetScreenRect(cameraRect);
    // In x: centre 0.25 * 800 = 200, width 0.5 * 800 = 400, so the left edge is 0, plus the
    // inset's 10. The width becomes 400 + 20.
    EXPECT_FLOAT_EQ(r.x, 10.0f);
    // In y: centre 300, height 0.2 * 600 = 120, so the edge is 240, less 5. The height becomes 120
    // + 10.
    EXPECT_FLOAT_EQ(r.y, 235.0f);
    EXPECT_FLOAT_EQ(r.width, 420.0f);
    EXPECT_FLOAT_EQ(r.height, 130.0f);
}

// A sliced quad is a grid of 4 by 4 vertices, with the borders kept at their pixel size and the
// middle stretched. That gives 16 vertices and nine cells of 6 indices, 54 in all.
TEST_F(GUILayerTest, SlicedQuadSnapsToPixelsAndMapsTheBordersOntoTheTexture)
{
    GUITexture* element = AddElement(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    element->SetTexture(NewTexture(64, 32));
    // The order is left, right, top, bottom. The bottom border applies at the low y edge, and so
    // decides the second row.
    element->SetBorders(4, 6, 8, 2);
    element->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    device.ClearLog();
    element->DrawSlicedQuad(Rectf(10.4f, 20.5f, 100.0f, 50.0f));
    ASSERT_EQ(device.GetDraws().size(), 1u);
    const RecordedDraw& draw = device.GetDraws()[0];
    ASSERT_EQ(draw.vertexCount, 16u);
    ASSERT_EQ(draw.indexCount, 54u);
    const std::vector<GUIQuadVertex> v = VerticesOf(draw);
    // The x edges 10.4 and 110.4 snap to 10 and 110, and the borders are measured from there: 10 +
    // 4 and 110 - 6. The u values divide by the texture width: 4 / 64 = 0.0625 and (64 - 6) / 64 =
    // 0.90625.
    const float columns[4] = {10, 14, 104, 110}, us[4] = {0, 0.0625f, 0.90625f, 1};
    // The y edges 20.5 and 70.5 snap up to 21 and 71, then 21 + 2 and 71 - 8 give the inner rows.
    // The v values are 2 / 32 and (32 - 8) / 32.
    const float rows[4] = {21, 23, 63, 71}, vs[4] = {0, 0.0625f, 0.75f, 1};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const GUIQuadVertex& vertex = v[size_t(row * 4 + column)];
            EXPECT_EQ(vertex.x, columns[column]);
            EXPECT_EQ(vertex.y, rows[row]);
            EXPECT_FLOAT_EQ(vertex.u, us[column]);
            EXPECT_FLOAT_EQ(vertex.v, vs[row]);
            EXPECT_EQ(vertex.color, ColorRGBA32(255, 0, 0, 255).GetUInt32());
        }
    // The first cell joins vertices 0 and 1 with 4 and 5 in the row above; the last cell ends at
    // vertex 15. Both use the same winding.
    EXPECT_EQ(std::vector<uint16_t>(draw.indices.begin(), draw.indices.begin() + 6),
              (std::vector<uint16_t>{0, 4, 1, 1, 4, 5}));
    EXPECT_EQ(std::vector<uint16_t>(draw.indices.end() - 6, draw.indices.end()),
              (std::vector<uint16_t>{10, 14, 11, 11, 14, 15}));
    // Edges at 2.5, -0.5 and -0.6 snap to 3, 0 and -1.
    device.ClearLog();
    element->SetBorders(0, 0, 0, 0);
    // Halves round up, also below zero, as 2.5 and -0.5 show. The edges are snapped, not the size:
    // the right edge is 2.5 - 3 = -0.5. A negative width is kept, so the right-hand vertices lie
    // left of the first one.
    element->DrawSlicedQuad(Rectf(2.5f, -0.6f, -3.0f, 0.1f));
    const std::vector<GUIQuadVertex> snapped = VerticesOf(device.GetDraws()[0]);
    EXPECT_EQ(snapped[0].x, 3.0f);
    EXPECT_EQ(snapped[3].x, 0.0f);
    EXPECT_EQ(snapped[0].y, -1.0f);
    // Vertex 12 starts the last row, whose edge is -0.6 + 0.1 = -0.5.
    EXPECT_EQ(snapped[12].y, 0.0f);
    // No dynamic chunk: nothing drawn, nothing logged.
    device.ClearLog();
    device.SetFailDynamicVBOChunks(true);
    element->DrawSlicedQuad(Rectf(0, 0, 10, 10));
    // Switched back before the check, so the failure mode does not leak into later drawing.
    device.SetFailDynamicVBOChunks(false);
    EXPECT_TRUE(device.GetDraws().empty());
}

TEST_F(GUILayerTest, TextureDrawsUseFourVerticesUntilABorderIsSet)
{
    Texture2D* texture = NewTexture(16, 16);
    device.ClearLog();
    DrawGUITexture(Rectf(0, 0, 10, 10), texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(1, 2, 3, 4), nullptr);
    // A single border of 1 is enough to switch from the plain quad to the full sliced grid.
    DrawGUITexture(Rectf(0, 0, 10, 10), texture, Rectf(0, 0, 1, 1), 0, 0, 1, 0, ColorRGBA32(1, 2, 3, 4), nullptr);
    ASSERT_EQ(device.GetDraws().size(), 2u);
    EXPECT_EQ(device.GetDraws()[0].vertexCount, 4u);
    EXPECT_EQ(device.GetDraws()[0].indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    EXPECT_EQ(device.GetDraws()[1].vertexCount, 16u);
    EXPECT_EQ(device.GetDraws()[1].indexCount, 54u);
    LogCapture capture;
    DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(1, 2, 3, 4), nullptr);
    // The whole message list is compared, so a null texture must log exactly this and nothing
    // else.
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"DrawGUITexture: texture is null"});
}

TEST_F(GUILayerTest, PaddedTexturesOnDevicesWithoutNonPowerOfTwoGetTheirScale)
{
    // Set before the texture is made, because the padded size is settled when the texture is
    // initialised.
    GetGraphicsCaps().npotTextures = kNPOTNone;
    Texture2D* texture = NewTexture(100, 60);
    ASSERT_EQ(texture->GetGLWidth(), 128);
    ASSERT_EQ(texture->GetGLHeight(), 64);
    GUITexture* element = AddElement(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    element->SetTexture(texture);
    const ShaderPropertySheet* sheet = element->GetPropertySheet();
    ASSERT_NE(sheet, nullptr);
    const int32_t st = sheet->FindVectorIndex(ShaderPropertyName("_MainTex_ST").GetID());
    ASSERT_GE(st, 0);
    // The scale is the used part of the padded texture: 100 / 128 = 0.78125 and 60 / 64 = 0.9375,
    // with no offset.
    EXPECT_EQ(sheet->GetVectorValue(st), Vector4f(0.78125f, 0.9375f, 0.0f, 0.0f));
}

namespace
{
// Only the colour and one border: the other fields keep their defaults.
struct PartialGUITexture
{
    ColorRGBAf color{0.1f, 0.2f, 0.3f, 0.4f};
    int32_t left = 7;
    // Reports the real component's type name, so the partial layout passes for stored GUITexture
    // data.
    static const char* GetTypeString() { return "GUITexture"; }
    template<class T> void Transfer(T& transfer)
    {
        // The colour is transferred through a local copy in its stored form. This serves writing;
        // a value read into the copy would not reach the color field.
        StoredColorRGBAf stored{color};
        transfer.Transfer(stored, "m_Color");
        transfer.Transfer(left, "m_LeftBorder");
    }
};
}

// Covers three things: a written element reads back the same, the stored fields come in a fixed
// order, and data that lacks fields leaves those at their defaults.
TEST(GUITextureStoredForm, ReadsGiveTheWrittenElementAndMissingFieldsKeepTheDefaults)
{
    RegisterBasicTypeConversions();
    ManagerHandle<GUITexture> element;
    element->SetPixelInset(Rectf(1.0f, 2.0f, 3.0f, 4.0f));
    element->SetBorders(1, 2, 3, 4);
    element->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    ExpectReadsReproduceWrite(*element);
    TypeTree tree;
    GenerateTypeTree(*element, tree, 0);
    TypeTreeIterator field = tree.Root().Children();
    // Skips whatever fields come ahead of the element's own. The loop relies on m_Texture being
    // present.
    while (std::string(field.GetName()) != "m_Texture")
        field = field.Next();
    const char* const names[] = {"m_Texture", "m_Color", "m_PixelInset", "m_LeftBorder",
                                 "m_RightBorder", "m_TopBorder", "m_BottomBorder"};
    for (const char* name : names)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(name, field.GetName());
        field = field.Next();
    }
    // Nothing may follow the last name, so a new stored field has to be added to the list above.
    EXPECT_TRUE(field.IsNull());

    PartialGUITexture stored;
    ManagerHandle<GUITexture> read;
    ReadOlderLayout(stored, *read);
    EXPECT_EQ(read->GetColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(read->GetLeftBorder(), 7);
    // Neither this border nor the inset is in the partial data, so both show the default of zero.
    // The left border and the colour do come from it.
    EXPECT_EQ(read->GetRightBorder(), 0);
    EXPECT_EQ(read->GetPixelInset(), Rectf(0.0f, 0.0f, 0.0f, 0.0f));
}
