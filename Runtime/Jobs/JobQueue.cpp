#include "Runtime/Jobs/JobQueue.h"

#include <new>
#include <sched.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobGroup.h"
#include "Runtime/Jobs/JobLane.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Busy-waiting: a few processor pauses first, then give the processor away
// (on a machine with fewer cores than busy threads pausing alone starves the
// thread being waited for).
inline void SpinWait(uint32_t& spins)
{
    if (++spins < 64)
        __builtin_ia32_pause();
    else
        sched_yield();
}

// A worker that runs out of work polls this many times before it sleeps, so
// that a burst of small schedules does not pay a wake-up each.
const int kWorkerSpinsBeforeSleep = 2000;

AtomicPointerPair LoadState(JobGroup* group) { return AtomicLoadPair(&group->state); }

bool CompareExchangeState(JobGroup* group, AtomicPointerPair& expected, void* pointer, uint64_t version)
{
    return AtomicCompareExchangePair(&group->state, expected, AtomicPointerPair{pointer, version});
}

JobNode* AsJob(void* pointer) { return static_cast<JobNode*>(pointer); }

// A worker's queue and lane; null on other threads.
thread_local JobQueue* t_WorkerQueue = nullptr;
thread_local JobLane* t_WorkerLane = nullptr;
// Which outside lane this thread tries first (the same one every time, so
// that its free lists stay with it).
thread_local uint32_t t_OutsideSlot = UINT32_MAX;
std::atomic<uint32_t> s_NextOutsideSlot{0};

// Groups a worker takes from another lane at once.
const uint32_t kStealBatch = 16;

// Fetches a cache line in the exclusive state: the stores that follow do not
// wait for another core to give it up.
inline void PrefetchForWrite(const void* address)
{
#if defined(__x86_64__)
    __asm__ volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address, 1);
#endif
}

// Parks a job list in a group nobody else can see yet: threads holding old
// fences of the group only read its version, which stays, so a plain store
// of the list does (no locked instruction on the scheduling path).
inline void ParkJobs(JobGroup* group, JobNode* jobs)
{
    __atomic_store_n(&group->state.pointer, static_cast<void*>(jobs), __ATOMIC_RELEASE);
}

AtomicNode* PopSpare(AtomicNode*& spare)
{
    AtomicNode* node = spare;
    if (node != nullptr)
        spare = node->Next();
    return node;
}
}

JobQueue::JobQueue(int32_t workerCount, const char* queueName, const char* threadName)
    : m_QueueName(queueName), m_ThreadName(threadName)
{
    if (workerCount < 0)
        workerCount = 0;
    if (workerCount > kMaxWorkers)
        workerCount = kMaxWorkers;
    m_WorkerCount = workerCount;

    m_ReadyStack = CreateAtomicStack();
    m_FreeJobNodes = CreateAtomicStack();
    m_FreeGroups = CreateAtomicStack();
    m_GroupQueue = CreateAtomicQueue();
    m_MainThreadQueue = CreateAtomicQueue();
    m_RootGroup = AllocateGroup(nullptr);

    m_FirstOutsideLane = m_WorkerCount;
    m_LaneCount = m_WorkerCount + kOutsideLanes;
    m_Lanes = static_cast<JobLane*>(TAVIX_MALLOC_ALIGNED(kMemThread, sizeof(JobLane) * m_LaneCount, alignof(JobLane)));
    for (int32_t i = 0; i < m_LaneCount; ++i)
        new (&m_Lanes[i]) JobLane();

    if (m_WorkerCount > 0)
    {
        m_Threads = static_cast<Thread**>(TAVIX_MALLOC(kMemThread, sizeof(Thread*) * m_WorkerCount));
        for (int32_t i = 0; i < m_WorkerCount; ++i)
        {
            m_Threads[i] = TAVIX_NEW(Thread, kMemThread)();
            m_Threads[i]->SetName(m_ThreadName);
            m_Threads[i]->Run(&WorkerEntry, this);
        }
    }
}

JobQueue::~JobQueue() { Shutdown(); }

