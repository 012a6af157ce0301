#pragma once
// The host clock every engine timer reads: seconds since the first call,
// from the monotonic clock. Any thread may call it.
//
// Tests (and a host with its own clock) can replace the source; the
// replacement is set at start-up, before other threads read the clock.

typedef double (*TimeSinceStartupSource)();

double GetTimeSinceStartup();
// Null puts the monotonic clock back.
void SetTimeSinceStartupSource(TimeSinceStartupSource source);
