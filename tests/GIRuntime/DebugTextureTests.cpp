// GI debug textures and the GI texture overlay: texture sizes and contents
// per type (atlas rectangles of the system), the drawing on a
// recording device with test debug shaders (fit, frame and texture
// viewports, bounds lines, decode values), and the overlay's selection,
// texture key and auto cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/GI/Enlighten/GIDebugTextures.h"
#include "Runtime/GI/Enlighten/GIOverlay.h"
#include "Runtime/GI/Enlighten/MetaPass.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "tests/GIRuntime/GIRuntimeTestSupport.h"

void UseGIDebugDrawingDevice(bool withShaders);
Material* MakeGIMetaTestMaterial(bool metaPass, uint32_t lightmapFlags);
void DropGIMetaTestShaders();
void DropGIDebugDrawingDevice();
// One string per device call with its arguments, such as "SetViewport(4, 4, 1016, 509)". The tests
// compare these strings exactly, so the number format is part of what they check.
std::vector<std::string> GIDebugDrawingLog();
void ClearGIDebugDrawingLog();

namespace
{
using namespace giruntime;

// A fixed screen size, from which the viewport numbers expected below are worked out.
class GIDebugScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 1024; }
    int32_t GetHeight() const override { return 768; }
};

ScreenManager* MakeGIDebugScreen()
{
    return TAVIX_NEW(GIDebugScreen, kMemManager)();
}

// At file scope because the time source is a plain function pointer, which can't carry state of
// its own.
double s_GIDebugClock = 0.0;
double GIDebugClock()
{
    return s_GIDebugClock;
}

