// Per-renderer light lists (which culled lights reach a renderer, ranked by
// importance) and the split of a list into main, pixel, vertex and SH
// lights for one forward-lit renderer.
#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/ForwardLightLists.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "tests/Camera/SceneTestSupport.h"
#include "tests/Lighting/LightingTestSupport.h"

namespace
{
// Hand-made culled lights over blocks of their own, and renderers with
// their visible records.
class ForwardLightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts a job queue only when none exists, and m_StartedQueue records that this fixture
        // did so. TearDown then stops only a queue the fixture owns, and one that was already
        // running stays up for other tests.
        if (!GlobalJobQueueExists())
        {
            StartGlobalJobQueue("Light List Test Jobs", "Worker Thread", 3);
            m_StartedQueue = true;
        }
    }
    void TearDown() override
    {
        ReleaseActiveLights(active);
        if (m_StartedQueue)
            StopGlobalJobQueue();
    }

    // Creates a light block and an active record that points to it, without touching hasMainLight
    // or the light counts, which a test sets itself. The returned reference points into
    // active.lights, a growing array, so change the record before the next AddLight, which may
    // move it.
    ActiveLight& AddLight(int32_t type, const Vector3f& position = Vector3f(0, 0, 0), float range = 10.0f,
                          int32_t renderMode = kLightRenderModeAuto)
    {
        SharedLightData* data = SharedLightData::Create();
        data->type = type;
        data->range = range;
        data->renderMode = renderMode;
        data->localToWorld.SetTranslate(position);
        data->worldToLocal.SetTranslate(-position);
        // Runs once type, range and both matrices are in place, and before the luminance is read
        // into the record below.
        data->Precalc();
        ActiveLight& record = active.lights.push_back_uninitialized();
        // The slot comes back uninitialized, so it is given default values before single fields
        // are filled in.
        record = ActiveLight();
        record.light = data;
        record.type = type;
        record.renderMode = renderMode;
        record.cullingMask = 0xFFFFFFFFu;
        record.isLitInView = 1;
        record.luminance = data->GetLuminance();
        record.cullingSphere = Vector4f(position, range);
        // The box takes the range as its half size: a light at z = 3 with range 10 spans z from -7
        // to 13.
        record.bounds = AABB(position, Vector3f(range, range, range));
        return record;
    }

    VisibleRenderer& AddRenderer(const AABB& local, const Matrix4x4f& world)
    {
        // Each renderer has its own heap allocation, so the raw pointer stored in the visible
        // record stays good when m_Renderers grows.
        m_Renderers.push_back(std::make_unique<TestSceneRenderer>());
        VisibleRenderer& visible = visibleRenderers.push_back_uninitialized();
        visible = VisibleRenderer{};
        visible.renderer = m_Renderers.back().get();
        visible.transformInfo.localAABB = local;
        visible.transformInfo.worldMatrix = world;
        TransformAABB(local, world, visible.transformInfo.worldAABB);
        return visible;
    }

    // Runs the list jobs and waits for them, so entries and offsets can be read as soon as this
    // returns.
    void BuildLists(int32_t renderingPath = 1)
    {
        JobFence fence;
        ScheduleForwardLightLists(fence, renderingPath, visibleRenderers, active, 0, entries, offsets);
        SyncJobFence(fence);
    }

    // The list of renderer k as (light index, importance) pairs.
    std::vector<ForwardLightEntry> ListOf(size_t k) const
    {
        // The lists lie end to end in entries, and offsets has one element more than there are
        // renderers, so k + 1 is valid for the last one too. Equal neighbouring offsets mean an
        // empty list.
        return std::vector<ForwardLightEntry>(entries.begin() + offsets[k], entries.begin() + offsets[k + 1]);
    }

    // Builds the block for the first visible renderer only. The result is a view of the start of
    // buffer, which the next call clears and refills, so finish reading one set before building
    // another.
    const ForwardLightSet& Build(const std::vector<ForwardLightEntry>& list, uint8_t flags, int32_t pixelLights)
    {
        // Tests that care only about the split need no renderer of their own: they get a box of
        // zero size at the origin.
        if (visibleRenderers.empty())
            AddRenderer(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), Matrix4x4f::identity());
        ambient.assign(27, 0.0f);
        // One non-zero coefficient is enough to tell a set that carries the ambient term (0.5
        // first) from one that leaves it out (all zero).
        ambient[0] = 0.5f;
        ForwardLightSetup setup;
        setup.flags = flags;
        setup.pixelLightCount = pixelLights;
        setup.ambientSH = ambient.data();
        buffer.clear();
        BuildForwardLightsBlock(buffer, list.data(), int32_t(list.size()), &active, visibleRenderers[0], setup);
        return *reinterpret_cast<const ForwardLightSet*>(buffer.data());
    }
    const ActiveLight* Record(int32_t index) const { return &active.lights[size_t(index)]; }

    ActiveLights active{kMemTempJobAlloc};
    dynamic_array<VisibleRenderer> visibleRenderers{kMemTempJobAlloc};
    dynamic_array<ForwardLightEntry> entries{kMemTempJobAlloc};
    dynamic_array<int32_t> offsets{kMemTempJobAlloc};
    dynamic_array<uint8_t> buffer{kMemTempAlloc};
    std::vector<float> ambient;

