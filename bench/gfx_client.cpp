// 2000 state-setting calls (blend, depth, stencil and raster state sets,
// cycling over four objects of each) through the threaded client device,
// its render thread executing them on the recording device (logging off),
// measured in the main thread's CPU time, against the same calls made
// directly on the recording device, in the same run. Goal: at most 2 x the
// baseline. Each pass is timed by the calling thread's CPU clock; between
// passes (untimed) the render thread catches up, so no pass waits for ring
// space: what is measured is the main thread's share, not the render
// thread's throughput (bench_gfx_command_stream measures that).
#include <benchmark/benchmark.h>

#include <ctime>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

namespace
{
constexpr int kCalls = 2000;
constexpr int kObjects = 4;

struct ClientBenchStates
{
    const DeviceBlendState* blend[kObjects];
    const DeviceDepthState* depth[kObjects];
    const DeviceStencilState* stencil[kObjects];
    const DeviceRasterState* raster[kObjects];

    explicit ClientBenchStates(GfxDevice& device)
    {
        for (int i = 0; i < kObjects; ++i)
        {
            GfxBlendState blendState;
            blendState.srcBlend = uint8_t(i + 2);
            GfxStencilState stencilState;
            stencilState.readMask = uint8_t(i);
            GfxRasterState rasterState;
            rasterState.depthBias = i + 1;
            blend[i] = device.CreateBlendState(blendState);
            depth[i] = device.CreateDepthState(GfxDepthState{1, uint8_t(i + 1)});
            stencil[i] = device.CreateStencilState(stencilState);
            raster[i] = device.CreateRasterState(rasterState);
        }
    }
};

void RunClientBenchCalls(GfxDevice& device, const ClientBenchStates& states)
{
    for (int i = 0; i < kCalls; i += 4)
    {
        const int o = (i / 4) % kObjects;
        device.SetBlendState(states.blend[o]);
        device.SetDepthState(states.depth[o]);
        device.SetStencilState(states.stencil[o], o);
        device.SetRasterState(states.raster[o]);
    }
}

double ClientBenchThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

GfxDevice* CreateQuietRecordingDevice(GfxDeviceRenderer renderer, int32_t level)
{
    GfxDevice* device = CreateRecordingGfxDevice(renderer, level);
    static_cast<RecordingGfxDevice*>(device)->SetLogging(false);
    return device;
}

void BM_DirectDeviceStateCalls(benchmark::State& state)
{
    RecordingGfxDevice recording;
    recording.SetLogging(false);
    GfxDevice* device = &recording;
    benchmark::DoNotOptimize(device);
    ClientBenchStates states(*device);
    for (auto _ : state)
    {
        const double start = ClientBenchThreadSeconds();
        RunClientBenchCalls(*device, states);
        benchmark::ClobberMemory();
        state.SetIterationTime(ClientBenchThreadSeconds() - start);
    }
}
BENCHMARK(BM_DirectDeviceStateCalls)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_ThreadedClientStateCalls(benchmark::State& state)
{
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, CreateQuietRecordingDevice);
    GfxDevice* client = CreateGfxDeviceClient(kGfxRendererOpenGLES3x, kGfxCreateThreaded);
    ClientBenchStates states(*client);
    for (auto _ : state)
    {
        const double start = ClientBenchThreadSeconds();
        RunClientBenchCalls(*client, states);
        // What the next draw would do: hand the calls to the render thread.
        static_cast<GfxDeviceClient*>(client)->GetCurrentStream()->WriteSubmitData();
        state.SetIterationTime(ClientBenchThreadSeconds() - start);
        client->FinishRendering();
    }
    DestroyGfxDevice(client);
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}
BENCHMARK(BM_ThreadedClientStateCalls)->Unit(benchmark::kMicrosecond)->UseManualTime();
}

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CleanupMemory();
    return 0;
}
