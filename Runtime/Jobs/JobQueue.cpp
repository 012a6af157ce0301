#include "Runtime/Jobs/JobQueue.h"

#include <cstring>
#include <mutex>
#include <new>
#include <sched.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobGroup.h"
#include "Runtime/Jobs/JobLane.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/MachTime.h"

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

// A worker that runs out of work looks again this many times before it
// sleeps, so that a burst of small schedules does not pay a wake-up each.
// Between looks it waits longer and longer (up to kMaxIdlePauses pauses):
// a look reads every lane's tail, the line a scheduling thread writes per
// group, and fewer readers let that thread's stores go through at once.
const uint32_t kIdleLooksBeforeSleep = 2000;
// A worker idle this long gives its free lists back: long enough that a
// burst's gaps do not split its groups into small returns (a returned chain
// costs its taker a miss per group), short enough that the groups of one
// frame's jobs are back before the next frame schedules. Time rather than a
// number of looks: on a busy machine a look that gives the processor away
// can take milliseconds.
const int64_t kReturnAfterIdleNs = 20000;
const uint32_t kMaxIdlePauses = 16;

AtomicPointerPair LoadState(JobGroup* group) { return AtomicLoadPair(&group->state); }

bool CompareExchangeState(JobGroup* group, AtomicPointerPair& expected, void* pointer, uint64_t version)
{
    return AtomicCompareExchangePair(&group->state, expected, AtomicPointerPair{pointer, version});
}

JobNode* AsJob(void* pointer) { return static_cast<JobNode*>(pointer); }

// A worker's queue and lane; null on other threads.
thread_local JobQueue* t_WorkerQueue = nullptr;
thread_local JobLane* t_WorkerLane = nullptr;

// The outside lanes this thread holds, one per queue (trivial, so that a
// look-up costs no initialisation check). An entry whose queue has gone
// stays until its place is needed: the serial tells it from a later queue
// at the same address.
struct HeldLane
{
    const JobQueue* queue;
    uint64_t serial;
    JobLane* lane;
};
const uint32_t kMaxHeldLanes = 8;
thread_local HeldLane t_HeldLanes[kMaxHeldLanes];
thread_local uint32_t t_HeldLaneCount = 0;
// Which outside lane this thread tries first.
thread_local uint32_t t_OutsideSlot = UINT32_MAX;
std::atomic<uint32_t> s_NextOutsideSlot{0};

// The live queues: a thread that ends gives back only lanes of queues still
// in the list, and a queue leaves it before its lanes are freed.
std::mutex s_LiveQueuesMutex;
JobQueue* s_LiveQueues = nullptr;
uint64_t s_LastSerial = 0;

// Groups a worker takes from another lane at once.
const uint32_t kStealBatch = 16;

// A worker that took a single group from another lane leaves the other
// lanes alone for a moment (its own lane, the ready jobs and the shared
// queue it still serves): a lane looked at less often holds more groups per
// look, and its scheduling thread's tail stores find the line their own
// instead of waiting for the idle readers to give it up.
const int64_t kNoStealAfterSingleNs = 8000;
thread_local int64_t t_NoStealUntil = 0;

int64_t NowNs()
{
    return int64_t(GetMonotonicNanoseconds());
}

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

// A wait fetches the group queued this much later (see WaitForJobGroup).
const uint64_t kWaitAhead = 8;

// Free groups fetched ahead of their use.
const uint32_t kPrefetchGroups = 4;

// Empty batches made with the queue, per lane: idle workers give their free
// groups back in them (ReturnFreeLists) without taking from the heaps.
const int32_t kReserveBatchesPerLane = 4;

// Batches of free groups made with the queue: one for each worker and two
// for the scheduling threads. A thread that schedules from an empty lane
// takes a whole batch, so without a stock the first job that schedules from
// a worker, at whatever frame its timing falls, found every free group in
// the scheduling thread's hands and made new ones: steady frames took from
// the heaps now and then.
int32_t StockBatches(int32_t workerCount) { return workerCount + 2; }

