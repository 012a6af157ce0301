// Shadow caster draw lists and shadow projections on the recording device:
// the sort key, the sub-sort limit and the sort against std::sort; which
// casters are listed; batching by material, sidedness and fade; point,
// spot and directional projections (cascade tiles, invalid cascades,
// texel snapping, caster masks).

#include <algorithm>
#include <cmath>
#include <random>

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/LightingRenderLoop.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowCasterDrawList.h"
#include "Runtime/Lighting/ShadowProjections.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Settings/QualitySettings.h"
#include "tests/Camera/RenderTestSupport.h"
#include "tests/Lighting/LightingTestSupport.h"

namespace
{
// Stops short of drawing into real maps, so it needs neither render textures nor the temporary
// buffer pool. MakeHeader turns a light and some recorders into a job header, and the tests then
// run the list building, the projections or the draw calls on it directly.
class ShadowProjectionTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        InstallLightingRenderLoop();
        // Marks the objects that exist before the fixture creates its own; TearDown uses it to
        // tell the two apart.
        m_Before = LiveInstanceIDs();
        quality = static_cast<QualitySettings*>(
            Object::Produce(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        Level().shadows = 1;
        Level().shadowProjection = 0;
        Level().shadowDistance = 50.0f;
        // Shows up again as the 2.0 subtracted from the near plane in the close fit test.
        Level().shadowNearPlaneOffset = 2.0f;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        camera->SetFov(60.0f);
        camera->SetNear(0.3f);
        camera->SetFar(100.0f);
        casterShader = MakeShader({"", "ShadowCaster"});
    }
    void TearDown() override
    {
        // Headers are made with new here, hence delete. They go before the lights and materials
        // that their records and node queues refer to.
        for (ShadowMapJobHeader* header : headers)
            delete header;
        headers.clear();
        for (SharedLightData* light : lightData)
            light->Release();
        lightData.clear();
        // The context holds a bare pointer, so it is cleared before the settings object goes away.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        for (Material* material : materials)
            Object::DestroySingleObject(material);
        materials.clear();
        shaders.clear();
        DestroyObjectsCreatedSince(m_Before);
        CameraRenderTest::TearDown();
    }
    // Hands out the current level by reference; the stable fit test uses it to switch
    // shadowProjection to 1.
    QualitySetting& Level() { return quality->GetLevelsForWriting()[size_t(quality->GetCurrentIndex())]; }

    // A header for a light of the type whose casters are the renderers
    // (their world bounds those of the nodes).
    ShadowMapJobHeader& MakeHeader(int32_t type, const Vector3f& position, const Vector3f& forward,
                                   const std::vector<DrawRecorder*>& casters,
                                   uint32_t nodeList = uint32_t(kCullingNodeListCount))
    {
        Light* light = MakeTestLight(type, position, forward);
        light->GetWritableLightData().shadows.m_Type = 1;
        SharedLightData* data = light->AcquireLightData();
        lightData.push_back(data);
        // The vector holds pointers, so a reference returned by an earlier call stays valid when a
        // test asks for another header.
        headers.push_back(new ShadowMapJobHeader());
        ShadowMapJobHeader& header = *headers.back();
        // Allocated separately, because the header keeps the record's address while the vector may
        // move its elements.
        records.push_back(std::make_unique<ActiveLight>());
        records.back()->light = data;
        header.light = records.back().get();
        // Reads the camera and the parameters as they are now. A test that needs another camera
        // position or LOD data has to set them before it calls this method.
        SetupShadowCullData(*camera, camera->GetPosition(), nullptr, -1, parameters, header.cullData);
        header.cameraFieldOfView = camera->GetFov();
        header.cameraAspect = camera->GetAspect();
        // The light type, the cascade count and the split fractions are left at their defaults; a
        // test fills in what its step needs.
        header.width = header.height = 2048;
        for (size_t k = 0; k < casters.size(); ++k)
        {
            // Refreshing here lets a test move a caster again after creating it, as the ground box
            // does.
            casters[k]->RefreshTransformInfo();
            // The position in the list is passed on as the caster's index, which is how a caster
            // is matched to its scene node in the LOD test.
            casters[k]->AddAsRenderNode(header.nodeQueue, nodeList, uint32_t(k), -1);
            // The bounds only grow. A second header in the same test also gets the boxes of the
            // casters before it, unless the test resets them first.
            bounds.Encapsulate(MinMaxAABB(casters[k]->GetTransformInfoData().worldAABB));
        }
        header.casterBounds = &bounds;
        return header;
    }
    DrawRecorder& Caster(const char* name, const Vector3f& centre, Material* material = nullptr)
    {
        // Without a material the caster gets one of its own, so it shares none with other casters.
        // Tests about batching pass one material to all of them.
        DrawRecorder& recorder = MakeRecorder(name, material != nullptr ? material : MakeMaterial(casterShader));
        recorder.MoveTo(AABB(centre, Vector3f(0.5f, 0.5f, 0.5f)));
        return recorder;
    }

    QualitySettings* quality = nullptr;
    Shader* casterShader = nullptr;
    SceneCullingParameters parameters;
    MinMaxAABB bounds;
    std::vector<ShadowMapJobHeader*> headers;
    std::vector<SharedLightData*> lightData;
    std::vector<std::unique_ptr<ActiveLight>> records;
    std::vector<InstanceID> m_Before;
};

// Compares element by element and prints the index of the one that is off. A tolerance of 0 asks
// for equal values.
void ExpectShadowMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance)
{
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.GetPtr()[i], actual.GetPtr()[i], tolerance) << i;
}
}

