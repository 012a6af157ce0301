// Culling boxes against a camera's six frustum planes: the plane-by-plane
// test (baseline) beside the prepared four-plane blocks, on the same boxes.

#include "bench/EngineMemoryMain.h"
#include "Runtime/Geometry/Intersection.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// Times two ways of culling the same 10,000 boxes. GetScene builds one shared Scene on first use,
// which derives the planes, packs them into blocks and fills the box list before a timed loop
// starts. Each benchmark then sums its test's results over the boxes and publishes the sum as
// "visible", so the two counters can be compared.
struct Scene
{
    Plane planes[6];
    // Six planes fill two blocks of four, the second only in part; at four vectors a block that
    // takes eight.
    Vector4f blocks[8];
    int blockPlaneCount = 0;
    std::vector<AABB> boxes;

    Scene()
    {
        Matrix4x4f proj, view, viewProj;
        proj.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 200.0f);
        view.SetTRInverse(Vector3f(0, 5, -20), AxisAngleToQuaternion(Vector3f::yAxis, 0.3f));
        // The product maps world space to clip space, so the extracted planes are in world space
        // and the boxes need no transform.
        viewProj = proj * view;
        ExtractProjectionPlanes(viewProj, planes);
        blockPlaneCount = PrepareOptimizedPlanes(planes, 6, blocks);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> pos(-150.0f, 150.0f), size(0.1f, 3.0f);
        boxes.resize(10000);
        // The 0.2 factor keeps heights within -30 to 30, while x and z span -150 to 150.
        for (AABB& b : boxes)
            b = AABB(Vector3f(pos(rng), pos(rng) * 0.2f, pos(rng)), Vector3f(size(rng), size(rng), size(rng)));
    }
};

const Scene& GetScene()
{
    static const Scene scene;
    return scene;
}

void BM_CullBoxes_PlaneByPlane(benchmark::State& state)
{
    const Scene& s = GetScene();
    for (auto _ : state)
    {
        int visible = 0;
        for (const AABB& b : s.boxes)
            visible += IntersectAABBPlaneBounds(b, s.planes, 6);
        benchmark::DoNotOptimize(visible);
        state.counters["visible"] = visible;
    }
    state.SetItemsProcessed(state.iterations() * s.boxes.size());
}

void BM_CullBoxes_OptimizedPlanes(benchmark::State& state)
{
    const Scene& s = GetScene();
    for (auto _ : state)
    {
        int visible = 0;
        for (const AABB& b : s.boxes)
            visible += IntersectAABBOptimizedPlanes(b, s.blocks, s.blockPlaneCount);
        benchmark::DoNotOptimize(visible);
        state.counters["visible"] = visible;
    }
    state.SetItemsProcessed(state.iterations() * s.boxes.size());
}
}

BENCHMARK(BM_CullBoxes_PlaneByPlane);
BENCHMARK(BM_CullBoxes_OptimizedPlanes);

int main(int argc, char** argv) { return RunBenchmarksWithEngineMemory(argc, argv); }
