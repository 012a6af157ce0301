#pragma once
// Allocation statistics that many threads update at once without locked
// instructions. Each thread takes one of kThreadSlots process-wide slots on
// first use (given back when it ends) and is the only writer of its slot's
// stripe in every allocator, so an update is a plain load and store; readers
// sum the stripes. Threads beyond the slots share one stripe with atomic
// read-modify-write. A block freed on another thread than the one that
// allocated it leaves one stripe negative; the sums stay right.
//
// Only used bytes and the block count are kept: an allocator with a fixed
// per-block overhead derives its overhead and reserved bytes from them.
// The peak is taken whenever a thread's own stripe reaches a new high (so it
// is exact for one thread, and sampled when several threads allocate).

#include <atomic>
#include <cstdint>

namespace AllocatorStatisticsDetail
{
// The calling thread's slot; -1 before its first use.
extern thread_local constinit int32_t t_Slot;
int32_t ClaimThreadSlot();
}

class AllocatorStatistics
{
public:
    enum { kThreadSlots = 16 };

    void Add(uint64_t used) { AddInSlot(ThreadSlot(), used); }
    // The same for a caller that has the thread's slot at hand already.
    void AddInSlot(int32_t slot, uint64_t used)
    {
        Stripe& stripe = m_Stripes[slot];
        int64_t newUsed;
        if (slot < kThreadSlots)
        {
            newUsed = stripe.used.load(std::memory_order_relaxed) + int64_t(used);
            stripe.used.store(newUsed, std::memory_order_relaxed);
            stripe.count.store(stripe.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        }
        else
        {
            newUsed = stripe.used.fetch_add(int64_t(used), std::memory_order_relaxed) + int64_t(used);
            stripe.count.fetch_add(1, std::memory_order_relaxed);
        }
        if (newUsed > stripe.high.load(std::memory_order_relaxed))
        {
            stripe.high.store(newUsed, std::memory_order_relaxed);
            UpdatePeak();
        }
    }

    void Remove(uint64_t used) { RemoveInSlot(ThreadSlot(), used); }
    void RemoveInSlot(int32_t slot, uint64_t used)
    {
        Stripe& stripe = m_Stripes[slot];
        if (slot < kThreadSlots)
        {
            stripe.used.store(stripe.used.load(std::memory_order_relaxed) - int64_t(used), std::memory_order_relaxed);
            stripe.count.store(stripe.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        }
        else
        {
            stripe.used.fetch_sub(int64_t(used), std::memory_order_relaxed);
            stripe.count.fetch_sub(1, std::memory_order_relaxed);
        }
    }

    uint64_t Used() const { return Sum(&Stripe::used); }
    int32_t Count() const { return int32_t(Sum(&Stripe::count)); }
    uint64_t Peak() const
    {
        uint64_t used = Used();
        uint64_t peak = m_Peak.load(std::memory_order_relaxed);
        return used > peak ? used : peak;
    }

    // The calling thread's slot, kThreadSlots when all are taken.
    static int32_t ThreadSlot()
    {
        const int32_t slot = AllocatorStatisticsDetail::t_Slot;
        return __builtin_expect(slot >= 0, 1) ? slot : AllocatorStatisticsDetail::ClaimThreadSlot();
    }

private:
    // One cache line each, so that threads do not share lines (the owner
    // places the object on a line boundary).
    struct alignas(64) Stripe
    {
        std::atomic<int64_t> used{0};
        std::atomic<int64_t> count{0};
        std::atomic<int64_t> high{0};
        char padding[40];
    };
    static_assert(sizeof(Stripe) == 64, "one stripe per cache line");

    uint64_t Sum(std::atomic<int64_t> Stripe::*field) const
    {
        int64_t total = 0;
        for (const Stripe& stripe : m_Stripes)
            total += (stripe.*field).load(std::memory_order_relaxed);
        return total < 0 ? 0 : uint64_t(total);
    }

    void UpdatePeak()
    {
        uint64_t used = Used();
        uint64_t peak = m_Peak.load(std::memory_order_relaxed);
        while (used > peak && !m_Peak.compare_exchange_weak(peak, used, std::memory_order_relaxed))
        {
        }
    }

    Stripe m_Stripes[kThreadSlots + 1];
    std::atomic<uint64_t> m_Peak{0};
};

// A count of events (allocations) made by all threads, striped like the
// statistics above: a thread adds to its own slot with a plain load and
// store. Read by summing.
class EventCounter
{
public:
    void Increment() { IncrementInSlot(AllocatorStatistics::ThreadSlot()); }
    void IncrementInSlot(int32_t slot)
    {
        std::atomic<uint64_t>& count = m_Stripes[slot].count;
        if (slot < AllocatorStatistics::kThreadSlots)
            count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        else
            count.fetch_add(1, std::memory_order_relaxed);
    }
    uint64_t Total() const
    {
        uint64_t total = 0;
        for (const Stripe& stripe : m_Stripes)
            total += stripe.count.load(std::memory_order_relaxed);
        return total;
    }

private:
    struct alignas(64) Stripe
    {
        std::atomic<uint64_t> count{0};
    };
    Stripe m_Stripes[AllocatorStatistics::kThreadSlots + 1];
};
