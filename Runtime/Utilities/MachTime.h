#pragma once
// The system's monotonic tick counter and its conversion to nanoseconds:
// the one monotonic clock of the engine (the host clock of the time manager,
// the time slicing of asset loading and unloading, the player loop's phase
// timings, the graphics device). Ticks here are CLOCK_MONOTONIC nanoseconds, so the
// timebase is 1/1; the conversion still reads the timebase once and
// applies it, as code written against ticks expects.
//
// Threads: any thread. The timebase is read once; concurrent first calls
// store the same values.

#include <cstdint>

struct MachTimebase
{
    uint32_t numerator;
    uint32_t denominator;
};

// The current tick count.
uint64_t GetMachAbsoluteTime();
// The system's timebase: nanoseconds = ticks x numerator / denominator.
MachTimebase QueryMachTimebase();
// ticks x numerator / denominator (without overflow of the product), 0 when
// the denominator is 0.
uint64_t MachTimeToNanoseconds(uint64_t ticks);

// The clock in nanoseconds (any thread).
inline uint64_t GetMonotonicNanoseconds()
{
    return MachTimeToNanoseconds(GetMachAbsoluteTime());
}