TEST(ShadowCasterSort, KeysOrderSidednessMaterialSortingValueThenDepth)
{
    // The top bit marks a two-sided caster, so these sort behind every one-sided one whatever the
    // other fields hold.
    EXPECT_EQ(0x8000000000000000ull, MakeShadowCasterSortKey(true, 0, 0, 0.0f));
    // The material has the 31 bits below the top one. The highest bit of 0xFFFFFFFF is cut off;
    // otherwise a large material number would look like a two-sided caster.
    EXPECT_EQ(0x7FFFFFFF00000000ull, MakeShadowCasterSortKey(false, 0xFFFFFFFFu, 0, 0.0f));
    // Of the sorting value the low 16 bits are kept, 0x51234 becoming 0x1234, and placed above the
    // depth. The negative depth is clamped to 0 and so leaves the fields above it alone.
    EXPECT_EQ(0x0000000012340000ull, MakeShadowCasterSortKey(false, 0, 0x51234u, -3.0f));
    // Depth is limited to 1 and scaled to 14 bits: 1.5 counts as 1 and gives 16383. Half of that
    // is 8191.5, cut to 8191.
    EXPECT_EQ(16383u, MakeShadowCasterSortKey(false, 0, 0, 1.5f));
    EXPECT_EQ(8191u, MakeShadowCasterSortKey(false, 0, 0, 0.5f));
    // NaN needs a case of its own, since converting it to an integer is undefined in C++.
    EXPECT_EQ(0u, MakeShadowCasterSortKey(false, 0, 0, std::nanf("")));
    // Pairs of item count and allowed sub-sorts. Fewer than 64 items aren't split, 64 and 127 give
    // 1, and large lists stop at 4: both 512 and 100000 do.
    const int64_t counts[][2] = {{1, 0}, {40, 0}, {63, 0}, {64, 1}, {127, 1}, {512, 4}, {100000, 4}};
    for (const auto& c : counts)
        EXPECT_EQ(c[1], GetShadowCasterSubSortLimit(c[0])) << c[0];
}