std::vector<std::string> GIDebugLogLines(const std::string& prefix)
{
    std::vector<std::string> lines;
    // rfind from position 0 matches only at the start of the line. A prefix may include the first
    // argument, as "ImmediateBegin(3" does, to pick calls of one mode.
    for (const std::string& line : GIDebugDrawingLog())
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

class DebugTextureTest : public GIRuntimeTest
{
protected:
    void SetUp() override
    {
        // The base class goes first; its lighting device is then exchanged for the one that
        // records drawing.
        GIRuntimeTest::SetUp();
        DropLightingTestDevice();
        UseGIDebugDrawingDevice(true);
        SetScreenManagerFactory(&MakeGIDebugScreen);
        InitScreenManager();
        // The overlay is global, so it is made anew to clear the index, texture and settings an
        // earlier test left.
        DestroyGIOverlay();
        CreateGIOverlay();
        s_GIDebugClock = 0.0;
    }
    void TearDown() override
    {
        // The clock goes first, so that nothing later in the teardown reads the test's time.
        SetTimeSinceStartupSource(nullptr);
        DestroyGIOverlay();
        CreateGIOverlay();
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        // Only the meta pass test fills these hooks; clearing them here keeps them from reaching
        // other tests.
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        DropGIMetaTestShaders();
        DropGIDebugDrawingDevice();
        // Puts back the device that SetUp dropped, before the base class's own teardown runs.
        UseLightingTestDevice();
        GIRuntimeTest::TearDown();
    }
    // A system of n x n points (output n x n) at the offset of a 64 atlas.
    void AddGridSystem(uint64_t i, int32_t n, int32_t x, int32_t y)
    {
        GIDataWriter::SyntheticSystem system;
        system.pointsPerSide = n;
        // The GUID is the same value as the input hash, so the tests can look the system up by
        // InputHash(i).
        system.guid = Geo::GeoGuid{InputHash(i).u64[0], InputHash(i).u64[1]};
        // Only the first system adds an atlas. Later ones share atlas 0 and differ in their
        // offset.
        if (Mapping().m_SystemAtlases.empty())
            AddAtlas(64, MakeHash(1, 9), 0);
        AddSystem(i, 0, x, y, system);
    }
};

TEST_F(DebugTextureTest, TexturesOfEachTypeHaveTheirSizesAndReadTheSystemsAtlasRectangle)
{
    AddGridSystem(1, 3, 0, 0);   // 9 input points
    AddGridSystem(2, 16, 16, 8); // output 16 x 16
    AddGridSystem(3, 16, 56, 56); // its rectangle runs past the atlas
    Sync();
    ASSERT_EQ(Runtime().GetSystemCount(), 3u);

    int32_t w = 0, h = 0;
    // Type 7 stores one texel per input point in rows of 3. Nine points give 9 / 3 + 1 = 4 rows,
    // so 12 texels of which the last 3 are unused and stay transparent.
    ASSERT_TRUE(GetDebugTextureSize(InputHash(1), 7, w, h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 4) << "trunc(9 / 3 + 1)";
    Texture2D* points = Runtime().CreateDebugTexture(InputHash(1), 7);
    ASSERT_NE(points, nullptr);
    std::vector<ColorRGBA32> texels(12);
    ASSERT_TRUE(points->GetPixels32(0, 0, 3, 4, 0, texels.data(), 0));
    for (int i = 9; i < 12; ++i)
        EXPECT_EQ(texels[size_t(i)].a, 0) << "past the last point: " << i;
    EXPECT_EQ(texels[0].a, 255);
    // These types give no texture even though the system exists.
    for (int32_t type : {5, 6, 8})
        EXPECT_EQ(Runtime().CreateDebugTexture(InputHash(1), type), nullptr) << type;

    // Irradiance: the system's rectangle of atlas texture 0.
    Texture2D* atlas = Runtime().FindAtlasTexture(RadiosityHash(2), 0);
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->GetDataWidth(), 64);
    const ColorRGBAf marker(1.0f, 0.0f, 0.0f, 1.0f);
    // Marks the corner of system 2's rectangle. It must come out as texel (0, 0) of that system's
    // own texture, which shows that the offset is applied.
    atlas->SetPixels(16, 8, 1, 1, 1, &marker, 0, 0);
    // The corner of system 3's rectangle lies inside the atlas, but 56 + 16 = 72 is past its 64
    // texels.
    atlas->SetPixels(56, 56, 1, 1, 1, &marker, 0, 0);
    Texture2D* irradiance = Runtime().CreateDebugTexture(InputHash(2), 3);
    ASSERT_NE(irradiance, nullptr);
    EXPECT_EQ(irradiance->GetName(), std::string("Tavix GI textype:3 (16x16)"));
    ColorRGBA32 first;
    ASSERT_TRUE(irradiance->GetPixels32(0, 0, 1, 1, 0, &first, 0));
    EXPECT_EQ(first.r, 255);

    EXPECT_EQ(Runtime().CreateDebugTexture(InputHash(3), 3), nullptr)
        << "a rectangle past the atlas has no atlas texture: nothing is read";
    EXPECT_EQ(Runtime().CreateDebugTexture(InputHash(9), 3), nullptr) << "no such system";
}

TEST_F(DebugTextureTest, TheTextureFitsTheScreenInsideItsFrame)
{
    struct FitCase
    {
        int32_t textureWidth, textureHeight, width, height;
    };
    // A border of 5 pixels on each side leaves 1014 x 758. The wide texture is limited by width,
    // 1014 * 32 / 64 = 507; the tall one by height, 758 * 32 / 64 = 379.
    for (const FitCase& c : {FitCase{64, 32, 1014, 507}, FitCase{32, 64, 379, 758}})
    {
        int32_t w = 0, h = 0;
        GetGIDebugTextureFit(1024, 768, c.textureWidth, c.textureHeight, 1.0f, w, h);
        EXPECT_EQ(w, c.width) << c.textureWidth;
        EXPECT_EQ(h, c.height) << c.textureWidth;
    }
    Texture2D* texture = CreateGITexture(64, 32, 3, "shown");
    ASSERT_NE(texture, nullptr);
    // Sets a known viewport to be restored, and does so before the log is cleared, so this call
    // isn't among those compared.
    GetGfxDevice().SetViewport(RectInt(0, 0, 1024, 768));
    ClearGIDebugDrawingLog();
    DrawGIDebugTexture(texture, 1, nullptr, 3, 1.0f);
    // The frame comes first, one pixel larger on each side than the texture: from 4 instead of 5,
    // and 1016 x 509 instead of 1014 x 507. The texture is then drawn over it, which leaves a thin
    // border.
    EXPECT_EQ(GIDebugLogLines("SetViewport"),
              (std::vector<std::string>{"SetViewport(4, 4, 1016, 509)", "SetViewport(5, 5, 1014, 507)",
                                        "SetViewport(0, 0, 1024, 768)"}));
    EXPECT_EQ(GIDebugLogLines("ImmediateBegin").size(), 2u) << "the frame quad and the texture quad";
    EXPECT_EQ(GetGfxDevice().GetViewport().width, 1024) << "put back";

    const Vector4f decode2 = GetGIDebugDecodeValues(2), decode3 = GetGIDebugDecodeValues(3),
                   decode1 = GetGIDebugDecodeValues(1);
    EXPECT_EQ(decode2.x, 97.0f);
    EXPECT_EQ(decode3.x, 5.0f);
    EXPECT_EQ(decode1.x, -1.0f);
    EXPECT_EQ(decode1.y, 1.0f);
}

TEST_F(DebugTextureTest, BoundsAreTwelveLinesOfTheEnlargedBoxBottomFaceFirst)
{
    ClearGIDebugDrawingLog();
    // Centre and half size. The box is enlarged by 1 percent, so the corners lie at 1.01, 2.02 and
    // 3.03.
    DrawGIDebugBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)));
    EXPECT_EQ(GIDebugLogLines("ImmediateBegin(3").size(), 6u) << "two faces, then each vertical edge";
    const std::vector<std::string> vertices = GIDebugLogLines("ImmediateVertex");
    // Eight vertices for each of the two faces and two for each of the four vertical edges: 8 + 8
    // + 8 = 24, or twelve lines.
    ASSERT_EQ(vertices.size(), 24u);
    EXPECT_EQ(vertices[0], "ImmediateVertex(-1.01, -2.02, -3.03)");
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(vertices[size_t(i)].find(", -2.02, "), std::string::npos) << "bottom face: " << vertices[size_t(i)];
    // The last vertical edge ends at the top, above the corner where the bottom face turned for
    // the last time.
    EXPECT_EQ(vertices[23], "ImmediateVertex(-1.01, 2.02, 3.03)");
}

