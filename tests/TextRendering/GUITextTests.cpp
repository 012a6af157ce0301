/*
 * Draws GUIText through a recording graphics device and checks where its vertices land, which font
 * and material it picks, and whether its fields come back from three kinds of read. The fixture
 * swaps in process-wide state: the graphics device, the mesh draw hooks, the built-in font source
 * and the text mesh cache. A recorded draw becomes a screen position only when combined with the
 * view matrix saved for it. Set-up and clean-up therefore depend on their order, since cached
 * meshes, objects and the device refer to one another.
 */
#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/TextRendering/FontEngine.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Shaders/Assets/ShaderAssetTestSupport.h"
#include "tests/TextRendering/TextTestSupport.h"

namespace
{
// The built-in font source is a plain function that carries no state, so the font it answers with
// lives here. Null means there is no built-in font, which is how a test starts until it assigns
// one.
Font* s_GUITextBuiltin = nullptr;
Font* BuiltinSource()
{
    return s_GUITextBuiltin;
}

// Keeps the view matrix in force at each draw, where the text's placement
// ends up (the scope restores it afterwards).
class ViewRecordingDevice : public RecordingGfxDevice
{
public:
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& bindings) override
    {
        // Pushed on each call so that views[d] belongs to draw d of GetDraws(). The fixture
        // indexes both with the same number, and a draw that skipped this step would pair later
        // draws with the wrong matrix.
        views.push_back(GetViewMatrix());
        RecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, bindings);
    }
    std::vector<Matrix4x4f> views;
};
}

class GUITextTest : public TextTest
{
protected:
    void SetUp() override
    {
        // The base notes which objects are alive before anything else is made. What is created
        // above this call would not count as the test's own and would outlive it.
        TextTest::SetUp();
        TextMeshCache::Clear();
        m_SavedDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&device);
        Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
        shader = MakeShaderAsset("Shader \"Test/Text\" { SubShader { " + CompiledPass(0, 1) + "} }",
                                 {TestProgram{}, TestProgram{}});
        material = Material::CreateFromShader(shader.get(), 0);
        font = NewBakedTestFont();
        font->SetMaterial(PPtr<Material>(material));
        s_GUITextBuiltin = nullptr;
        // Installed while the font behind it is still null, so tests that never set one see a
        // missing built-in font.
        SetBuiltinFontSource(&BuiltinSource);
        go = CreateGameObjectWithComponents("Label", "Transform", "GUIText", nullptr);
        text = static_cast<GUIText*>(go->QueryComponent(kClassGUIText));
        ASSERT_NE(text, nullptr);
        text->SetFont(PPtr<Font>(font));
    }
    void TearDown() override
    {
        // Entries are dropped while the meshes they refer to still exist, before the base destroys
        // the test's objects.
        TextMeshCache::Clear();
        SetBuiltinFontSource(nullptr);
        s_GUITextBuiltin = nullptr;
        // The clean-up below destroys the shader with everything else made here.
        (void)shader.release();
        TextTest::TearDown();
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        // The device goes back last, so objects destroyed by the base clean-up are still released
        // with the recording device in place.
        SetGfxDevice(m_SavedDevice);
    }

    // The leftmost drawn x in pixels, over the vertices the indices draw.
    float LeftmostDrawnX() const
    {
        // With no draws, or draws without indices, FLT_MAX is returned, which no expected position
        // equals.
        float left = FLT_MAX;
        for (size_t d = 0; d < device.GetDraws().size(); ++d)
        {
            const RecordedDraw& draw = device.GetDraws()[d];
            for (uint16_t index : draw.indices)
            {
                Vector3f p;
                // The position is read as the first three floats of the vertex. Copying the bytes
                // avoids assuming that the raw vertex data is aligned for a Vector3f.
                std::memcpy(&p, draw.vertices.data() + size_t(index) * draw.stride, sizeof(p));
                // Mesh vertices are relative to the text block, and the placement is in the view
                // matrix, so the two must be combined to get pixels.
                left = std::min(left, device.views[d].MultiplyPoint3(p).x);
            }
        }
        return left;
    }

    ViewRecordingDevice device;
    GfxDevice* m_SavedDevice = nullptr;
    ShaderAssetPtr shader;
    Material* material = nullptr;
    Font* font = nullptr;
    GameObject* go = nullptr;
    GUIText* text = nullptr;
};

