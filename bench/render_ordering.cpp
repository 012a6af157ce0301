// SortPassEntries (the opaque comparison; four workers plus the sorting
// thread, up to four sub-range jobs) against std::sort of the same entries
// with the same comparison on one thread, same run: 10,000 and 100,000
// entries naming half as many items with random keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/RenderLoops/RenderOrdering.h"

namespace
{
// Test input built from a fixed seed, so both benchmarks sort the same entries in every run of one
// build. Items are only read during sorting; the entries are the master copy each iteration starts
// from.
struct Entries
{
    std::vector<RenderItem> items;
    std::vector<PassEntry> entries;

    explicit Entries(int count)
    {
        std::mt19937 random(119);
        items.resize(size_t(count / 2));
        for (RenderItem& item : items)
        {
            item = RenderItem{};
            // Narrow ranges make many items tie on several fields at once: four sorting keys,
            // three queues (2000 to 2002), two lightmap values and eight batch values. Distances
            // run from 0 down to -2499.75 in steps of 0.25.
            item.sortingKey = 0x80008000u + uint32_t(random() % 4);
            item.queue = int16_t(2000 + random() % 3);
            item.sortDistance = -float(random() % 10000) * 0.25f;
            item.lightmapIndices = uint32_t(random() % 2);
            item.rendererBatchValue = uint16_t(random() % 8);
        }
        entries.resize(size_t(count));
        // An entry refers to its item by index. With 10,000 entries there are 5,000 items, so an
        // item is named twice on average. A count below 2 would leave items empty and make the
        // modulo divide by zero.
        for (PassEntry& entry : entries)
            entry = PassEntry{nullptr, int32_t(random() % items.size()),
                              uint32_t(random() % 2) | (random() % 2 ? kPassEntryFirstPass : 0u)};
    }
};

// Both sets are built on the first call, whichever size is asked for. Any count other than 10000
// gets the large set, so a new Arg needs its own set here.
Entries& GetEntries(int count)
{
    static Entries small(10000);
    static Entries large(100000);
    return count == 10000 ? small : large;
}

void BM_SortPassEntries(benchmark::State& state)
{
    Entries& data = GetEntries(int(state.range(0)));
    std::vector<PassEntry> work(data.entries.size());
    for (auto _ : state)
    {
        state.PauseTiming();
        // The previous iteration left work sorted, so it is refilled with the unsorted order while
        // the clock is stopped. The vector already has the right size, so this copy doesn't
        // reallocate.
        work = data.entries;
        state.ResumeTiming();
        JobFence fence;
        SortPassEntries(fence, work.data(), int32_t(work.size()), data.items.data(), true, true);
        // Waiting inside the timed part makes the measurement cover the whole sort, and no job may
        // still be using work when the next iteration overwrites it.
        SyncJobFence(fence);
        benchmark::DoNotOptimize(work.data());
    }
}
// Wall-clock time is used because the default CPU time counts the calling thread and would miss
// the work done on the workers.
BENCHMARK(BM_SortPassEntries)->Arg(10000)->Arg(100000)->UseRealTime();

// The baseline: std::sort with the same comparison on the calling thread.
void BM_StdSortPassEntries(benchmark::State& state)
{
    Entries& data = GetEntries(int(state.range(0)));
    std::vector<PassEntry> work(data.entries.size());
    const RenderItem* items = data.items.data();
    for (auto _ : state)
    {
        state.PauseTiming();
        work = data.entries;
        state.ResumeTiming();
        std::sort(work.begin(), work.end(),
                  [items](const PassEntry& a, const PassEntry& b) { return OpaquePassEntryLess(items, true, a, b); });
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StdSortPassEntries)->Arg(10000)->Arg(100000)->UseRealTime();
}

int main(int argc, char** argv)
{
    // Memory comes up before the job queue, and the queue must span the whole benchmark run
    // because SortPassEntries is handed to it.
    InitializeMemory();
    StartGlobalJobQueue("Tavix Job System", "Worker Thread", 4);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopGlobalJobQueue();
    return 0;
}
