// The client's synchronous round trip to the render thread: a command
// written, published, executed by the worker on its thread (recording
// device, logging off) and its reply awaited, against a bare Semaphore
// ping-pong between two threads, in the same run. Goal: at most 1.5 x the
// ping-pong.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
void BM_SemaphorePingPong(benchmark::State& state)
{
    Semaphore ping;
    Semaphore pong;
    ping.Create();
    pong.Create();
    std::atomic<bool> quit{false};
    std::thread partner([&] {
        for (;;)
        {
            ping.WaitForSignal();
            if (quit.load(std::memory_order_acquire))
                break;
            pong.Signal();
        }
    });
    for (auto _ : state)
    {
        ping.Signal();
        pong.WaitForSignal();
    }
    quit.store(true, std::memory_order_release);
    ping.Signal();
    partner.join();
    ping.Destroy();
    pong.Destroy();
}
BENCHMARK(BM_SemaphorePingPong)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SynchronousRoundTrip(benchmark::State& state)
{
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, CreateRecordingGfxDevice);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 8 * 1024 * 1024);
    GfxCommandWriter writer(&stream);
    GfxDeviceWorker* worker = CreateGfxDeviceWorker(4, &stream);
    RecordingGfxDevice* device = static_cast<RecordingGfxDevice*>(worker->Startup(kGfxRendererOpenGLES3x, true, 0));
    if (device == nullptr)
    {
        state.SkipWithError("the worker did not start");
        TAVIX_DELETE(worker, kMemGfxThread);
        return;
    }
    // After a reply the worker waits for commands: its device may be set.
    writer.FinishRendering();
    worker->WaitForReply();
    device->SetLogging(false);
    for (auto _ : state)
    {
        writer.FinishRendering();
        worker->WaitForReply();
    }
    writer.Quit();
    worker->WaitForReply();
    TAVIX_DELETE(worker, kMemGfxThread);
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, nullptr);
}
BENCHMARK(BM_SynchronousRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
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
