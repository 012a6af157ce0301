// 100,000 state commands (blend, depth, stencil and raster state sets,
// cycling over four objects of each) written through the threaded device's
// command stream and interpreted by the worker onto the recording device
// (logging off), on one thread, against the same calls made directly on
// the recording device, in the same run; the ring is the client's (8 MiB)
// and the reader follows a thousand commands behind the writer, reading
// them as the render thread's loop does (GfxDeviceWorker::RunCommands). Goal: at
// most 3 x the baseline.
#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
constexpr int kCommands = 100000;
constexpr int kObjects = 4;
constexpr int kBatch = 1000;

struct StateObjects
{
    ClientDeviceBlendState blend[kObjects];
    ClientDeviceDepthState depth[kObjects];
    ClientDeviceStencilState stencil[kObjects];
    ClientDeviceRasterState raster[kObjects];

    explicit StateObjects(GfxDevice& device)
    {
        for (int i = 0; i < kObjects; ++i)
        {
            blend[i].sourceState.srcBlend = uint8_t(i);
            depth[i].sourceState.depthFunc = uint8_t(i + 1);
            stencil[i].sourceState.readMask = uint8_t(i);
            raster[i].sourceState.depthBias = i;
            blend[i].realState = device.CreateBlendState(blend[i].sourceState);
            depth[i].realState = device.CreateDepthState(depth[i].sourceState);
            stencil[i].realState = device.CreateStencilState(stencil[i].sourceState);
            raster[i].realState = device.CreateRasterState(raster[i].sourceState);
        }
    }
};

void BM_DirectStateCalls(benchmark::State& state)
{
    RecordingGfxDevice recording;
    recording.SetLogging(false);
    StateObjects objects(recording);
    // Through the interface, as engine code calls the device.
    GfxDevice* devicePointer = &recording;
    benchmark::DoNotOptimize(devicePointer);
    GfxDevice& device = *devicePointer;
    for (auto _ : state)
    {
        for (int i = 0; i < kCommands; i += 4)
        {
            const int o = (i / 4) % kObjects;
            device.SetBlendState(objects.blend[o].realState);
            device.SetDepthState(objects.depth[o].realState);
            device.SetStencilState(objects.stencil[o].realState, o);
            device.SetRasterState(objects.raster[o].realState);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectStateCalls)->Unit(benchmark::kMicrosecond);

void BM_StreamedStateCalls(benchmark::State& state)
{
    RecordingGfxDevice device;
    device.SetLogging(false);
    StateObjects objects(device);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 8 * 1024 * 1024);
    GfxCommandWriter writer(&stream);
    GfxDeviceWorker worker(4, &stream);
    worker.SetRealDevice(&device);
    for (auto _ : state)
    {
        // The reader follows closely, as the render thread does: batches of
        // a thousand commands written, then interpreted.
        for (int batch = 0; batch < kCommands; batch += kBatch)
        {
            for (int i = batch; i < batch + kBatch; i += 4)
            {
                const int o = (i / 4) % kObjects;
                writer.SetBlendState(&objects.blend[o]);
                writer.SetDepthState(&objects.depth[o]);
                writer.SetStencilState(&objects.stencil[o], o);
                writer.SetRasterState(&objects.raster[o]);
            }
            writer.Publish();
            // As the render thread's loop reads: RunCommands, which runs
            // a published run of state sets in one pass.
            for (uint32_t done = 0; done < uint32_t(kBatch);)
                done += worker.RunCommands(stream, uint32_t(kBatch) - done);
        }
        benchmark::ClobberMemory();
    }
    worker.SetRealDevice(nullptr);
}
BENCHMARK(BM_StreamedStateCalls)->Unit(benchmark::kMicrosecond);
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
