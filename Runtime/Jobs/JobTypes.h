#pragma once
// Types shared by the job system's interfaces.

#include <cstdint>

struct JobGroup;

typedef void (*JobFunc)(void* userData);
typedef void (*JobForEachFunc)(void* userData, uint32_t index);
typedef void (*JobCompletionFunc)(void* userData);

// The kind argument of every schedule call. Bit 1 is stripped before use.
enum JobKind : int32_t
{
    kJobKindQueued = 0,     // the group goes to the group queue, a worker expands it
    kJobKindImmediate = 1,  // the jobs go straight to the ready stack
    kJobKindMainThread = 4, // only the main thread runs it (RunOneMainThreadJob)
};

// What a schedule call returns: {group, version the group reaches when done}.
// A null group means nothing is pending. A fence stays done after its group
// was recycled for other work (the group's version has moved on).
struct JobFence
{
    JobGroup* group = nullptr;
    uint32_t version = 0;

    void Clear()
    {
        group = nullptr;
        version = 0;
    }
    bool IsEmpty() const { return group == nullptr; }
};

// One entry of ScheduleMultipleJobs.
struct JobDescription
{
    JobFunc function;
    void* userData;
};

// A contiguous slice of a parallel loop.
struct JobRange
{
    uint64_t start;
    uint64_t count;
    uint64_t rangeCount; // total number of ranges
};
