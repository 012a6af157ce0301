// Halos, each figure beside its baseline in the same run: 1,536 visible
// halos (24 geometry jobs of 64, the most whose instructions stay on the
// stack) drawn by HaloManager::RenderRenderable on the recording device with
// 2 and 4 workers, against the same 32,256 vertices written by one loop on
// the main thread straight into a dynamic-VBO chunk (view positions, the
// test, WriteHaloVertices); workers:0 runs every job on the calling
// thread. Goal: at most 1.2 x the loop.
#include <benchmark/benchmark.h>

#include "EffectsBenchScene.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Effects/EffectVertex.h"
#include "Runtime/Effects/HaloManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"

namespace
{
constexpr int32_t kHalos = 1536;

void FillHalos()
{
    HaloManager& halos = GetHaloManager();
    while (!halos.GetHalos().empty())
        halos.DeleteHalo(halos.GetHalos().front().handle);
    for (int32_t i = 0; i < kHalos; ++i)
        halos.UpdateHalo(halos.AddHalo(), Vector3f(float(i % 40) - 20.0f, float(i / 40) - 20.0f, 50.0f),
                         ColorRGBA32(200, 180, uint8_t(i), 255), 1, 0.5f);
}

void BM_HalosThroughRenderRenderable(benchmark::State& state)
{
    StopGlobalJobQueue();
    if (state.range(0) > 0)
        StartGlobalJobQueue("Tavix Job System", "Worker Thread", int32_t(state.range(0)));
    {
        EffectsBenchScene scene;
        FillHalos();
        CullingOutput output;
        ShaderKeywordSet keywords;
        for (auto _ : state)
        {
            GetHaloManager().RenderRenderable(output, keywords);
            scene.EndFrame();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kHalos);
    }
    StopGlobalJobQueue();
}
BENCHMARK(BM_HalosThroughRenderRenderable)->ArgName("workers")->Arg(0)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HaloVerticesOneLoopIntoTheChunk(benchmark::State& state)
{
    EffectsBenchScene scene;
    FillHalos();
    const Matrix4x4f worldToCamera = scene.GetCamera().GetWorldToCameraMatrix();
    const uint32_t mask = scene.GetCamera().GetCullingMask();
    std::vector<Halo> halos = GetHaloManager().GetHalos();
    DynamicVBO& vbo = scene.Device().GetDynamicVBO();
    for (auto _ : state)
    {
        DynamicVBOChunkHandle chunk;
        vbo.GetChunk(kEffectVertexStride, kHalos * HaloManager::kVerticesPerHalo, 0, kPrimitiveTriangleStrip,
                     &chunk);
        EffectVertex* out = static_cast<EffectVertex*>(chunk.vertexData);
        uint32_t written = 0;
        for (Halo& halo : halos)
        {
            halo.viewPosition = worldToCamera.MultiplyPoint3(halo.position);
            if (!(halo.viewPosition.z <= -halo.size) || (mask & halo.layers) == 0)
                continue;
            WriteHaloVertices(halo, false, out + written);
            written += HaloManager::kVerticesPerHalo;
        }
        vbo.ReleaseChunk(chunk, written, 0);
        benchmark::ClobberMemory();
        scene.EndFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kHalos);
}
BENCHMARK(BM_HaloVerticesOneLoopIntoTheChunk)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK_MAIN();
