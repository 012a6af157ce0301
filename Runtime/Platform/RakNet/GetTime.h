#pragma once
// The layer's clock and sleep.
//
// GetTime is the system's monotonic clock in milliseconds: the same clock
// for every process on a machine, so timestamps of peers on one machine
// compare without correction.
//
// Threads: any thread.

#include <cstdint>

namespace RakNet
{
typedef uint64_t Time;

Time GetTime();
// Sleeps the calling thread; 0 yields it once.
void RakSleep(uint32_t milliseconds);
} // namespace RakNet
