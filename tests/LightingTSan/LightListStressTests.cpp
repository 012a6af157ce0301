// Light culling and the per-renderer light lists split over jobs: 200
// lights and 2,000 renderers give the same records, rectangles, lists and
// off-screen bytes with four workers as with none (one job).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/ForwardLightLists.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ShadowCullData.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "tests/Camera/SceneTestSupport.h"

namespace
{
// Shared by the whole file, so the scene's constructor resets it; otherwise the second run would
// build different lights.
uint32_t s_StressSeed = 12345;
// Steps the seed, letting it wrap at 32 bits, and uses its top 24 bits, which a float holds
// exactly. A value of 1 << 23 is half way: between 1 and 8 it gives 4.5.
float StressRandom(float low, float high)
{
    s_StressSeed = s_StressSeed * 1664525u + 1013904223u;
    return low + (high - low) * float(s_StressSeed >> 8) / float(1u << 24);
}

struct LightStressScene
{
    // The scene owns one reference to each light and releases it in the destructor. lights[i] and
    // spheres[i] describe the same light, and the culling relies on that pairing.
    std::vector<SharedLightData*> lights;
    std::vector<Vector4f> spheres;
    std::vector<std::unique_ptr<TestSceneRenderer>> renderers;
    ShadowCullData cullData;
    SceneCullingParameters parameters;

    LightStressScene()
    {
        s_StressSeed = 12345;
        for (int32_t i = 0; i < 200; ++i)
        {
            SharedLightData* light = SharedLightData::Create();
            // Every third light is a spot: 67 spots and 133 points.
            light->type = i % 3 == 0 ? kLightSpot : kLightPoint;
            light->range = StressRandom(1.0f, 8.0f);
            light->spotAngle = StressRandom(20.0f, 90.0f);
            // The spread reaches behind the eye and beyond the sides of the view, so the culling
            // has lights to reject as well as keep.
            light->localToWorld.SetTranslate(
                Vector3f(StressRandom(-40, 40), StressRandom(-40, 40), StressRandom(-10, 90)));
            InvertMatrix4x4Full(light->localToWorld, light->worldToLocal);
            light->Precalc();
            lights.push_back(light);
            // Built after Precalc because it reads spotInverseCosine. The cone's rim lies farther
            // away than its range: a factor of 1.25 turns a range of 8 into a radius of 10.
            const float radius = light->type == kLightSpot ? light->range * light->spotInverseCosine : light->range;
            spheres.push_back(Vector4f(light->GetPosition(), radius));
        }
        for (int32_t i = 0; i < 2000; ++i)
            renderers.push_back(std::make_unique<TestSceneRenderer>());
        Matrix4x4f projection, flip;
        projection.SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
        // The projection looks down -z while this scene's view direction is +z, so z is negated
        // before projecting.
        flip.SetScale(Vector3f(1, 1, -1));
        cullData.eyePosition = Vector3f(0, 0, 0);
        cullData.viewDir = Vector3f(0, 0, 1);
        cullData.projectionNear = 0.1f;
        cullData.projectionFar = 100.0f;
        cullData.cameraNear = 0.1f;
        cullData.cameraFar = 100.0f;
        cullData.cameraCullMatrix = projection * flip;
        cullData.shadowDistance = 50.0f;
        Plane planes[6];
        ExtractProjectionPlanes(cullData.cameraCullMatrix, planes);
        parameters.SetCullingPlanes(planes, 6);
    }
    ~LightStressScene()
    {
        for (SharedLightData* light : lights)
            light->Release();
    }

    // Uses its own fixed seed, so the list is the same on each call however many numbers the
    // lights drew. The records hold raw renderer pointers, so the scene must outlive them.
    void Visible(dynamic_array<VisibleRenderer>& visible) const
    {
        uint32_t seed = 777;
        for (const std::unique_ptr<TestSceneRenderer>& renderer : renderers)
        {
            seed = seed * 1664525u + 1013904223u;
            VisibleRenderer& record = visible.push_back_uninitialized();
            // The new slot holds indeterminate memory, so it is reset before single fields are
            // set; a field left unset could differ between runs.
            record = VisibleRenderer{};
            record.renderer = renderer.get();
            const Vector3f centre(float(seed % 80) - 40.0f, float((seed >> 8) % 80) - 40.0f, float((seed >> 16) % 100));
            record.transformInfo.worldMatrix.SetTranslate(centre);
            record.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 1.0f, 0.5f));
            record.transformInfo.worldAABB = AABB(centre, Vector3f(0.5f, 1.0f, 0.5f));
        }
    }
};

