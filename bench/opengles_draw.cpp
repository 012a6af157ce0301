// Draws through the OpenGL ES device against the same GL draws issued
// straight to Mesa (the host's headless EGL context), in the same run: 1000
// draws of a small textured quad through GfxDeviceGLES::DrawBuffers with
// unchanged state (program, texture, buffers, declaration, target), against
// 1000 glDrawElements calls of the same quad with everything bound once.
// Goal: the device's draws at most 1.2 x the raw calls.
//
// Also the CPU conversion of texture uploads: ConvertTextureSlicesGLES of
// a 1024 x 1024 ARGB32 image to RGBA32 against a memcpy of its bytes. Goal:
// at most 3 x the copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "OpenGLESDrawSetup.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"

namespace
{
constexpr int kDraws = 1000;

using bench_gles::DrawSetup;

DrawSetup* s_Setup = nullptr;

// Both sides end with glFinish, so the GPU work of the draws is in both.
void BM_GLDrawElementsStraightToMesa(benchmark::State& state)
{
    ApiGLES& api = s_Setup->device->GetApi();
    s_Setup->Draw();  // everything bound
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            api.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        api.glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_GLDrawElementsStraightToMesa)->Unit(benchmark::kMicrosecond);

void BM_DeviceDrawBuffersUnchangedState(benchmark::State& state)
{
    DrawSetup& setup = *s_Setup;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            setup.Draw();
        setup.device->GetApi().glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_DeviceDrawBuffersUnchangedState)->Unit(benchmark::kMicrosecond);

constexpr int32_t kImageSide = 1024;

void BM_MemcpyOfA1024SquareImage(benchmark::State& state)
{
    std::vector<uint8_t> source(size_t(kImageSide) * kImageSide * 4, 7);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_MemcpyOfA1024SquareImage)->Unit(benchmark::kMicrosecond);

void BM_ConvertTextureSlicesARGB32ToRGBA32(benchmark::State& state)
{
    std::vector<uint8_t> source(size_t(kImageSide) * kImageSide * 4, 7);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state)
    {
        ConvertTextureSlicesGLES(kTexFormatARGB32, kTexFormatRGBA32, kImageSide, kImageSide, 1, source.data(),
                                 destination.data());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_ConvertTextureSlicesARGB32ToRGBA32)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    const int result = bench_gles::RunWithDrawSetup([&](bench_gles::DrawSetup& setup) {
        s_Setup = &setup;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_Setup = nullptr;
    });
    return result;
}
