// Reflection probe selection for 1,000 renderers among 16 cube probes (a
// 4 x 4 grid of overlapping boxes, two importances): GetRendererReflectionData
// (candidates by overlap volume, the manager's order, two slots, the blend
// factor) against a plain loop of the same box overlaps with a std::sort of
// the overlapping probes and the first two copied, same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Lighting/ReflectionProbeSelection.h"
#include "Runtime/Lighting/RendererProbeLighting.h"
#include "Runtime/RenderLoops/BaseRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Picks reflection probes for a fixed set of renderer boxes, once through
// GetRendererReflectionData and once through a plain overlap, sort and copy loop. Both benchmarks
// share one scene, built on first use, which starts the engine, creates the probe manager, places
// the probes and draws the random bounds. The timed loops read the manager's data and the bounds
// without changing them, and write only local records and sums.
constexpr int32_t kProbeBenchRenderers = 1000;

// A stand-alone renderer that draws nothing and has no materials: it fills in the overrides so
// that selection has a BaseRenderer to read its probe settings from.
class ProbeBenchRenderer : public BaseRenderer
{
public:
    ProbeBenchRenderer() : BaseRenderer(0) { SetReflectionProbeUsage(1); }
    void Render(int32_t, const VertexChannelBindings&) override {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int32_t) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

uint32_t s_ProbeSelectionSeed = 5;
// Steps a linear congruential generator that wraps at 32 bits, and drops the low 8 bits, which
// repeat soonest. The remaining 24 bits fit a float exactly, so the fraction stays below 1. From
// seed 5 the state becomes 1022226848, and a call with -4 and 28 gives about 3.62.
float ProbeSelectionRandom(float low, float high)
{
    s_ProbeSelectionSeed = s_ProbeSelectionSeed * 1664525u + 1013904223u;
    return low + (high - low) * float(s_ProbeSelectionSeed >> 8) / float(1u << 24);
}

struct ProbeSelectionScene
{
    // Member initialisers run before the constructor body, so the renderers are constructed before
    // StartBenchEngine is called; their constructor must not depend on it.
    std::vector<ProbeBenchRenderer> renderers = std::vector<ProbeBenchRenderer>(kProbeBenchRenderers);
    std::vector<AABB> bounds;

    ProbeSelectionScene()
    {
        bench_engine::StartBenchEngine({.quietConsole = true});
        CreateReflectionProbeManager();
        for (int32_t i = 0; i < 16; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
            // Probe centres are 8 apart, from 0 to 24 on x and z, and the box size of 12 exceeds
            // that spacing, so neighbours overlap.
            go->GetTransform().SetPosition(Vector3f(float(i % 4) * 8.0f, 0.0f, float(i / 4) * 8.0f));
            ReflectionProbe* probe = go->QueryComponent<ReflectionProbe>();
            probe->m_BoxSize = Vector3f(12, 12, 12);
            // Probes 0, 3, 6, 9, 12 and 15 get importance 2, the other ten 1.
            probe->m_Importance = 1 + (i % 3 == 0 ? 1 : 0);
        }
        // The fields above are written directly, so the manager's data is rebuilt once all probes
        // have their final values.
        GetReflectionProbeManager()->RebuildProbeData();
        for (int32_t i = 0; i < kProbeBenchRenderers; ++i)
            bounds.push_back(AABB(Vector3f(ProbeSelectionRandom(-4, 28), ProbeSelectionRandom(-2, 2),
                                           ProbeSelectionRandom(-4, 28)),
                                  Vector3f(ProbeSelectionRandom(0.5f, 2), ProbeSelectionRandom(0.5f, 2),
                                           ProbeSelectionRandom(0.5f, 2))));
    }
};

// The function-local static keeps engine start and manager creation to a single time, however
// often the benchmarks are called.
ProbeSelectionScene& GetProbeSelectionScene()
{
    static ProbeSelectionScene scene;
    return scene;
}

void BM_GetRendererReflectionData_1000Renderers16Probes(benchmark::State& state)
{
    // This has to come before the manager is fetched, since building the scene creates it.
    ProbeSelectionScene& scene = GetProbeSelectionScene();
    const ReflectionProbeManager& manager = *GetReflectionProbeManager();
    const ReflectionProbeRecord& fallback = manager.GetDefaultBlendRecord();
    float blends = 0.0f;
    for (auto _ : state)
    {
        // Reset per pass, so the counter shows the sum for one pass over the renderers and does
        // not grow with the iteration count.
        blends = 0.0f;
        for (int32_t i = 0; i < kProbeBenchRenderers; ++i)
        {
            ReflectionProbeRecord record;
            GetRendererReflectionData(scene.renderers[size_t(i)], scene.bounds[size_t(i)], fallback, record);
            blends += record.blend;
            benchmark::DoNotOptimize(record);
        }
    }
    state.counters["blend_sum"] = double(blends);
}
BENCHMARK(BM_GetRendererReflectionData_1000Renderers16Probes)->UseRealTime();

// The same overlaps and order by importance then weight, the two first
// probes' boxes and textures copied.
void BM_ProbeOverlapSortLoop_1000Renderers16Probes(benchmark::State& state)
{
    ProbeSelectionScene& scene = GetProbeSelectionScene();
    const ReflectionProbeManager& manager = *GetReflectionProbeManager();
    // Boxes and data run in parallel: index p means the same probe in both.
    const dynamic_array<AABB>& boxes = manager.GetCubeBounds();
    const dynamic_array<CubeProbeData>& data = manager.GetCubeData();
    std::vector<ProbeCandidate> candidates;
    // A renderer yields at most one candidate per probe, so push_back never has to reallocate in
    // the timed loop.
    candidates.reserve(boxes.size());
    int64_t found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (int32_t i = 0; i < kProbeBenchRenderers; ++i)
        {
            const AABB& renderer = scene.bounds[size_t(i)];
            candidates.clear();
            for (size_t p = 0; p < boxes.size(); ++p)
            {
                const float volume = CalcIntersectionVolume(boxes[p], renderer);
                if (volume > 0.0f)
                    candidates.push_back(ProbeCandidate{int64_t(p), volume, data[p].importance});
            }
            // Importance wins over any volume: a probe of importance 2 overlapping by 0.5 goes
            // before one of importance 1 overlapping by 8. Full ties may come out in either order.
            std::sort(candidates.begin(), candidates.end(), [](const ProbeCandidate& a, const ProbeCandidate& b) {
                return a.importance != b.importance ? a.importance > b.importance : a.weight > b.weight;
            });
            // Starting from the default record leaves its values in the slots that fewer than two
            // candidates do not fill.
            ReflectionProbeRecord record = manager.GetDefaultBlendRecord();
            for (size_t s = 0; s < 2 && s < candidates.size(); ++s)
            {
                const AABB& box = boxes[size_t(candidates[s].probeIndex)];
                for (int32_t k = 0; k < 3; ++k)
                {
                    record.slots[s].centre[k] = box.GetCenter()[k];
                    record.slots[s].extents[k] = box.GetExtent()[k];
                }
                record.slots[s].textureID = data[size_t(candidates[s].probeIndex)].textureID;
            }
            // Counts all overlapping probes, not just the two copied.
            found += int64_t(candidates.size());
            benchmark::DoNotOptimize(record);
        }
    }
    state.counters["candidates"] = double(found);
}
BENCHMARK(BM_ProbeOverlapSortLoop_1000Renderers16Probes)->UseRealTime();
}

BENCHMARK_MAIN();