struct LightStressResult
{
    // Pointers are left out because each run builds its own scene at other addresses.
    std::vector<float> records;  // every record's fields but its pointers
    std::vector<int32_t> offsets;
    std::vector<ForwardLightEntry> entries;
    std::vector<uint8_t> offscreen;
};

// Runs the whole chain on a fresh scene and job queue: cull, gather active lights, build lists,
// copy out. Each stage reads what the previous one wrote, hence the fence sync after each
// scheduled step.
LightStressResult RunLightStress(int32_t workers)
{
    StartGlobalJobQueue("Light Stress Jobs", "Worker Thread", workers);
    LightStressScene scene;
    const int32_t count = int32_t(scene.lights.size());
    std::vector<LightScreenRect> rects(static_cast<size_t>(count));
    std::vector<int32_t> visible(static_cast<size_t>(count)), offscreen(static_cast<size_t>(count));
    std::vector<float> fades(static_cast<size_t>(count));
    LocalLightCullingOutput culled;
    // The output only points into these vectors, each sized for the case that every light lands in
    // it. They must stay alive and unresized until the jobs finish and AddVisibleLocalLights has
    // read them.
    culled.visible = visible.data();
    culled.offscreen = offscreen.data();
    culled.offscreenFades = fades.data();
    JobFence fence;
    ScheduleLocalLightCulling(fence, scene.parameters, scene.lights.data(), scene.spheres.data(), count,
                              scene.cullData, rects.data(), culled);
    SyncJobFence(fence);
    ActiveLights active(kMemTempJobAlloc);
    AddVisibleLocalLights(scene.cullData, scene.lights.data(), scene.spheres.data(), culled, rects.data(), active);

    dynamic_array<VisibleRenderer> renderers(kMemTempJobAlloc);
    scene.Visible(renderers);
    dynamic_array<ForwardLightEntry> entries(kMemTempJobAlloc);
    dynamic_array<int32_t> offsets(kMemTempJobAlloc);
    ScheduleForwardLightLists(fence, 1, renderers, active, 0, entries, offsets);
    // The lists, the offsets and the renderers' off-screen flags may be read only after this.
    SyncJobFence(fence);

    LightStressResult result;
    // Flags and indices become floats so one vector can hold a record; indices below 200 convert
    // exactly.
    for (const ActiveLight& r : active.lights)
        result.records.insert(result.records.end(),
                              {float(r.lightIndex), float(r.type), float(r.isLitInView), float(r.isOffscreen),
                               float(r.castsShadowsInView), float(r.crossesNearPlane), float(r.crossesFarPlane),
                               r.screenRect.x, r.screenRect.y, r.screenRect.width, r.screenRect.height, r.fade,
                               r.bounds.m_Center.x, r.bounds.m_Center.y, r.bounds.m_Center.z, r.bounds.m_Extent.x,
                               r.bounds.m_Extent.y, r.bounds.m_Extent.z, r.luminance});
    result.offsets.assign(offsets.begin(), offsets.end());
    result.entries.assign(entries.begin(), entries.end());
    for (const VisibleRenderer& record : renderers)
        result.offscreen.push_back(record.hasOffscreenLights);
    ReleaseActiveLights(active);
    StopGlobalJobQueue();
    return result;
}
}

TEST(LightListStress, FourWorkersGiveTheResultsOfOneJob)
{
    // The suite may run with the engine's own queue up; this test needs its
    // own worker counts.
    ASSERT_FALSE(GlobalJobQueueExists());
    // The runs follow one another because each starts and stops the one global queue.
    const LightStressResult one = RunLightStress(0);
    const LightStressResult four = RunLightStress(4);
    // Two empty results would compare equal and prove nothing; the count of over 100 entries below
    // guards the lists likewise.
    ASSERT_FALSE(one.records.empty());
    // Floats are compared exactly: the split into jobs may change neither a value nor the order of
    // the records.
    EXPECT_EQ(one.records, four.records);
    EXPECT_EQ(one.offsets, four.offsets);
    ASSERT_EQ(one.entries.size(), four.entries.size());
    EXPECT_GT(one.entries.size(), 100u);
    for (size_t i = 0; i < one.entries.size(); ++i)
    {
        EXPECT_EQ(one.entries[i].lightIndex, four.entries[i].lightIndex) << i;
        EXPECT_EQ(one.entries[i].importance, four.entries[i].importance) << i;
    }
    EXPECT_EQ(one.offscreen, four.offscreen);
}
