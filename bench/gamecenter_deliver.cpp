// The player loop's Game Center step every frame with nothing queued:
// DeliverGameCenterCallback (the queue's lock, an empty test) against a call
// of an empty function that cannot be inlined. Goal: within 2x, and no
// allocation ("allocations" counts the heap blocks taken over the run).
#include <benchmark/benchmark.h>

#include "bench/EngineMemoryMain.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCenter/GameCenter.h"

namespace
{
__attribute__((noinline)) void EmptyFrameStep()
{
    benchmark::ClobberMemory();
}

void (*volatile s_EmptyStep)() = &EmptyFrameStep;
void (*volatile s_DeliverStep)() = &DeliverGameCenterCallback;

void RunFrameStep(benchmark::State& state, void (*volatile* step)())
{
    (*step)();
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    for (auto _ : state)
        (*step)();
    state.counters["allocations"] = double(GetMemoryManager().GetHeapAllocationCount() - before);
}

void BM_GameCenterStep_EmptyFunctionBaseline(benchmark::State& state) { RunFrameStep(state, &s_EmptyStep); }
void BM_GameCenterStep_DeliverEmptyQueue(benchmark::State& state) { RunFrameStep(state, &s_DeliverStep); }
}

BENCHMARK(BM_GameCenterStep_EmptyFunctionBaseline);
BENCHMARK(BM_GameCenterStep_DeliverEmptyQueue);

int main(int argc, char** argv)
{
    return RunBenchmarksWithEngineMemory(argc, argv);
}