private:
    std::vector<std::unique_ptr<TestSceneRenderer>> m_Renderers;
    bool m_StartedQueue = false;
};

Matrix4x4f RotatedAboutY(float degrees, const Vector3f& position)
{
    Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), degrees * 3.1415927f / 180.0f);
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}
}

TEST_F(ForwardLightTest, ListsRankTheLightsThatReachEachRenderer)
{
    EXPECT_EQ(50, ForwardLightListsPerJobMinimum(10, 100));
    // Checks only that the result is positive, since the conditional turns any positive value into
    // 1.
    EXPECT_EQ(1, ForwardLightListsPerJobMinimum(8, 2000) > 0 ? 1 : 0);

    ActiveLight& sun = AddLight(kLightDirectional);
    active.hasMainLight = true;
    active.numDirLights = 1;
    // This light and the next differ only in render mode, so their importances share the same
    // distance term and differ only by the +1000 or -1000 offset.
    ActiveLight& important = AddLight(kLightPoint, Vector3f(0, 0, 3), 10.0f, kLightRenderModeImportant);
    ActiveLight& unimportant = AddLight(kLightPoint, Vector3f(0, 0, 3), 10.0f, kLightRenderModeNotImportant);
    ActiveLight& mixed = AddLight(kLightPoint, Vector3f(0, 0, 1), 10.0f);
    mixed.lightmappingState = kLightmappingStateMixed;
    // A small light beside a 45-degree rotated box: inside the box's world
    // bounds, outside the box itself.
    ActiveLight& corner = AddLight(kLightPoint, Vector3f(1.3f, 0.0f, 21.3f), 0.3f);
    // Matches the order of the records: the directional light is 0 and the point lights are 1 to
    // 4.
    active.numPointLights = 4;
    (void)sun, (void)important, (void)unimportant, (void)corner;

    AddRenderer(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), Matrix4x4f::identity());
    VisibleRenderer& lightmapped = AddRenderer(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)),
                                               Matrix4x4f::identity());
    static_cast<TestSceneRenderer*>(lightmapped.renderer)->SetLightmapIndex(3);
    // Turned by 45 degrees, the box of half size 1 has world bounds of half size 1.414, which
    // contain the corner light's offset of 1.3 in x and z. Its nearest face is still 2.6 / 1.414 -
    // 1 = 0.84 away from the light, beyond the range of 0.3.
    AddRenderer(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), RotatedAboutY(45.0f, Vector3f(0, 0, 20)));
    BuildLists();

    ASSERT_EQ(4u, offsets.size());
    const std::vector<ForwardLightEntry> lit = ListOf(0);
    ASSERT_EQ(4u, lit.size());
    EXPECT_EQ(1, lit[0].lightIndex);  // important: +1000
    EXPECT_EQ(0, lit[1].lightIndex);  // the sun, luminance 1
    EXPECT_EQ(3, lit[2].lightIndex);  // near the renderer
    EXPECT_EQ(2, lit[3].lightIndex);  // not important: -1000
    // The falloff is 1 / (1 + 25 * d² / range²). With d = 3 and range 10 that is 1 / 3.25 = 0.308,
    // giving 1000.308 here and -999.692 for the unimportant light. The mixed light at d = 1 gets
    // 0.8, just below the sun's 1.
    EXPECT_NEAR(1000.0f + 1.0f / (1.0f + 25.0f / 100.0f * 9.0f), lit[0].importance, 1e-4f);
    EXPECT_NEAR(1.0f / (1.0f + 25.0f / 100.0f * 9.0f) - 1000.0f, lit[3].importance, 1e-3f);
    for (const ForwardLightEntry& entry : ListOf(1))
        EXPECT_NE(3, entry.lightIndex) << "a mixed light reaches a lightmapped renderer";
    // The four lights of the first renderer less the mixed one, as the two renderers differ only
    // in the lightmap index.
    EXPECT_EQ(3u, ListOf(1).size());
    for (const ForwardLightEntry& entry : ListOf(2))
        EXPECT_NE(4, entry.lightIndex) << "the light misses the rotated box";
    EXPECT_EQ(0, visibleRenderers[0].hasOffscreenLights);
}

