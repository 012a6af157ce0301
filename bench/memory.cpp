// Allocate/free pairs through the memory manager's labels against glibc's
// malloc/free, in the same run: small blocks (16-128 bytes) freed at once,
// and batches of mixed sizes (16 bytes - 16 KiB) freed in another order;
// one and four threads. Read each label's time against the "malloc" line of
// the same group.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
constexpr int32_t kMalloc = -1; // the baseline
constexpr int kBatch = 64;

// Benchmark threads other than the main one attach like engine threads, so
// that label 1 has a stack allocator on every thread.
struct ThreadAttachment
{
    ThreadAttachment() : attached(!CurrentThread::IsMainThread())
    {
        if (attached)
            GetMemoryManager().AttachThread(0);
    }
    ~ThreadAttachment()
    {
        if (attached)
            GetMemoryManager().DetachThread();
    }
    bool attached;
};

inline void* Allocate(int32_t label, uint64_t size)
{
    return label == kMalloc ? std::malloc(size) : AllocateMemory(size, 16, label);
}

inline void Free(int32_t label, void* ptr)
{
    if (label == kMalloc)
        std::free(ptr);
    else
        FreeMemory(ptr, label);
}

void SmallPairs(benchmark::State& state)
{
    ThreadAttachment attachment;
    const int32_t label = int32_t(state.range(0));
    uint64_t size = 16;
    for (auto _ : state)
    {
        void* ptr = Allocate(label, size);
        benchmark::DoNotOptimize(ptr);
        Free(label, ptr);
        size = size == 128 ? 16 : size + 16;
    }
    state.SetItemsProcessed(state.iterations());
}

void MixedBatches(benchmark::State& state)
{
    ThreadAttachment attachment;
    const int32_t label = int32_t(state.range(0));
    uint32_t seed = 12345 + uint32_t(state.thread_index());
    std::vector<uint64_t> sizes(kBatch);
    for (uint64_t& size : sizes)
    {
        seed = seed * 1664525u + 1013904223u;
        size = (seed >> 8) % 8 == 0 ? 1024 + (seed >> 12) % 15360 : 16 + (seed >> 12) % 240;
    }
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = Allocate(label, sizes[i]);
        benchmark::DoNotOptimize(blocks);
        // Free the even blocks first, then the odd ones in reverse.
        for (int i = 0; i < kBatch; i += 2)
            Free(label, blocks[i]);
        for (int i = kBatch - 1; i > 0; i -= 2)
            Free(label, blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The global operator new and delete (label 7) against malloc and free: one
// pair of 32-80 bytes at a time, the sizes of container nodes and small
// records.
void NewDeletePairs(benchmark::State& state)
{
    const bool operators = state.range(0) != 0;
    std::size_t size = 32;
    for (auto _ : state)
    {
        void* ptr = operators ? ::operator new(size) : std::malloc(size);
        benchmark::DoNotOptimize(ptr);
        if (operators)
            ::operator delete(ptr);
        else
            std::free(ptr);
        size = size == 80 ? 32 : size + 16;
    }
    state.SetItemsProcessed(state.iterations());
}

void Labels(benchmark::internal::Benchmark* b)
{
    b->ArgName("label");
    for (int32_t label : {kMalloc, int32_t(kMemDefault), int32_t(kMemNewDelete), int32_t(kMemBaseObject),
                          int32_t(kMemTempAlloc), int32_t(kMemTempJobAlloc)})
        b->Arg(label);
    b->Threads(1)->Threads(4)->UseRealTime();
}
}

BENCHMARK(SmallPairs)->Apply(Labels);
BENCHMARK(MixedBatches)->Apply(Labels);
BENCHMARK(NewDeletePairs)->ArgName("operators")->Arg(0)->Arg(1);

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GetMemoryManager().EndFrame(true);
    CleanupMemory();
    return 0;
}