TEST(ShadowCasterSort, TheSortEqualsStdSortByKeyWithAndWithoutSubSorts)
{
    // The fixed seed gives the same items in every run, so a failure can be repeated.
    std::mt19937_64 random(99);
    // The counts lie on both sides of 32 and 64 and include the empty list. With the key range 4
    // nearly all keys are duplicates, with the full range hardly any.
    for (const int64_t count : {0, 1, 2, 31, 32, 40, 64, 65, 500, 4096})
        for (const uint64_t keyRange : {uint64_t(4), ~uint64_t(0)})
        {
            std::vector<ShadowCasterSortItem> items(static_cast<size_t>(count));
            for (int64_t i = 0; i < count; ++i)
                items[size_t(i)] = ShadowCasterSortItem{random() % keyRange, int32_t(i), uint64_t(i)};
            std::vector<ShadowCasterSortItem> expected = items;
            // std::sort doesn't keep the order of equal keys, so just the keys are compared with
            // it and not the items.
            std::sort(expected.begin(), expected.end(),
                      [](const ShadowCasterSortItem& a, const ShadowCasterSortItem& b) { return a.key < b.key; });
            SortShadowCasterItemsAndWait(items.data(), count);
            std::vector<uint64_t> keys, expectedKeys;
            std::vector<int32_t> entries;
            for (size_t i = 0; i < items.size(); ++i)
            {
                keys.push_back(items[i].key);
                expectedKeys.push_back(expected[i].key);
                entries.push_back(items[i].entryIndex);
            }
            EXPECT_EQ(expectedKeys, keys) << count;
            // Equal keys alone wouldn't reveal an item that was lost while another was copied.
            // Sorted, the indices must read 0, 1, 2 and so on without a gap.
            std::sort(entries.begin(), entries.end());
            for (size_t i = 0; i < entries.size(); ++i)
                ASSERT_EQ(int32_t(i), entries[i]) << "every item once";
        }
}

TEST_F(ShadowProjectionTest, OnlyMaterialsWithAShadowCasterPassAreListed)
{
    DrawRecorder& both = Caster("both", Vector3f(0, 0, 10));
    // Three slots in all: one with a caster pass, one whose shader lacks it and one without a
    // material. The last two must be skipped without dropping the whole renderer.
    both.materials.push_back(PPtr<Material>(MakeMaterial(MakeShader({""}))));
    both.materials.push_back(PPtr<Material>(nullptr));
    DrawRecorder& none = Caster("none", Vector3f(1, 0, 10), MakeMaterial(MakeShader({"", ""})));
    DrawRecorder& second = Caster("second", Vector3f(-1, 0, 10));
    ShadowMapJobHeader& header = MakeHeader(kLightSpot, Vector3f(0, 10, 10), Vector3f(0, -1, 0), {&both, &none, &second});
    header.lightType = kLightSpot;
    BuildShadowCasterDrawList(header);
    // The renderer without a caster pass leaves no entry. The entries therefore don't line up with
    // the nodes: entry 1 belongs to node 2, which is why each entry stores its node.
    ASSERT_EQ(2u, header.casterEntries.size());
    EXPECT_EQ(0, header.casterEntries[0].node);
    EXPECT_EQ(2, header.casterEntries[1].node);
    // An entry owns the draws from firstDraw up to but not including endDraw; here one draw of the
    // three slots is left.
    EXPECT_EQ(1u, header.casterEntries[0].endDraw - header.casterEntries[0].firstDraw);
    EXPECT_EQ(1, header.casterEntries[1].mask);
    EXPECT_EQ(2u, header.casterDraws.size());
    EXPECT_EQ(casterShader, header.casterDraws[0].shader);
    EXPECT_EQ(1, header.casterDraws[0].subshader == 0 ? 1 : 0);

    // A replacement shader whose tag no subshader carries: every slot goes.
    ShadowMapJobHeader& replaced = MakeHeader(kLightSpot, Vector3f(0, 10, 10), Vector3f(0, -1, 0), {&both});
    replaced.cullData.replacementShader = MakeShader({"ShadowCaster"}, "Tags { \"RenderType\" = \"Opaque\" }");
    replaced.cullData.replacementTag = Tessary::GetShaderTagID("RenderType");
    BuildShadowCasterDrawList(replaced);
    EXPECT_TRUE(replaced.casterEntries.empty());
}