TEST_F(ForwardLightTest, ANonFiniteImportanceSortsLast)
{
    // NaN compares false with every number, so a plain greater-than test gives no consistent
    // order. The NaN entries sit between and after finite ones to show that both move to the end,
    // behind even -2.
    ForwardLightEntry list[] = {{0, 1.0f}, {1, std::nanf("")}, {2, 5.0f}, {3, -2.0f}, {4, std::nanf("")}};
    SortLightsByImportance(list, 5);
    EXPECT_EQ(2, list[0].lightIndex);
    EXPECT_EQ(0, list[1].lightIndex);
    EXPECT_EQ(3, list[2].lightIndex);
    // The order of the two NaN entries between themselves is left open.
    EXPECT_TRUE(std::isnan(list[3].importance) && std::isnan(list[4].importance));
}

TEST_F(ForwardLightTest, TheBlockSplitsTheListIntoMainPixelVertexAndSHLights)
{
    for (int32_t i = 0; i < 5; ++i)
        AddLight(kLightPoint, Vector3f(0, 0, float(i + 2)));
    // Importances are given by hand, highest first, so the lights' positions play no part in the
    // ranking.
    const std::vector<ForwardLightEntry> five = {{0, 10.0f}, {1, 8.0f}, {2, 6.0f}, {3, 4.0f}, {4, 2.0f}};
    const ForwardLightSet& set = Build(five, 0, 2);
    EXPECT_EQ(nullptr, set.mainLight);
    ASSERT_EQ(2, set.additionalPixelLightCount);
    ASSERT_EQ(4, set.vertexLightCount);
    // The last pixel light's lead over the first light left out, relative to the top light's lead:
    // 2 / 4.001, about 0.5.
    EXPECT_FLOAT_EQ((8.0f - 6.0f) / (10.0f - 6.0f + 0.001f), set.lastLightFade);
    EXPECT_EQ(1.0f, set.secondFade);
    const void* const* lights = set.GetLights();
    // Pixel lights come first, then vertex lights. Light 1 appears twice because the fading last
    // pixel light is also the first vertex light, which makes four vertex lights out of three
    // unpicked ones.
    const int32_t expected[] = {0, 1, 1, 2, 3, 4};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(Record(expected[i]), lights[i]) << i;

    // Lightmapped: the pixel lights alone, nothing per vertex or in SH.
    const ForwardLightSet& lightmapped = Build(five, kLightSetupLightmapped, 2);
    EXPECT_EQ(2, lightmapped.additionalPixelLightCount);
    EXPECT_EQ(0, lightmapped.vertexLightCount);
    EXPECT_EQ(0.5f, lightmapped.ambientSH[0]);

    // Gaps of 1000 or more: no fades.
    const std::vector<ForwardLightEntry> gapped = {{0, 3000.0f}, {1, 2000.0f}, {2, 6.0f}, {3, 4.0f}};
    const ForwardLightSet& noFade = Build(gapped, 0, 2);
    EXPECT_EQ(1.0f, noFade.lastLightFade);
    EXPECT_EQ(1.0f, noFade.secondFade);
    // Without a fade the last pixel light is not repeated per vertex, so only lights 2 and 3
    // remain.
    EXPECT_EQ(2, noFade.vertexLightCount);
}

