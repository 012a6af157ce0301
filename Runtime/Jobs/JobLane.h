#pragma once
// One thread's share of a JobQueue (internal to Runtime/Jobs): the groups it
// queued, and its own free groups and job nodes.
//
// Every worker owns one lane for its lifetime; each of a few threads outside
// the pool holds one of the outside lanes from its first schedule until it
// ends (TryHold / Release), so that scheduling needs no locked instruction.
// Whatever the holder does to its lane needs no atomic read-modify-write:
// the free lists are plain and the ring's tail has one writer. Other threads only take groups
// from the ring's head (one compare-and-swap for a whole run of groups), so
// a burst of schedules from one thread reaches the workers in a few steps
// instead of one shared queue operation each.

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/AtomicNode.h"

struct JobGroup;

// A chain of free nodes linked through AtomicNode::_next, owned by one
// thread. Pushed at the front; the first node pushed stays the last.
struct JobFreeChain
{
    AtomicNode* first = nullptr;
    AtomicNode* last = nullptr;
    uint32_t count = 0;

    void Push(AtomicNode* node)
    {
        node->SetNext(first);
        if (first == nullptr)
            last = node;
        first = node;
        ++count;
    }
    AtomicNode* Pop()
    {
        AtomicNode* node = first;
        if (node == nullptr)
            return nullptr;
        first = node->Next();
        if (first == nullptr)
            last = nullptr;
        --count;
        return node;
    }
    void Clear()
    {
        first = last = nullptr;
        count = 0;
    }
};

// Free groups passed between threads in one step: a worker that finishes
// more groups than it schedules hands them on to a thread that schedules
// more than it finishes. An array rather than a chain through the groups, so
// that the taker reads the pointers at once instead of one group (last
// written on another core) after the other.
struct JobGroupBatch
{
    enum : uint32_t { kSize = 64 };
    AtomicNode link; // first: a node from a stack converts back
    uint32_t count;
    JobGroup* groups[kSize];

    static JobGroupBatch* FromLink(AtomicNode* node) { return reinterpret_cast<JobGroupBatch*>(node); }
};

struct alignas(64) JobLane
{
    enum : uint32_t
    {
        kCapacity = 4096, // queued groups; a full ring sends groups to the shared queue
        // A free chain this long goes to the queue's shared free stack in
        // one step (threads that free more than they allocate pass nodes on
        // to those that allocate).
        kFreeChainSpill = 64,
        // Free groups kept by the lane; when full, the oldest batch of them
        // goes to the shared stack.
        kFreeGroupCapacity = 2 * JobGroupBatch::kSize,
    };

    // --- the holder's side (no other thread reads this line)
    uint64_t cachedHead = 0; // head as last read; never ahead of the real one
    uint32_t freeGroupCount = 0;
    JobFreeChain freeJobs;
    // A chain taken whole from the shared free stack, used before allocating.
    AtomicNode* spareJobs = nullptr;
    JobGroup* freeGroups[kFreeGroupCapacity];

    // --- outside lanes: set while a thread holds the lane (read by threads
    // looking for a lane, written only when one is taken or given back)
    alignas(64) std::atomic<int32_t> held{0};
    // --- worker lanes only (on the line outside lanes use for held): set by
    // the worker while it may hold free groups or job nodes it has not given
    // back yet (JobQueue::DoWorkersHoldFreeLists).
    std::atomic<uint32_t> holdsFreeLists{0};
    // --- read by every thread looking for work: written once per group
    alignas(64) std::atomic<uint64_t> tail{0};
    // --- taken by any thread
    alignas(64) std::atomic<uint64_t> head{0};
    alignas(64) std::atomic<JobGroup*> slots[kCapacity];

    // Outside lanes only: one thread at a time.
    bool TryHold() { return held.load(std::memory_order_relaxed) == 0 && held.exchange(1, std::memory_order_acquire) == 0; }
    void Release() { held.store(0, std::memory_order_release); }

    // Holder only. False when the ring is full.
    bool Push(JobGroup* group)
    {
        const uint64_t t = tail.load(std::memory_order_relaxed);
        if (t - cachedHead >= kCapacity)
        {
            cachedHead = head.load(std::memory_order_acquire);
            if (t - cachedHead >= kCapacity)
                return false;
        }
        slots[t & (kCapacity - 1)].store(group, std::memory_order_relaxed);
        tail.store(t + 1, std::memory_order_release);
        return true;
    }

    // Any thread: takes up to maxCount of the oldest groups (half of what is
    // queued, at least one, when half is set) into out; returns how many.
    uint32_t Take(JobGroup** out, uint32_t maxCount, bool half)
    {
        uint64_t h = head.load(std::memory_order_acquire);
        for (;;)
        {
            const uint64_t t = tail.load(std::memory_order_acquire);
            if (t <= h)
                return 0;
            uint64_t n = t - h;
            if (half)
                n = (n + 1) / 2;
            if (n > maxCount)
                n = maxCount;
            // The slots read here are still the queued ones when the head
            // has not moved: the holder writes a slot again only after the
            // head has passed it.
            for (uint64_t i = 0; i < n; ++i)
                out[i] = slots[(h + i) & (kCapacity - 1)].load(std::memory_order_relaxed);
            if (head.compare_exchange_weak(h, h + n, std::memory_order_acq_rel, std::memory_order_acquire))
                return static_cast<uint32_t>(n);
        }
    }

    // Any thread: takes group when it is the oldest queued one.
    bool TakeIfOldest(JobGroup* group)
    {
        uint64_t h = head.load(std::memory_order_acquire);
        if (tail.load(std::memory_order_acquire) <= h ||
            slots[h & (kCapacity - 1)].load(std::memory_order_relaxed) != group)
            return false;
        return head.compare_exchange_strong(h, h + 1, std::memory_order_acq_rel, std::memory_order_acquire);
    }

    // Holder only: the group queued at position at, when the ring still
    // holds it there and is not full with newer ones (a hint), or null.
    JobGroup* QueuedAt(uint64_t at) const
    {
        const uint64_t t = tail.load(std::memory_order_relaxed);
        if (at >= t || t - at > kCapacity)
            return nullptr;
        return slots[at & (kCapacity - 1)].load(std::memory_order_relaxed);
    }

    // Any thread: the oldest queued group as seen now (a hint: another
    // thread may take it at any moment), or null.
    JobGroup* PeekOldest() const
    {
        const uint64_t h = head.load(std::memory_order_relaxed);
        if (h >= tail.load(std::memory_order_relaxed))
            return nullptr;
        return slots[h & (kCapacity - 1)].load(std::memory_order_relaxed);
    }

    bool LooksEmpty() const
    {
        return head.load(std::memory_order_relaxed) >= tail.load(std::memory_order_relaxed);
    }
};