TEST_F(ShadowProjectionTest, CastersBatchByMaterialAndFadeAndTwoSidedOnesComeLast)
{
    // All five share a material, so sidedness and fade are what can split the batches.
    Material* material = MakeMaterial(casterShader);
    DrawRecorder& twoSided = Caster("twosided", Vector3f(0, 0, 5), material);
    // Marks the caster as two-sided. It is first in the list, so finding it last in the result
    // shows that the sort moved it.
    twoSided.SetCastShadows(2);
    DrawRecorder& near = Caster("quad", Vector3f(0, 0, 6), material);
    DrawRecorder& far = Caster("quad", Vector3f(0, 0, 7), material);
    DrawRecorder& fading = Caster("fading", Vector3f(0, 0, 8), material);
    DrawRecorder& fadingMore = Caster("fading", Vector3f(0, 0, 9), material);
    ShadowMapJobHeader& header =
        MakeHeader(kLightSpot, Vector3f(0, 10, 10), Vector3f(0, -1, 0), {&twoSided, &near, &far, &fading, &fadingMore});
    header.lightType = kLightSpot;
    BuildShadowCasterDrawList(header);
    ASSERT_EQ(5u, header.casterEntries.size());
    // The fades are written straight into the entries after the list is built, and they count
    // because RenderShadowCasters forms its batches from the entries later.
    header.casterEntries[3].lodFade = -0.5f;
    header.casterEntries[4].lodFade = -0.5f + 1e-3f;  // fading out: more than 1e-6 apart
    draws.clear();
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties(kMemTempAlloc);
    // The first argument is the cascade to draw, tested as a bit in each entry's mask. Spot
    // casters have mask 1, so cascade 0 draws them.
    RenderShadowCasters(0, keywords, properties, header.casterEntries, header.casterDraws, header.nodeQueue,
                        header.cullData);
    EXPECT_EQ((std::vector<std::string>{"quad x2", "fading", "fading", "twosided"}), draws)
        << "one-sided first (depth order), two-sided last";

    // A mask without the bit draws nothing.
    draws.clear();
    // Cascade 1 asks for bit 2, which no mask of a spot light's casters has.
    RenderShadowCasters(1, keywords, properties, header.casterEntries, header.casterDraws, header.nodeQueue,
                        header.cullData);
    EXPECT_TRUE(draws.empty());
}

// A cross-fading LOD pair (both levels of group 0 shown, fade 0.3): each
// caster carries its renderer's fade from the camera's LOD data, so the
// two cast fading shadows in batches of their own fade class.
TEST_F(ShadowProjectionTest, CastersCarryTheirRenderersLODFade)
{
    Material* material = MakeMaterial(casterShader);
    DrawRecorder& nearLevel = Caster("pair", Vector3f(0, 0, 6), material);
    DrawRecorder& farLevel = Caster("pair", Vector3f(0, 0, 7), material);
    DrawRecorder& plain = Caster("pair", Vector3f(0, 0, 8), material);
    // The first two nodes belong to one level each, bit 0 and bit 1. The third sets no level and
    // so has no fade.
    SceneNode nodes[3];
    nodes[0].lodMask = 0b01;
    nodes[1].lodMask = 0b10;
    // Both bits are set for group 0: the two levels are visible at once, as happens during a
    // cross-fade.
    const uint8_t masks[1] = {0b11};
    const float fades[1] = {0.3f};
    LODDataRecord record;
    record.masks = masks;
    record.fades = fades;
    record.count = 1;
    // The nodes are found by list and index, so the casters have to be added to this same list in
    // the same order, and the parameters must be filled before MakeHeader reads them.
    parameters.nodeLists[kDynamicNodeList].nodes = nodes;
    parameters.nodeLists[kDynamicNodeList].count = 3;
    parameters.lodData = &record;
    parameters.lodSetCount = 1;
    ShadowMapJobHeader& header = MakeHeader(kLightSpot, Vector3f(0, 10, 10), Vector3f(0, -1, 0),
                                            {&nearLevel, &farLevel, &plain}, uint32_t(kDynamicNodeList));
    BuildShadowCasterDrawList(header);
    ASSERT_EQ(3u, header.casterEntries.size());
    // The two levels add up to one: the first has 0.3 and the second 1 - 0.3 = 0.7, so what one
    // loses the other gains.
    EXPECT_FLOAT_EQ(0.3f, header.casterEntries[0].lodFade);
    EXPECT_FLOAT_EQ(0.7f, header.casterEntries[1].lodFade);
    EXPECT_EQ(0.0f, header.casterEntries[2].lodFade);
    draws.clear();
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties(kMemTempAlloc);
    RenderShadowCasters(0, keywords, properties, header.casterEntries, header.casterDraws, header.nodeQueue,
                        header.cullData);
    // Name and material are the same for all three; fade is the one thing that keeps them apart.
    EXPECT_EQ((std::vector<std::string>{"pair", "pair", "pair"}), draws) << "three fade classes, three batches";
    // The member points at arrays local to this test, so it is reset before they go out of scope.
    parameters = SceneCullingParameters();
}