// New groups and job nodes made at once when there is no free one.
const uint32_t kGrowGroups = JobGroupBatch::kSize;
const uint32_t kGrowJobNodes = JobLane::kFreeChainSpill;

void PrefetchGroup(const JobGroup* group)
{
    const char* line = reinterpret_cast<const char*>(group);
    for (size_t offset = 0; offset < sizeof(JobGroup); offset += 64)
        PrefetchForWrite(line + offset);
}
}

// The thread's end: gives back the outside lanes it holds in live queues.
struct JobOutsideLanes
{
    ~JobOutsideLanes() { ReleaseAll(); }

    // s_LiveQueuesMutex held.
    static bool IsLive(const JobQueue* queue, uint64_t serial)
    {
        for (const JobQueue* live = s_LiveQueues; live != nullptr; live = live->m_NextLive)
        {
            if (live == queue)
                return live->m_Serial == serial;
        }
        return false;
    }

    static void ReleaseAll()
    {
        std::lock_guard<std::mutex> lock(s_LiveQueuesMutex);
        for (uint32_t i = 0; i < t_HeldLaneCount; ++i)
        {
            if (IsLive(t_HeldLanes[i].queue, t_HeldLanes[i].serial))
                t_HeldLanes[i].lane->Release();
        }
        t_HeldLaneCount = 0;
    }

    // Drops the entries of queues that have gone.
    static void ForgetDeadQueues()
    {
        std::lock_guard<std::mutex> lock(s_LiveQueuesMutex);
        uint32_t kept = 0;
        for (uint32_t i = 0; i < t_HeldLaneCount; ++i)
        {
            if (IsLive(t_HeldLanes[i].queue, t_HeldLanes[i].serial))
                t_HeldLanes[kept++] = t_HeldLanes[i];
        }
        t_HeldLaneCount = kept;
    }
};

namespace
{
// Touched when a thread first holds a lane: its destructor runs when the
// thread ends.
thread_local JobOutsideLanes t_OutsideLanesAtExit;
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
    m_FreeGroupBatches = CreateAtomicStack();
    m_EmptyBatches = CreateAtomicStack();
    m_GroupQueue = CreateAtomicQueue();
    m_MainThreadQueue = CreateAtomicQueue();
    m_RootGroup = NewGroup();

    m_FirstOutsideLane = m_WorkerCount;
    m_LaneCount = m_WorkerCount + kOutsideLanes;
    m_Lanes = static_cast<JobLane*>(TAVIX_MALLOC_ALIGNED(kMemThread, sizeof(JobLane) * m_LaneCount, alignof(JobLane)));
    for (int32_t i = 0; i < m_LaneCount; ++i)
        new (&m_Lanes[i]) JobLane();
    for (int32_t i = 0; i < m_LaneCount * kReserveBatchesPerLane; ++i)
        m_EmptyBatches->Push(static_cast<AtomicNode*>(TAVIX_MALLOC(kMemThread, sizeof(JobGroupBatch))));
    for (int32_t i = 0; i < StockBatches(m_WorkerCount); ++i)
    {
        AtomicNode* node = static_cast<AtomicNode*>(TAVIX_MALLOC(kMemThread, sizeof(JobGroupBatch)));
        JobGroupBatch* batch = JobGroupBatch::FromLink(node);
        batch->count = JobGroupBatch::kSize;
        for (JobGroup*& group : batch->groups)
            group = NewGroup();
        m_FreeGroupBatches->Push(node);
    }
    {
        std::lock_guard<std::mutex> lock(s_LiveQueuesMutex);
        m_Serial = ++s_LastSerial;
        m_NextLive = s_LiveQueues;
        s_LiveQueues = this;
    }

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

    // Threads that end from now on leave the lanes alone.
    {
        std::lock_guard<std::mutex> lock(s_LiveQueuesMutex);
        for (JobQueue** link = &s_LiveQueues; *link != nullptr; link = &(*link)->m_NextLive)
        {
            if (*link == this)
            {
                *link = m_NextLive;
                break;
            }
        }
    }