TEST_F(DebugTextureTest, WithoutTheDebugShadersNothingIsDrawn)
{
    // Exchanges the fixture's device for one without the shaders; TearDown drops this one in the
    // same way.
    DropGIDebugDrawingDevice();
    UseGIDebugDrawingDevice(false);
    // A valid texture, so the empty log can only be due to the shaders.
    Texture2D* texture = CreateGITexture(8, 8, 3, "shown");
    DrawGIDebugBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    DrawGIDebugTexture(texture, 1, nullptr, 3, 1.0f);
    EXPECT_TRUE(GIDebugLogLines("ImmediateBegin").empty());
}

TEST_F(DebugTextureTest, TheOverlayStepsRoundItsRenderersAndKeepsItsTextureWhileTheKeyHolds)
{
    GIOverlay& overlay = GIOverlay::Get();
    AddGridSystem(1, 16, 0, 0);
    Sync();
    ClearGIDebugDrawingLog();
    GIOverlay::DrawAfterCamera();
    EXPECT_EQ(static_cast<Texture2D*>(overlay.m_Texture), nullptr) << "the initial state makes nothing";
    EXPECT_TRUE(GIDebugDrawingLog().empty());

    // Five renderers of system 1 (any objects stand in for them).
    std::vector<Texture2D*> renderers;
    for (int i = 0; i < 5; ++i)
    {
        renderers.push_back(CreateGITexture(1, 1, 0, "renderer"));
        EnlightenRendererInformation entry;
        // The entry holds just an instance ID, which is why a small texture can take a renderer's
        // place.
        entry.renderer = renderers.back()->GetInstanceID();
        entry.systemId = 0;
        Mapping().m_Renderers.push_back(entry);
    }
    struct StepCase
    {
        int32_t from, step, to;
    };
    // Steps wrap in both directions over five entries: 4 + 1 gives 0, 2 + 5 gives 2, and 0 - 7
    // gives 3. The last needs more than C++'s % operator, which would return -2.
    for (const StepCase& c : {StepCase{4, 1, 0}, StepCase{0, -7, 3}, StepCase{2, 5, 2}})
    {
        overlay.m_Index = c.from;
        overlay.Step(c.step);
        EXPECT_EQ(overlay.m_Index, c.to) << c.from << " + " << c.step;
        EXPECT_EQ(overlay.m_InstanceID, renderers[size_t(c.to)]->GetInstanceID());
        EXPECT_EQ(overlay.m_SystemHash, InputHash(1));
    }

    GIOverlay::DrawAfterCamera();
    Texture2D* shown = overlay.m_Texture;
    ASSERT_NE(shown, nullptr);
    // Kept as an ID because the texture is destroyed further down and its pointer can't be used
    // after that.
    const InstanceID first = shown->GetInstanceID();
    // A value set by the test, so that a draw which changes the filter and forgets to restore it
    // would be noticed.
    shown->SetFilterMode(1);
    GIOverlay::DrawAfterCamera();
    EXPECT_EQ(overlay.m_Texture.GetInstanceID(), first) << "same key, same texture";
    EXPECT_EQ(shown->GetSettings().m_FilterMode, 1) << "its filter mode is put back";
    // The texture type is part of the key, so the next draw has to make a new texture.
    overlay.m_TextureType = 1;
    GIOverlay::DrawAfterCamera();
    EXPECT_NE(overlay.m_Texture.GetInstanceID(), first);
    EXPECT_EQ(InstanceIDToObject(first), nullptr) << "the old texture is destroyed";
}

