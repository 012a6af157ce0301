// Batch deletion: records of at most 256, detaching before the batch thread
// runs destructors, and the inputs that must not stop or crash it.
#include "GarbageCollectorTestSupport.h"

#include <mutex>

#include "../GarbageCollectorTSan/CountedObject.h"
#include "Runtime/GarbageCollector/BatchDelete.h"

namespace
{
std::mutex s_RecordMutex;
std::vector<uint32_t> s_Records;

void RecordCount(uint32_t count)
{
    std::lock_guard<std::mutex> lock(s_RecordMutex);
    s_Records.push_back(count);
}

std::vector<InstanceID> MakeCountedObjects(int count)
{
    std::vector<InstanceID> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(MakeCountedObject(i)->GetInstanceID());
    return ids;
}

class BatchDeleteTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam())
            CreateBatchDeleteObjectsThread();
        s_Records.clear();
        CountedObject::s_Destroyed = 0;
        CountedObject::s_DestroyedOffMainThread = 0;
        SetBatchDeleteRecordObserver(&RecordCount);
    }
    void TearDown() override
    {
        // Shutting down waits for every queued record.
        ShutdownBatchDeleteObjectsThread();
        SetBatchDeleteRecordObserver(nullptr);
    }
};

TEST_P(BatchDeleteTest, SixHundredObjectsGoInRecordsOf256_256_88)
{
    const std::vector<InstanceID> ids = MakeCountedObjects(600);
    BatchDeleteObjects(ids.data(), int32_t(ids.size()));
    for (InstanceID id : ids)
        ASSERT_FALSE(IsAlive(id));
    ShutdownBatchDeleteObjectsThread();

    EXPECT_EQ((std::vector<uint32_t>{256, 256, 88}), s_Records);
    EXPECT_EQ(600, CountedObject::s_Destroyed.load());
    EXPECT_EQ(GetParam() ? 600 : 0, CountedObject::s_DestroyedOffMainThread.load());
}

TEST_P(BatchDeleteTest, RepeatedUnknownAndMissingIDsDeleteEachObjectOnce)
{
    const std::vector<InstanceID> made = MakeCountedObjects(2);
    const std::vector<InstanceID> ids = {made[0], made[0], 0, -123457, made[1], 424242, made[1]};
    BatchDeleteObjects(ids.data(), int32_t(ids.size()));
    BatchDeleteObjects(nullptr, 5);
    BatchDeleteObjects(ids.data(), 0);

    // An empty batch sends nothing: its record would read as the stop record.
    BatchDelete empty = BatchDelete::Begin(0);
    EXPECT_EQ(0u, empty.capacity);
    BatchDelete::Commit(empty);

    // A batch used below its capacity nulls the rest.
    BatchDelete partial = BatchDelete::Begin(5);
    ASSERT_EQ(5u, partial.capacity);
    partial.objects[partial.used++] = MakeCountedObject(0);
    BatchDelete::Commit(partial);

    ShutdownBatchDeleteObjectsThread();
    EXPECT_EQ(3, CountedObject::s_Destroyed.load());
    EXPECT_EQ((std::vector<uint32_t>{7, 5}), s_Records);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutThread, BatchDeleteTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Thread" : "Inline"; });
}