void JobQueue::Shutdown()
{
    if (m_ReadyStack == nullptr)
        return;

    m_Quit.store(1);
    for (int32_t i = 0; i < m_WorkerCount; ++i)
        m_WakeSemaphore.Signal();
    for (int32_t i = 0; i < m_WorkerCount; ++i)
    {
        m_Threads[i]->WaitForExit();
        TAVIX_DELETE(m_Threads[i], kMemThread);
    }
    TAVIX_FREE(kMemThread, m_Threads);
    m_Threads = nullptr;
    m_WorkerCount = 0;

    // Whatever is still queued runs here, so that no work and no group is
    // lost (a finished group returns to the free stack).
    for (bool busy = true; busy;)
    {
        busy = false;
        while (HelpWithOneJob())
            busy = true;
        while (RunOneMainThreadJob())
            busy = true;
    }

    TAVIX_FREE(kMemThread, m_RootGroup->queueNode);
    m_RootGroup->~JobGroup();
    TAVIX_FREE(kMemThread, m_RootGroup);
    m_RootGroup = nullptr;
    auto freeGroups = [](JobGroup* group) {
        while (group != nullptr)
        {
            JobGroup* next = group->nextFree;
            TAVIX_FREE(kMemThread, group->queueNode);
            group->~JobGroup();
            TAVIX_FREE(kMemThread, group);
            group = next;
        }
    };
    auto freeJobs = [](AtomicNode* node) {
        while (node != nullptr)
        {
            AtomicNode* next = node->Next();
            TAVIX_FREE(kMemThread, node);
            node = next;
        }
    };
    for (int32_t i = 0; i < m_LaneCount; ++i)
    {
        JobLane& lane = m_Lanes[i];
        freeGroups(lane.freeGroups);
        freeGroups(lane.spareGroups);
        freeJobs(lane.freeJobs.first);
        freeJobs(lane.spareJobs);
        lane.~JobLane();
    }
    TAVIX_FREE(kMemThread, m_Lanes);
    m_Lanes = nullptr;
    m_LaneCount = 0;
    // The shared stack holds chains of groups, each by its first group's node.
    for (AtomicNode* node = m_FreeGroups->PopAll(); node != nullptr;)
    {
        AtomicNode* next = node->Next();
        freeGroups(static_cast<JobGroup*>(node->data[0]));
        node = next;
    }
    freeJobs(m_FreeJobNodes->PopAll());

    DestroyAtomicQueue(m_MainThreadQueue);
    DestroyAtomicQueue(m_GroupQueue);
    DestroyAtomicStack(m_FreeGroups);
    DestroyAtomicStack(m_FreeJobNodes);
    DestroyAtomicStack(m_ReadyStack);
    m_MainThreadQueue = m_GroupQueue = nullptr;
    m_FreeGroups = m_FreeJobNodes = m_ReadyStack = nullptr;
}

// ---------------------------------------------------------------------------
// Groups and nodes

JobLane* JobQueue::HoldLane()
{
    if (t_WorkerQueue == this)
        return t_WorkerLane;
    if (t_OutsideSlot == UINT32_MAX)
        t_OutsideSlot = s_NextOutsideSlot.fetch_add(1, std::memory_order_relaxed);
    JobLane* lane = &m_Lanes[m_FirstOutsideLane + static_cast<int32_t>(t_OutsideSlot % kOutsideLanes)];
    return lane->TryHold() ? lane : nullptr;
}

JobLane* JobQueue::LaneOfThisThread() const
{
    if (t_WorkerQueue == this)
        return t_WorkerLane;
    if (t_OutsideSlot == UINT32_MAX)
        return nullptr;
    return &m_Lanes[m_FirstOutsideLane + static_cast<int32_t>(t_OutsideSlot % kOutsideLanes)];
}

void JobQueue::ReleaseLane(JobLane* lane)
{
    if (lane != nullptr && lane != t_WorkerLane)
        lane->Release();
}

