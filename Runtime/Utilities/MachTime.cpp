/*
 * Reads the monotonic clock as a nanosecond count and scales ticks to nanoseconds by a fraction
 * cached in one atomic word.
 */
#include "Runtime/Utilities/MachTime.h"

#include <atomic>
#include <ctime>

namespace
{
// Both halves in one word, so a reader never sees half a timebase; 0 means
// not read yet.
std::atomic<uint64_t> s_Timebase{0};
}

uint64_t GetMachAbsoluteTime()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

MachTimebase QueryMachTimebase()
{
    return MachTimebase{1, 1};
}

uint64_t MachTimeToNanoseconds(uint64_t ticks)
{
    uint64_t packed = s_Timebase.load(std::memory_order_relaxed);
    if (packed == 0)
    {
        const MachTimebase timebase = QueryMachTimebase();
        // 1/1 packs to 0x0000000100000001, which differs from the 0 that means unread.
        packed = (uint64_t(timebase.numerator) << 32) | timebase.denominator;
        // Threads racing here store the same value, so relaxed order is enough.
        s_Timebase.store(packed, std::memory_order_relaxed);
    }
    const uint32_t numerator = uint32_t(packed >> 32);
    const uint32_t denominator = uint32_t(packed);
    if (denominator == 0)
        return 0;
    // The 128-bit product cannot overflow before the division.
    return uint64_t((unsigned __int128)ticks * numerator / denominator);
}
