/*
 * Splits a request greedily: a range ends where the request or the open batch ends, and a batch
 * left partly full stays open for the next call. With a maximum of 64, requests of 100 and 20
 * items give ranges (0, 64), (64, 36) and (0, 20); the batches start at ranges 0 and 1.
 */
#include "Runtime/Jobs/JobBatchBuilder.h"

#include "Runtime/Logging/LogAssert.h"

JobBatchAppendResult JobBatchBuilderAppend(JobBatchBuilder& builder, uint32_t itemCount)
{
    JobBatchAppendResult result{builder.rangeCount, 0};
    // Counted before any check, so a request that is empty or fails still uses up its number and
    // later numbers match the order of calls.
    const uint32_t request = builder.requestCount++;
    if (builder.maxItemsPerBatch == 0)
    {
        ErrorString("JobBatchBuilderAppend: the builder's maximum items per batch is 0");
        return result;
    }
    // Range starts are relative to their own request, not to the batch.
    uint64_t start = 0;
    uint32_t remaining = itemCount;
    while (remaining > 0)
    {
        if (builder.batchCount == 0 || builder.itemsInBatch >= builder.maxItemsPerBatch)
        {
            if (builder.batchCount >= builder.batchCapacity)
            {
                ErrorString("JobBatchBuilderAppend: out of batch storage; the rest of the request is dropped");
                break;
            }
            builder.batchFirstRange[builder.batchCount++] = builder.rangeCount;
            builder.itemsInBatch = 0;
        }
        if (builder.rangeCount >= builder.rangeCapacity)
        {
            ErrorString("JobBatchBuilderAppend: out of range storage; the rest of the request is dropped");
            break;
        }
        uint32_t room = builder.maxItemsPerBatch - builder.itemsInBatch;
        uint32_t take = remaining < room ? remaining : room;
        builder.ranges[builder.rangeCount] = JobRange{start, take, 0};
        if (builder.requestNumbers != nullptr)
            builder.requestNumbers[builder.rangeCount] = request;
        ++builder.rangeCount;
        ++result.rangeCount;
        builder.itemsInBatch += take;
        start += take;
        remaining -= take;
    }
    return result;
}