JobGroup* JobQueue::AllocateGroup(JobLane* lane)
{
    JobGroup* group = nullptr;
    if (lane != nullptr)
    {
        if (lane->freeGroups != nullptr)
        {
            group = lane->freeGroups;
            lane->freeGroups = group->nextFree;
            --lane->freeGroupCount;
        }
        else
        {
            if (lane->spareGroups == nullptr)
            {
                if (AtomicNode* chain = m_FreeGroups->Pop())
                    lane->spareGroups = static_cast<JobGroup*>(chain->data[0]);
            }
            group = lane->spareGroups;
            if (group != nullptr)
                lane->spareGroups = group->nextFree;
        }
        // Free groups were last written by the threads that finished them:
        // start fetching the next one now.
        if (JobGroup* next = lane->freeGroups != nullptr ? lane->freeGroups : lane->spareGroups)
        {
            const char* line = reinterpret_cast<const char*>(next);
            for (size_t offset = 0; offset < sizeof(JobGroup); offset += 64)
                PrefetchForWrite(line + offset);
        }
    }
    else if (AtomicNode* chain = m_FreeGroups->Pop())
    {
        group = static_cast<JobGroup*>(chain->data[0]);
        if (JobGroup* rest = group->nextFree)
        {
            rest->queueNode->data[0] = rest;
            m_FreeGroups->Push(rest->queueNode);
        }
    }
    if (group != nullptr)
        return group;

    void* memory = TAVIX_MALLOC_ALIGNED(kMemThread, sizeof(JobGroup), alignof(JobGroup));
    group = new (memory) JobGroup();
    group->state.pointer = nullptr;
    group->state.counter = 0;
    group->remaining.store(0);
    AtomicNode* node = static_cast<AtomicNode*>(TAVIX_MALLOC(kMemThread, sizeof(AtomicNode)));
    node->_next = nullptr;
    node->data[0] = group;
    node->data[1] = node->data[2] = nullptr;
    group->queueNode = node;
    return group;
}

JobNode* JobQueue::AllocateJobNode(JobLane* lane)
{
    AtomicNode* node = nullptr;
    if (lane != nullptr)
    {
        node = lane->freeJobs.Pop();
        if (node == nullptr)
            node = PopSpare(lane->spareJobs);
        if (node == nullptr)
        {
            lane->spareJobs = m_FreeJobNodes->PopAll();
            node = PopSpare(lane->spareJobs);
        }
    }
    else
        node = m_FreeJobNodes->Pop();
    if (node != nullptr)
        return JobNode::FromLink(node);
    return static_cast<JobNode*>(TAVIX_MALLOC(kMemThread, sizeof(JobNode)));
}

void JobQueue::Recycle(JobNode* job, JobGroup* group)
{
    JobLane* lane = HoldLane();
    if (lane == nullptr)
    {
        if (job != nullptr)
            m_FreeJobNodes->Push(&job->link);
        if (group != nullptr)
        {
            group->nextFree = nullptr;
            group->queueNode->data[0] = group;
            m_FreeGroups->Push(group->queueNode);
        }
        return;
    }
    if (job != nullptr)
    {
        lane->freeJobs.Push(&job->link);
        if (lane->freeJobs.count >= JobLane::kFreeChainSpill)
        {
            m_FreeJobNodes->PushAll(lane->freeJobs.first, lane->freeJobs.last);
            lane->freeJobs.Clear();
        }
    }
    if (group != nullptr)
    {
        group->nextFree = lane->freeGroups;
        lane->freeGroups = group;
        if (++lane->freeGroupCount >= JobLane::kFreeChainSpill)
        {
            // The whole chain goes onto the shared stack as one entry.
            group->queueNode->data[0] = group;
            m_FreeGroups->Push(group->queueNode);
            lane->freeGroups = nullptr;
            lane->freeGroupCount = 0;
        }
    }
    ReleaseLane(lane);
}

