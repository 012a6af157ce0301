#pragma once
// Several parallel-fors started together under one fence: culling schedules
// one set of range jobs per renderer node list, each with its own combine
// step, and waits on one fence for all of them.
//
//   JobForEachGroup* group = BeginJobForEachGroup(fence, 3);
//   AddJobForEachToGroup(group, CullRange, &a, rangeCount, CombineRanges, dependency);
//   ...
//   KickJobForEachGroup(group);   // fence now covers every set
//
// The group record lives in "TempJobAlloc" memory from Begin until Kick.
// Threads: a group belongs to the thread that fills it; the global job
// queue must exist.

#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"

struct JobForEachGroup;

// Waits for a group still pending in fence, then makes a record for up to
// setCount sets whose fence Kick will store in fence (kept by address).
JobForEachGroup* BeginJobForEachGroup(JobFence& fence, uint32_t setCount);
// Adds one set: jobCount calls of function(userData, index) after dependency,
// then combine(userData) once after all of them. Sets beyond the count given
// to Begin run at once (the caller waits for them here).
void AddJobForEachToGroup(JobForEachGroup* group, JobForEachFunc function, void* userData, uint32_t jobCount,
                          JobCompletionFunc combine, JobFence dependency = JobFence());
// Starts every set and stores one fence for all of them; frees the record.
void KickJobForEachGroup(JobForEachGroup* group);

// ---- Items of several owners spread over a fixed number of jobs ----

// A slice of one owner's items handed to one job.
struct JobSubRange
{
    uint32_t start;  // first item, counted within the owner
    uint32_t count;
    uint32_t owner;  // the owner's index
};

// The sub-ranges of one job: [first, first + count) of the sub-range list.
struct JobSubRangeSpan
{
    uint32_t first;
    uint32_t count;
};

// Fills jobs of a fixed capacity in order: each owner's items are cut into
// sub-ranges that fill the current job and then open the next one.
struct JobItemDistributor
{
    uint32_t capacityPerJob = 0;
    uint32_t jobCount = 0;       // jobs opened so far
    uint32_t usedInLastJob = 0;  // items in the last opened job
};

// Cuts one owner's items into sub-ranges appended to subRanges (which must
// have room for itemCount / capacity + 2 more) and records, per job touched,
// which sub-ranges it runs in jobs (room for as many jobs as the total needs).
// Returns {first sub-range appended, number appended}.
JobSubRangeSpan DistributeItemsToJobs(JobItemDistributor& distributor, uint32_t itemCount, uint32_t owner,
                                      JobSubRange* subRanges, uint32_t& subRangeCount, JobSubRangeSpan* jobs);
