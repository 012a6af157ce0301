// One producer and one consumer thread on the integration queue at once:
// every entry arrives once, whole and in order, while blocks are chained
// and freed under the consumer.
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Preload/ChainedRingQueue.h"

TEST(ChainedRingQueueStress, ProducerAndConsumerThreads)
{
    struct Entry
    {
        uint64_t sequence;
        uint64_t check;
        int32_t id;
    };
    const uint64_t kCount = 200000;
    ChainedRingQueue queue(sizeof(Entry), 16384, 12288, kMemSerialization);

    std::thread producer([&] {
        for (uint64_t i = 0; i < kCount; ++i)
        {
            Entry entry = { i, ~i, int32_t(i) };
            queue.Push(&entry);
            if (i % 4096 == 0)
                std::this_thread::yield();
        }
    });

    uint64_t expected = 0;
    Entry entry;
    while (expected < kCount)
    {
        if (!queue.Pop(&entry))
        {
            std::this_thread::yield();
            continue;
        }
        if (entry.sequence != expected || entry.check != ~expected)
        {
            ADD_FAILURE() << "entry " << entry.sequence << " arrived where " << expected << " was due";
            break;
        }
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(queue.IsEmpty());
}