TEST_F(ShadowProjectionTest, PointAndSpotLightsGetTheirFacesAndFrustum)
{
    DrawRecorder& caster = Caster("c", Vector3f(0, 0, 5));
    ShadowMapJobHeader& point = MakeHeader(kLightPoint, Vector3f(1, 2, 3), Vector3f(0, 0, 1), {&caster});
    point.light->light->range = 5.0f;
    point.light->light->shadows.m_NearPlane = 0.01f;
    ComputeShadowProjections(point);
    Matrix4x4f expected;
    // The near plane expected is 0.05 and not the 0.01 set above: it is one percent of the range
    // 5. The far plane lies the same 0.05 beyond the range. With 90 degrees and an aspect of 1,
    // six faces cover every direction without overlap.
    expected.SetPerspective(90.0f, 1.0f, 0.05f, 5.05f);
    for (int32_t f = 0; f < 6; ++f)
        ExpectShadowMatrixNear(expected, point.faceProjections[f], 1e-6f);
    // Face 0 looks along +x (view z -r2): the light's position maps to the
    // origin, and (2, 2, 3) one unit ahead (view z -1).
    EXPECT_EQ(Vector3f(1, 0, 0), point.faceDirections[0]);
    EXPECT_EQ(Vector3f(0, 0, -1), point.faceDirections[5]);
    // The point minus the light's position is (1, 0, 0), one unit along the face's direction; view
    // space looks down -z, hence -1.
    const Vector3f ahead = point.faceViews[0].MultiplyPoint3(Vector3f(2, 2, 3));
    EXPECT_NEAR(-1.0f, ahead.z, 1e-6f);
    EXPECT_NEAR(0.0f, point.faceViews[4].MultiplyPoint3(Vector3f(1, 2, 3)).x, 1e-6f);

    ShadowMapJobHeader& spot = MakeHeader(kLightSpot, Vector3f(0, 10, 10), Vector3f(0, -1, 0), {&caster});
    // Here the near plane is used as set: 0.2 stays 0.2 with a range of 200.
    spot.light->light->range = 200.0f;
    spot.light->light->shadows.m_NearPlane = 0.2f;
    ComputeShadowProjections(spot);
    Matrix4x4f spotExpected;
    spotExpected.SetPerspectiveCotangent(spot.light->light->spotCotangent, 0.2f, 200.0f);
    ExpectShadowMatrixNear(spotExpected, spot.spotProjection, 1e-5f);
    // The caster below the light lands in the map's middle.
    Vector3f texel;
    // The light at (0, 10, 10) looks straight down, so this point is on its axis and must land at
    // 0.5 in both directions. The result is false if the division by w isn't possible.
    ASSERT_TRUE(spot.worldToShadow[0].PerspectiveMultiplyPoint3(Vector3f(0, 0, 10), texel));
    EXPECT_NEAR(0.5f, texel.x, 1e-4f);
    EXPECT_NEAR(0.5f, texel.y, 1e-4f);
}

