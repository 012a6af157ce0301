#include "PreloadTestSupport.h"

#include "Runtime/Time/TimeSinceStartup.h"

namespace preloadtest
{
namespace
{
// Only the main thread reads the clock in these tests.
double gFakeNowSeconds = 0.0;
double FakeClock()
{
    return gFakeNowSeconds;
}
}

void AdvanceFakeClock(double milliseconds)
{
    gFakeNowSeconds += milliseconds / 1000.0;
}

void InstallFakeClock()
{
    SetTimeSinceStartupSource(FakeClock);
}

void RemoveFakeClock()
{
    SetTimeSinceStartupSource(nullptr);
}
}