    auto freeGroup = [](JobGroup* group) {
        TAVIX_FREE(kMemThread, group->queueNode);
        group->~JobGroup();
        TAVIX_FREE(kMemThread, group);
    };
    auto freeJobs = [](AtomicNode* node) {
        while (node != nullptr)
        {
            AtomicNode* next = node->Next();
            TAVIX_FREE(kMemThread, node);
            node = next;
        }
    };
    freeGroup(m_RootGroup);
    m_RootGroup = nullptr;
    for (int32_t i = 0; i < m_LaneCount; ++i)
    {
        JobLane& lane = m_Lanes[i];
        for (uint32_t k = 0; k < lane.freeGroupCount; ++k)
            freeGroup(lane.freeGroups[k]);
        freeJobs(lane.freeJobs.first);
        freeJobs(lane.spareJobs);
        lane.~JobLane();
    }
    TAVIX_FREE(kMemThread, m_Lanes);
    m_Lanes = nullptr;
    m_LaneCount = 0;
    for (AtomicNode* node = m_FreeGroups->PopAll(); node != nullptr;)
    {
        AtomicNode* next = node->Next();
        freeGroup(static_cast<JobGroup*>(node->data[0]));
        node = next;
    }
    for (AtomicNode* node = m_FreeGroupBatches->PopAll(); node != nullptr;)
    {
        AtomicNode* next = node->Next();
        JobGroupBatch* batch = JobGroupBatch::FromLink(node);
        for (uint32_t k = 0; k < batch->count; ++k)
            freeGroup(batch->groups[k]);
        TAVIX_FREE(kMemThread, batch);
        node = next;
    }
    for (AtomicNode* node = m_EmptyBatches->PopAll(); node != nullptr;)
    {
        AtomicNode* next = node->Next();
        TAVIX_FREE(kMemThread, node);
        node = next;
    }
    freeJobs(m_FreeJobNodes->PopAll());

    DestroyAtomicQueue(m_MainThreadQueue);
    DestroyAtomicQueue(m_GroupQueue);
    DestroyAtomicStack(m_FreeGroups);
    DestroyAtomicStack(m_FreeGroupBatches);
    DestroyAtomicStack(m_EmptyBatches);
    DestroyAtomicStack(m_FreeJobNodes);
    DestroyAtomicStack(m_ReadyStack);
    m_MainThreadQueue = m_GroupQueue = nullptr;
    m_FreeGroups = m_FreeGroupBatches = m_EmptyBatches = m_FreeJobNodes = m_ReadyStack = nullptr;
}

// ---------------------------------------------------------------------------
// Groups and nodes

JobLane* JobQueue::HoldLane()
{
    if (t_WorkerQueue == this)
        return t_WorkerLane;
    if (t_HeldLaneCount != 0 && t_HeldLanes[0].queue == this && t_HeldLanes[0].serial == m_Serial)
        return t_HeldLanes[0].lane;
    return HoldOutsideLane();
}

JobLane* JobQueue::LaneOfThisThread() const
{
    if (t_WorkerQueue == this)
        return t_WorkerLane;
    for (uint32_t i = 0; i < t_HeldLaneCount; ++i)
    {
        if (t_HeldLanes[i].queue == this && t_HeldLanes[i].serial == m_Serial)
            return t_HeldLanes[i].lane;
    }
    return nullptr;
}

