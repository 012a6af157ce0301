#pragma once
// A pool of worker threads running short jobs, lock-free throughout.
//
// A job is a function with one user-data pointer. Jobs are scheduled in
// groups (one job, an array of different jobs, or a parallel-for of n calls
// with an index), optionally after another group (a dependency); every
// schedule returns a JobFence. Waiting on a fence makes the waiting thread
// run queued jobs until the group is done, so a wait makes progress even
// when every worker is busy or there are no workers at all.
//
// Each worker, and each of the first few threads outside the pool that
// schedule (until they end; one lane is kept for the main thread), has a
// lane (JobLane.h): queued groups go into
// the scheduling thread's lane and idle workers take them from any lane
// (half of what a lane holds at once); finished groups and job nodes go back
// to the finishing thread's free lists, passed on in whole batches through
// the queue's shared free stacks, and given back whole by a worker that runs
// out of work. A thread without a lane uses the shared group queue and free
// stacks. A group's state is one 16-byte {pointer, version} pair
// changed only by 16-byte compare-and-swap. The only blocking is the
// workers' semaphore when there is nothing to do.
//
// Threads: any thread may schedule, wait and help. Main-thread groups (kind
// 4) run only on the main thread, through RunOneMainThreadJob or a wait on
// the main thread. A job must not wait on its own group. A main-thread group
// should not be the dependency of another group: a walker that finds it
// still parked waits for the main thread to run it.
// Construction and Shutdown belong to one owner thread while nobody else
// uses the queue.

#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/Semaphore.h"

class AtomicQueue;
class AtomicStack;
class Thread;
struct AtomicNode;
struct JobLane;
struct JobNode;
struct JobOutsideLanes;

class JobQueue
{
public:
    enum { kMaxWorkers = 128, kOutsideLanes = 8 };

    // Starts workerCount workers (0 is allowed: waiting threads run every
    // job), each a Thread named threadName. The names are not copied.
    JobQueue(int32_t workerCount, const char* queueName, const char* threadName);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Quits and joins the workers, runs whatever is still queued on the
    // calling thread, and frees the pools. Called by the destructor.
    void Shutdown();

    // An empty dependency, or one on the root group, is no dependency.
    JobFence ScheduleJob(JobFunc function, void* userData, JobFence dependency, int32_t kind);
    // count calls of function(userData, index), then completion(userData)
    // once (when given). count 0 calls the completion at once.
    JobFence ScheduleJobForEach(JobForEachFunc function, void* userData, uint32_t count,
                                JobCompletionFunc completion, JobFence dependency, int32_t kind);
    JobFence ScheduleMultipleJobs(const JobDescription* jobs, uint32_t count, JobFence dependency, int32_t kind);

    // Waits until the fence is done, running jobs meanwhile.
    void WaitForJobGroup(JobFence fence, bool isMainThread);
    static bool IsFenceDone(JobFence fence);

    // Runs one ready job or expands one queued group; false when there was
    // nothing to do.
    bool HelpWithOneJob();
    // Runs the jobs of one main-thread group (main thread only).
    bool RunOneMainThreadJob();

    int32_t GetWorkerCount() const { return m_WorkerCount; }
    // True while some worker may still hold free groups or job nodes from
    // jobs it ran: an idle worker gives them back within a few tens of
    // microseconds of its last job (and always before it sleeps).
    bool DoWorkersHoldFreeLists() const;
    Thread* GetWorkerThread(int32_t index) const { return m_Threads[index]; }
    const char* GetQueueName() const { return m_QueueName; }
    JobFence GetRootFence() const;

    // For the batch dispatcher: a group of one job, not yet scheduled, whose
    // queue nodes the caller chains (queue-node data[0] is the group); then
    // the whole chain goes into the group queue at once.
    JobGroup* CreateSingleJobGroup(JobFunc function, void* userData, JobFence dependency);
    static JobFence FenceForGroup(JobGroup* group);
    static AtomicNode* GetQueueNode(JobGroup* group);
    void SubmitQueuedChain(AtomicNode* first, AtomicNode* last, int32_t jobCount);

private:
    static void* WorkerEntry(void* queue);
    void WorkerLoop();

