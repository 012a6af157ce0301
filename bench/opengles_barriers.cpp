// Draw preparation with compute on and nothing pending against the same
// device level without compute, on Mesa (the host's headless EGL context),
// in the same run: 1000 BeforeDrawCall of an unchanged textured quad (the
// compute device also walks its random-write slots and flushes no barrier),
// and 1000 whole DrawBuffers of it. The benchmarks run interleaved, the
// device made anew for the level whenever it changes (outside the timing).
// Goal: BeforeDrawCall with compute at most 1.05 x without.
#include <benchmark/benchmark.h>

#include "bench/InterleavedMain.h"
#include "bench/OpenGLESDrawSetup.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
constexpr int kDraws = 1000;

bench_gles::DrawSetup* s_Setup = nullptr;
int32_t s_SetupLevel = 0;

// The set-up at the level (2 without compute, 3 with); null when it cannot be
// made.
bench_gles::DrawSetup* SetupAtLevel(int32_t level)
{
    if (s_Setup != nullptr && s_SetupLevel == level)
        return s_Setup;
    if (s_Setup != nullptr)
        TAVIX_DELETE(s_Setup, kMemGfxDevice);
    s_Setup = TAVIX_NEW(bench_gles::DrawSetup, kMemGfxDevice)();
    s_SetupLevel = level;
    if (!s_Setup->Create(level) || s_Setup->device->GetApi().GetCaps().hasComputeShaders != (level == 3))
    {
        TAVIX_DELETE(s_Setup, kMemGfxDevice);
        s_Setup = nullptr;
    }
    return s_Setup;
}

void BeforeDrawCalls(benchmark::State& state, int32_t level)
{
    bench_gles::DrawSetup* setup = SetupAtLevel(level);
    if (setup == nullptr)
    {
        state.SkipWithError("no device at this level");
        return;
    }
    GfxDeviceGLES& device = *setup->device;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            device.BeforeDrawCall();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}

void Draws(benchmark::State& state, int32_t level)
{
    bench_gles::DrawSetup* setup = SetupAtLevel(level);
    if (setup == nullptr)
    {
        state.SkipWithError("no device at this level");
        return;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            setup->Draw();
        setup->device->GetApi().glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}

void BM_BeforeDrawCallWithoutCompute(benchmark::State& state) { BeforeDrawCalls(state, 2); }
void BM_BeforeDrawCallWithComputeNothingPending(benchmark::State& state) { BeforeDrawCalls(state, 3); }
void BM_DrawsWithoutCompute(benchmark::State& state) { Draws(state, 2); }
void BM_DrawsWithComputeNothingPending(benchmark::State& state) { Draws(state, 3); }
BENCHMARK(BM_BeforeDrawCallWithoutCompute)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BeforeDrawCallWithComputeNothingPending)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawsWithoutCompute)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawsWithComputeNothingPending)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    SetConsoleHook(&bench_gles::QuietConsole);
    InitializeShaderPropertyNames();
    CreateNativeTextureMaps();
    InstallHostContextGLES();
    const int result = RunInterleavedBenchmarks(argc, argv);
    if (s_Setup != nullptr)
        TAVIX_DELETE(s_Setup, kMemGfxDevice);
    s_Setup = nullptr;
    DestroyNativeTextureMaps();
    CleanupShaderPropertyNames();
    SetConsoleHook(nullptr);
    CleanupMemory();
    return result;
}
