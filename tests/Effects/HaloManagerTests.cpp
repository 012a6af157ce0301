/*
 * Checks halos first as bare vertices and then as draws. The geometry tests pass a view-space halo
 * to WriteHaloVertices and look at its fade, shape and colour space. The fixture tests use the
 * shared HaloManager, which keeps world-space records, leaves out those the camera cannot show,
 * stores view positions for the rest and has jobs of up to 64 halos write them into one triangle
 * strip. The last tests cover the cases that draw nothing and the manager's place in the render
 * queue.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/RenderLoops/RenderNodeQueue.h"
#include "tests/Effects/EffectsTestSupport.h"

namespace
{
// One halo's 21 vertices as WriteHaloVertices writes them.
std::vector<EffectVertex> HaloStrip(const Vector3f& view, float size, uint8_t value, bool linear = false)
{
    // The braces zero the remaining fields; position, size and colour are what these tests vary.
    Halo halo{};
    halo.viewPosition = view;
    halo.size = size;
    halo.color = ColorRGBA32(value, value, value, value);
    std::vector<EffectVertex> out(HaloManager::kVerticesPerHalo);
    WriteHaloVertices(halo, linear, out.data());
    return out;
}

uint8_t RedOf(const EffectVertex& vertex)
{
    // Red is the lowest byte of the packed colour and alpha the highest.
    return uint8_t(vertex.color & 0xFF);
}
}

TEST(HaloGeometryTest, TheColourFadesInOverTheSecondRadiusInFrontOfTheCamera)
{
    struct Case
    {
        float viewZ;
        uint8_t expected;
    };
    // d = floor(-255 z / s - 255 + 0.5); channels times (d + 1) / 256.
    const Case cases[] = {{-1.0f, 0}, {-1.5f, 100}, {-1.99f, 197}, {-2.0f, 200}, {-7.0f, 200}};
    for (const Case& c : cases)
    {
        const std::vector<EffectVertex> strip = HaloStrip(Vector3f(0, 0, c.viewZ), 1.0f, 200);
        for (const EffectVertex& vertex : strip)
        {
            EXPECT_EQ(c.expected, RedOf(vertex)) << "z " << c.viewZ;
            EXPECT_EQ(c.expected, uint8_t(vertex.color >> 24)) << "alpha fades too, z " << c.viewZ;
        }
    }
    // The size scales the fade band.
    EXPECT_EQ(100, RedOf(HaloStrip(Vector3f(0, 0, -3.0f), 2.0f, 200)[0]));
}

TEST(HaloGeometryTest, AStripOfTwentyOneVerticesAroundThePulledInCentre)
{
    const std::vector<EffectVertex> strip = HaloStrip(Vector3f(0, 0, -5), 1.0f, 200);
    ASSERT_EQ(21u, strip.size());
    // C, C, L, C, BL, C, B, C, BR, C, R, C, TR, C, T, C, TL, C, L, C, C.
    const float rim[][4] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0}, {0, -1, 0.5f, 0}, {1, -1, 1, 0},
                            {1, 0, 1, 0.5f},  {1, 1, 1, 1},   {0, 1, 0.5f, 1}, {-1, 1, 0, 1}, {-1, 0, 0, 0.5f}};
    const int32_t rimIndex[] = {2, 4, 6, 8, 10, 12, 14, 16, 18};
    // These are the centre vertices, 12 beside the 9 on the rim. The centre is doubled at both
    // ends, so triangles joining one halo's strip to the next have no area, and many halos can
    // share one draw.
    for (int32_t i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20})
    {
        EXPECT_FLOAT_EQ(0.0f, strip[i].x) << i;
        EXPECT_FLOAT_EQ(0.0f, strip[i].y) << i;
        // The centre is 0.333 nearer the camera than the rim. The tolerance tells that from an
        // exact third, which would give -4.66667 and miss by 0.0003.
        EXPECT_NEAR(-4.667f, strip[i].z, 1e-5f) << i;
        EXPECT_FLOAT_EQ(0.5f, strip[i].u) << i;
        EXPECT_FLOAT_EQ(0.5f, strip[i].v) << i;
    }
    for (int32_t k = 0; k < 9; ++k)
    {
        const EffectVertex& v = strip[rimIndex[k]];
        EXPECT_FLOAT_EQ(rim[k][0], v.x) << k;
        EXPECT_FLOAT_EQ(rim[k][1], v.y) << k;
        EXPECT_FLOAT_EQ(-5.0f, v.z) << k;
        EXPECT_FLOAT_EQ(rim[k][2], v.u) << k;
        EXPECT_FLOAT_EQ(rim[k][3], v.v) << k;
    }
}

TEST(HaloGeometryTest, LinearColourSpaceFadesFirstThenConvertsToLinear)
{
    // The order shows in the result: 100 / 255 converts to about 0.127, while converting 200 first
    // and fading afterwards would give about 0.29.
    const EffectVertex vertex = HaloStrip(Vector3f(0, 0, -1.5f), 1.0f, 200, true)[0];
    // 200 fades to 100 first; 100 then goes to linear (alpha stays 100).
    const uint8_t expected = ConvertColorToRGBA32(ColorRGBAf(GammaToLinearSpace(100 / 255.0f), 0, 0, 0)).r;
    EXPECT_EQ(expected, RedOf(vertex));
    EXPECT_EQ(100, uint8_t(vertex.color >> 24));
}

TEST_F(EffectsTest, HandlesFollowTheLastRecordAndDeletingKeepsTheOrder)
{
    HaloManager& halos = GetHaloManager();
    EXPECT_EQ(1, halos.AddHalo());
    EXPECT_EQ(2, halos.AddHalo());
    EXPECT_EQ(3, halos.AddHalo());
    // Handle 3 is still on the last record, so the next one is 4. Unlike a flare slot, 2 is not
    // filled again, and a handle is not an index here: 3 sits at index 1.
    halos.DeleteHalo(2);
    halos.DeleteHalo(17);  // unknown: nothing
    // An update with an unknown handle must not add a record; the count of 3 below depends on it.
    halos.UpdateHalo(17, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 8, 5.0f);
    EXPECT_EQ(4, halos.AddHalo());
    ASSERT_EQ(3u, halos.GetHalos().size());
    EXPECT_EQ(1, halos.GetHalos()[0].handle);
    EXPECT_EQ(3, halos.GetHalos()[1].handle);
    const Halo& fresh = halos.GetHalos()[2];
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), fresh.color);
    EXPECT_EQ(1.0f, fresh.size);
    EXPECT_EQ(1u, fresh.layers);
}

TEST_F(EffectsTest, HalosDrawInOneStripFromGeometryJobsInViewSpace)
{
    const Matrix4x4f view = device.GetViewMatrix();
    AddHalo(Vector3f(0, 0, 5), 1.0f);
    AddHalo(Vector3f(0, 0, -5), 1.0f);              // behind the camera
    AddHalo(Vector3f(2, 0, 5), 1.0f, 200, 1u << 4); // a layer the camera does not draw
    AddHalo(Vector3f(0, 0, 0.5f), 1.0f);            // less than one radius in front
    // Clears bit 4 alone, so the third halo is dropped for its layer while those on layer 0 still
    // pass. One halo of the four is left to draw.
    camera->SetCullingMask(~(1u << 4));
    device.ClearLog();
    RenderHalos();

    EXPECT_EQ(1u, DeviceCalls("ScheduleDynamicVBOGeometryJobs(1, 1)").size());
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordedDraw& draw = device.GetDraws()[0];
    EXPECT_EQ(kPrimitiveTriangleStrip, draw.topology);
    EXPECT_EQ(21u, draw.vertexCount);
    const std::vector<EffectVertex> vertices = VerticesOf(draw);
    // Vertex 2 is on the rim and keeps the halo's true depth; a centre vertex would read nearer
    // than -5.
    EXPECT_FLOAT_EQ(-5.0f, vertices[2].z);  // world z 5 in front: view z -5
    // Drawn with the view matrix at identity, then put back.
    EXPECT_EQ(0, std::memcmp(&view, &device.GetViewMatrix(), sizeof(view)));
    EXPECT_EQ(Vector3f(0, 0, -5), GetHaloManager().GetHalos()[0].viewPosition);
}

TEST_F(EffectsTest, SixtyFiveHalosMakeTwoJobsAndOneDraw)
{
    for (int32_t i = 0; i < 65; ++i)
        AddHalo(Vector3f(float(i % 5), float(i / 5), 10), 0.5f);
    device.ClearLog();
    RenderHalos();
    EXPECT_EQ(1u, DeviceCalls("ScheduleDynamicVBOGeometryJobs(2, 1)").size());
    // Both jobs write into one chunk of 65 x 21 = 1365 vertices of 24 bytes, which is why a single
    // draw can cover them.
    EXPECT_EQ(1u, DeviceCalls("DynamicVBO::GetChunk(24, 1365, 0, 1)").size());
    ASSERT_EQ(1u, device.GetDraws().size());
    EXPECT_EQ(1365u, device.GetDraws()[0].vertexCount);
    // The second job's one halo follows the first job's 64 in the chunk.
    EXPECT_FLOAT_EQ(4.0f - 0.5f, VerticesOf(device.GetDraws()[0])[1344 + 2].x);
}

TEST_F(EffectsTest, NothingVisibleSchedulesNothingAndLeavesTheMatrices)
{
    AddHalo(Vector3f(0, 0, -5), 1.0f);
    // Identity would hide a reset that was not undone, so the world matrix gets a translation
    // first.
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    device.SetWorldMatrix(world);
    device.ClearLog();
    RenderHalos();
    EXPECT_TRUE(DeviceCalls("Schedule").empty());
    EXPECT_TRUE(DeviceCalls("SetViewMatrix").empty());
    EXPECT_TRUE(device.GetDraws().empty());
    EXPECT_EQ(0, std::memcmp(&world, &device.GetWorldMatrix(), sizeof(world)));
}

TEST_F(EffectsTest, AReplacementShaderOrAMissingShaderDrawsNoHalos)
{
    // This halo is in plain view, so an empty draw list can only come from the shader conditions.
    AddHalo(Vector3f(0, 0, 5), 1.0f);
    CullingOutput replaced;
    replaced.replacementShader = haloShader.get();
    ShaderKeywordSet keywords;
    GetHaloManager().RenderRenderable(replaced, keywords);
    EXPECT_TRUE(device.GetDraws().empty());

    // With no mapper the halo shader cannot be looked up. The null material below also shows that
    // the render with a replacement shader made none.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    RenderHalos();
    EXPECT_TRUE(device.GetDraws().empty());
    EXPECT_EQ(nullptr, GetHaloManager().GetMaterial());
    // Found again once the shader can be.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    // A failed lookup is not remembered: the same call makes the material and draws once the
    // mapper is back.
    RenderHalos();
    EXPECT_EQ(1u, device.GetDraws().size());
    ASSERT_NE(nullptr, GetHaloManager().GetMaterial());
    EXPECT_EQ(61, GetHaloManager().GetMaterial()->GetHideFlags());
}

TEST_F(EffectsTest, TheHaloManagerIsTheRenderManagersRenderableAtQueue3000AndAddsItsOwnNode)
{
    bool found = false;
    // Entries pair a queue number with a renderable, so both must match in the same entry.
    for (const auto& entry : GetRenderManager().GetCustomRenderables())
        found |= entry.first == 3000 && entry.second == GetHaloManagerPtr();
    EXPECT_TRUE(found);

    RenderNodeQueue queue(kMemTempAlloc);
    // The 77 is an arbitrary value from the caller, expected back unchanged in the node's first
    // caller value.
    GetHaloManager().AddAsRenderNode(queue, 77);
    ASSERT_EQ(1, queue.GetNodeCount());
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(77u, node.callerValues[0]);
    EXPECT_EQ(1, node.isCustomRenderable);
    EXPECT_EQ(GetHaloManagerPtr(), node.customRenderable);
    // A custom renderable draws itself, so its node carries no renderer and no materials; code
    // walking the queue has to check isCustomRenderable before using either.
    EXPECT_EQ(nullptr, node.renderer);
    EXPECT_EQ(0, node.materialCount);
}
