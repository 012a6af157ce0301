/*
 * Reads the monotonic clock in whole milliseconds and sleeps for a given time.
 */
#include "Runtime/Platform/RakNet/GetTime.h"

#include <cerrno>
#include <sched.h>
#include <time.h>

namespace RakNet
{
Time GetTime()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Time(now.tv_sec) * 1000u + Time(now.tv_nsec) / 1000000u;
}

void RakSleep(uint32_t milliseconds)
{
    if (milliseconds == 0)
    {
        sched_yield();
        return;
    }
    timespec duration{time_t(milliseconds / 1000u), long(milliseconds % 1000u) * 1000000L};
    // A signal cuts nanosleep short and leaves the remaining time in duration, so the loop sleeps
    // only the rest; other errors end it.
    while (nanosleep(&duration, &duration) != 0 && errno == EINTR)
    {
    }
}
} // namespace RakNet
