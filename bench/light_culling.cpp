// Light culling and per-renderer light lists through their jobs (one
// worker plus the waiting thread), each against the same tests in a plain
// loop on the calling thread, same run: 256 point lights against the
// camera's six planes (spheres first, the screen rectangle of the visible
// ones), and the lists of 2,000 renderers among 8 point lights (box and
// sphere tests, importance, std::sort).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/ForwardLightLists.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ShadowCullData.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"

namespace
{
// Overrides BaseRenderer's methods with empty or zero results, since the cases never draw. One
// instance serves every visible record; what differs between renderers is each record's
// transformInfo.
class LightBenchRenderer : public BaseRenderer
{
public:
    LightBenchRenderer() : BaseRenderer(0) {}
    void Render(int32_t, const VertexChannelBindings&) override {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int32_t) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

// Shared by all scenes and advanced by every draw, so the values a scene gets depend on how many
// draws came before it since the last reset.
uint32_t s_LightBenchSeed = 99;
float LightBenchRandom(float low, float high)
{
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The shift on the next
    // line keeps the upper 24 bits, which a float holds exactly, so the fraction is at least 0 and
    // below 1. For low -60 and high 60, a shifted value of 8388608 is 0.5 and returns 0.
    s_LightBenchSeed = s_LightBenchSeed * 1664525u + 1013904223u;
    return low + (high - low) * float(s_LightBenchSeed >> 8) / float(1u << 24);
}

// Input for both cases of a pair: the job case and its plain loop each build their own scene from
// the same seed and arguments, so they work on equal data. lights and spheres run in parallel,
// with the same index for the same light.
struct LightBenchScene
{
    std::vector<SharedLightData*> lights;
    std::vector<Vector4f> spheres;
    ShadowCullData cullData;
    SceneCullingParameters parameters;
    Plane planes[6];
    LightBenchRenderer renderer;
    dynamic_array<VisibleRenderer> visible{kMemTempJobAlloc};
    ActiveLights active{kMemTempJobAlloc};

    explicit LightBenchScene(int32_t lightCount)
    {
        // Restarting the sequence here makes a scene independent of the cases run before it.
        // MakeListInputs goes on drawing from the same sequence, so its renderers repeat as well.
        s_LightBenchSeed = 99;
        for (int32_t i = 0; i < lightCount; ++i)
        {
            // The scene keeps the reference obtained here until its destructor calls Release.
            SharedLightData* light = SharedLightData::Create();
            light->type = kLightPoint;
            light->range = LightBenchRandom(2.0f, 6.0f);
            light->localToWorld.SetTranslate(
                Vector3f(LightBenchRandom(-60, 60), LightBenchRandom(-60, 60), LightBenchRandom(-20, 100)));
            // The light is only translated, never rotated or scaled, so negating its position
            // gives the inverse matrix.
            light->worldToLocal.SetTranslate(-light->GetPosition());
            light->ComputeGpuData(light->gpuData);
            lights.push_back(light);
            // Position in x, y and z, radius in w; the plain loop's plane test reads it in this
            // layout.
            spheres.push_back(Vector4f(light->GetPosition(), light->range));
        }
        // The perspective matrix looks down negative z while the scene's camera looks along
        // positive z, so z is negated first: a light at z = 20 reaches the projection at -20. The
        // eye is at the origin, so no view translation is needed.
        Matrix4x4f projection, flip;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        flip.SetScale(Vector3f(1, 1, -1));
        cullData.eyePosition = Vector3f(0, 0, 0);
        cullData.viewDir = Vector3f(0, 0, 1);
        cullData.projectionNear = cullData.cameraNear = 0.3f;
        cullData.projectionFar = cullData.cameraFar = 100.0f;
        cullData.cameraCullMatrix = projection * flip;
        cullData.shadowDistance = 50.0f;
        // The same six planes go to both sides: the jobs get them through parameters, the plain
        // loop reads the array.
        ExtractProjectionPlanes(cullData.cameraCullMatrix, planes);
        parameters.SetCullingPlanes(planes, 6);
    }
    ~LightBenchScene()
    {
        // The active records point at the lights, so they are released before the scene gives up
        // its own references.
        ReleaseActiveLights(active);
        for (SharedLightData* light : lights)
            light->Release();
    }

