// Replaying a command buffer of 1,000 set-global-vector commands on the
// recording device (logging off) against the same 1,000
// ShaderPropertySheet::SetVector calls, same run: the replay's own cost is
// reading the stream and one save/restore of the device state per buffer.
#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
constexpr int32_t kCommands = 1000;
// Property name IDs above the interned names' range would do as well; the
// sheet only compares them.
constexpr int32_t kFirstName = 100000;

void BM_ReplaySetGlobalVector_1000(benchmark::State& state)
{
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create("Bench");
    for (int32_t i = 0; i < kCommands; ++i)
        buffer->SetGlobalVector(kFirstName + i, Vector4f(float(i), 1, 2, 3));
    ShaderPassContext context;
    for (auto _ : state)
    {
        buffer->Execute(context);
        benchmark::ClobberMemory();
    }
    buffer->Release();
}
BENCHMARK(BM_ReplaySetGlobalVector_1000);

void BM_SheetSetVector_1000(benchmark::State& state)
{
    ShaderPassContext context;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kCommands; ++i)
            context.properties.SetVector(kFirstName + i, Vector4f(float(i), 1, 2, 3), false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SheetSetVector_1000);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    int result = 0;
    {
        RecordingGfxDevice device;
        device.SetLogging(false);
        SetGfxDevice(&device);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        SetGfxDevice(nullptr);
    }
    return result;
}
