/*
 * Checks the job system from the outside: the arithmetic that splits items into jobs, scheduling
 * with no queue, and then fences, dependencies, main-thread jobs and fence lists against a running
 * queue. The parameterised tests start the global queue in SetUp and stop it in TearDown, so one
 * test body has to hold for each worker count. Jobs get a raw pointer to data on the test's stack,
 * so a test waits for its jobs before that data goes out of scope. The last test builds a queue of
 * its own to watch heap use.
 */
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/CurrentThread.h"

// The expected counts fit two jobs per thread with the caller counted in: 3 workers give 2 * (3 +
// 1) = 8 and 1 worker gives 4. The total stops at 16, which 20 workers would pass. Few items lower
// it, rounded up: 25 items at 10 per job need 3. Without workers there is one job, and a minimum
// of 0 with workers gives 0.
TEST(JobCountTest, JobCountForItems)
{
    struct Case
    {
        uint32_t items;
        uint32_t minimum;
        int32_t workers;
        int32_t jobs;
    } cases[] = {
        {1000, 10, 3, 8}, {1000, 10, 20, 16}, {1000, 10, 0, 1}, {1000, 0, 3, 0}, {1000, 0, 0, 1},
        {25, 10, 3, 3},   {0, 10, 3, 0},      {1, 1, 1, 1},     {100, 1, 1, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JobCountForItems(c.items, c.minimum, c.workers), c.jobs)
            << c.items << "/" << c.minimum << " with " << c.workers;
}

TEST(JobCountTest, SplitIntoJobRanges)
{
    JobRange ranges[16];
    // The range size is rounded up: 10 items for 3 jobs make 4 per range, so the ranges are 0-3,
    // 4-7 and a short last one, 8-9.
    ASSERT_EQ(SplitIntoJobRanges(ranges, 10, 3), 3);
    EXPECT_EQ(ranges[0].start, 0u);
    EXPECT_EQ(ranges[0].count, 4u);
    EXPECT_EQ(ranges[1].start, 4u);
    EXPECT_EQ(ranges[1].count, 4u);
    EXPECT_EQ(ranges[2].start, 8u);
    EXPECT_EQ(ranges[2].count, 2u);
    EXPECT_EQ(ranges[2].rangeCount, 3u);
    // 9 items for 4 jobs: 3 per job, so only 3 ranges.
    EXPECT_EQ(SplitIntoJobRanges(ranges, 9, 4), 3);
    EXPECT_EQ(SplitIntoJobRanges(ranges, 0, 4), 0);
}

TEST(JobQueueLifetimeTest, SchedulingWithoutAQueueRunsTheWorkHereAndSaysSo)
{
    // The test means nothing while a queue runs, so it stops here if an earlier test left one
    // behind.
    ASSERT_FALSE(GlobalJobQueueExists());
    std::atomic<int> count{0};
    JobFence fence;
    testing::internal::CaptureStdout();
    ScheduleJob(fence, [](void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }, &count);
    ScheduleJobForEach(fence, [](void* data, uint32_t) { static_cast<std::atomic<int>*>(data)->fetch_add(1); },
                       &count, 3);
    std::string output = testing::internal::GetCapturedStdout();
    // One call from the single job and three from the indices of the parallel for.
    EXPECT_EQ(count.load(), 4);
    EXPECT_TRUE(fence.IsEmpty());
    EXPECT_NE(output.find("job queue is not running"), std::string::npos) << output;
}

namespace
{
// Each test runs with 0, 1 and 3 workers: a 2-processor machine has one.
class JobSystemTest : public ::testing::TestWithParam<int32_t>
{
protected:
    void SetUp() override { StartGlobalJobQueue("Tavix Job System", "Worker Thread", GetParam()); }
    void TearDown() override { StopGlobalJobQueue(); }
};

// One counter per index, so that a skipped index (0) and a repeated one (2) both show. The
// completion looks at the same counters, which tells whether it ran after the last index or too
// early.
struct ForEachData
{
    std::vector<std::atomic<int>> calls;
    std::atomic<int> completions{0};
    std::atomic<bool> completedAfterAll{false};
    // The counters are built in place at their final number: atomics can be neither copied nor
    // moved, so the vector could not grow later.
    explicit ForEachData(size_t n) : calls(n) {}
};

void CountCall(void* data, uint32_t index) { static_cast<ForEachData*>(data)->calls[index]++; }
void Complete(void* data)
{
    ForEachData* d = static_cast<ForEachData*>(data);
    // With no items the loop has nothing to refute, so an empty parallel for counts as completed
    // after all of them.
    bool all = true;
    for (auto& c : d->calls)
        all = all && c.load() == 1;
    d->completedAfterAll = all;
    d->completions++;
}

void Increment(void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }

// Records the order in which steps run; a step sleeps a little first so that
// a missing dependency shows as a wrong order.
struct OrderLog
{
    // Hands out the places in the running order; position[id] is the place the step with that id
    // got. A chain that ran in order leaves position[i] == i.
    std::atomic<int> next{0};
    int position[8] = {};
};
struct Step
{
    OrderLog* log;
    int id;
};
void RecordStep(void* data)
{
    Step* step = static_cast<Step*>(data);
    // Earlier steps sleep longer: ids 0, 1 and 2 wait 600, 400 and 200 microseconds, and id 3
    // wraps round to 600. Without dependencies step 2 would tend to finish before step 0.
    std::this_thread::sleep_for(std::chrono::microseconds(200 * (3 - step->id % 3)));
    step->log->position[step->id] = step->log->next.fetch_add(1);
}
}

TEST_P(JobSystemTest, ParallelForRunsEveryIndexOnceThenTheCompletion)
{
    for (uint32_t n : {1u, 5u, 10000u})
    {
        ForEachData data(n);
        JobFence fence;
        ScheduleJobForEach(fence, CountCall, &data, n, Complete);
        SyncJobFence(fence);
        EXPECT_TRUE(fence.IsEmpty());
        // Wrong indices are counted and checked once, so a failure at 10000 items prints one
        // message and not thousands.
        int wrong = 0;
        for (auto& c : data.calls)
            wrong += c.load() != 1;
        EXPECT_EQ(wrong, 0) << n;
        EXPECT_EQ(data.completions.load(), 1);
        EXPECT_TRUE(data.completedAfterAll.load());
    }
    // No items: the completion runs at once and nothing is pending.
    ForEachData none(0);
    JobFence fence;
    ScheduleJobForEach(fence, CountCall, &none, 0, Complete);
    EXPECT_TRUE(fence.IsEmpty());
    EXPECT_EQ(none.completions.load(), 1);
}

TEST_P(JobSystemTest, DependenciesRunInOrderForEveryKind)
{
    for (int32_t kind : {int32_t(kJobKindQueued), int32_t(kJobKindImmediate), int32_t(kJobKindQueued | 2)})
    {
        OrderLog log;
        Step steps[4] = {{&log, 0}, {&log, 1}, {&log, 2}, {&log, 3}};
        JobFence a, b, c, d;
        // a <- b <- c, and d after c with the other kind: a chain of four.
        ScheduleJob(a, RecordStep, &steps[0], kind);
        ScheduleJobDepends(b, RecordStep, &steps[1], a, kind);
        ScheduleJobDepends(c, RecordStep, &steps[2], b, kind);
        // The last link changes kind: an immediate chain ends in a queued job, both queued chains
        // end in an immediate one. A dependency must hold across kinds too.
        ScheduleJobDepends(d, RecordStep, &steps[3], c, kind == kJobKindImmediate ? kJobKindQueued : kJobKindImmediate);
        SyncJobFence(d);
        // Only d was waited for. The other three must be done by then because each link starts
        // after the one before it.
        EXPECT_TRUE(JobFenceIsDone(a) && JobFenceIsDone(b) && JobFenceIsDone(c));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(log.position[i], i) << "kind " << kind;
    }
}

TEST_P(JobSystemTest, ParallelForAfterADependencyStartsAfterItsLastJob)
{
    std::atomic<int> before{0};
    JobDescription jobs[3] = {{Increment, &before}, {Increment, &before}, {Increment, &before}};
    struct Check
    {
        std::atomic<int>* before;
        std::atomic<int> sawAll{0};
    } check{&before};
    JobFence first, second;
    ScheduleMultipleJobs(first, jobs, 3);
    ScheduleJobForEachAfter(
        second, [](void* data, uint32_t) {
            Check* c = static_cast<Check*>(data);
            // Each of the 50 calls counts itself only if it already sees all three increments, so
            // a total of 50 means that not one started early.
            if (c->before->load() == 3)
                c->sawAll++;
        },
        &check, 50, nullptr, first);
    SyncJobFence(second);
    EXPECT_EQ(check.sawAll.load(), 50);
}

TEST_P(JobSystemTest, SyncOnDoneOrClearedFenceReturnsAndRecycledFencesStayDone)
{
    JobFence empty;
    SyncJobFence(empty);
    EXPECT_TRUE(JobFenceIsDone(empty));

    std::atomic<int> count{0};
    JobFence fence;
    ScheduleJob(fence, Increment, &count);
    SyncJobFence(fence);
    JobFence old;
    ScheduleJob(old, Increment, &count);
    // Syncing leaves the fence it is given empty, so a copy is needed to go on asking about the
    // finished group.
    JobFence copy = old;
    SyncJobFence(old);
    // Groups are reused: the old fence must still read as done afterwards.
    for (int i = 0; i < 20; ++i)
    {
        JobFence more;
        ScheduleJob(more, Increment, &count);
        // Asked while the newest group may still be pending: if that group reuses the storage of
        // the old one, the copy must not take the new work for its own.
        EXPECT_TRUE(JobFenceIsDone(copy));
        SyncJobFence(more);
    }
    SyncJobFence(copy);
    // Two jobs before the loop and twenty in it.
    EXPECT_EQ(count.load(), 22);
}

// More pending groups than one thread's lane holds: the rest go through the
// shared queue, and every group still runs once and is recycled.
TEST_P(JobSystemTest, ThousandsOfPendingGroupsAllRun)
{
    const int kGroups = 6000;
    std::atomic<int> count{0};
    std::vector<JobFence> fences(kGroups);
    // The second round schedules into the fences the first one synced, when 6000 finished groups
    // are there to be used again.
    for (int round = 0; round < 2; ++round)
    {
        for (JobFence& f : fences)
            ScheduleJob(f, Increment, &count);
        // Newest first: the oldest groups are still queued behind them.
        for (int i = kGroups - 1; i >= 0; --i)
            SyncJobFence(fences[i]);
    }
    EXPECT_EQ(count.load(), 2 * kGroups);
}

TEST_P(JobSystemTest, SchedulingIntoAPendingFenceWaitsForItFirst)
{
    std::atomic<int> count{0};
    JobFence fence;
    ScheduleJob(fence, Increment, &count);
    // The fence can stand for one group at a time, so scheduling into it has to finish the pending
    // group before it is overwritten.
    ScheduleJob(fence, Increment, &count);
    // The first group was finished before the second was scheduled.
    EXPECT_GE(count.load(), 1);
    SyncJobFence(fence);
    EXPECT_EQ(count.load(), 2);
}

namespace
{
// Holds a worker inside a job until the test lets it go. The started count tells the test how many
// workers are held.
struct Blocker
{
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
};
void Block(void* data)
{
    Blocker* b = static_cast<Blocker*>(data);
    b->started++;
    while (!b->release.load())
        sched_yield();
}
// Writes a plain pthread_t without a lock, so the value may be read only once the job's fence is
// done.
void RecordThread(void* data) { *static_cast<pthread_t*>(data) = pthread_self(); }
}

TEST_P(JobSystemTest, WaitingThreadRunsTheJobsWhenEveryWorkerIsBusy)
{
    const int32_t workers = GetJobQueueThreadCount();
    Blocker blocker;
    std::vector<JobFence> blockers(workers);
    for (JobFence& f : blockers)
        ScheduleJob(f, Block, &blocker, kJobKindImmediate);
    // Until each worker sits in Block, a free one could take the jobs below and the thread check
    // would fail by chance. With 0 workers there is nothing to wait for.
    while (blocker.started.load() < workers)
        sched_yield();

    pthread_t ranOn{};
    ForEachData data(100);
    JobFence fence, single;
    ScheduleJobForEach(fence, CountCall, &data, 100);
    ScheduleJob(single, RecordThread, &ranOn);
    SyncJobFence(fence);
    SyncJobFence(single);
    // The checks up to the release are EXPECT on purpose of order: an ASSERT would return here and
    // leave the workers spinning on a blocker that no longer exists.
    EXPECT_TRUE(pthread_equal(ranOn, pthread_self()));
    int wrong = 0;
    for (auto& c : data.calls)
        wrong += c.load() != 1;
    EXPECT_EQ(wrong, 0);

    // The release has to come before the syncs, since the blocking jobs cannot finish without it.
    blocker.release = true;
    for (JobFence& f : blockers)
        SyncJobFence(f);
}

TEST_P(JobSystemTest, MainThreadJobsRunOnlyOnTheMainThread)
{
    pthread_t ranOn{};
    JobFence fence;
    ScheduleJob(fence, RecordThread, &ranOn, kJobKindMainThread);
    // Gives the workers 100 naps of at least 100 microseconds, about 10 ms, in which to take the
    // job wrongly.
    for (int i = 0; i < 100 && !JobFenceIsDone(fence); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_FALSE(JobFenceIsDone(fence)) << "workers must not run main-thread jobs";
    EXPECT_TRUE(RunOneMainThreadJob());
    EXPECT_TRUE(JobFenceIsDone(fence));
    EXPECT_TRUE(pthread_equal(ranOn, pthread_self()));
    // The return value tells whether a job was run: the first call found one, this one finds the
    // queue of main-thread jobs empty.
    EXPECT_FALSE(RunOneMainThreadJob());

    // A wait on the main thread runs it too.
    std::atomic<int> count{0};
    ScheduleJob(fence, Increment, &count, kJobKindMainThread);
    SyncJobFence(fence);
    EXPECT_EQ(count.load(), 1);
}

TEST_P(JobSystemTest, WorkersCarryTheirName)
{
    // Without workers nobody would run the probe, and the spinning loop below would not end.
    if (GetJobQueueThreadCount() == 0)
        GTEST_SKIP() << "no workers";
    struct NameProbe
    {
        std::atomic<bool> done{false};
        char name[32] = {};
    } probe;
    JobFence fence;
    ScheduleJob(fence, [](void* data) {
        NameProbe* p = static_cast<NameProbe*>(data);
        pthread_getname_np(pthread_self(), p->name, sizeof(p->name));
        // Set after the name is written: the test reads the name once it sees this flag, without
        // having synced the fence.
        p->done = true;
    }, &probe, kJobKindImmediate);
    // Not waiting on the fence: only a worker may run it.
    while (!probe.done.load())
        sched_yield();
    EXPECT_STREQ(probe.name, "Worker Thread");
    SyncJobFence(fence);
}

TEST_P(JobSystemTest, ManyThreadsScheduleAndWaitWithDependencies)
{
    std::atomic<int> total{0};
    std::atomic<int> orderErrors{0};
    auto producer = [&] {
        for (int round = 0; round < 200; ++round)
        {
            // Lives for one round on the producer's stack, and both groups point to it, so both
            // fences are synced before the round ends.
            struct Pair
            {
                std::atomic<int>* total;
                std::atomic<int>* errors;
                std::atomic<int> first{0};
            } pair{&total, &orderErrors};
            JobFence a, b;
            ScheduleJobForEach(a, [](void* data, uint32_t) {
                Pair* p = static_cast<Pair*>(data);
                p->first++;
                p->total->fetch_add(1);
            }, &pair, 4, nullptr, round % 3 == 0 ? kJobKindImmediate : kJobKindQueued);
            ScheduleJobDepends(b, [](void* data) {
                Pair* p = static_cast<Pair*>(data);
                // The dependent job must see all 4 calls of the first group; fewer means that it
                // started too early.
                if (p->first.load() != 4)
                    p->errors->fetch_add(1);
                p->total->fetch_add(1);
            }, &pair, a, round % 2 == 0 ? kJobKindImmediate : kJobKindQueued);
            SyncJobFence(b);
            SyncJobFence(a);
        }
    };
    std::thread t1(producer), t2(producer);
    // The test's own thread is the third producer, hence 3 * 200 rounds * (4 + 1) jobs in the
    // total.
    producer();
    t1.join();
    t2.join();
    EXPECT_EQ(orderErrors.load(), 0);
    EXPECT_EQ(total.load(), 3 * 200 * 5);
}

// Covers the tests of the suite defined further down as well, because the parameterised tests are
// expanded when the test program starts and not at this line.
INSTANTIATE_TEST_SUITE_P(Workers, JobSystemTest, ::testing::Values(0, 1, 3),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return std::to_string(info.param) + "Workers";
                         });

#include "Runtime/Jobs/JobFenceList.h"

TEST_P(JobSystemTest, FenceListStandsForAllItsParallelFors)
{
    ForEachData a(64), b(7), c(1000);
    JobFenceList list;
    // Room for two entries, so that the third parallel for below finds the list full.
    FenceListCreate(list, 2);
    FenceListAddForEach(list, CountCall, &a, 64, Complete, JobFence());
    FenceListAddForEach(list, CountCall, &b, 7, Complete, JobFence());
    // Past capacity: waited for at once.
    FenceListAddForEach(list, CountCall, &c, 1000, Complete, JobFence());
    EXPECT_EQ(c.completions.load(), 1);

    JobFence all = FenceListSchedule(list);
    // Scheduling empties the list and hands its contents over to the one fence returned.
    EXPECT_EQ(list.entries, nullptr);
    SyncJobFence(all);
    EXPECT_TRUE(a.completedAfterAll.load());
    EXPECT_TRUE(b.completedAfterAll.load());

    JobFenceList empty;
    FenceListCreate(empty, 4);
    EXPECT_TRUE(FenceListSchedule(empty).IsEmpty());
}

#include "Runtime/Allocator/MemoryManager.h"

// Frames whose groups only the workers run, as a player's culling jobs are:
// the groups the workers finish must come back to the scheduling thread, or
// it keeps allocating new ones while the workers sit on the old.
TEST(JobQueuePoolTest, SteadyFramesOfWorkerRunGroupsTakeNothingFromTheHeaps)
{
    // A queue of its own, so the groups and free lists seen here belong to this test.
    JobQueue queue(3, "Pool Test", "Pool Worker");
    std::atomic<int> count{0};
    auto frame = [&] {
        JobFence fences[9];
        for (int i = 0; i < 8; ++i)
            fences[i] = queue.ScheduleJob(Increment, &count, JobFence(), kJobKindQueued);
        // Eight single jobs and these six indices make 14 increments a frame.
        fences[8] = queue.ScheduleJobForEach([](void* data, uint32_t) { Increment(data); }, &count, 6, nullptr,
                                             fences[0], kJobKindQueued);
        // Not helping: every job runs on a worker.
        for (const JobFence& fence : fences)
            while (!JobQueue::IsFenceDone(fence))
                std::this_thread::yield();
        // The rest of a frame, during which the workers have nothing to do:
        // until they have given back what they hold, however long a loaded
        // machine keeps them from running.
        while (queue.DoWorkersHoldFreeLists())
            std::this_thread::yield();
    };
    // Warms the pools up until five frames in a row take nothing from the heaps, or gives up after
    // 100. One frame that allocates starts the count of quiet ones again.
    for (int i = 0, quiet = 0; i < 100 && quiet < 5; ++i)
    {
        const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
        frame();
        quiet = GetMemoryManager().GetHeapAllocationCount() == before ? quiet + 1 : 0;
    }
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    for (int i = 0; i < 100; ++i)
        frame();
    EXPECT_EQ(GetMemoryManager().GetHeapAllocationCount() - before, 0u);
    // The number of warm-up frames varies, so the total is checked as a whole number of frames.
    EXPECT_EQ(count.load() % 14, 0);
}
