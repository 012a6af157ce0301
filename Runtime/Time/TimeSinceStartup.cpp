#include "Runtime/Time/TimeSinceStartup.h"

#include <atomic>

#include "Runtime/Utilities/MachTime.h"

namespace
{
std::atomic<TimeSinceStartupSource> s_Source{nullptr};

double MonotonicSeconds()
{
    return double(GetMonotonicNanoseconds()) * 1e-9;
}

double MonotonicSinceFirstCall()
{
    static const double s_Start = MonotonicSeconds();
    return MonotonicSeconds() - s_Start;
}
}

double GetTimeSinceStartup()
{
    TimeSinceStartupSource source = s_Source.load(std::memory_order_acquire);
    return source != nullptr ? source() : MonotonicSinceFirstCall();
}

void SetTimeSinceStartupSource(TimeSinceStartupSource source) { s_Source.store(source, std::memory_order_release); }
