// Job system costs, each beside its baseline in the same run:
//  - scheduling and completing an empty job (one at a time, and in bursts of
//    1,000 with every worker and at min(4, processors) threads) against a
//    mutex/condition-variable thread pool doing the same; the burst's
//    scheduling and syncing halves in the scheduling thread's CPU time;
//  - a parallel-for over 1M light items, and one job over all of them,
//    against a plain loop, against the same split on the mutex/condition-
//    variable pool and against a plain std::thread split at min(4,
//    processors) threads. Ideal scaling is the
//    plain loop's time divided by the thread count (workers + the waiter).
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <time.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// The usual thread pool: one locked queue of std::function, a condition
// variable for the workers, the caller waits on a counter.
class MutexThreadPool
{
public:
    explicit MutexThreadPool(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_Threads.emplace_back([this] { Loop(); });
    }
    ~MutexThreadPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        for (std::thread& t : m_Threads)
            t.join();
    }
    void Submit(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Tasks.push_back(std::move(task));
        }
        m_Wake.notify_one();
    }

private:
    void Loop()
    {
        for (;;)
        {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this] { return m_Quit || !m_Tasks.empty(); });
                if (m_Quit && m_Tasks.empty())
                    return;
                task = std::move(m_Tasks.front());
                m_Tasks.pop_front();
            }
            task();
        }
    }
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Tasks;
    std::vector<std::thread> m_Threads;
    bool m_Quit = false;
};

