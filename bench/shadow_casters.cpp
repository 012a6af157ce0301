// Shadow casters, same run: the caster culling of a directional light over
// 100,000 scene nodes through its range jobs (one worker plus the waiting
// thread) against a one-thread loop of the same plane tests and caster
// test; and SortShadowCasterItems of 4,096 items against std::sort by key,
// each iteration on another set of keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowCasterDrawList.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/RenderLoops/BaseRenderer.h"

namespace
{
constexpr int32_t kShadowBenchNodes = 100000;

class ShadowBenchRenderer : public BaseRenderer
{
public:
    ShadowBenchRenderer() : BaseRenderer(0) {}
    void Render(int32_t, const VertexChannelBindings&) override {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int32_t) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

struct ShadowBenchScene
{
    std::vector<ShadowBenchRenderer> renderers = std::vector<ShadowBenchRenderer>(kShadowBenchNodes);
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SharedLightData* sun = SharedLightData::Create();
    ShadowCullData cullData;
    ActiveLight record;

    ShadowBenchScene()
    {
        uint32_t seed = 31;
        for (int32_t i = 0; i < kShadowBenchNodes; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            SceneNode node;
            node.renderer = &renderers[size_t(i)];
            nodes.push_back(node);
            bounds.push_back(AABB(Vector3f(float(seed % 400) - 200.0f, float((seed >> 8) % 100) - 20.0f,
                                           float((seed >> 16) % 400) - 100.0f),
                                  Vector3f(1, 1, 1)));
        }
        Quaternionf down;
        LookRotationToQuaternion(Normalize(Vector3f(0.3f, -1.0f, 0.2f)), Vector3f(0, 0, 1), down);
        QuaternionToMatrix(down, sun->localToWorld);
        InvertMatrix4x4Full(sun->localToWorld, sun->worldToLocal);
        sun->type = kLightDirectional;
        sun->Precalc();
        record.light = sun;
        record.cullingMask = 0xFFFFFFFFu;
        record.type = kLightDirectional;

        Matrix4x4f projection, flip;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 300.0f);
        flip.SetScale(Vector3f(1, 1, -1));
        cullData.cameraCullMatrix = cullData.viewProjMatrix = projection * flip;
        InvertMatrix4x4Full(cullData.viewProjMatrix, cullData.invViewProjMatrix);
        cullData.viewDir = Vector3f(0, 0, 1);
        cullData.projectionNear = cullData.cameraNear = 0.3f;
        cullData.projectionFar = cullData.cameraFar = 300.0f;
        cullData.shadowDistance = 100.0f;
        cullData.distanceRatio = 100.0f / 300.0f;
        ExtractProjectionPlanes(cullData.viewProjMatrix, cullData.shadowPlanes);
        cullData.shadowPlanes[4] = Plane(Vector3f(0, 0, 1), -0.3f);
        cullData.shadowPlanes[5] = Plane(Vector3f(0, 0, -1), 100.0f);
    }
    ~ShadowBenchScene() { sun->Release(); }
};

ShadowBenchScene& GetShadowBenchScene()
{
    static ShadowBenchScene scene;
    return scene;
}

void BM_ShadowCasterCulling_100000Nodes(benchmark::State& state)
{
    ShadowBenchScene& scene = GetShadowBenchScene();
    int64_t kept = 0;
    for (auto _ : state)
    {
        CullingOutput output;
        output.renderingPath = 1;
        output.shadowCullingData = &scene.cullData;
        output.sceneCullingParameters.nodeLists[kDynamicNodeList] =
            SceneNodeList{scene.bounds.data(), scene.nodes.data(), kShadowBenchNodes};
        ActiveLights* active =
            new (TAVIX_MALLOC(kMemTempJobAlloc, sizeof(ActiveLights))) ActiveLights(kMemTempJobAlloc);
        output.activeLights = active;
        active->lights.push_back(scene.record);
        scene.sun->AddRef();
        active->shadowedLights.reserve(1);
        ShadowedLight& shadowed = active->shadowedLights.push_back_uninitialized();
        new (&shadowed) ShadowedLight();
        shadowed.activeLightIndex = 0;
        ScheduleShadowCasterCulling(1, output.sceneCullingParameters, output);
        SyncJobFence(shadowed.fence);
        kept = shadowed.casters[kDynamicNodeList].size;
        output.shadowCullingData = nullptr;
        ReleaseLightCullingResults(output);
    }
    state.counters["casters"] = double(kept);
}
BENCHMARK(BM_ShadowCasterCulling_100000Nodes)->UseRealTime();

// The same planes (built once, as the scheduler builds them) and caster
// test over every node on this thread.
void BM_ShadowCasterPlaneLoop_100000Nodes(benchmark::State& state)
{
    ShadowBenchScene& scene = GetShadowBenchScene();
    SceneCullingParameters parameters;
    SetupLightCullingParameters(scene.record, scene.cullData, parameters);
    ShadowCasterTest test;
    test.cullData = &scene.cullData;
    test.cullingMask = 0xFFFFFFFFu;
    std::vector<int32_t> out(kShadowBenchNodes);
    int64_t kept = 0;
    for (auto _ : state)
    {
        int32_t count = 0;
        for (int32_t i = 0; i < kShadowBenchNodes; ++i)
            if (IntersectAABBPlaneBounds(scene.bounds[size_t(i)], parameters.cullingPlanes,
                                         parameters.cullingPlaneCount) &&
                AcceptShadowCaster(test, scene.nodes[size_t(i)], scene.bounds[size_t(i)]))
                out[size_t(count++)] = i;
        kept = count;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["casters"] = double(kept);
}
BENCHMARK(BM_ShadowCasterPlaneLoop_100000Nodes)->UseRealTime();

// Sets of 4,096 items with keys in no order, a different set each
// iteration: a shadow map's casters are sorted once a frame, between the
// frame's other work, so the branches of a sort never see the same keys
// again at once. Sorting one set over and over let the processor learn its
// branch outcomes, more of them for one sort than the other (std::sort of
// one repeated set ran in a third of its time on fresh keys), and the ratio
// measured that instead of the sorts.
constexpr size_t kShadowBenchItemSets = 64;

std::vector<std::vector<ShadowCasterSortItem>> ShadowBenchItemSets()
{
    std::vector<std::vector<ShadowCasterSortItem>> sets(kShadowBenchItemSets);
    uint64_t seed = 5;
    for (std::vector<ShadowCasterSortItem>& items : sets)
    {
        items.resize(4096);
        for (size_t i = 0; i < items.size(); ++i)
        {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            items[i] = ShadowCasterSortItem{seed, int32_t(i), uint64_t(i)};
        }
    }
    return sets;
}

void BM_SortShadowCasterItems_4096(benchmark::State& state)
{
    const std::vector<std::vector<ShadowCasterSortItem>> sets = ShadowBenchItemSets();
    std::vector<ShadowCasterSortItem> items;
    size_t next = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        items = sets[next++ % sets.size()];
        state.ResumeTiming();
        SortShadowCasterItemsAndWait(items.data(), int64_t(items.size()));
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_SortShadowCasterItems_4096)->UseRealTime();

void BM_StdSortShadowCasterItems_4096(benchmark::State& state)
{
    const std::vector<std::vector<ShadowCasterSortItem>> sets = ShadowBenchItemSets();
    std::vector<ShadowCasterSortItem> items;
    size_t next = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        items = sets[next++ % sets.size()];
        state.ResumeTiming();
        std::sort(items.begin(), items.end(),
                  [](const ShadowCasterSortItem& a, const ShadowCasterSortItem& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_StdSortShadowCasterItems_4096)->UseRealTime();
}

int main(int argc, char** argv)
{
    InitializeMemory();
    StartGlobalJobQueue("Tavix Job System", "Worker Thread", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopGlobalJobQueue();
    return 0;
}
