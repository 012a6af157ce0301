/*
 * Gathers several parallel-fors under one caller-owned fence and, separately, cuts owners' items
 * into job-sized slices. Sets are scheduled as they are added; the kick only merges their fences,
 * so the caller's fence must stay in place until then. The distributor carries its fill level from
 * one slicing call to the next.
 */
#include "Runtime/Jobs/JobForEachGroup.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobFenceList.h"
#include "Runtime/Jobs/Jobs.h"

struct JobForEachGroup
{
    JobFence* fence;
    JobFenceList sets;
};

JobForEachGroup* BeginJobForEachGroup(JobFence& fence, uint32_t setCount)
{
    // Kick overwrites this fence, so older work could no longer be waited for through it.
    SyncJobFence(fence);
    JobForEachGroup* group = TAVIX_NEW(JobForEachGroup, kMemTempJobAlloc)();
    group->fence = &fence;
    FenceListCreate(group->sets, setCount);
    return group;
}

void AddJobForEachToGroup(JobForEachGroup* group, JobForEachFunc function, void* userData, uint32_t jobCount,
                          JobCompletionFunc combine, JobFence dependency)
{
    FenceListAddForEach(group->sets, function, userData, jobCount, combine, dependency);
}

void KickJobForEachGroup(JobForEachGroup* group)
{
    // One set needs no gathering job: its own fence stands for the group.
    if (group->sets.count == 1)
    {
        *group->fence = group->sets.entries[0];
        // With no entries counted, the call below does not block on the set just handed over.
        group->sets.count = 0;
        FenceListCreate(group->sets, 0);
    }
    else
    {
        *group->fence = FenceListSchedule(group->sets);
    }
    TAVIX_DELETE(group, kMemTempJobAlloc);
}

JobSubRangeSpan DistributeItemsToJobs(JobItemDistributor& distributor, uint32_t itemCount, uint32_t owner,
                                      JobSubRange* subRanges, uint32_t& subRangeCount, JobSubRangeSpan* jobs)
{
    JobSubRangeSpan appended{subRangeCount, 0};
    // Without capacity, take would stay 0 and the loop would never end.
    if (distributor.capacityPerJob == 0)
        return appended;
    uint32_t start = 0;
    while (start < itemCount)
    {
        if (distributor.jobCount == 0 || distributor.usedInLastJob == distributor.capacityPerJob)
        {
            // Slices are appended in job order, so one span can cover several owners.
            jobs[distributor.jobCount] = JobSubRangeSpan{subRangeCount, 0};
            ++distributor.jobCount;
            distributor.usedInLastJob = 0;
        }
        // Capacity 4 with 3 used and 6 items gives takes of 1, 4 and 1, opening two jobs.
        const uint32_t room = distributor.capacityPerJob - distributor.usedInLastJob;
        const uint32_t take = itemCount - start < room ? itemCount - start : room;
        subRanges[subRangeCount++] = JobSubRange{start, take, owner};
        ++jobs[distributor.jobCount - 1].count;
        ++appended.count;
        distributor.usedInLastJob += take;
        start += take;
    }
    return appended;
}