// Takes a free outside lane for the calling thread, until it ends. A thread
// that finds none uses the shared structures and tries again next time.
JobLane* JobQueue::HoldOutsideLane()
{
    if (JobLane* lane = LaneOfThisThread())
        return lane;
    // An entry for an earlier queue at this address: that queue has gone.
    uint32_t entry = t_HeldLaneCount;
    for (uint32_t i = 0; i < t_HeldLaneCount; ++i)
    {
        if (t_HeldLanes[i].queue == this)
            entry = i;
    }
    if (entry == kMaxHeldLanes)
    {
        JobOutsideLanes::ForgetDeadQueues();
        entry = t_HeldLaneCount;
        if (entry == kMaxHeldLanes)
            return nullptr;
    }
    if (t_OutsideSlot == UINT32_MAX)
        t_OutsideSlot = s_NextOutsideSlot.fetch_add(1, std::memory_order_relaxed);
    // The first outside lane is kept for the main thread, so that threads
    // that live as long as the process and schedule now and then cannot
    // leave the thread that schedules most without a lane.
    const bool isMainThread = CurrentThread::IsMainThread();
    for (uint32_t i = 0; i < kOutsideLanes; ++i)
    {
        const uint32_t index = isMainThread ? i : 1 + (t_OutsideSlot + i) % (kOutsideLanes - 1);
        if (!isMainThread && i == kOutsideLanes - 1)
            break;
        JobLane* lane = &m_Lanes[m_FirstOutsideLane + static_cast<int32_t>(index)];
        if (!lane->TryHold())
            continue;
        (void)&t_OutsideLanesAtExit;
        t_HeldLanes[entry] = HeldLane{this, m_Serial, lane};
        if (entry == t_HeldLaneCount)
            ++t_HeldLaneCount;
        // The most recent queue is looked up first.
        if (entry != 0)
        {
            const HeldLane held = t_HeldLanes[entry];
            t_HeldLanes[entry] = t_HeldLanes[0];
            t_HeldLanes[0] = held;
        }
        return lane;
    }
    return nullptr;
}

JobGroup* JobQueue::AllocateGroup(JobLane* lane)
{
    if (lane == nullptr)
    {
        if (AtomicNode* single = m_FreeGroups->Pop())
            return static_cast<JobGroup*>(single->data[0]);
        if (AtomicNode* node = m_FreeGroupBatches->Pop())
        {
            JobGroupBatch* batch = JobGroupBatch::FromLink(node);
            JobGroup* group = batch->groups[--batch->count];
            (batch->count != 0 ? m_FreeGroupBatches : m_EmptyBatches)->Push(node);
            return group;
        }
        return NewGroup();
    }
    if (lane->freeGroupCount == 0)
        RefillFreeGroups(lane);
    JobGroup* group = lane->freeGroups[--lane->freeGroupCount];
    // Free groups were last written by the threads that finished them:
    // start fetching the one after next now.
    if (lane->freeGroupCount >= kPrefetchGroups)
        PrefetchGroup(lane->freeGroups[lane->freeGroupCount - kPrefetchGroups]);
    return group;
}

// An empty lane takes batches of free groups other threads passed on or
// gave back (until it holds a full batch's worth: a worker's return may be a
// few groups), else the single groups of threads without a lane, else new
// groups, several at once: a pool that grows by one whenever a worker is
// late to give its groups back would take from the heaps again at the next
// late worker.
void JobQueue::RefillFreeGroups(JobLane* lane)
{
    // Any batch fits while the lane holds less than one.
    static_assert(JobLane::kFreeGroupCapacity >= 2 * JobGroupBatch::kSize, "a batch fits below one batch's worth");
    while (lane->freeGroupCount < JobGroupBatch::kSize)
    {
        AtomicNode* node = m_FreeGroupBatches->Pop();
        if (node == nullptr)
            break;
        JobGroupBatch* batch = JobGroupBatch::FromLink(node);
        memcpy(lane->freeGroups + lane->freeGroupCount, batch->groups, batch->count * sizeof(JobGroup*));
        lane->freeGroupCount += batch->count;
        m_EmptyBatches->Push(node);
    }
    if (lane->freeGroupCount != 0)
    {
        for (uint32_t k = 1; k <= kPrefetchGroups && k <= lane->freeGroupCount; ++k)
            PrefetchGroup(lane->freeGroups[lane->freeGroupCount - k]);
        return;
    }
    if (AtomicNode* node = m_FreeGroups->PopAll())
    {
        uint32_t count = 0;
        for (; node != nullptr && count < JobLane::kFreeGroupCapacity; node = node->Next())
            lane->freeGroups[count++] = static_cast<JobGroup*>(node->data[0]);
        lane->freeGroupCount = count;
        if (node != nullptr)
        {
            AtomicNode* last = node;
            while (last->Next() != nullptr)
                last = last->Next();
            m_FreeGroups->PushAll(node, last);
        }
        return;
    }
    for (uint32_t k = 0; k < kGrowGroups; ++k)
        lane->freeGroups[k] = NewGroup();
    lane->freeGroupCount = kGrowGroups;
}

