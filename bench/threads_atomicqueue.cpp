// AtomicQueue and AtomicStack against the obvious locked baseline,
// std::mutex around a std::deque, on 1-4 threads. Each thread enqueues one
// item and dequeues one, so the container stays short and every thread is
// both producer and consumer. "vs_mutex" is a row's throughput over the
// mutex/deque row's with the same thread count, measured in this run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <mutex>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
typedef std::chrono::steady_clock Clock;

double g_MutexRate[9] = {};
std::mutex g_Mutex;
std::deque<void*> g_Deque;
// Fresh containers and nodes for every run: nodes circulate through a queue,
// so a run never reuses the previous run's (they are simply left alive).
AtomicQueue* g_Queue = nullptr;
AtomicStack* g_Stack = nullptr;
AtomicNode* g_Nodes = nullptr;

// Thread 0's items per second times the thread count: every thread does the
// same work, and thread 0 alone can report after the closing barrier.
void Report(benchmark::State& state, int64_t items, Clock::time_point start, bool baseline)
{
    state.SetItemsProcessed(items);
    if (state.thread_index() != 0 || items == 0)
        return;
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double rate = double(items) * state.threads() / seconds;
    if (baseline)
        g_MutexRate[state.threads()] = rate;
    else if (g_MutexRate[state.threads()] > 0)
        state.counters["vs_mutex"] = rate / g_MutexRate[state.threads()];
}

void BM_MutexDeque(benchmark::State& state)
{
    void* item = &g_Mutex;
    int64_t items = 0;
    Clock::time_point start;
    for (auto _ : state)
    {
        if (items == 0)
            start = Clock::now();
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            g_Deque.push_back(item);
        }
        for (;;)
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            if (!g_Deque.empty())
            {
                item = g_Deque.front();
                g_Deque.pop_front();
                break;
            }
        }
        benchmark::DoNotOptimize(item);
        ++items;
    }
    Report(state, items, start, true);
}

void BM_AtomicQueue(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        g_Queue = CreateAtomicQueue();
        g_Nodes = new AtomicNode[8]();
    }
    AtomicNode* node = nullptr;
    int64_t items = 0;
    Clock::time_point start;
    for (auto _ : state)
    {
        if (items == 0)
        {
            start = Clock::now();
            node = &g_Nodes[state.thread_index()];
        }
        g_Queue->Enqueue(node);
        while ((node = g_Queue->Dequeue()) == nullptr)
        {
        }
        ++items;
    }
    Report(state, items, start, false);
}

void BM_AtomicStack(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        g_Stack = CreateAtomicStack();
        g_Nodes = new AtomicNode[8]();
    }
    AtomicNode* node = nullptr;
    int64_t items = 0;
    Clock::time_point start;
    for (auto _ : state)
    {
        if (items == 0)
        {
            start = Clock::now();
            node = &g_Nodes[state.thread_index()];
        }
        g_Stack->Push(node);
        while ((node = g_Stack->Pop()) == nullptr)
        {
        }
        ++items;
    }
    Report(state, items, start, false);
}
}

BENCHMARK(BM_MutexDeque)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK(BM_AtomicQueue)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK(BM_AtomicStack)->ThreadRange(1, 4)->UseRealTime();

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