TEST_F(ShadowProjectionTest, FourCascadesTileTheMapAndInvalidOnesRepeatTheLowestValid)
{
    DrawRecorder& inView = Caster("in", Vector3f(0, 0, 10));
    DrawRecorder& farther = Caster("far", Vector3f(0, 0, 40));
    // A ground under the whole view: every cascade's slice meets a caster.
    DrawRecorder& ground = Caster("ground", Vector3f(0, 0, 0));
    ground.MoveTo(AABB(Vector3f(0, -3, 25), Vector3f(40, 0.5f, 30)));
    ShadowMapJobHeader& header = MakeHeader(kLightDirectional, Vector3f(0, 0, 0),
                                            Normalize(Vector3f(0.2f, -1.0f, 0.3f)), {&inView, &farther, &ground});
    // Count and fractions are set by hand here instead of through ComputeShadowCascadeSplits, so
    // the test depends on the projections alone.
    header.cascadeCount = 4;
    // Five limits enclose four cascades. Between 0.3 and 50 they fall at about 0.3, 3.6, 10.2,
    // 23.5 and 50.
    const float fractions[5] = {0.0f, 0.067f, 0.2f, 0.467f, 1.0f};
    std::copy(fractions, fractions + 5, header.splitFractions);
    ComputeShadowProjections(header);
    EXPECT_EQ(2, header.gridColumns);
    EXPECT_EQ(2, header.gridRows);
    EXPECT_EQ(1024, header.cellWidth);
    EXPECT_EQ(1024, header.cellHeight);
    // After the run the index stands one past the last cascade.
    EXPECT_EQ(4, header.cascadeIndex);
    for (int32_t c = 0; c < 4; ++c)
        ASSERT_TRUE(header.cascades[c].valid) << c;
    // Tile 3: scaled 0.5 and offset (0.5, 0.5) in x and y.
    Matrix4x4f tile;
    // Multiplied from the left, this takes map coordinates from 0 to 1 into the range 0.5 to 1 on
    // both axes, the tile in the second column and second row.
    tile.SetIdentity();
    tile.Get(0, 0) = tile.Get(1, 1) = 0.5f;
    tile.Get(0, 3) = tile.Get(1, 3) = 0.5f;
    ExpectShadowMatrixNear(tile * header.cascades[3].shadowMatrix, header.worldToShadow[3], 1e-5f);
    EXPECT_LT(header.cascades[0].splitFar, header.cascades[1].splitFar);
    // Depth 10 lies in cascade 1 (3.6 to 10.2), depth 40 in cascade 3 and
    // far from cascade 0.
    EXPECT_NE(0, header.casterEntries[0].mask & 2);
    // Bit c of a mask stands for cascade c: 2 is cascade 1 and 8 is cascade 3.
    EXPECT_NE(0, header.casterEntries[1].mask & 8);
    EXPECT_EQ(0, header.casterEntries[1].mask & 1);

    // Casters, but none inside the camera's frustum: every cascade invalid,
    // every slot zero.
    DrawRecorder& behind = Caster("behind", Vector3f(0, 0, -30));
    // The bounds still include the boxes from the first half, but the node queue has just the
    // caster behind the camera, so what counts here is the caster itself.
    ShadowMapJobHeader& unseen = MakeHeader(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0), {&behind});
    unseen.cascadeCount = 4;
    std::copy(fractions, fractions + 5, unseen.splitFractions);
    ComputeShadowProjections(unseen);
    for (int32_t c = 0; c < 4; ++c)
    {
        EXPECT_FALSE(unseen.cascades[c].valid);
        Matrix4x4f zero;
        zero.SetZero();
        ExpectShadowMatrixNear(zero, unseen.worldToShadow[c], 0.0f);
    }
}

TEST_F(ShadowProjectionTest, OneCloseFitCascadeKeepsEveryMaskAndFillsEverySlot)
{
    DrawRecorder& a = Caster("a", Vector3f(0, 0, 10));
    DrawRecorder& b = Caster("b", Vector3f(30, 0, 45));
    ShadowMapJobHeader& header = MakeHeader(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0), {&a, &b});
    header.cascadeCount = 1;
    // One cascade that covers the whole shadow distance: its far limit is the fraction 1.
    header.splitFractions[1] = 1.0f;
    ComputeShadowProjections(header);
    ASSERT_TRUE(header.cascades[0].valid);
    // No BuildShadowCasterDrawList call is needed before this; ComputeShadowProjections fills the
    // entries itself.
    for (const ShadowCasterEntry& entry : header.casterEntries)
        EXPECT_EQ(1, entry.mask);
    // The remaining slots are exact copies of slot 0, so a lookup through any of them gives the
    // same shadow.
    for (int32_t c = 1; c < 4; ++c)
        ExpectShadowMatrixNear(header.worldToShadow[0], header.worldToShadow[c], 0.0f);
    EXPECT_GT(header.cascades[0].nearPlane, -1e6f);
    // The far plane is 2.2 times the cascade's half depth and the near plane 0.1 times it, less
    // the offset of 2 from SetUp. A far plane of 22 means a half depth of 10 and a near plane of 1
    // - 2 = -1.
    EXPECT_FLOAT_EQ(header.cascades[0].farPlane * (0.1f / 2.2f) - 2.0f, header.cascades[0].nearPlane);
}