    friend struct JobOutsideLanes;
    // The calling thread's lane: a worker's own, or the outside lane this
    // thread holds (taken on its first call, until the thread ends); null
    // when every outside lane is held by another thread.
    JobLane* HoldLane();
    JobLane* HoldOutsideLane();
    // The lane the calling thread already holds, or null.
    JobLane* LaneOfThisThread() const;

    JobGroup* CreateGroup(JobLane* lane, uint32_t jobCount, JobFence dependency, JobNode*& firstJob);
    JobGroup* AllocateGroup(JobLane* lane);
    void RefillFreeGroups(JobLane* lane);
    JobGroup* NewGroup();
    void ReturnFreeLists(JobLane* lane);
    // A worker's return, with its lane's mark cleared after it.
    void GiveBackFreeLists(JobLane* lane, bool& holding);
    void SpillFreeGroups(JobLane* lane);
    JobNode* AllocateJobNode(JobLane* lane);
    JobFence Schedule(JobLane* lane, JobGroup* group, JobNode* first, int32_t kind);
    // Returns a finished job node and/or a finished group (either may be
    // null) to the calling thread's free lists.
    void Recycle(JobNode* node, JobGroup* group);

    bool IsRealDependency(JobGroup* group) const { return group != nullptr && group != m_RootGroup; }
    bool ClaimParkedJobs(JobGroup* group, uint32_t parkedVersion, JobNode*& jobs);
    void StartClaimedJobs(JobGroup* group, JobNode* jobs, uint32_t subtractAlso);
    void PlaceOnDependencyChain(JobNode* first, JobNode* last, JobGroup* dependency, uint32_t dependencyVersion,
                                bool isMainThread);
    void PushReady(JobNode* first, JobNode* last, uint32_t count);
    bool ExpandOneGroup();
    void TakeQueueNode(AtomicNode* node);
    // A group taken from a lane: started here, or only its queued bit
    // released when a waiter claimed its jobs first.
    void TakeGroup(JobGroup* group);
    // One queued group from the shared queue or any lane, or null.
    JobGroup* TakeAnyQueuedGroup();
    void ReleaseQueuedBit(JobGroup* group);
    // Runs one job; true when it finished its group.
    bool RunJob(JobNode* node, uint32_t amount);
    // True when the group is to be recycled (nobody holds its queued bit).
    bool FinishGroup(JobGroup* group, uint32_t newRemaining);
    void HelpUntilDone(JobGroup* group, uint32_t fenceVersion, bool isMainThread);

    void WakeWorkers(uint32_t count);
    void WorkerSleep();

    AtomicStack* m_ReadyStack = nullptr;
    AtomicQueue* m_GroupQueue = nullptr;
    AtomicQueue* m_MainThreadQueue = nullptr;
    AtomicStack* m_FreeJobNodes = nullptr;
    // Single free groups (by their queue node), from threads without a
    // lane; batches of free groups; empty batches.
    AtomicStack* m_FreeGroups = nullptr;
    AtomicStack* m_FreeGroupBatches = nullptr;
    AtomicStack* m_EmptyBatches = nullptr;
    JobGroup* m_RootGroup = nullptr;

    // In the list of live queues (a thread that ends gives back the lanes it
    // holds only in queues still on it); the serial tells a queue from an
    // earlier one at the same address.
    uint64_t m_Serial = 0;
    JobQueue* m_NextLive = nullptr;

    // Worker lanes first, then kOutsideLanes shared by other threads.
    JobLane* m_Lanes = nullptr;
    int32_t m_LaneCount = 0;
    int32_t m_FirstOutsideLane = 0;
    std::atomic<int32_t> m_NextWorkerLane{0};

    int32_t m_WorkerCount = 0;
    // Wake tokens minus sleeping workers, at most m_WorkerCount.
    alignas(64) std::atomic<int32_t> m_WakeCount{0};
    Semaphore m_WakeSemaphore;
    std::atomic<int32_t> m_Quit{0};
    alignas(64) std::atomic<int32_t> m_ExpandingThreads{0};

    const char* m_QueueName;
    const char* m_ThreadName;
    Thread** m_Threads = nullptr;
};
