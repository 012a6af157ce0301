#pragma once
// Collects the fences of several parallel-fors so that one fence stands for
// all of them. The list lives in "TempJobAlloc" memory from FenceListCreate
// until the job made by FenceListSchedule has waited for every entry and
// freed it.
//
//   JobFenceList list;
//   FenceListCreate(list, 4);
//   FenceListAddForEach(list, Cull, &a, n, nullptr, dependency);
//   ...
//   JobFence all = FenceListSchedule(list);
//
// Threads: a list belongs to the thread that fills it; the global job queue
// must exist.

#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"

struct JobFenceList
{
    uint32_t capacity = 0;
    uint32_t count = 0;
    JobFence* entries = nullptr;
};

// Frees a list still held (after waiting for its entries) and allocates one
// with room for capacity fences.
void FenceListCreate(JobFenceList& list, uint32_t capacity);
// Schedules a parallel-for after dependency and appends its fence. A full
// list waits for the new group at once instead of growing.
void FenceListAddForEach(JobFenceList& list, JobForEachFunc function, void* userData, uint32_t count,
                         JobCompletionFunc completion, JobFence dependency, int32_t kind = kJobKindQueued);
// One fence for the whole list: a job after the first collected fence waits
// for all of them (helping, as any waiter) and frees the list. The list is
// handed over and left empty. An empty list gives an empty fence.
JobFence FenceListSchedule(JobFenceList& list, int32_t kind = kJobKindQueued);
