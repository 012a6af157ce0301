// Temporary memory and fixed-size blocks against malloc/free:
//   - StackAllocator directly, and label TempAlloc through the memory
//     manager (routing + the thread's stack allocator), for a burst of 8
//     nested allocations of 16-1024 bytes freed last in first out;
//   - ThreadsafeLinearAllocator (label TempJobAlloc) for the same burst;
//   - label TempJobAlloc's small pairs through the memory manager against
//     malloc's, alternating in one timed loop (1 and 4 threads);
//   - FixedBlockPool for 64-byte blocks, 256 taken then 256 given back.
// "vs_malloc" is a row's time per burst of malloc's over the row's own
// (above 1 = faster than malloc), measured in this run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Allocator/FixedBlockPool.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

namespace
{
typedef std::chrono::steady_clock Clock;

const int kBurst = 8;
const uint64_t kSizes[kBurst] = { 16, 48, 1024, 96, 256, 32, 512, 64 };
const int kPoolBlocks = 256;

double g_MallocBurst = 0;
double g_MallocPool = 0;

template<class Allocate, class Free>
void RunBurst(benchmark::State& state, Allocate allocate, Free free, double* baseline)
{
    void* blocks[kBurst];
    auto start = Clock::now();
    int64_t bursts = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBurst; ++i)
        {
            blocks[i] = allocate(kSizes[i]);
            benchmark::DoNotOptimize(blocks[i]);
            *static_cast<char*>(blocks[i]) = 1;
        }
        for (int i = kBurst - 1; i >= 0; --i)
            free(blocks[i]);
        ++bursts;
    }
    double perBurst = std::chrono::duration<double>(Clock::now() - start).count() / double(bursts);
    state.SetItemsProcessed(bursts * kBurst);
    if (baseline != nullptr)
        *baseline = perBurst;
    else if (g_MallocBurst > 0)
        state.counters["vs_malloc"] = g_MallocBurst / perBurst;
}

void BM_Malloc(benchmark::State& state)
{
    RunBurst(state, [](uint64_t size) { return std::malloc(size); }, [](void* p) { std::free(p); }, &g_MallocBurst);
}

void BM_StackAllocator(benchmark::State& state)
{
    StackAllocator stack(1 << 20, "ALLOC_TEMP_THREAD");
    RunBurst(state, [&](uint64_t size) { return stack.Allocate(size, 16); }, [&](void* p) { stack.Deallocate(p); },
             nullptr);
}

void BM_TempAllocLabel(benchmark::State& state)
{
    RunBurst(state, [](uint64_t size) { return TAVIX_MALLOC(kMemTempAlloc, size); },
             [](void* p) { TAVIX_FREE(kMemTempAlloc, p); }, nullptr);
}

void BM_ThreadsafeLinearAllocator(benchmark::State& state)
{
    ThreadsafeLinearAllocator allocator(262144, 64, "ALLOC_TEMP_JOB");
    RunBurst(state, [&](uint64_t size) { return allocator.Allocate(size, 16); },
             [&](void* p) { allocator.Deallocate(p); }, nullptr);
}

// Small pairs (16-128 bytes, freed at once) through the memory manager under
// label TempJobAlloc against malloc, in alternating slices of one timed loop:
// on a shared machine the speed of both drifts by up to 2x within a second,
// so figures taken in separate runs compare badly; slices of a few
// microseconds each see the same machine. "vs_malloc" is malloc's time per
// pair over label 2's.
const int kSlicePairs = 2048;

template<class Allocate, class Free>
double TimeSlice(Allocate allocate, Free free)
{
    uint64_t size = 16;
    auto start = Clock::now();
    for (int i = 0; i < kSlicePairs; ++i)
    {
        void* ptr = allocate(size);
        benchmark::DoNotOptimize(ptr);
        free(ptr);
        size = size == 128 ? 16 : size + 16;
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

void BM_JobTempPairsAlternatingWithMalloc(benchmark::State& state)
{
    auto mallocSlice = [] {
        return TimeSlice([](uint64_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
    };
    auto labelSlice = [] {
        return TimeSlice([](uint64_t size) { return AllocateMemory(size, 16, kMemTempJobAlloc); },
                         [](void* p) { FreeMemory(p, kMemTempJobAlloc); });
    };
    double mallocNs = 0;
    double labelNs = 0;
    bool mallocFirst = true;
    for (auto _ : state)
    {
        // Which side goes first alternates too, so neither always runs on a
        // cache the other warmed.
        if (mallocFirst)
        {
            mallocNs += mallocSlice();
            labelNs += labelSlice();
        }
        else
        {
            labelNs += labelSlice();
            mallocNs += mallocSlice();
        }
        mallocFirst = !mallocFirst;
    }
    const double pairs = double(state.iterations()) * kSlicePairs;
    state.SetItemsProcessed(int64_t(pairs) * 2);
    state.counters["malloc_ns"] = benchmark::Counter(mallocNs / pairs, benchmark::Counter::kAvgThreads);
    state.counters["label2_ns"] = benchmark::Counter(labelNs / pairs, benchmark::Counter::kAvgThreads);
    state.counters["vs_malloc"] = benchmark::Counter(mallocNs / labelNs, benchmark::Counter::kAvgThreads);
}

template<class Allocate, class Free>
void RunPool(benchmark::State& state, Allocate allocate, Free free, double* baseline)
{
    void* blocks[kPoolBlocks];
    auto start = Clock::now();
    int64_t rounds = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kPoolBlocks; ++i)
        {
            blocks[i] = allocate();
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = 0; i < kPoolBlocks; ++i)
            free(blocks[(i * 7) % kPoolBlocks]); // a scattered release order
        ++rounds;
    }
    double perRound = std::chrono::duration<double>(Clock::now() - start).count() / double(rounds);
    state.SetItemsProcessed(rounds * kPoolBlocks);
    if (baseline != nullptr)
        *baseline = perRound;
    else if (g_MallocPool > 0)
        state.counters["vs_malloc"] = g_MallocPool / perRound;
}

void BM_Malloc64(benchmark::State& state)
{
    RunPool(state, [] { return std::malloc(64); }, [](void* p) { std::free(p); }, &g_MallocPool);
}

void BM_FixedBlockPool64(benchmark::State& state)
{
    FixedBlockPool pool("bench", 64, 65536, kMemPoolAlloc, 16);
    RunPool(state, [&] { return pool.AllocateBlock(); }, [&](void* p) { pool.Deallocate(p); }, nullptr);
}
}

BENCHMARK(BM_Malloc);
BENCHMARK(BM_StackAllocator);
BENCHMARK(BM_TempAllocLabel);
BENCHMARK(BM_ThreadsafeLinearAllocator);
BENCHMARK(BM_JobTempPairsAlternatingWithMalloc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Malloc64);
BENCHMARK(BM_FixedBlockPool64);

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CleanupMemory();
    return 0;
}
