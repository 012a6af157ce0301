// Several threads schedule chains of dependent groups of every kind into one
// queue and wait on them, while the workers expand and run them: every job
// runs once, after its dependency, and every group is recycled.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobQueue.h"

namespace
{
struct Link
{
    std::atomic<int> done{0};
    int parts = 0;
    Link* previous = nullptr;
    std::atomic<int>* errors = nullptr;
};

void RunPart(void* data, uint32_t)
{
    Link* link = static_cast<Link*>(data);
    if (link->previous != nullptr && link->previous->done.load() != link->previous->parts)
        link->errors->fetch_add(1);
    link->done.fetch_add(1);
}

void RunSingle(void* data) { RunPart(data, 0); }

void StressQueue(JobQueue& queue, int producers, int rounds)
{
    std::atomic<int> errors{0};
    std::atomic<int> jobs{0};
    auto producer = [&](int seed) {
        const int kinds[3] = {kJobKindQueued, kJobKindImmediate, kJobKindQueued | 2};
        for (int round = 0; round < rounds; ++round)
        {
            const int chain = 4;
            Link links[chain];
            JobFence fences[chain];
            for (int i = 0; i < chain; ++i)
            {
                links[i].parts = 1 + (seed + round + i) % 5;
                links[i].previous = i > 0 ? &links[i - 1] : nullptr;
                links[i].errors = &errors;
                JobFence dependency = i > 0 ? fences[i - 1] : JobFence();
                fences[i] = queue.ScheduleJobForEach(RunPart, &links[i], links[i].parts, nullptr, dependency,
                                                     kinds[(seed + round + i) % 3]);
                jobs.fetch_add(links[i].parts);
            }
            // Wait on a random link first, then the last.
            queue.WaitForJobGroup(fences[(seed + round) % chain], false);
            queue.WaitForJobGroup(fences[chain - 1], false);
            for (int i = 0; i < chain; ++i)
            {
                EXPECT_TRUE(JobQueue::IsFenceDone(fences[i]));
                EXPECT_EQ(links[i].done.load(), links[i].parts);
            }

            // A batch of single jobs chained through the dispatcher.
            Link single[3];
            JobFence batchFences[3];
            {
                JobBatchDispatcher dispatcher(0, 2, &queue);
                for (int i = 0; i < 3; ++i)
                {
                    single[i].parts = 1;
                    single[i].previous = i > 0 ? &single[i - 1] : nullptr;
                    single[i].errors = &errors;
                    dispatcher.ScheduleJobDepends(batchFences[i], RunSingle, &single[i],
                                                  i > 0 ? batchFences[i - 1] : JobFence());
                }
            }
            queue.WaitForJobGroup(batchFences[2], false);
            EXPECT_EQ(single[2].done.load(), 1);
            jobs.fetch_add(3);
        }
    };
    std::vector<std::thread> threads;
    for (int p = 1; p < producers; ++p)
        threads.emplace_back(producer, p);
    producer(0);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(errors.load(), 0);
}
}

TEST(JobStress, ThreeProducersThreeWorkers)
{
    JobQueue queue(3, "Stress", "Worker Thread");
    StressQueue(queue, 3, 150);
}

TEST(JobStress, ThreeProducersOneWorker)
{
    JobQueue queue(1, "Stress", "Worker Thread");
    StressQueue(queue, 3, 150);
}

// More scheduling threads than the queue has lanes for outside threads:
// some schedule through the shared queue and free stacks at the same time.
TEST(JobStress, TwelveProducersTwoWorkers)
{
    JobQueue queue(2, "Stress", "Worker Thread");
    StressQueue(queue, 12, 40);
}

TEST(JobStress, TwoProducersNoWorkers)
{
    JobQueue queue(0, "Stress", "Worker Thread");
    StressQueue(queue, 2, 150);
}

namespace
{
void StressIncrement(void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }
}

// A thread keeps the lane it schedules through until it ends. Threads end
// before, while and after their queue shuts down, queues come and go at the
// same address, and one thread schedules into more queues at once than it
// keeps lanes for: every job runs, and no thread touches a queue that has
// gone (AddressSanitizer, ThreadSanitizer).
TEST(JobStress, SchedulingThreadsEndBeforeDuringAndAfterTheirQueue)
{
    for (int round = 0; round < 12; ++round)
    {
        std::atomic<int> count{0};
        std::atomic<int> finished{0};
        std::atomic<bool> mayEnd{false};
        auto queue = std::make_unique<JobQueue>(round % 3, "Lifetime", "Worker Thread");
        const int kThreads = 12;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 20; ++i)
                    queue->WaitForJobGroup(queue->ScheduleJob(StressIncrement, &count, JobFence(), i % 2), false);
                finished.fetch_add(1);
                // Half end at once, half once the queue is shutting down.
                if (t % 2 == 1)
                    while (!mayEnd.load())
                        std::this_thread::yield();
            });
        }
        while (finished.load() != kThreads)
            std::this_thread::yield();
        for (int t = 0; t < kThreads; t += 2)
            threads[t].join();
        mayEnd = true;
        queue.reset();
        for (int t = 1; t < kThreads; t += 2)
            threads[t].join();
        EXPECT_EQ(count.load(), kThreads * 20);
    }

    std::atomic<int> count{0};
    std::vector<std::unique_ptr<JobQueue>> queues;
    for (int q = 0; q < 11; ++q)
        queues.push_back(std::make_unique<JobQueue>(q % 2, "Many", "Worker Thread"));
    for (int i = 0; i < 3; ++i)
    {
        for (auto& queue : queues)
            queue->WaitForJobGroup(queue->ScheduleJob(StressIncrement, &count, JobFence(), kJobKindQueued), false);
    }
    EXPECT_EQ(count.load(), 3 * 11);
}