TEST_F(GUITextTest, CentredLinesUnderAnUpperLeftAnchorStartAtThePosition)
{
    // With 6 pixels per character the lines are 12 and 24 wide. Centring moves the short one to
    // 106, so the leftmost ink is the long line at 100.
    text->SetText("ab\nabcd");
    text->SetAlignment(1);
    text->SetAnchor(0);
    text->SetPixelOffset(Vector2f(100.0f, 50.0f));
    text->RenderGUIElement(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    ASSERT_EQ(device.GetDraws().size(), 1u);
    EXPECT_FLOAT_EQ(LeftmostDrawnX(), 100.0f);

    // The rectangle is 4 x 6 = 24 wide and 2 x 12 = 24 high. Its y is the lower edge with y
    // pointing up: the text hangs from 50, so it ends at 50 - 24 = 26.
    const Rectf rect = text->GetScreenRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    EXPECT_FLOAT_EQ(rect.x, 100.0f);
    EXPECT_FLOAT_EQ(rect.width, 24.0f);
    EXPECT_FLOAT_EQ(rect.height, 24.0f);
    EXPECT_FLOAT_EQ(rect.y, 26.0f);
}

TEST_F(GUITextTest, EmptyTextDrawsNothingAndCoversNothing)
{
    text->SetText("");
    text->RenderGUIElement(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    EXPECT_TRUE(device.GetDraws().empty());
    const Rectf rect = text->GetScreenRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    EXPECT_EQ(rect.width, 0.0f);
    EXPECT_EQ(rect.height, 0.0f);
    // Empty text returns before a mesh is requested, so neither the draw nor the rectangle leaves
    // an entry in the cache.
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 0);
}

TEST_F(GUITextTest, MissingFontAndMaterialFallBackToTheFontsAndTheBuiltIn)
{
    // The text has a font but no material of its own here, so the answer comes from the font.
    EXPECT_EQ(text->GetMaterial(), material);

    Font* builtin = NewBakedTestFont();
    Material* builtinMaterial = Material::CreateFromShader(shader.get(), 0);
    builtin->SetMaterial(PPtr<Material>(builtinMaterial));
    s_GUITextBuiltin = builtin;
    // A null font sends both look-ups to the built-in font.
    text->SetFont(PPtr<Font>());
    Font* usedFont = nullptr;
    Material* usedMaterial = nullptr;
    text->GetFontAndMaterial(usedFont, usedMaterial);
    EXPECT_EQ(usedFont, builtin);
    EXPECT_EQ(usedMaterial, builtinMaterial);

    // A font without a material of its own takes the built-in font's.
    Font* bare = NewBakedTestFont();
    text->SetFont(PPtr<Font>(bare));
    text->GetFontAndMaterial(usedFont, usedMaterial);
    EXPECT_EQ(usedFont, bare);
    EXPECT_EQ(usedMaterial, builtinMaterial);
    // Its own material wins over every default.
    Material* own = Material::CreateFromShader(shader.get(), 0);
    text->SetMaterial(own);
    EXPECT_EQ(text->GetMaterial(), own);
}

TEST_F(GUITextTest, WithoutAnyFontNothingIsDrawnAndTheReasonIsLogged)
{
    text->SetFont(PPtr<Font>());
    text->SetText("ab");
    {
        // The capture has its own scope so that it has ended before the second one below starts.
        LogCapture log;
        text->RenderGUIElement(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        EXPECT_TRUE(log.Contains("Couldn't load default font!"));
    }
    EXPECT_TRUE(device.GetDraws().empty());

    // The text's font is still null, so the look-up now reaches a built-in font and fails one step
    // later, at its material, with a different message.
    s_GUITextBuiltin = NewBakedTestFont();  // no material
    LogCapture log;
    EXPECT_EQ(text->GetMaterial(), nullptr);
    EXPECT_TRUE(log.Contains("Couldn't load default font material!"));
}

TEST_F(GUITextTest, ACachedLabelDrawsWithoutAllocating)
{
    text->SetText("Score 1234");
    const Rectf camera(0.0f, 0.0f, 640.0f, 480.0f);
    text->RenderGUIElement(camera);
    device.SetLogging(false);
    // The device appends a matrix on every draw, and a growing vector could allocate inside the
    // measured call. Room for 16 covers the three draws made here.
    device.views.reserve(16);
    // An unmeasured draw with the new device settings, so that one-time work is done before the
    // count is taken.
    text->RenderGUIElement(camera);
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    text->RenderGUIElement(camera);
    EXPECT_EQ(GetMemoryManager().GetHeapAllocationCount(), before);
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 1);
}

TEST_F(GUITextTest, DefaultsAndEveryFieldSurviveTheThreeReads)
{
    GUIText* fresh = static_cast<GUIText*>(Object::Produce(kClassGUIText, kInstanceIDNone, kMemBaseObject,
                                                           kCreateObjectDefault));
    fresh->Reset();
    EXPECT_TRUE(fresh->GetPixelCorrect());
    EXPECT_TRUE(fresh->GetRichText());
    EXPECT_FLOAT_EQ(fresh->GetTabSize(), 4.0f);
    EXPECT_FLOAT_EQ(fresh->GetLineSpacing(), 1.0f);
    EXPECT_EQ(fresh->GetColor(), ColorRGBA32(255, 255, 255, 255));

    // The values from here on differ from the defaults checked above, so a field that a read skips
    // shows up as a mismatch.
    text->SetText("H\xC3\xA9llo");  // 6 bytes, padded to 4 after it
    text->SetAnchor(7);
    text->SetAlignment(2);
    text->SetPixelOffset(Vector2f(3.0f, -2.0f));
    text->SetLineSpacing(1.5f);
    text->SetTabSize(8.0f);
    text->SetMaterial(material);
    text->SetFontSize(21);
    text->SetFontStyle(3);
    text->SetColor(ColorRGBA32(1, 2, 3, 4));
    text->SetPixelCorrect(false);
    text->SetRichText(false);
    const std::vector<uint8_t> bytes = WriteBytes(*text, "GUIText");
    TypeTree tree;
    GenerateTypeTree(*text, tree, 0);
    for (int kind = 0; kind < 3; ++kind)
    {
        // Back to defaults before each read. Otherwise the values left by the previous kind would
        // hide a field that this one fails to read.
        fresh->Reset();
        if (kind == 0)
            EXPECT_EQ(ReadBytes<BinaryRead>(bytes, *fresh), bytes.size());
        else if (kind == 1)
        {
            // The swap works in place, so it gets a copy and the original bytes stay intact for
            // the next kind.
            std::vector<uint8_t> swapped = bytes;
            EXPECT_EQ(SwapStreamByTree(swapped, tree.Root(), 0), bytes.size());
            ReadBytes<BinaryReadSwapped>(swapped, *fresh);
        }
        else
        {
            VectorCacheReader source(bytes, 7168);
            VersionedRead transfer;
            // The first call supplies the layout the data was written with, the second the data
            // itself. The same type tree serves both sides, so this read must reproduce the fields
            // unchanged.
            transfer.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
            TransferObjectVersioned(*fresh, transfer);
        }
        EXPECT_EQ(std::string(fresh->GetText().c_str()), "H\xC3\xA9llo") << kind;
        EXPECT_EQ(fresh->GetAnchor(), 7) << kind;
        EXPECT_EQ(fresh->GetAlignment(), 2) << kind;
        EXPECT_FLOAT_EQ(fresh->GetPixelOffset().y, -2.0f) << kind;
        EXPECT_FLOAT_EQ(fresh->GetLineSpacing(), 1.5f) << kind;
        EXPECT_FLOAT_EQ(fresh->GetTabSize(), 8.0f) << kind;
        // The font was assigned by the fixture's set-up and not in this test, but it is written
        // and read with the rest.
        EXPECT_EQ(fresh->GetFont(), PPtr<Font>(font)) << kind;
        EXPECT_EQ(fresh->GetMaterialPPtr(), PPtr<Material>(material)) << kind;
        EXPECT_EQ(fresh->GetFontSize(), 21) << kind;
        EXPECT_EQ(fresh->GetFontStyle(), 3) << kind;
        EXPECT_EQ(fresh->GetColor(), ColorRGBA32(1, 2, 3, 4)) << kind;
        EXPECT_FALSE(fresh->GetPixelCorrect()) << kind;
        EXPECT_FALSE(fresh->GetRichText()) << kind;
    }
    Object::DestroySingleObject(fresh);
}