// Builds the group and its job chain; the caller fills the nodes' functions
// and data, then Schedule parks and publishes it.
JobGroup* JobQueue::CreateGroup(JobLane* lane, uint32_t jobCount, JobFence dependency, JobNode*& firstJob)
{
    JobGroup* group = AllocateGroup(lane);
    JobNode* first = nullptr;
    JobNode* last = nullptr;
    for (uint32_t i = 0; i < jobCount; ++i)
    {
        JobNode* node = i == 0 ? &group->firstJob : AllocateJobNode(lane);
        node->group = group;
        node->index = 0;
        node->SetNext(nullptr);
        if (last != nullptr)
            last->SetNext(node);
        else
            first = node;
        last = node;
    }
    group->lastJob = last;
    group->completion = nullptr;
    group->completionData = nullptr;
    group->dependency = IsRealDependency(dependency.group) ? dependency.group : nullptr;
    group->dependencyVersion = dependency.version;
    group->kind.store(kJobKindQueued, std::memory_order_relaxed);
    group->jobCount = jobCount;
    firstJob = first;
    return group;
}

JobFence JobQueue::FenceForGroup(JobGroup* group)
{
    return JobFence{group, LoadGroupVersion(group) + 2};
}

AtomicNode* JobQueue::GetQueueNode(JobGroup* group) { return group->queueNode; }

JobFence JobQueue::GetRootFence() const { return JobFence{m_RootGroup, 0}; }

bool JobQueue::IsFenceDone(JobFence fence) { return IsGroupDone(fence.group, fence.version); }

// ---------------------------------------------------------------------------
// Scheduling

JobFence JobQueue::Schedule(JobLane* lane, JobGroup* group, JobNode* first, int32_t kind)
{
    kind &= ~2;
    // The group is ours until published: only stale fences read its version.
    AtomicPointerPair expected = LoadState(group);
    const uint64_t version = expected.counter;
    const JobFence fence{group, static_cast<uint32_t>(version) + 2};
    group->kind.store(kind, std::memory_order_relaxed);

    if (kind == kJobKindImmediate)
    {
        ReleaseLane(lane);
        group->remaining.store(group->jobCount, std::memory_order_relaxed);
        while (!CompareExchangeState(group, expected, nullptr, version + 1))
        {
        }
        if (group->dependency != nullptr && !IsGroupDone(group->dependency, group->dependencyVersion))
            PlaceOnDependencyChain(first, group->lastJob, group->dependency, group->dependencyVersion,
                                   CurrentThread::IsMainThread());
        else
            PushReady(first, group->lastJob, group->jobCount);
        return fence;
    }

    // Once enqueued the group may run, finish and be reused by another
    // thread at any moment: nothing of it is read after the enqueue.
    const uint32_t jobCount = group->jobCount;
    group->remaining.store(jobCount | kGroupQueuedBit, std::memory_order_relaxed);
    ParkJobs(group, first);
    if (kind == kJobKindMainThread)
    {
        ReleaseLane(lane);
        group->queueNode->data[0] = group;
        m_MainThreadQueue->Enqueue(group->queueNode);
        return fence;
    }
    const bool inLane = lane != nullptr && lane->Push(group);
    ReleaseLane(lane);
    if (!inLane)
    {
        group->queueNode->data[0] = group;
        m_GroupQueue->Enqueue(group->queueNode);
    }
    WakeWorkers(jobCount);
    return fence;
}

JobFence JobQueue::ScheduleJob(JobFunc function, void* userData, JobFence dependency, int32_t kind)
{
    JobNode* node = nullptr;
    JobLane* lane = HoldLane();
    JobGroup* group = CreateGroup(lane, 1, dependency, node);
    node->function = function;
    node->userData = userData;
    return Schedule(lane, group, node, kind);
}

JobFence JobQueue::ScheduleJobForEach(JobForEachFunc function, void* userData, uint32_t count,
                                      JobCompletionFunc completion, JobFence dependency, int32_t kind)
{
    if (count == 0)
    {
        if (completion != nullptr)
            completion(userData);
        return JobFence();
    }
    count &= kGroupCountMask;
    JobNode* first = nullptr;
    JobLane* lane = HoldLane();
    JobGroup* group = CreateGroup(lane, count, dependency, first);
    uint32_t index = 0;
    for (JobNode* node = first; node != nullptr; node = node->Next(), ++index)
    {
        // Stored as a plain job function; the index bit says how to call it.
        node->function = reinterpret_cast<JobFunc>(reinterpret_cast<void (*)()>(function));
        node->userData = userData;
        node->index = index | kJobForEachBit;
    }
    group->completion = completion;
    group->completionData = userData;
    return Schedule(lane, group, first, kind);
}

