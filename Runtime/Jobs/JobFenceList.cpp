/*
 * Gathers the fences of several for-each jobs and folds them into one fence, by scheduling a job
 * that waits for them all. The entry array belongs to the list until FenceListSchedule passes it
 * to that job, which frees it.
 */
#include "Runtime/Jobs/JobFenceList.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
struct HeldList
{
    uint32_t count;
    JobFence* entries;
};

void WaitForAllAndFree(void* data)
{
    HeldList* held = static_cast<HeldList*>(data);
    for (uint32_t i = 0; i < held->count; ++i)
        SyncJobFence(held->entries[i]);
    TAVIX_FREE(kMemTempJobAlloc, held->entries);
    TAVIX_FREE(kMemTempJobAlloc, held);
}

void ReleaseList(JobFenceList& list)
{
    for (uint32_t i = 0; i < list.count; ++i)
        SyncJobFence(list.entries[i]);
    if (list.entries != nullptr)
        TAVIX_FREE(kMemTempJobAlloc, list.entries);
    list = JobFenceList();
}
}

void FenceListCreate(JobFenceList& list, uint32_t capacity)
{
    // Fences from earlier use are waited for before their storage goes.
    ReleaseList(list);
    if (capacity == 0)
        return;
    list.entries = static_cast<JobFence*>(TAVIX_MALLOC(kMemTempJobAlloc, sizeof(JobFence) * capacity));
    list.capacity = capacity;
    for (uint32_t i = 0; i < capacity; ++i)
        list.entries[i].Clear();
}

void FenceListAddForEach(JobFenceList& list, JobForEachFunc function, void* userData, uint32_t count,
                         JobCompletionFunc completion, JobFence dependency, int32_t kind)
{
    JobFence fence;
    ScheduleJobForEachAfter(fence, function, userData, count, completion, dependency, kind);
    // An empty fence leaves nothing to wait for, so it takes no slot.
    if (fence.IsEmpty())
        return;
    if (list.count >= list.capacity)
    {
        // With no slot left, the wait happens here, so the combined fence need not cover this job.
        SyncJobFence(fence);
        return;
    }
    list.entries[list.count++] = fence;
}

JobFence FenceListSchedule(JobFenceList& list, int32_t kind)
{
    JobFence result;
    if (list.count == 0)
    {
        // Nothing was added, but reserved storage may still need freeing; the caller gets an empty
        // fence.
        ReleaseList(list);
        return result;
    }
    HeldList* held = static_cast<HeldList*>(TAVIX_MALLOC(kMemTempJobAlloc, sizeof(HeldList)));
    held->count = list.count;
    held->entries = list.entries;
    JobFence first = list.entries[0];
    // Ownership has moved to held, so the list forgets the entries without waiting or freeing.
    list = JobFenceList();
    // Depending on the first fence keeps the job from starting before that work is done; it waits
    // for the others itself.
    ScheduleJobDepends(result, WaitForAllAndFree, held, first, kind);
    return result;
}
