// Flare occlusion, beside its baseline in the same run: 200 flares across the
// view, FlareManager::UpdateVisibility's jobs of 10 flares (one group, one
// fence) casting their rays into a stub raycast with 2 and 4 workers,
// against one loop on the main thread doing the same viewport points, rays
// and fades; workers:0 runs every job on the calling thread. Goal on two
// workers: at most 1.5 x the loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "EffectsBenchScene.h"
#include "Runtime/Effects/FlareManager.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Modules/ModuleInterfaces.h"

namespace
{
constexpr int32_t kFlares = 200;

// A ray test of some weight: every second flare is occluded by a sphere on
// its ray, found by walking a small fixed list.
class SphereRaycast : public IRaycast
{
public:
    SphereRaycast()
    {
        for (int32_t i = 0; i < 64; ++i)
            centres.push_back(Vector3f(float(i % 8) - 4.0f, float(i / 8) - 4.0f, 5.0f));
    }
    bool Raycast(const Ray& ray, int32_t, int32_t, RaycastHit& hit, float maxDistance) override
    {
        for (const Vector3f& centre : centres)
        {
            const Vector3f offset = centre - ray.GetOrigin();
            const float along = Dot(offset, ray.GetDirection());
            if (along > 0.0f && along < maxDistance && SqrMagnitude(offset - ray.GetDirection() * along) < 0.01f)
            {
                hit.distance = along;
                return true;
            }
        }
        return false;
    }
    std::vector<Vector3f> centres;
};

Vector3f FlarePosition(int32_t i)
{
    return Vector3f(float(i % 20) - 10.0f, float(i / 20) - 5.0f, 10.0f);
}

void BM_FlareOcclusionJobs(benchmark::State& state)
{
    StopGlobalJobQueue();
    if (state.range(0) > 0)
        StartGlobalJobQueue("Tavix Job System", "Worker Thread", int32_t(state.range(0)));
    {
        EffectsBenchScene scene;
        SphereRaycast raycast;
        SetIRaycast(&raycast);
        DestroyFlareManager();
        FlareManager& flares = FlareManager::Get();
        for (int32_t i = 0; i < kFlares; ++i)
            flares.UpdateFlare(flares.AddFlare(), nullptr, FlarePosition(i), false, ColorRGBAf(1, 1, 1, 1), 1, 0,
                               1.0f, 3.0f);
        flares.AddCamera(&scene.GetCamera());
        for (auto _ : state)
            flares.UpdateVisibility();
        state.SetItemsProcessed(int64_t(state.iterations()) * kFlares);
        DestroyFlareManager();
        SetIRaycast(nullptr);
    }
    StopGlobalJobQueue();
}
BENCHMARK(BM_FlareOcclusionJobs)->ArgName("workers")->Arg(0)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FlareOcclusionOneLoop(benchmark::State& state)
{
    EffectsBenchScene scene;
    SphereRaycast raycast;
    const Camera& camera = scene.GetCamera();
    std::vector<Vector3f> positions;
    for (int32_t i = 0; i < kFlares; ++i)
        positions.push_back(FlarePosition(i));
    std::vector<float> values(kFlares, 0.0f);
    for (auto _ : state)
    {
        const Vector3f origin = camera.GetPosition();
        const float far = camera.GetFar();
        for (int32_t i = 0; i < kFlares; ++i)
        {
            const Vector3f viewport = camera.WorldToViewportPoint(positions[size_t(i)]);
            float target = viewport.z < far && viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f &&
                                   viewport.y < 1.0f
                               ? 1.0f
                               : 0.0f;
            if (target == 1.0f)
            {
                const Vector3f offset = positions[size_t(i)] - origin;
                const float distance = Magnitude(offset);
                RaycastHit hit;
                if (raycast.Raycast(Ray(origin, offset / distance), ~0, 0, hit, distance))
                    target = 0.0f;
            }
            float& b = values[size_t(i)];
            b = target > b ? std::min(b + 3.0f, 1.0f) : target < b ? std::max(b - 1.5f, 0.0f) : b;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFlares);
}
BENCHMARK(BM_FlareOcclusionOneLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK_MAIN();