JobGroup* JobQueue::NewGroup()
{
    void* memory = TAVIX_MALLOC_ALIGNED(kMemThread, sizeof(JobGroup), alignof(JobGroup));
    JobGroup* group = new (memory) JobGroup();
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

// A worker out of work gives back its free groups and job nodes. It finishes
// groups other threads scheduled and schedules few itself: kept in its lane
// (up to the lane's capacity before a batch spills) they would leave the
// scheduling threads allocating new ones for hundreds of frames. They go back
// in batches, not chained through their queue nodes: the taker copies a
// batch's pointers at once instead of walking nodes last written here, one
// cache miss after the other. Only when every empty batch is in use does the
// rest go back chained (a return must not take from the heaps).
void JobQueue::ReturnFreeLists(JobLane* lane)
{
    while (lane->freeGroupCount != 0)
    {
        AtomicNode* node = m_EmptyBatches->Pop();
        if (node == nullptr)
            break;
        const uint32_t count =
            lane->freeGroupCount < JobGroupBatch::kSize ? lane->freeGroupCount : uint32_t(JobGroupBatch::kSize);
        JobGroupBatch* batch = JobGroupBatch::FromLink(node);
        batch->count = count;
        lane->freeGroupCount -= count;
        memcpy(batch->groups, lane->freeGroups + lane->freeGroupCount, count * sizeof(JobGroup*));
        m_FreeGroupBatches->Push(node);
    }
    if (lane->freeGroupCount != 0)
    {
        JobFreeChain chain;
        for (uint32_t k = 0; k < lane->freeGroupCount; ++k)
        {
            JobGroup* group = lane->freeGroups[k];
            group->queueNode->data[0] = group;
            chain.Push(group->queueNode);
        }
        m_FreeGroups->PushAll(chain.first, chain.last);
        lane->freeGroupCount = 0;
    }
    if (lane->freeJobs.first != nullptr)
    {
        m_FreeJobNodes->PushAll(lane->freeJobs.first, lane->freeJobs.last);
        lane->freeJobs.Clear();
    }
    if (AtomicNode* spare = lane->spareJobs)
    {
        AtomicNode* last = spare;
        while (last->Next() != nullptr)
            last = last->Next();
        m_FreeJobNodes->PushAll(spare, last);
        lane->spareJobs = nullptr;
    }
}

// The lane's oldest free groups go to the shared stack in one batch.
void JobQueue::SpillFreeGroups(JobLane* lane)
{
    AtomicNode* node = m_EmptyBatches->Pop();
    if (node == nullptr)
        node = static_cast<AtomicNode*>(TAVIX_MALLOC(kMemThread, sizeof(JobGroupBatch)));
    JobGroupBatch* batch = JobGroupBatch::FromLink(node);
    batch->count = JobGroupBatch::kSize;
    memcpy(batch->groups, lane->freeGroups, sizeof(batch->groups));
    lane->freeGroupCount -= JobGroupBatch::kSize;
    memmove(lane->freeGroups, lane->freeGroups + JobGroupBatch::kSize, lane->freeGroupCount * sizeof(JobGroup*));
    m_FreeGroupBatches->Push(node);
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
            // Several new nodes at once, as for groups (RefillFreeGroups).
            if (lane->spareJobs == nullptr)
            {
                for (uint32_t k = 0; k < kGrowJobNodes; ++k)
                {
                    AtomicNode* fresh = static_cast<AtomicNode*>(TAVIX_MALLOC(kMemThread, sizeof(JobNode)));
                    fresh->SetNext(lane->spareJobs);
                    lane->spareJobs = fresh;
                }
            }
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
        lane->freeGroups[lane->freeGroupCount++] = group;
        if (lane->freeGroupCount == JobLane::kFreeGroupCapacity)
            SpillFreeGroups(lane);
    }
}

