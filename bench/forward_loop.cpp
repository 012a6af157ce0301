// Per draw: the opaque half of 2,000 one-pass items of one material through
// the forward loop (pass entries, light sets, the parallel sort, per-draw
// state and batching) on the recording device with renderers that draw
// nothing, against sorting the same pass entries with std::sort and the
// same comparison and walking them once, same run. Goal: at most 3 x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Runtime/RenderLoops/RenderOrdering.h"
#include "bench/RenderLoopBenchScene.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
using RenderLoopBench::kItems;
using RenderLoopBench::Scene;

Scene* s_Scene = nullptr;

void BM_ForwardLoopOpaqueHalf(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    RenderLoopContext& context = *scene.camera->GetRenderLoop();
    for (auto _ : state)
    {
        ForwardLoop::Run(context, scene.items, true, false, nullptr, false, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_ForwardLoopOpaqueHalf)->Unit(benchmark::kMicrosecond)->UseRealTime();

// std::sort of the same entries with the same comparison, then one walk.
void BM_StdSortAndWalk(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    std::vector<PassEntry> work(scene.entries.begin(), scene.entries.end());
    const RenderItem* items = scene.items.data();
    for (auto _ : state)
    {
        std::copy(scene.entries.begin(), scene.entries.end(), work.begin());
        std::sort(work.begin(), work.end(),
                  [items](const PassEntry& a, const PassEntry& b) { return OpaquePassEntryLess(items, true, a, b); });
        uint32_t sum = 0;
        for (const PassEntry& entry : work)
            sum += uint32_t(items[entry.itemIndex].queue) + entry.passWord;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_StdSortAndWalk)->Unit(benchmark::kMicrosecond)->UseRealTime();

Shader* MakeColoredShader()
{
    return PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), "Internal-Colored.shader");
}
}

int main(int argc, char** argv)
{
    return RenderLoopBench::RunBenchmarks(argc, argv, "bench_forward_loop", &MakeColoredShader, s_Scene);
}
