#include "Runtime/Jobs/JobBatchBuilder.h"

#include <gtest/gtest.h>

#include "tests/Support/LogCapture.h"

TEST(JobBatchBuilderTest, RequestsShareBatchesUpToTheMaximum)
{
    JobRange ranges[8];
    uint32_t requests[8];
    uint32_t batches[4];
    JobBatchBuilder builder;
    builder.maxItemsPerBatch = 10;
    builder.ranges = ranges;
    builder.requestNumbers = requests;
    builder.rangeCapacity = 8;
    builder.batchFirstRange = batches;
    builder.batchCapacity = 4;

    JobBatchAppendResult a = JobBatchBuilderAppend(builder, 4);   // batch 0: 4
    JobBatchAppendResult b = JobBatchBuilderAppend(builder, 13);  // batch 0: +6, batch 1: 7
    JobBatchAppendResult c = JobBatchBuilderAppend(builder, 3);   // batch 1: +3 (full)
    JobBatchAppendResult d = JobBatchBuilderAppend(builder, 1);   // batch 2: 1

    EXPECT_EQ(a.firstRange, 0u);
    EXPECT_EQ(a.rangeCount, 1u);
    EXPECT_EQ(b.firstRange, 1u);
    EXPECT_EQ(b.rangeCount, 2u);
    EXPECT_EQ(c.rangeCount, 1u);
    EXPECT_EQ(d.firstRange, 4u);
    ASSERT_EQ(builder.rangeCount, 5u);
    ASSERT_EQ(builder.batchCount, 3u);
    EXPECT_EQ(batches[0], 0u);
    EXPECT_EQ(batches[1], 2u);
    EXPECT_EQ(batches[2], 4u);
    const uint64_t starts[] = {0, 0, 6, 0, 0};
    const uint64_t counts[] = {4, 6, 7, 3, 1};
    const uint32_t owners[] = {0, 1, 1, 2, 3};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(ranges[i].start, starts[i]) << i;
        EXPECT_EQ(ranges[i].count, counts[i]) << i;
        EXPECT_EQ(requests[i], owners[i]) << i;
    }
    EXPECT_EQ(builder.requestCount, 4u);
}

TEST(JobBatchBuilderTest, FullStorageLogsAndStops)
{
    JobRange ranges[2];
    uint32_t batches[8];
    JobBatchBuilder builder;
    builder.maxItemsPerBatch = 1;
    builder.ranges = ranges;
    builder.rangeCapacity = 2;
    builder.batchFirstRange = batches;
    builder.batchCapacity = 8;
    LogCapture capture;
    JobBatchAppendResult result = JobBatchBuilderAppend(builder, 5);
    EXPECT_EQ(result.rangeCount, 2u);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Text().find("out of range storage"), std::string::npos);
}
