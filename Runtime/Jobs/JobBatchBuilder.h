#pragma once
// Cuts several requests of n items each into job ranges grouped into
// batches of at most a fixed number of items, so that one batch of ranges
// can be dispatched as one job while small requests share a batch. Storage
// is the caller's: the builder records where each batch starts.
//
// Threads: a builder belongs to the thread that fills it.

#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"

struct JobBatchBuilder
{
    uint32_t maxItemsPerBatch = 0;
    // Caller storage.
    JobRange* ranges = nullptr;          // ranges[i].rangeCount is unused (0)
    uint32_t* requestNumbers = nullptr;  // the request each range belongs to
    uint32_t rangeCapacity = 0;
    uint32_t* batchFirstRange = nullptr; // first range index of each batch
    uint32_t batchCapacity = 0;
    // Progress.
    uint32_t rangeCount = 0;
    uint32_t batchCount = 0;
    uint32_t itemsInBatch = 0;
    uint32_t requestCount = 0;
};

struct JobBatchAppendResult
{
    uint32_t firstRange;
    uint32_t rangeCount;
};

// Appends one request of itemCount items: fills the current batch, starting
// a new batch whenever it is full, and tags each new range with the request
// number. When the caller's storage runs out, an error is logged and the
// rest of the request is not added.
JobBatchAppendResult JobBatchBuilderAppend(JobBatchBuilder& builder, uint32_t itemCount);
