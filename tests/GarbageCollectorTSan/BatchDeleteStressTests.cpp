// The batch-deletion thread under load: the main thread detaches and queues
// thousands of objects (more than the ring holds at once) while the batch
// thread destroys them.
#include <gtest/gtest.h>

#include <vector>

#include "CountedObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GarbageCollector/BatchDelete.h"

TEST(BatchDeleteStress, ThreadDestroysEverythingQueuedBeforeShutdown)
{
    CountedObject::s_Destroyed = 0;
    CountedObject::s_DestroyedOffMainThread = 0;
    CountedObject::s_PayloadSum = 0;
    CreateBatchDeleteObjectsThread();
    ASSERT_TRUE(IsBatchDeleteObjectsThreadRunning());

    // 200 rounds of 700 objects: 600 records of up to 256 pointers, far more
    // than the 1 MiB ring holds, so the writer waits for the reader often.
    const int kRounds = 200;
    const int kPerRound = 700;
    int64_t expectedSum = 0;
    std::vector<InstanceID> ids;
    for (int round = 0; round < kRounds; ++round)
    {
        ids.clear();
        for (int i = 0; i < kPerRound; ++i)
        {
            const int64_t payload = int64_t(round) * kPerRound + i + 1;
            expectedSum += payload;
            ids.push_back(MakeCountedObject(payload)->GetInstanceID());
        }
        BatchDeleteObjects(ids.data(), int32_t(ids.size()));
        // Detached at once: no lookup finds them after the call.
        EXPECT_EQ(nullptr, FindLiveObject(ids.front()));
        EXPECT_EQ(nullptr, FindLiveObject(ids.back()));
    }
    ShutdownBatchDeleteObjectsThread();
    EXPECT_FALSE(IsBatchDeleteObjectsThreadRunning());

    EXPECT_EQ(kRounds * kPerRound, CountedObject::s_Destroyed.load());
    EXPECT_EQ(kRounds * kPerRound, CountedObject::s_DestroyedOffMainThread.load());
    // Every payload written on the main thread was seen by the destructor.
    EXPECT_EQ(expectedSum, CountedObject::s_PayloadSum.load());
}
