// LOD selection over 10,000 groups with two levels and no fades: the
// manager's CalculateLODMasks beside a loop computing only the groups'
// relative distances (baseline), same run.

#include "bench/EngineMemoryMain.h"
#include "Runtime/Camera/LODGroupManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Times the manager's level selection against a bare distance loop over the same group positions.
// Each benchmark constructs its own Groups, whose fixed random seed makes the two sets identical,
// and both view them from the camera that Camera60 returns. The manager run also rotates through
// camera identities so that kept results are not reused.
constexpr int kGroups = 10000;
// Results are kept for a millisecond per camera: the run cycles through
// enough cameras that every call recomputes.
constexpr int kCameras = 64;

struct Groups
{
    LODGroupManager manager;
    std::vector<Vector3f> positions;

    Groups()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-200.0f, 200.0f);
        for (int i = 0; i < kGroups; ++i)
        {
            LODGroupRecord group;
            // Heights are scaled to a tenth, so the groups spread over a flat slab: 400 units
            // across in x and z, 40 in y.
            group.worldReferencePoint = Vector3f(pos(rng), pos(rng) * 0.1f, pos(rng));
            group.cullDistance = 300.0f;
            group.levelCount = 2;
            group.thresholds[0] = 60.0f;
            group.thresholds[1] = 180.0f;
            manager.GetGroups().push_back(group);
            positions.push_back(group.worldReferencePoint);
        }
    }
};

CameraLODParameters Camera60()
{
    CameraLODParameters parameters;
    parameters.position = Vector3f(0.0f, 2.0f, -10.0f);
    return parameters;
}

void BM_DistancesOnly(benchmark::State& state)
{
    Groups groups;
    const CameraLODParameters camera = Camera60();
    // Height of the view at distance 1, so distances grow with the field of view. At 60 degrees it
    // is 2 * tan(30 degrees), about 1.155, and a group 100 units away counts as about 115.
    const float scale = 2.0f * std::tan(camera.fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    std::vector<float> distances(kGroups);
    for (auto _ : state)
    {
        for (int i = 0; i < kGroups; ++i)
        {
            Vector3f d = groups.positions[size_t(i)] - camera.position;
            distances[size_t(i)] = std::sqrt(scale * scale * (d.x * d.x + d.y * d.y + d.z * d.z));
        }
        benchmark::DoNotOptimize(distances.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGroups);
}
BENCHMARK(BM_DistancesOnly);

void BM_CalculateLODMasks(benchmark::State& state)
{
    Groups groups;
    const CameraLODParameters camera = Camera60();
    // Each element supplies a distinct address to stand for one camera; no value is stored in it.
    char cameras[kCameras];
    int next = 0;
    for (auto _ : state)
    {
        const uint8_t* masks = nullptr;
        const float* fades = nullptr;
        int32_t count = 0;
        groups.manager.CalculateLODMasks(camera, reinterpret_cast<const Camera*>(&cameras[next]), 0.016f, masks,
                                         fades, count);
        // Wraps from 63 back to 0, so an address comes round again only after 64 calls.
        next = (next + 1) % kCameras;
        benchmark::DoNotOptimize(masks);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGroups);
}
BENCHMARK(BM_CalculateLODMasks);
}
int main(int argc, char** argv) { return RunBenchmarksWithEngineMemory(argc, argv); }