// Waits for n completions of pool tasks.
class Latch
{
public:
    void Reset(int n) { m_Pending = n; }
    void CountDown()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (--m_Pending == 0)
            m_Done.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Done.wait(lock, [this] { return m_Pending == 0; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    int m_Pending = 0;
};

MutexThreadPool* g_Pool;

// The plain split's thread count: min(4, processors), the caller one of them.
uint32_t SplitThreadCount()
{
    const uint32_t processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : (processors < 4 ? processors : 4);
}

// Runs the global queue with workerCount workers for the scope.
class ScopedWorkerCount
{
public:
    explicit ScopedWorkerCount(int32_t workerCount) : m_Original(GetJobQueueThreadCount())
    {
        StopGlobalJobQueue();
        StartGlobalJobQueue("Tavix Job System", "Worker Thread", workerCount);
    }
    ~ScopedWorkerCount()
    {
        StopGlobalJobQueue();
        StartGlobalJobQueue("Tavix Job System", "Worker Thread", m_Original);
    }

private:
    int32_t m_Original;
};

void EmptyJob(void*) {}

// ---------------------------------------------------------------- empty jobs

void BM_JobSystem_EmptyJob_ScheduleAndSync(benchmark::State& state)
{
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJob(fence, EmptyJob, nullptr);
        SyncJobFence(fence);
    }
}
BENCHMARK(BM_JobSystem_EmptyJob_ScheduleAndSync);

void BM_MutexPool_EmptyJob_SubmitAndWait(benchmark::State& state)
{
    Latch latch;
    for (auto _ : state)
    {
        latch.Reset(1);
        g_Pool->Submit([&latch] { latch.CountDown(); });
        latch.Wait();
    }
}
BENCHMARK(BM_MutexPool_EmptyJob_SubmitAndWait);

const int kBurst = 1000;

void BM_JobSystem_EmptyJob_Burst(benchmark::State& state)
{
    std::vector<JobFence> fences(kBurst);
    for (auto _ : state)
    {
        for (JobFence& f : fences)
            ScheduleJob(f, EmptyJob, nullptr);
        for (JobFence& f : fences)
            SyncJobFence(f);
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_JobSystem_EmptyJob_Burst)->UseRealTime();

// The same at the plain split's thread count (threads = workers + 1).
void BM_JobSystem_EmptyJob_Burst_SplitThreads(benchmark::State& state)
{
    ScopedWorkerCount workers(static_cast<int32_t>(SplitThreadCount()) - 1);
    BM_JobSystem_EmptyJob_Burst(state);
    state.counters["threads"] = GetJobQueueThreadCount() + 1;
}
BENCHMARK(BM_JobSystem_EmptyJob_Burst_SplitThreads)->UseRealTime();

double ThreadCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The burst with every worker, the scheduling thread's CPU time per job in
// each half: the 1,000 schedules, then the 1,000 syncs (which mostly find
// their jobs done). The time reported is the sum.
void BM_JobSystem_EmptyJob_BurstHalves(benchmark::State& state)
{
    std::vector<JobFence> fences(kBurst);
    double scheduling = 0;
    double syncing = 0;
    for (auto _ : state)
    {
        const double start = ThreadCpuSeconds();
        for (JobFence& f : fences)
            ScheduleJob(f, EmptyJob, nullptr);
        const double scheduled = ThreadCpuSeconds();
        for (JobFence& f : fences)
            SyncJobFence(f);
        const double synced = ThreadCpuSeconds();
        scheduling += scheduled - start;
        syncing += synced - scheduled;
        state.SetIterationTime(synced - start);
    }
    const double jobs = static_cast<double>(state.iterations()) * kBurst;
    state.counters["schedule_ns"] = scheduling * 1e9 / jobs;
    state.counters["sync_ns"] = syncing * 1e9 / jobs;
}
BENCHMARK(BM_JobSystem_EmptyJob_BurstHalves)->UseManualTime();

void BM_MutexPool_EmptyJob_Burst(benchmark::State& state)
{
    Latch latch;
    for (auto _ : state)
    {
        latch.Reset(kBurst);
        for (int i = 0; i < kBurst; ++i)
            g_Pool->Submit([&latch] { latch.CountDown(); });
        latch.Wait();
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_MutexPool_EmptyJob_Burst)->UseRealTime();

// ------------------------------------------------------------- parallel-for

const uint32_t kItems = 1u << 20;
std::vector<uint32_t> g_Output(kItems);

// A light item: a few integer mixes of the index.
inline void LightItem(uint32_t i)
{
    uint32_t x = i * 0x9E3779B9u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    g_Output[i] = x;
}

// 32-bit indices throughout: a 64-bit index cut to 32 bits per item keeps the
// compiler from vectorising the loop wherever its bounds are not constants,
// so a job's loop would run slower than the same loop inline for a reason
// that has nothing to do with the job system. Kept out of line, so that the
// plain loop and the jobs run the very same code rather than a copy inlined
// with constant bounds against one called with run-time bounds.
__attribute__((noinline)) void RunRange(uint32_t start, uint32_t count)
{
    const uint32_t end = start + count;
    for (uint32_t i = start; i < end; ++i)
        LightItem(i);
}

void BM_PlainLoop_1MItems(benchmark::State& state)
{
    for (auto _ : state)
    {
        RunRange(0, kItems);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlainLoop_1MItems)->UseRealTime();

struct RangeJobData
{
    JobRange ranges[16];
};

void RangeJob(void* data, uint32_t index)
{
    const JobRange& r = static_cast<RangeJobData*>(data)->ranges[index];
    RunRange(static_cast<uint32_t>(r.start), static_cast<uint32_t>(r.count));
}

void BM_JobSystem_ParallelFor_1MItems(benchmark::State& state)
{
    RangeJobData data;
    int32_t jobs = SplitJobRanges(data.ranges, kItems, 4096);
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, RangeJob, &data, static_cast<uint32_t>(jobs));
        SyncJobFence(fence);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["threads"] = GetJobQueueThreadCount() + 1;
    state.counters["jobs"] = jobs;
}
BENCHMARK(BM_JobSystem_ParallelFor_1MItems)->UseRealTime();

// One parallel-for job over all the items with every worker running: the
// cost of handing a loop to the job system against BM_PlainLoop_1MItems.
void BM_JobSystem_ParallelFor_1MItems_OneJob(benchmark::State& state)
{
    RangeJobData data;
    const int32_t jobs = SplitIntoJobRanges(data.ranges, kItems, 1);
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, RangeJob, &data, static_cast<uint32_t>(jobs));
        SyncJobFence(fence);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["jobs"] = jobs;
}
BENCHMARK(BM_JobSystem_ParallelFor_1MItems_OneJob)->UseRealTime();

// The same with 0, 1 and 3 workers: the scaling curve (threads = workers + 1).
void BM_JobSystem_ParallelFor_1MItems_Workers(benchmark::State& state)
{
    ScopedWorkerCount workers(static_cast<int32_t>(state.range(0)));
    BM_JobSystem_ParallelFor_1MItems(state);
}
BENCHMARK(BM_JobSystem_ParallelFor_1MItems_Workers)->Arg(0)->Arg(1)->Arg(3)->UseRealTime();

// The plain alternative to a parallel-for: min(4, processors) threads, the
// caller one of them, each taking an equal part of the loop, started and
// joined every time. Compare with BM_JobSystem_ParallelFor_1MItems_Workers
// at the same thread count (threads = workers + 1).
void BM_StdThreadSplit_1MItems(benchmark::State& state)
{
    const uint32_t threads = SplitThreadCount();
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (auto _ : state)
    {
        const uint32_t part = kItems / threads;
        for (uint32_t t = 1; t < threads; ++t)
            helpers.emplace_back(RunRange, t * part, t + 1 == threads ? kItems - t * part : part);
        RunRange(0, part);
        for (std::thread& helper : helpers)
            helper.join();
        helpers.clear();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["threads"] = threads;
}
BENCHMARK(BM_StdThreadSplit_1MItems)->UseRealTime();

void BM_MutexPool_ParallelFor_1MItems(benchmark::State& state)
{
    RangeJobData data;
    int32_t jobs = SplitJobRanges(data.ranges, kItems, 4096);
    Latch latch;
    for (auto _ : state)
    {
        latch.Reset(jobs);
        for (int32_t j = 0; j < jobs; ++j)
            g_Pool->Submit([&data, &latch, j] {
                RunRange(data.ranges[j].start, data.ranges[j].count);
                latch.CountDown();
            });
        latch.Wait();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["jobs"] = jobs;
}
BENCHMARK(BM_MutexPool_ParallelFor_1MItems)->UseRealTime();
}

int main(int argc, char** argv)
{
    InitializeMemory();
    StartGlobalJobQueue();
    // The baseline pool gets one thread per processor: the job system's
    // workers plus the waiting thread that helps.
    g_Pool = new MutexThreadPool(GetJobQueueThreadCount() + 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_Pool;
    StopGlobalJobQueue();
    CleanupMemory();
    return 0;
}