JobFence JobQueue::ScheduleMultipleJobs(const JobDescription* jobs, uint32_t count, JobFence dependency, int32_t kind)
{
    if (count == 0 || jobs == nullptr)
        return JobFence();
    count &= kGroupCountMask;
    JobNode* first = nullptr;
    JobLane* lane = HoldLane();
    JobGroup* group = CreateGroup(lane, count, dependency, first);
    uint32_t index = 0;
    for (JobNode* node = first; node != nullptr; node = node->Next(), ++index)
    {
        node->function = jobs[index].function;
        node->userData = jobs[index].userData;
    }
    return Schedule(lane, group, first, kind);
}

JobGroup* JobQueue::CreateSingleJobGroup(JobFunc function, void* userData, JobFence dependency)
{
    JobNode* first = nullptr;
    JobLane* lane = HoldLane();
    JobGroup* group = CreateGroup(lane, 1, dependency, first);
    ReleaseLane(lane);
    first->function = function;
    first->userData = userData;
    // Parked and marked queued now; SubmitQueuedChain publishes it.
    group->remaining.store(1 | kGroupQueuedBit, std::memory_order_relaxed);
    ParkJobs(group, first);
    group->queueNode->data[0] = group;
    return group;
}

void JobQueue::SubmitQueuedChain(AtomicNode* first, AtomicNode* last, int32_t jobCount)
{
    m_GroupQueue->EnqueueAll(first, last);
    WakeWorkers(static_cast<uint32_t>(jobCount));
}

// ---------------------------------------------------------------------------
// Claiming and placing jobs

// Takes the job list of a parked group (its version becomes odd). False when
// the group is not parked at that version.
bool JobQueue::ClaimParkedJobs(JobGroup* group, uint32_t parkedVersion, JobNode*& jobs)
{
    AtomicPointerPair expected = LoadState(group);
    for (;;)
    {
        if (static_cast<uint32_t>(expected.counter) != parkedVersion || expected.pointer == nullptr)
            return false;
        if (CompareExchangeState(group, expected, nullptr, expected.counter + 1))
        {
            jobs = AsJob(expected.pointer);
            return true;
        }
    }
}

void JobQueue::PushReady(JobNode* first, JobNode* last, uint32_t count)
{
    m_ReadyStack->PushAll(&first->link, &last->link);
    WakeWorkers(count);
}

// Places the claimed jobs [first, last] of a group whose dependency may be
// unfinished: they wait in the dependency's waiting list; a dependency still
// parked is claimed on the way (its own jobs are placed the same way, after
// its own dependency), so the deepest unfinished work reaches the ready stack.
void JobQueue::PlaceOnDependencyChain(JobNode* first, JobNode* last, JobGroup* dependency, uint32_t dependencyVersion,
                                      bool isMainThread)
{
    uint32_t count = 0;
    for (JobNode* node = first; node != nullptr; node = node->Next())
        ++count;

    for (;;)
    {
        if (!IsRealDependency(dependency))
        {
            PushReady(first, last, count);
            return;
        }
        AtomicPointerPair expected = LoadState(dependency);
        uint32_t spins = 0;
        for (;;)
        {
            const uint32_t version = static_cast<uint32_t>(expected.counter);
            if (version == dependencyVersion - 1)
            {
                // Running: wait in its list; released when it finishes.
                last->SetNext(AsJob(expected.pointer));
                if (CompareExchangeState(dependency, expected, first, expected.counter))
                    return;
                continue;
            }
            if (version != dependencyVersion - 2)
            {
                // Finished (or recycled since).
                last->SetNext(nullptr);
                PushReady(first, last, count);
                return;
            }
            if (dependency->kind.load(std::memory_order_relaxed) == kJobKindMainThread)
            {
                // Only the main thread may start it: help until it has.
                if (isMainThread)
                    RunOneMainThreadJob();
                else if (!HelpWithOneJob())
                    SpinWait(spins);
                expected = LoadState(dependency);
                continue;
            }
            if (expected.pointer == nullptr)
            {
                expected = LoadState(dependency);
                continue;
            }
            // Parked: claim its jobs, leaving ours as its waiting list.
            last->SetNext(nullptr);
            if (CompareExchangeState(dependency, expected, first, expected.counter + 1))
            {
                first = AsJob(expected.pointer);
                last = dependency->lastJob;
                count = dependency->jobCount;
                JobGroup* next = dependency->dependency;
                dependencyVersion = dependency->dependencyVersion;
                dependency = next;
                break;
            }
        }
    }
}

