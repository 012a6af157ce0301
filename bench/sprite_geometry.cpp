// Batched sprite geometry, each figure beside its baselines in the same run:
// the 8,129 sprites of one full batched draw (32,516 vertices, 780 KB of
// 24-byte vertices) written by RenderMultiple's geometry jobs on the
// recording device with 1 and 4 workers, against the same draw with no job
// queue (every job run on the calling thread: "workers:0"), against the bare
// kernel on one thread (WriteSpriteGeometry per sprite, colour packed, flips
// applied, nothing gathered from the renderers) and against a memcpy of the
// 780 KB the kernels write. Goal on 4+ workers: at most half the time of
// workers:0.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "SpriteBenchScene.h"

namespace
{
constexpr int32_t kSprites = 8129;
constexpr size_t kVertexBytes = size_t(kSprites) * 4 * 24;

void BM_SpriteGeometryThroughJobs(benchmark::State& state)
{
    StopGlobalJobQueue();
    if (state.range(0) > 0)
        StartGlobalJobQueue("Tavix Job System", "Worker Thread", int32_t(state.range(0)));
    {
        SpriteBenchScene scene(kSprites);
        std::vector<BatchInstance>& instances = scene.Instances();
        SpriteRenderer& first = static_cast<SpriteRenderer&>(*static_cast<Renderer*>(instances[0].renderer));
        for (auto _ : state)
        {
            first.RenderMultiple(BatchDrawDescriptor{instances.data(), kSprites, 0}, scene.Bindings());
            scene.EndFrame();
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVertexBytes));
    }
    StopGlobalJobQueue();
}
BENCHMARK(BM_SpriteGeometryThroughJobs)->ArgName("workers")->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SpriteGeometryOneThread(benchmark::State& state)
{
    SpriteBenchScene scene(kSprites);
    const SharedSpriteRenderData& mesh = *scene.GetSprite().GetRenderData().GetSharedData();
    std::vector<Matrix4x4f> matrices;
    std::vector<ColorRGBAf> colors;
    for (const BatchInstance& instance : scene.Instances())
    {
        const SpriteRenderer& renderer = static_cast<const SpriteRenderer&>(*static_cast<Renderer*>(instance.renderer));
        Matrix4x4f matrix = instance.worldMatrix;
        if (renderer.GetFlipX())
            for (int i = 0; i < 4; ++i)
                matrix.m_Data[i] = -matrix.m_Data[i];
        matrices.push_back(matrix);
        colors.push_back(renderer.GetColor());
    }
    std::vector<uint8_t> vertices(kVertexBytes);
    std::vector<uint16_t> indices(size_t(kSprites) * 6);
    for (auto _ : state)
    {
        uint8_t* vertexOut = vertices.data();
        uint16_t* indexOut = indices.data();
        for (int32_t i = 0; i < kSprites; ++i)
            WriteSpriteGeometry(vertexOut, indexOut, 0x0D, matrices[size_t(i)], mesh.vertices.data(), 4,
                                mesh.indices.data(), 6, PackSpriteColor(colors[size_t(i)], false), uint32_t(i) * 4);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVertexBytes));
}
BENCHMARK(BM_SpriteGeometryOneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MemcpyOfTheSpriteVertices(benchmark::State& state)
{
    std::vector<uint8_t> source(kVertexBytes, 1), target(kVertexBytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), kVertexBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVertexBytes));
}
BENCHMARK(BM_MemcpyOfTheSpriteVertices)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK_MAIN();