    // Every light as a visible record, and renderers spread among them.
    void MakeListInputs(int32_t rendererCount)
    {
        for (int32_t i = 0; i < int32_t(lights.size()); ++i)
        {
            // Replaces the random positions with a grid four lights wide, 6 units apart, at z =
            // 20. With eight lights, x is -9, -3, 3 or 9 and y is -3 or 3; light 5 lands at (-3,
            // 3, 20). The ranges stay random. spheres keeps the constructor's positions, so the
            // sphere passed below is built from the new one.
            lights[size_t(i)]->localToWorld.SetTranslate(Vector3f(float(i % 4) * 6.0f - 9.0f, float(i / 4) * 6.0f - 3.0f, 20));
            lights[size_t(i)]->worldToLocal.SetTranslate(-lights[size_t(i)]->GetPosition());
            SetupLocalActiveLight(cullData, *lights[size_t(i)],
                                  Vector4f(lights[size_t(i)]->GetPosition(), lights[size_t(i)]->range), true, i,
                                  Rectf(0, 0, 1, 1), 1.0f, active.lights.push_back_uninitialized());
        }
        // Every light was created as a point light, so the count covers the whole array.
        active.numPointLights = active.lights.size();
        for (int32_t i = 0; i < rendererCount; ++i)
        {
            VisibleRenderer& record = visible.push_back_uninitialized();
            // The new slot is uninitialized memory, so it is reset as a whole before the fields
            // below are filled in.
            record = VisibleRenderer{};
            record.renderer = &renderer;
            const Vector3f centre(LightBenchRandom(-15, 15), LightBenchRandom(-8, 12), LightBenchRandom(15, 25));
            record.transformInfo.worldMatrix.SetTranslate(centre);
            // The world matrix is a pure translation, so the world box is the local box moved to
            // centre with the same extents.
            record.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
            record.transformInfo.worldAABB = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
        }
    }
};

void BM_LocalLightCullingJobs_256Points(benchmark::State& state)
{
    LightBenchScene scene(256);
    const int32_t count = int32_t(scene.lights.size());
    // Each output array has room for all the lights, since any number of them may pass. The arrays
    // are declared outside the loop, so their allocation is not timed.
    std::vector<LightScreenRect> rects(static_cast<size_t>(count));
    std::vector<int32_t> visible(static_cast<size_t>(count)), offscreen(static_cast<size_t>(count));
    std::vector<float> fades(static_cast<size_t>(count));
    LocalLightCullingOutput culled;
    culled.visible = visible.data();
    culled.offscreen = offscreen.data();
    culled.offscreenFades = fades.data();
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleLocalLightCulling(fence, scene.parameters, scene.lights.data(), scene.spheres.data(), count,
                                  scene.cullData, rects.data(), culled);
        // The jobs write into culled and the arrays behind it, so the count may be read only after
        // this wait.
        SyncJobFence(fence);
        benchmark::DoNotOptimize(culled.visibleCount);
    }
    // Reported by both culling cases, so that a difference in their results shows up beside the
    // times.
    state.counters["visible"] = double(culled.visibleCount);
}
BENCHMARK(BM_LocalLightCullingJobs_256Points)->UseRealTime();

// The baseline: the sphere against the six planes, then the rectangle of
// the visible ones, in one loop.
void BM_LocalLightCullingOneLoop_256Points(benchmark::State& state)
{
    LightBenchScene scene(256);
    std::vector<LightScreenRect> rects(scene.lights.size());
    std::vector<int32_t> visible(scene.lights.size());
    int32_t visibleCount = 0;
    for (auto _ : state)
    {
        visibleCount = 0;
        for (size_t i = 0; i < scene.lights.size(); ++i)
        {
            const Vector4f& s = scene.spheres[i];
            bool inside = true;
            // A sphere is dropped only when it lies wholly behind some plane. With radius 4, a
            // centre at distance -3 is kept because -3 > -4, while one at -5 is dropped.
            for (const Plane& plane : scene.planes)
                inside = inside && plane.GetDistanceToPoint(Vector3f(s.x, s.y, s.z)) > -s.w;
            // Cleared before the early continue, so a culled light's rectangle does not count as
            // valid.
            rects[i].valid = 0;
            if (!inside)
                continue;
            // The light is counted before its rectangle is computed, so it stays in the list even
            // when no rectangle results; valid records that separately.
            visible[size_t(visibleCount++)] = int32_t(i);
            rects[i].valid = CalculateLightScreenRect(scene.cullData, *scene.lights[i], scene.lights[i]->localToWorld,
                                                      rects[i].rect) ? 1 : 0;
        }
        benchmark::DoNotOptimize(visibleCount);
    }
    state.counters["visible"] = double(visibleCount);
}
BENCHMARK(BM_LocalLightCullingOneLoop_256Points)->UseRealTime();

void BM_ForwardLightListJobs_2000Renderers8Lights(benchmark::State& state)
{
    LightBenchScene scene(8);
    scene.MakeListInputs(2000);
    dynamic_array<ForwardLightEntry> entries(kMemTempJobAlloc);
    dynamic_array<int32_t> offsets(kMemTempJobAlloc);
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleForwardLightLists(fence, 1, scene.visible, scene.active, 0, entries, offsets);
        // entries and offsets are outputs of the scheduled work, and scene is its input, so none
        // of them may be touched or destroyed before this returns.
        SyncJobFence(fence);
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["entries"] = double(entries.size());
}
BENCHMARK(BM_ForwardLightListJobs_2000Renderers8Lights)->UseRealTime();

// The baseline: the same tests and importance in a nested loop, each
// renderer's entries sorted with std::sort.
void BM_ForwardLightListNestedLoop_2000Renderers8Lights(benchmark::State& state)
{
    LightBenchScene scene(8);
    scene.MakeListInputs(2000);
    std::vector<ForwardLightEntry> entries;
    std::vector<int32_t> offsets;
    // Room for every renderer meeting every light, 2,000 * 8 = 16,000 entries, so push_back never
    // reallocates inside the timed loop.
    entries.reserve(scene.visible.size() * 8);
    for (auto _ : state)
    {
        entries.clear();
        offsets.clear();
        for (const VisibleRenderer& record : scene.visible)
        {
            // Renderer r owns the entries from offsets[r] up to offsets[r + 1]. If the first
            // renderer has three lights and the second none, the offsets begin 0, 3, 3.
            offsets.push_back(int32_t(entries.size()));
            const size_t first = entries.size();
            for (size_t l = 0; l < scene.active.lights.size(); ++l)
            {
                const ActiveLight& light = scene.active.lights[l];
                const Sphere sphere(Vector3f(light.cullingSphere.x, light.cullingSphere.y, light.cullingSphere.z),
                                    light.cullingSphere.w);
                // The world box test runs first and spares the transformed box test for lights it
                // already rejects.
                if (!IntersectAABBSphere(record.transformInfo.worldAABB, sphere) ||
                    !IntersectSphereTransformedAABB(sphere, record.transformInfo.worldMatrix,
                                                    record.transformInfo.localAABB))
                    continue;
                const Vector3f delta = record.transformInfo.worldAABB.GetCenter() - light.light->GetPosition();
                // The attenuation function is given the squared distance, which avoids a square
                // root.
                const float importance = light.luminance * ComputeLightAttenuationAt(Dot(delta, delta),
                                                                                     light.light->range) +
                                         GetRenderModeImportanceOffset(light.renderMode);
                entries.push_back(ForwardLightEntry{int32_t(l), importance});
            }
            // Sorts only the entries added for this renderer, most important first; starting at
            // begin() would mix in the lists of earlier renderers. Entries of equal importance may
            // come out in either order.
            std::sort(entries.begin() + long(first), entries.end(),
                      [](const ForwardLightEntry& a, const ForwardLightEntry& b) { return a.importance > b.importance; });
        }
        // Closes the last renderer's list, so there is one more offset than there are renderers.
        offsets.push_back(int32_t(entries.size()));
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["entries"] = double(entries.size());
}
BENCHMARK(BM_ForwardLightListNestedLoop_2000Renderers8Lights)->UseRealTime();
}

int main(int argc, char** argv)
{
    // Memory is set up before the job queue and the scenes that allocate from it. The queue has to
    // run for the whole of RunSpecifiedBenchmarks, because the job cases schedule on it, and is
    // stopped only after the last scene is gone.
    InitializeMemory();
    StartGlobalJobQueue("Tavix Job System", "Worker Thread", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopGlobalJobQueue();
    return 0;
}