// Starts a group whose jobs this thread just claimed: with an unfinished
// dependency the jobs go onto its chain; otherwise all but the first go onto
// the ready stack and the first runs here. queuedBit is kGroupQueuedBit when
// this thread also took the group out of the group queue.
void JobQueue::StartClaimedJobs(JobGroup* group, JobNode* jobs, uint32_t queuedBit)
{
    if (group->dependency != nullptr && !IsGroupDone(group->dependency, group->dependencyVersion))
    {
        PlaceOnDependencyChain(jobs, group->lastJob, group->dependency, group->dependencyVersion,
                               CurrentThread::IsMainThread());
        if (queuedBit != 0)
            ReleaseQueuedBit(group);
        return;
    }
    JobNode* rest = jobs->Next();
    if (rest != nullptr)
        PushReady(rest, group->lastJob, group->jobCount - 1);
    RunJob(jobs, 1 + queuedBit);
}

// The thread that took a group out of a queue clears its queued bit; when
// every job has already finished it recycles the group, once the finishing
// thread has published the final version.
void JobQueue::ReleaseQueuedBit(JobGroup* group)
{
    uint32_t previous = group->remaining.fetch_sub(kGroupQueuedBit, std::memory_order_acq_rel);
    if (previous != kGroupQueuedBit)
        return;
    uint32_t spins = 0;
    while ((LoadGroupVersion(group) & 1) != 0)
        SpinWait(spins);
    Recycle(nullptr, group);
}

// A group's queue node, just dequeued: the node becomes the group's own;
// parked jobs are claimed and started here, otherwise only the queued bit is
// released.
void JobQueue::TakeQueueNode(AtomicNode* node)
{
    JobGroup* group = static_cast<JobGroup*>(node->data[0]);
    group->queueNode = node;
    AtomicPointerPair state = LoadState(group);
    JobNode* jobs = nullptr;
    if ((state.counter & 1) == 0 && ClaimParkedJobs(group, static_cast<uint32_t>(state.counter), jobs))
    {
        m_ExpandingThreads.fetch_sub(1, std::memory_order_release);
        StartClaimedJobs(group, jobs, kGroupQueuedBit);
        return;
    }
    m_ExpandingThreads.fetch_sub(1, std::memory_order_release);
    ReleaseQueuedBit(group);
}

void JobQueue::TakeGroup(JobGroup* group)
{
    AtomicPointerPair state = LoadState(group);
    JobNode* jobs = nullptr;
    if ((state.counter & 1) == 0 && ClaimParkedJobs(group, static_cast<uint32_t>(state.counter), jobs))
        StartClaimedJobs(group, jobs, kGroupQueuedBit);
    else
        ReleaseQueuedBit(group);
}

// The calling worker's own lane first (oldest group first), then the other
// lanes, where a worker takes half of what it finds (the rest goes into its
// own lane, where others may take it in turn), then the shared queue.
bool JobQueue::ExpandOneGroup()
{
    JobLane* own = t_WorkerQueue == this ? t_WorkerLane : nullptr;
    JobGroup* taken[kStealBatch];
    if (own != nullptr && own->Take(taken, 1, false) == 1)
    {
        TakeGroup(taken[0]);
        return true;
    }
    const int32_t start = own != nullptr ? static_cast<int32_t>(own - m_Lanes) + 1 : 0;
    for (int32_t i = 0; i < m_LaneCount; ++i)
    {
        JobLane& lane = m_Lanes[(start + i) % m_LaneCount];
        if (&lane == own || lane.LooksEmpty())
            continue;
        const uint32_t count = lane.Take(taken, own != nullptr ? kStealBatch : 1, true);
        if (count == 0)
            continue;
        for (uint32_t k = 1; k < count; ++k)
        {
            if (!own->Push(taken[k]))
            {
                taken[k]->queueNode->data[0] = taken[k];
                m_GroupQueue->Enqueue(taken[k]->queueNode);
            }
        }
        TakeGroup(taken[0]);
        return true;
    }
    if (!m_GroupQueue->IsEmpty())
    {
        m_ExpandingThreads.fetch_add(1, std::memory_order_acq_rel);
        if (AtomicNode* node = m_GroupQueue->Dequeue())
        {
            TakeQueueNode(node);
            return true;
        }
        m_ExpandingThreads.fetch_sub(1, std::memory_order_release);
    }
    return false;
}

