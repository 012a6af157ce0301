// Several threads schedule chains of dependent groups of every kind into one
// queue and wait on them, while the workers expand and run them: every job
// runs once, after its dependency, and every group is recycled.
#include <gtest/gtest.h>

#include <atomic>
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
