#include "Runtime/Allocator/AllocatorStatistics.h"

namespace AllocatorStatisticsDetail
{
thread_local constinit int32_t t_Slot = -1;
}

using AllocatorStatisticsDetail::t_Slot;

namespace
{
// Bit i set: slot i belongs to a live thread. Constant-initialised.
std::atomic<uint32_t> s_TakenSlots{0};

struct SlotOwner
{
    int32_t slot = -1;
    ~SlotOwner()
    {
        // The stripes keep their values: the next owner carries on from them.
        // Frees made later by this thread's other clean-ups use the shared
        // stripe.
        t_Slot = AllocatorStatistics::kThreadSlots;
        if (slot >= 0 && slot < AllocatorStatistics::kThreadSlots)
            s_TakenSlots.fetch_and(~(1u << slot), std::memory_order_release);
    }
};

int32_t ClaimSlot()
{
    uint32_t taken = s_TakenSlots.load(std::memory_order_relaxed);
    for (;;)
    {
        uint32_t freeSlots = ~taken & ((1u << AllocatorStatistics::kThreadSlots) - 1);
        if (freeSlots == 0)
            return AllocatorStatistics::kThreadSlots;
        int32_t slot = __builtin_ctz(freeSlots);
        if (s_TakenSlots.compare_exchange_weak(taken, taken | (1u << slot), std::memory_order_acquire,
                                               std::memory_order_relaxed))
            return slot;
    }
}
}

int32_t AllocatorStatisticsDetail::ClaimThreadSlot()
{
    // First use on this thread: claim a slot and give it back at thread end.
    thread_local SlotOwner owner;
    owner.slot = ClaimSlot();
    t_Slot = owner.slot;
    return t_Slot;
}
