#pragma once
// Internal records of the job system (JobQueue.cpp, JobBatchDispatcher.cpp).
// Nothing outside Runtime/Jobs includes this.

#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// A job: the link's payload words hold its function, the function's data
// and its group (40 bytes, so that a group with its first job fits in two
// cache lines). link comes first so that an AtomicNode* from a stack converts
// back to the JobNode that holds it.
struct JobNode
{
    AtomicNode link;
    // Bit 31 set: a parallel-for job called with the index in bits 0-30.
    uint32_t index;

    JobFunc Function() const { return reinterpret_cast<JobFunc>(link.data[0]); }
    void* UserData() const { return link.data[1]; }
    JobGroup* Group() const { return static_cast<JobGroup*>(link.data[2]); }
    void SetJob(JobFunc function, void* userData)
    {
        link.data[0] = reinterpret_cast<void*>(function);
        link.data[1] = userData;
    }
    void SetGroup(JobGroup* group) { link.data[2] = group; }

    JobNode* Next() const { return reinterpret_cast<JobNode*>(link.Next()); }
    void SetNext(JobNode* next) { link.SetNext(next ? &next->link : nullptr); }
    static JobNode* FromLink(AtomicNode* node) { return reinterpret_cast<JobNode*>(node); }
};

enum : uint32_t
{
    kJobForEachBit = 0x80000000u,
    // In JobGroup::remaining: the group sits in, or is being taken from, a
    // group queue. The low 31 bits count the jobs not yet finished.
    kGroupQueuedBit = 0x80000000u,
    kGroupCountMask = 0x7FFFFFFFu,
};

// A group of jobs scheduled together; recycled, never freed while its queue
// lives (stale fences keep reading it).
//
// state.pointer: while the version is even and the group is pending, its
// unclaimed job list; once claimed (odd version) the list of jobs of other
// groups waiting for this one. state.counter: the version, which only grows:
// V parked, V + 1 claimed, V + 2 done (the next use starts at V + 2).
//
// The group's first job node is part of it (a one-job group takes nothing
// from the node pools); the fields the scheduling thread writes share the
// group's first cache line.
struct alignas(64) JobGroup
{
    AtomicPointerPair state;
    std::atomic<uint32_t> remaining;
    // Read by stale waiters while the group is reused: atomic, relaxed.
    std::atomic<int32_t> kind;
    JobNode* lastJob;
    JobCompletionFunc completion;
    // Where the group went in its scheduling thread's lane ring (a hint for
    // that thread's waits; read by stale waiters too: atomic, relaxed).
    std::atomic<uint64_t> queuedAt;
    JobGroup* dependency;
    uint32_t dependencyVersion;
    uint32_t jobCount;
    // The node that carries this group through the shared group queue and
    // the shared free stack (data[0] is the group). The queue hands out
    // other node objects with the same payload; the one handed out becomes
    // the group's node.
    AtomicNode* queueNode;
    void* completionData;
    JobNode firstJob;
};
static_assert(sizeof(JobGroup) == 128, "a group and its first job take two cache lines");

// The version half of the state. The pointer half is loaded after it (and
// discarded): the pair is one atomic object at the pointer's address, and
// an acquire there is what orders this thread after the exchange that
// published the version (ThreadSanitizer tracks atomics by address).
inline uint32_t LoadGroupVersion(const JobGroup* group)
{
    uint64_t version = __atomic_load_n(&group->state.counter, __ATOMIC_ACQUIRE);
    (void)__atomic_load_n(&group->state.pointer, __ATOMIC_ACQUIRE);
    return static_cast<uint32_t>(version);
}

// Done: no group, or the group's version is neither fence - 2 (parked) nor
// fence - 1 (running).
inline bool IsGroupDone(const JobGroup* group, uint32_t fenceVersion)
{
    if (group == nullptr)
        return true;
    uint32_t version = LoadGroupVersion(group);
    return version != fenceVersion - 2 && version != fenceVersion - 1;
}