// Builds the group and its job chain; the caller fills the nodes' functions
// and data, then Schedule parks and publishes it.
JobGroup* JobQueue::CreateGroup(JobLane* lane, uint32_t jobCount, JobFence dependency, JobNode*& firstJob)
{
    // Idle threads keep reading the lane's tail and slots: ask for the lines
    // now, so that the group's push does not hold up this thread's stores.
    if (lane != nullptr)
    {
        PrefetchForWrite(&lane->tail);
        PrefetchForWrite(&lane->slots[lane->tail.load(std::memory_order_relaxed) & (JobLane::kCapacity - 1)]);
    }
    JobGroup* group = AllocateGroup(lane);
    JobNode* first = nullptr;
    JobNode* last = nullptr;
    for (uint32_t i = 0; i < jobCount; ++i)
    {
        JobNode* node = i == 0 ? &group->firstJob : AllocateJobNode(lane);
        node->SetGroup(group);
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
        group->queueNode->data[0] = group;
        m_MainThreadQueue->Enqueue(group->queueNode);
        return fence;
    }
    if (lane != nullptr)
        group->queuedAt.store(lane->tail.load(std::memory_order_relaxed), std::memory_order_relaxed);
    const bool inLane = lane != nullptr && lane->Push(group);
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
    node->SetJob(function, userData);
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
        node->SetJob(reinterpret_cast<JobFunc>(reinterpret_cast<void (*)()>(function)), userData);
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
        node->SetJob(jobs[index].function, jobs[index].userData);
    }
    return Schedule(lane, group, first, kind);
}

