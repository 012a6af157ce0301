// The load operations' integration queue (ChainedRingQueue) against the
// obvious locked baseline, std::mutex around a std::deque: a producer
// thread hands over 16384 instance IDs that the consumer (the benchmark
// thread) pops as they arrive, as the preload thread and the main thread do
// during a scene load. "vs_baseline" is a row's rate over the baseline's,
// measured in this run.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Preload/ChainedRingQueue.h"

namespace
{
const int32_t kEntries = 16384;
typedef std::chrono::steady_clock Clock;
double g_BaselineRate = 0.0;

double Rate(benchmark::State& state, Clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return seconds > 0 ? double(state.iterations()) * kEntries / seconds : 0.0;
}

void BM_MutexDequeHandOver(benchmark::State& state)
{
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
    {
        std::mutex mutex;
        std::deque<int32_t> queue;
        std::thread producer([&] {
            for (int32_t i = 0; i < kEntries; ++i)
            {
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(i);
            }
        });
        int32_t received = 0;
        int64_t sum = 0;
        while (received < kEntries)
        {
            std::lock_guard<std::mutex> lock(mutex);
            while (!queue.empty())
            {
                sum += queue.front();
                queue.pop_front();
                ++received;
            }
        }
        producer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
    g_BaselineRate = Rate(state, start);
}

void BM_ChainedRingQueueHandOver(benchmark::State& state)
{
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
    {
        ChainedRingQueue queue(sizeof(int32_t), 4096, 4096, kMemSerialization);
        std::thread producer([&] {
            for (int32_t i = 0; i < kEntries; ++i)
                queue.Push(&i);
        });
        int32_t received = 0;
        int64_t sum = 0;
        int32_t value;
        while (received < kEntries)
        {
            while (queue.Pop(&value))
            {
                sum += value;
                ++received;
            }
        }
        producer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
    if (g_BaselineRate > 0)
        state.counters["vs_baseline"] = Rate(state, start) / g_BaselineRate;
}
}

BENCHMARK(BM_MutexDequeHandOver)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChainedRingQueueHandOver)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CleanupMemory();
    return 0;
}