JobGroup* JobQueue::TakeAnyQueuedGroup()
{
    if (AtomicNode* node = m_GroupQueue->Dequeue())
    {
        JobGroup* group = static_cast<JobGroup*>(node->data[0]);
        group->queueNode = node;
        return group;
    }
    JobGroup* taken = nullptr;
    for (int32_t i = 0; i < m_LaneCount; ++i)
    {
        if (!m_Lanes[i].LooksEmpty() && m_Lanes[i].Take(&taken, 1, false) == 1)
            return taken;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Running

bool JobQueue::RunJob(JobNode* node, uint32_t amount)
{
    JobGroup* group = node->group;
    if (group->dependency != nullptr && !IsGroupDone(group->dependency, group->dependencyVersion))
        HelpUntilDone(group->dependency, group->dependencyVersion, false);

    if ((node->index & kJobForEachBit) != 0)
        reinterpret_cast<JobForEachFunc>(reinterpret_cast<void (*)()>(node->function))(node->userData, node->index & kGroupCountMask);
    else
        node->function(node->userData);

    uint32_t remaining = group->remaining.fetch_sub(amount, std::memory_order_acq_rel) - amount;
    // The group's own first node comes back with the group.
    JobNode* freed = node == &group->firstJob ? nullptr : node;
    if ((remaining & kGroupCountMask) != 0)
    {
        Recycle(freed, nullptr);
        return false;
    }
    Recycle(freed, FinishGroup(group, remaining) ? group : nullptr);
    return true;
}

bool JobQueue::FinishGroup(JobGroup* group, uint32_t remaining)
{
    if (group->completion != nullptr)
        group->completion(group->completionData);

    // Publish the final version and take the list of jobs that waited.
    AtomicPointerPair expected = LoadState(group);
    while (!CompareExchangeState(group, expected, nullptr, (expected.counter | 1) + 1))
    {
    }
    JobNode* waiting = AsJob(expected.pointer);
    if (waiting != nullptr)
    {
        uint32_t count = 1;
        JobNode* last = waiting;
        for (JobNode* next = last->Next(); next != nullptr; next = next->Next())
        {
            last = next;
            ++count;
        }
        PushReady(waiting, last, count);
    }
    return remaining == 0;
}

bool JobQueue::HelpWithOneJob()
{
    if (AtomicNode* node = m_ReadyStack->Pop())
    {
        RunJob(JobNode::FromLink(node), 1);
        return true;
    }
    return ExpandOneGroup();
}

bool JobQueue::RunOneMainThreadJob()
{
    AtomicNode* node = m_MainThreadQueue->Dequeue();
    if (node == nullptr)
        return false;
    JobGroup* group = static_cast<JobGroup*>(node->data[0]);
    group->queueNode = node;
    AtomicPointerPair state = LoadState(group);
    JobNode* jobs = nullptr;
    if ((state.counter & 1) != 0 || !ClaimParkedJobs(group, static_cast<uint32_t>(state.counter), jobs))
    {
        ReleaseQueuedBit(group);
        return true;
    }
    if (group->dependency != nullptr && !IsGroupDone(group->dependency, group->dependencyVersion))
        HelpUntilDone(group->dependency, group->dependencyVersion, true);
    while (jobs != nullptr)
    {
        JobNode* next = jobs->Next();
        RunJob(jobs, next == nullptr ? 1 + kGroupQueuedBit : 1);
        jobs = next;
    }
    return true;
}

void JobQueue::HelpUntilDone(JobGroup* group, uint32_t fenceVersion, bool isMainThread)
{
    uint32_t spins = 0;
    while (!IsGroupDone(group, fenceVersion))
    {
        if (isMainThread && group->kind.load(std::memory_order_relaxed) == kJobKindMainThread && RunOneMainThreadJob())
            continue;
        if (AtomicNode* node = m_ReadyStack->Pop())
        {
            JobNode* job = JobNode::FromLink(node);
            const bool awaited = job->group == group;
            if (RunJob(job, 1) && awaited)
                return;
            spins = 0;
            continue;
        }
        SpinWait(spins);
    }
}

void JobQueue::WaitForJobGroup(JobFence fence, bool isMainThread)
{
    JobGroup* group = fence.group;
    if (group != nullptr && !IsGroupDone(group, fence.version))
    {
        // Still parked: claim the jobs and start them here. When the group
        // is the oldest of this thread's own lane it is taken out of it as
        // well, so that no other thread has to visit it later.
        JobNode* jobs = nullptr;
        if (group->kind.load(std::memory_order_relaxed) != kJobKindMainThread)
        {
            JobLane* lane = LaneOfThisThread();
            if (lane != nullptr && lane->TakeIfOldest(group))
                TakeGroup(group);
            else if (ClaimParkedJobs(group, fence.version - 2, jobs))
                StartClaimedJobs(group, jobs, 0);
        }
        HelpUntilDone(group, fence.version, isMainThread);
    }

    // Without workers nobody else expands queued groups: each wait takes one
    // from the queue, so the queue cannot grow without bound.
    if (m_WorkerCount == 0)
    {
        if (JobGroup* queued = TakeAnyQueuedGroup())
        {
            AtomicPointerPair state = LoadState(queued);
            JobNode* jobs = nullptr;
            if ((state.counter & 1) == 0 && ClaimParkedJobs(queued, static_cast<uint32_t>(state.counter), jobs))
            {
                if (queued->dependency != nullptr && !IsGroupDone(queued->dependency, queued->dependencyVersion))
                    PlaceOnDependencyChain(jobs, queued->lastJob, queued->dependency, queued->dependencyVersion,
                                           isMainThread);
                else
                    PushReady(jobs, queued->lastJob, queued->jobCount);
            }
            ReleaseQueuedBit(queued);
        }
    }
}

// ---------------------------------------------------------------------------
// Workers

void* JobQueue::WorkerEntry(void* queue)
{
    static_cast<JobQueue*>(queue)->WorkerLoop();
    return nullptr;
}

void JobQueue::WorkerLoop()
{
    t_WorkerQueue = this;
    t_WorkerLane = &m_Lanes[m_NextWorkerLane.fetch_add(1, std::memory_order_relaxed)];
    int spins = 0;
    while (m_Quit.load(std::memory_order_acquire) == 0)
    {
        if (HelpWithOneJob())
        {
            spins = 0;
            continue;
        }
        // Another thread is expanding a group: its jobs appear at once.
        if (m_ExpandingThreads.load(std::memory_order_acquire) > 0 || ++spins < kWorkerSpinsBeforeSleep)
        {
            __builtin_ia32_pause();
            if ((spins & 63) == 63)
                sched_yield();
            continue;
        }
        spins = 0;
        WorkerSleep();
    }
}

void JobQueue::WakeWorkers(uint32_t count)
{
    if (count > static_cast<uint32_t>(m_WorkerCount))
        count = static_cast<uint32_t>(m_WorkerCount);
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t old = m_WakeCount.load(std::memory_order_relaxed);
        do
        {
            if (old >= m_WorkerCount)
                return;
        } while (!m_WakeCount.compare_exchange_weak(old, old + 1, std::memory_order_acq_rel));
        if (old < 0)
            m_WakeSemaphore.Signal();
    }
}

void JobQueue::WorkerSleep()
{
    if (m_WakeCount.fetch_sub(1, std::memory_order_acq_rel) <= 0)
        m_WakeSemaphore.WaitForSignal();
}