TEST_F(ShadowProjectionTest, StableFitSnapsTheCascadeCentreToWholeTexels)
{
    Level().shadowProjection = 1;
    DrawRecorder& caster = Caster("c", Vector3f(0, 0, 10));
    const Vector3f sunDirection = Normalize(Vector3f(0.3f, -1.0f, 0.2f));
    Matrix4x4f first;
    Vector2f texel;
    // The camera ends 11 x 0.1 = 1.1 texels from its start, far enough to tell snapping from
    // simply following the camera.
    for (int32_t step = 0; step < 12; ++step)
    {
        // Sideways by a tenth of a texel each step.
        camera->GetGameObject().GetTransform().SetPosition(Vector3f(float(step) * 0.1f * texel.x, 0, 0));
        // MakeHeader just adds to the bounds, so they start empty in every step.
        bounds = MinMaxAABB();
        ShadowMapJobHeader& header = MakeHeader(kLightDirectional, Vector3f(0, 0, 0), sunDirection, {&caster});
        header.cascadeCount = 1;
        header.splitFractions[1] = 1.0f;
        ComputeShadowProjections(header);
        const ShadowCascadeInfo& cascade = header.cascades[0];
        ASSERT_TRUE(cascade.valid);
        const Vector3f right = header.light->light->localToWorld.GetAxisX();
        const Vector3f up = header.light->light->localToWorld.GetAxisY();
        const Vector3f forward = header.light->light->localToWorld.GetAxisZ();
        // The projection's centre: the origin moved back along forward.
        const Vector3f centre = cascade.lightMatrix.GetPosition() + forward * ((cascade.farPlane / 2.2f) * 1.1f);
        // Divided by the texel size, the centre's position along the light's axis is counted in
        // texels. It must be a whole number apart from rounding errors.
        const float alongRight = Dot(centre, right) / cascade.texelSize.x;
        const float alongUp = Dot(centre, up) / cascade.texelSize.y;
        EXPECT_NEAR(std::round(alongRight), alongRight, 2e-3f) << step;
        EXPECT_NEAR(std::round(alongUp), alongUp, 2e-3f) << step;
        // The first step has nothing to compare with. It supplies the reference matrix and the
        // texel size by which the later steps move.
        if (step == 0)
        {
            first = header.worldToShadow[0];
            texel = cascade.texelSize;
            continue;
        }
        // The map moves only in whole texels: a world point's texture
        // coordinate changes by a multiple of one texel (1 / 2048).
        Vector3f a, b;
        ASSERT_TRUE(first.PerspectiveMultiplyPoint3(Vector3f(3, 1, 12), a));
        ASSERT_TRUE(header.worldToShadow[0].PerspectiveMultiplyPoint3(Vector3f(3, 1, 12), b));
        // Times the map's width, a change in the texture coordinate becomes a count of texels: 1 /
        // 2048 gives 1.
        const float moved = (b.x - a.x) * 2048.0f;
        EXPECT_NEAR(std::round(moved), moved, 0.05f) << step;
    }
}