TEST_F(DebugTextureTest, AutoCycleStepsAtOnceAndThenAfterEachInterval)
{
    SetTimeSinceStartupSource(&GIDebugClock);
    AddGridSystem(1, 4, 0, 0);
    Sync();
    for (int i = 0; i < 3; ++i)
    {
        EnlightenRendererInformation entry;
        entry.renderer = CreateGITexture(1, 1, 0, "renderer")->GetInstanceID();
        Mapping().m_Renderers.push_back(entry);
    }
    GIOverlay& overlay = GIOverlay::Get();
    overlay.m_AutoCycle = true;
    // Any time above 0 triggers the first step. The next one is then due at 0.5 + 2 = 2.5.
    s_GIDebugClock = 0.5;
    GIOverlay::DrawAfterCamera();
    EXPECT_EQ(overlay.m_Index, 1) << "the next-cycle time starts at 0";
    EXPECT_DOUBLE_EQ(overlay.m_NextCycleTime, 2.5);
    // At exactly 2.5 nothing happens yet: the time has to be past the due time, not equal to it.
    for (const double t : {1.0, 2.5})
    {
        s_GIDebugClock = t;
        GIOverlay::DrawAfterCamera();
        EXPECT_EQ(overlay.m_Index, 1) << t;
    }
    s_GIDebugClock = 2.6;
    GIOverlay::DrawAfterCamera();
    EXPECT_EQ(overlay.m_Index, 2);
    // Pausing wins over a due time that has long passed at 10.0.
    overlay.m_Paused = true;
    s_GIDebugClock = 10.0;
    GIOverlay::DrawAfterCamera();
    EXPECT_EQ(overlay.m_Index, 2) << "paused";
}
TEST_F(DebugTextureTest, TheMetaPassDrawsAMeshRenderersMaterialsThroughTheirMetaPassesOfTheAskedKind)
{
    // The meta pass reaches mesh data through these hooks, so they must be set before the first
    // draw.
    Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(positions, 3);
    // A single triangle is enough, as the test counts draws and not pixels.
    const uint32_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0));
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(Object::Produce(ClassID(23), 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(renderer, nullptr);
    renderer->SetSharedMesh(mesh);
    renderer->SetMaterialCount(3);
    renderer->SetMaterial(MakeGIMetaTestMaterial(true, 1), 0);  // real-time emissive
    renderer->SetMaterial(MakeGIMetaTestMaterial(true, 2), 1);  // baked emissive
    renderer->SetMaterial(MakeGIMetaTestMaterial(false, 1), 2); // no META pass, nor has the default material here
    dynamic_array<GIRendererRecord> records(kMemTempAlloc);
    // The first vector is the scale and offset expected in the shader parameter at the end of the
    // test; its 0.5 can't be confused with the 1 of the second.
    records.push_back(GIRendererRecord{renderer->GetInstanceID(), Vector4f(0.5f, 0.5f, 0.25f, 0), Vector4f(1, 1, 0, 0)});
    GIRendererRecord unknown;
    unknown.instanceID = mesh->GetInstanceID(); // not a renderer: draws nothing
    records.push_back(unknown);

    struct MetaCase
    {
        GIImageKind kind;
        uint32_t flags;
        size_t draws;
    };
    // Albedo draws both materials that have a META pass. For emission the flags choose by the
    // material's kind: 2 lets one through, and 6, which is 2 + 4, lets both through.
    for (const MetaCase& c : {MetaCase{kGIImageAlbedo, kGIMetaAlbedo, 2}, MetaCase{kGIImageEmission, 2, 1},
                              MetaCase{kGIImageEmission, 6, 2}})
    {
        // Cleared for each case, so the draws counted belong to that case alone.
        ClearGIDebugDrawingLog();
        DrawGIMetaPass(c.flags, records, c.kind);
        EXPECT_EQ(GIDebugLogLines("DrawBuffers").size(), c.draws) << c.kind << " / " << c.flags;
    }
    EXPECT_EQ(GetGfxDevice().GetBuiltinParamValues().GetVectorParam(kShaderVecDynamicLightmapST).x, 0.5f);
    // The mesh's buffers belong to this test's device.
    Object::DestroySingleObject(renderer);
    Object::DestroySingleObject(mesh);
}
} // namespace
