// Camera culling of 100,000 scene nodes through the culling jobs (four
// workers plus the waiting thread, ranges of at least 256 nodes, the node
// test, four-plane box test and layer distances, then the combine step)
// against its baseline in the same run: one thread testing every node
// against the six frustum planes one plane at a time, as a plain loop would.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/RenderLoops/BaseRenderer.h"

namespace
{
class NullRenderer : public BaseRenderer
{
public:
    NullRenderer() : BaseRenderer(0) {}
    void Render(int32_t, const VertexChannelBindings&) override {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int32_t) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

struct Scene
{
    static const int kNodes = 100000;
    NullRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SceneCullingParameters parameters;

    Scene()
    {
        std::mt19937 random(65);
        std::uniform_real_distribution<float> position(-120.0f, 120.0f);
        std::uniform_int_distribution<int32_t> layer(0, 31);
        for (int i = 0; i < kNodes; ++i)
        {
            SceneNode node;
            node.renderer = &renderer;
            node.layer = layer(random);
            nodes.push_back(node);
            bounds.push_back(AABB(Vector3f(position(random), position(random), position(random)),
                                  Vector3f(0.5f, 0.5f, 0.5f)));
        }
        Plane frustum[6];
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        ExtractProjectionPlanes(projection, frustum);
        parameters.SetCullingPlanes(frustum, 6);
        parameters.nodeLists[kDynamicNodeList] = SceneNodeList{bounds.data(), nodes.data(), kNodes};
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_SceneCulling_Jobs_100kNodes(benchmark::State& state)
{
    Scene& scene = GetScene();
    CullingOutput output;
    AllocateCullingOutput(output, scene.parameters);
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleSceneCullingJobs(fence, JobFence(), scene.parameters, output);
        SyncJobFence(fence);
        benchmark::DoNotOptimize(output.visible[kDynamicNodeList].size);
    }
    state.counters["visible"] = double(output.visible[kDynamicNodeList].size);
    ReleaseCullingOutput(output);
}
BENCHMARK(BM_SceneCulling_Jobs_100kNodes)->UseRealTime();

// The baseline: one thread, six planes one at a time.
void BM_SceneCulling_ScalarSixPlanes_100kNodes(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<int32_t> visible(Scene::kNodes);
    for (auto _ : state)
    {
        int32_t count = 0;
        for (int32_t i = 0; i < Scene::kNodes; ++i)
        {
            visible[size_t(count)] = i;
            count += IntersectAABBFrustum(scene.bounds[size_t(i)], scene.parameters.cullingPlanes, 6) ? 1 : 0;
        }
        benchmark::DoNotOptimize(count);
        state.counters["visible"] = double(count);
    }
}
BENCHMARK(BM_SceneCulling_ScalarSixPlanes_100kNodes)->UseRealTime();
}

int main(int argc, char** argv)
{
    InitializeMemory();
    StartGlobalJobQueue("Tavix Job System", "Worker Thread", 4);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopGlobalJobQueue();
    return 0;
}