TEST_F(ShadowProjectionTest, CastersSharingAMaterialHoldOneReferenceEachAndKeepTheirDraws)
{
    Material* a = MakeMaterial(casterShader);
    Material* b = MakeMaterial(MakeShader({""}));  // no shadow-caster pass
    std::vector<DrawRecorder*> casters = {&Caster("a0", Vector3f(0, 0, 5), a), &Caster("a1", Vector3f(0, 0, 6), a),
                                          &Caster("b", Vector3f(0, 0, 7), b), &Caster("a2", Vector3f(0, 0, 8), a)};
    // This makes five slots on four casters: four of material a and one of b.
    casters[1]->materials.push_back(PPtr<Material>(a));  // two slots of one material
    // Reading the count takes a reference of its own, which the minus one removes again.
    const auto references = [](Material* material) {
        SharedMaterialData* data = material->AcquireSharedMaterialData();
        const int32_t count = data->GetRefCount() - 1;
        data->Release();
        return count;
    };
    // Taken as a baseline, since the materials hold references before any node exists.
    const int32_t baseA = references(a);
    const int32_t baseB = references(b);
    // Made without casters, because MakeHeader would add them without a cache.
    ShadowMapJobHeader& header = MakeHeader(kLightSpot, Vector3f(0, 10, 10), Vector3f(0, -1, 0), {});
    {
        // The cache lives in this block alone and is gone before the counts are read, so what
        // remains belongs to the nodes.
        RenderNodeMaterialCache cache;
        for (size_t k = 0; k < casters.size(); ++k)
            casters[k]->AddAsRenderNode(header.nodeQueue, uint32_t(kCullingNodeListCount), uint32_t(k), -1, &cache);
    }
    // One reference per slot and not per material: 1 + 2 + 1 for a. The cache may save lookups,
    // but it mustn't save references, since each slot gives its own back.
    EXPECT_EQ(baseA + 4, references(a));
    EXPECT_EQ(baseB + 1, references(b));
    ASSERT_EQ(4, header.nodeQueue.GetNodeCount());
    const RenderNode& second = header.nodeQueue.GetNode(1);
    ASSERT_EQ(2, second.materialCount);
    SharedMaterialData* dataA = a->AcquireSharedMaterialData();
    // The second slot must point at the same shared data as the material itself, not at a copy.
    EXPECT_EQ(dataA, header.nodeQueue.DataAt<RenderNodeMaterial>(second.materialTableOffset)[1].sharedData);
    dataA->Release();

    // Material a, then b without a caster pass, then a again.
    header.lightType = kLightSpot;
    BuildShadowCasterDrawList(header);
    ASSERT_EQ(3u, header.casterEntries.size());
    // Material b has no caster pass, so node 2 is left out and the third entry belongs to node 3.
    EXPECT_EQ(3, header.casterEntries[2].node);
    EXPECT_EQ(4u, header.casterDraws.size());
    // The draws after b must have the caster shader again: nothing remembered from b may carry
    // over to the next caster.
    for (const ShadowCasterDraw& draw : header.casterDraws)
        EXPECT_EQ(casterShader, draw.shader);

    // Clearing the queue gives the references back, and both counts return to the baseline.
    header.nodeQueue.Clear();
    EXPECT_EQ(baseA, references(a));
    EXPECT_EQ(baseB, references(b));
}

TEST(ShadowCascadeMasks, StableFitKeepsCastersWhoseBoxesReachTheSphereAcrossTheLight)
{
    ShadowCascadeInfo cascade;
    // The cascade is filled in by hand with what the test needs: a sphere of radius 2 around the
    // origin.
    cascade.valid = true;
    cascade.sphereCentre = Vector3f(0, 0, 0);
    cascade.sphereRadius = 2.0f;
    struct Case
    {
        const char* name;
        Vector3f centre;
        float halfSize;
        int32_t mask;
    };
    // Distance is measured across the light, here in x and y. A box at 2.5 with half size 0.5 just
    // reaches 2.0, at 3 it ends at 2.5. The last box is within 2 on either axis, but its nearest
    // corner is about 2.05 from the centre.
    const Case cases[] = {
        {"centre inside", Vector3f(1, 0, 0), 0.1f, 1},
        {"centre outside, box reaching in", Vector3f(2.5f, 0, 0), 0.5f, 1},
        {"beyond its reach", Vector3f(3, 0, 0), 0.5f, 0},
        {"far along the light only", Vector3f(0, 1, 50), 0.1f, 1},
        {"beyond on both axes", Vector3f(1.5f, 1.5f, 0), 0.05f, 0},
    };
    // Filled completely before any entry is made: the entries keep pointers into this vector, and
    // growing it would leave them dangling.
    std::vector<AABB> boxes;
    for (const Case& c : cases)
        boxes.push_back(AABB(c.centre, Vector3f(c.halfSize, c.halfSize, c.halfSize)));
    dynamic_array<ShadowCasterEntry> entries(kMemTempAlloc);
    // The loop variable must be a reference, since its address is stored; a copy would be gone
    // after each turn.
    for (const AABB& box : boxes)
        entries.push_back(ShadowCasterEntry{&box, 0.0f, 0, 0, 0, 0});
    ShadowCullData cullData;
    // The light's axes are the world axes with z as its direction, which is why the box at z = 50
    // still counts. The last argument selects the stable fit.
    ComputeCascadeCasterMasks(entries, &cascade, 1, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), cullData,
                              true);
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(cases[i].mask, entries[i].mask) << cases[i].name;
}
