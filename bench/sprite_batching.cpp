// A frame of 2,000 sprite renderers of one material on the recording
// device through the draw batcher, batching on (consecutive sprites become
// RenderMultiple draws written by geometry jobs on 4 workers) against off
// (each sprite drawn alone: its world matrix set, a chunk written and drawn),
// same run. Goal: batching on at most half the time of off.
#include <benchmark/benchmark.h>

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "SpriteBenchScene.h"

namespace
{
constexpr int32_t kSprites = 2000;

void BM_SpriteFrame(benchmark::State& state)
{
    const bool batching = state.range(0) != 0;
    StopGlobalJobQueue();
    StartGlobalJobQueue("Tavix Job System", "Worker Thread", 4);
    {
        SpriteBenchScene scene(kSprites);
        std::vector<TransformInfo> transforms(kSprites);
        for (int32_t i = 0; i < kSprites; ++i)
        {
            transforms[size_t(i)] = TransformInfo{};
            transforms[size_t(i)].worldMatrix = scene.Instances()[size_t(i)].worldMatrix;
        }
        for (auto _ : state)
        {
            // As the forward loop does: room for the frame's draws once,
            // whether or not they batch.
            DrawBatcher batcher;
            batcher.ReserveInstances(size_t(kSprites));
            for (int32_t i = 0; i < kSprites; ++i)
            {
                BaseRenderer& renderer = *scene.Instances()[size_t(i)].renderer;
                if (batching)
                    batcher.AddRenderer(renderer, transforms[size_t(i)], 0, &scene.Bindings());
                else
                    batcher.DrawRendererNow(renderer, transforms[size_t(i)], 0, &scene.Bindings());
            }
            batcher.Flush();
            scene.EndFrame();
        }
        state.counters["drawCalls"] = double(scene.Device().GetFrameStats().GetDrawStats().drawCalls) /
                                      double(state.iterations());
    }
    StopGlobalJobQueue();
}
BENCHMARK(BM_SpriteFrame)->ArgName("batching")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK_MAIN();