JobGroup* JobQueue::CreateSingleJobGroup(JobFunc function, void* userData, JobFence dependency)
{
    JobNode* first = nullptr;
    JobLane* lane = HoldLane();
    JobGroup* group = CreateGroup(lane, 1, dependency, first);
    first->SetJob(function, userData);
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
        // The next one was written on another core: fetch it meanwhile.
        if (JobGroup* next = own->PeekOldest())
            PrefetchGroup(next);
        TakeGroup(taken[0]);
        return true;
    }
    const int32_t start = own != nullptr ? static_cast<int32_t>(own - m_Lanes) + 1 : 0;
    int32_t lanesToLook = m_LaneCount;
    if (own != nullptr && t_NoStealUntil != 0)
    {
        if (NowNs() < t_NoStealUntil)
            lanesToLook = 0;
        else
            t_NoStealUntil = 0;
    }
    for (int32_t i = 0; i < lanesToLook; ++i)
    {
        JobLane& lane = m_Lanes[(start + i) % m_LaneCount];
        if (&lane == own || lane.LooksEmpty())
            continue;
        const uint32_t count = lane.Take(taken, own != nullptr ? kStealBatch : 1, true);
        if (count == 0)
            continue;
        for (uint32_t k = 0; k < count && k < 2; ++k)
            PrefetchGroup(taken[k]);
        if (count == 1 && own != nullptr)
            t_NoStealUntil = NowNs() + kNoStealAfterSingleNs;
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
    JobGroup* group = node->Group();
    if (group->dependency != nullptr && !IsGroupDone(group->dependency, group->dependencyVersion))
        HelpUntilDone(group->dependency, group->dependencyVersion, false);

    if ((node->index & kJobForEachBit) != 0)
        reinterpret_cast<JobForEachFunc>(reinterpret_cast<void (*)()>(node->Function()))(node->UserData(),
                                                                                        node->index & kGroupCountMask);
    else
        node->Function()(node->UserData());

    uint32_t remaining = 0;
    if (amount == 1 + kGroupQueuedBit && group->jobCount == 1)
    {
        // The only job, claimed by the thread that also took the group out
        // of its queue: nobody else changes the count.
        group->remaining.store(0, std::memory_order_relaxed);
    }
    else
        remaining = group->remaining.fetch_sub(amount, std::memory_order_acq_rel) - amount;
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
            const bool awaited = job->Group() == group;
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
    const bool done = IsGroupDone(group, fence.version);
    // Groups scheduled together are mostly waited for in the order they
    // were scheduled: start fetching the one queued kWaitAhead later in this
    // thread's lane, so that its wait does not stall on its state.
    if (group != nullptr)
    {
        if (JobLane* lane = LaneOfThisThread())
        {
            const uint64_t at = group->queuedAt.load(std::memory_order_relaxed);
            if (lane->QueuedAt(at) == group)
            {
                if (JobGroup* later = lane->QueuedAt(at + kWaitAhead))
                    __builtin_prefetch(later, 0, 3);
            }
        }
    }
    if (!done)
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

void JobQueue::GiveBackFreeLists(JobLane* lane, bool& holding)
{
    ReturnFreeLists(lane);
    holding = false;
    lane->holdsFreeLists.store(0, std::memory_order_release);
}

void JobQueue::WorkerLoop()
{
    t_WorkerQueue = this;
    t_WorkerLane = &m_Lanes[m_NextWorkerLane.fetch_add(1, std::memory_order_relaxed)];
    JobLane* lane = t_WorkerLane;
    uint32_t idleLooks = 0;
    uint32_t pauses = 1;
    int64_t idleSince = 0;
    // Whether a job ran since the free lists last went back. The lane's mark
    // is set before a look that may run a job, so a thread that sees the job
    // done also sees the mark, and cleared when the lists are back (or when
    // the look ran nothing).
    bool holding = false;
    while (m_Quit.load(std::memory_order_acquire) == 0)
    {
        if (!holding)
            lane->holdsFreeLists.store(1, std::memory_order_relaxed);
        if (HelpWithOneJob())
        {
            holding = true;
            idleLooks = 0;
            pauses = 1;
            continue;
        }
        if (!holding)
            lane->holdsFreeLists.store(0, std::memory_order_release);
        // Another thread is expanding a group: its jobs appear at once.
        if (m_ExpandingThreads.load(std::memory_order_acquire) > 0)
        {
            __builtin_ia32_pause();
            continue;
        }
        if (idleLooks++ == 0)
            idleSince = NowNs();
        else if (holding && NowNs() - idleSince >= kReturnAfterIdleNs)
            GiveBackFreeLists(lane, holding);
        if (idleLooks >= kIdleLooksBeforeSleep)
        {
            // A sleeping worker holds no free lists, however fast its looks
            // went.
            if (holding)
                GiveBackFreeLists(lane, holding);
            idleLooks = 0;
            pauses = 1;
            WorkerSleep();
            continue;
        }
        for (uint32_t i = 0; i < pauses; ++i)
            __builtin_ia32_pause();
        if (pauses < kMaxIdlePauses)
            pauses *= 2;
        else
            sched_yield();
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

bool JobQueue::DoWorkersHoldFreeLists() const
{
    // Acquire pairs with the release that followed a worker's return.
    for (int32_t i = 0; i < m_WorkerCount; ++i)
        if (m_Lanes[i].holdsFreeLists.load(std::memory_order_acquire) != 0)
            return true;
    return false;
}

void JobQueue::WorkerSleep()
{
    if (m_WakeCount.fetch_sub(1, std::memory_order_acq_rel) <= 0)
        m_WakeSemaphore.WaitForSignal();
}