TEST_F(ForwardLightTest, ImportantLightsAreAlwaysPerPixelAndTheSunIsTheMainLight)
{
    AddLight(kLightDirectional);
    active.hasMainLight = true;
    AddLight(kLightPoint, Vector3f(0, 0, 2));
    AddLight(kLightPoint, Vector3f(0, 0, 3), 10.0f, kLightRenderModeImportant);
    const ForwardLightSet& sunOnly = Build({{0, 1.0f}}, 0, 0);
    EXPECT_EQ(Record(0), sunOnly.mainLight);
    EXPECT_EQ(0, sunOnly.additionalPixelLightCount + sunOnly.vertexLightCount);
    EXPECT_EQ(0.5f, sunOnly.ambientSH[0]);
    // The sun must add nothing to the SH terms, as it is already drawn as the main light.
    for (int32_t i = 1; i < 27; ++i)
        EXPECT_EQ(0.0f, sunOnly.ambientSH[i]);

    // Pixel count 0: the automatic light is per vertex, the important one
    // ranked last is still per pixel.
    const ForwardLightSet& full = Build({{0, 2.0f}, {1, 1.5f}, {2, -5.0f}}, 0, 0);
    ASSERT_EQ(1, full.additionalPixelLightCount);
    EXPECT_EQ(Record(2), full.GetLights()[0]);
    EXPECT_EQ(1, full.vertexLightCount);
    EXPECT_EQ(Record(1), full.GetLights()[1]);
}

TEST_F(ForwardLightTest, TheVertexLitPathTakesEightLightsAndNoAmbient)
{
    // Importances run from 10 down to 1, so lights 8 and 9 are the ones dropped. The pixel light
    // count of 4 passed below has no effect on this path.
    std::vector<ForwardLightEntry> ten;
    for (int32_t i = 0; i < 10; ++i)
    {
        AddLight(kLightPoint, Vector3f(0, 0, float(i + 1)));
        ten.push_back({i, float(10 - i)});
    }
    const ForwardLightSet& set = Build(ten, kLightSetupVertexLit, 4);
    EXPECT_EQ(nullptr, set.mainLight);
    EXPECT_EQ(0, set.additionalPixelLightCount);
    ASSERT_EQ(8, set.vertexLightCount);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(Record(i), set.GetLights()[i]);
    // Build supplies 0.5 as the first coefficient, so zeros here show that the ambient input was
    // left out.
    for (float value : set.ambientSH)
        EXPECT_EQ(0.0f, value);
}

TEST_F(ForwardLightTest, AddLightToSHAttenuatesByDistanceAndSize)
{
    ActiveLight& point = AddLight(kLightPoint, Vector3f(5, 0, 0), 10.0f);
    VisibleRenderer& node = AddRenderer(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), Matrix4x4f::identity());
    SphericalHarmonicsL2 sh;
    AddLightToSH(node, *point.light, sh, 1.0f);
    SphericalHarmonicsL2 expected;
    // At distance 5 with range 10 the attenuation is 1 / (1 + 25 * 25 / 100) = 1 / 7.25. The
    // direction runs from the renderer towards the light.
    expected.AddDirectionalLight(Vector3f(1, 0, 0), point.light->linearColor * (1.0f / 7.25f));
    for (int32_t i = 0; i < 27; ++i)
        EXPECT_NEAR(expected.sh[i], sh.sh[i], 1e-6f) << i;
}
