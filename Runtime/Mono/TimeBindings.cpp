// The native side of TavixEngine.Time: the time manager's values as scripts
// read them. Game time and its step come from the active time state (the
// fixed step's while FixedUpdate runs); the unscaled values are the real
// clock sampled at the start of the frame; realtimeSinceStartup reads the
// clock now. Without a time manager every value is 0 and setting the scale
// does nothing.
#include "Runtime/Time/TimeManager.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

float Time_get_time()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetCurTime()) : 0.0f;
}

float Time_get_deltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float Time_get_unscaledTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetRealtimeSinceStartupAtFrameStart()) : 0.0f;
}

float Time_get_unscaledDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetUnscaledDeltaTime()) : 0.0f;
}

float Time_get_timeScale()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetTimeScale() : 0.0f;
}

// Outside 0..100 (or not a number) the manager logs its error and keeps the scale.
void Time_set_timeScale(float value)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetTimeScale(value);
}

int32_t Time_get_frameCount()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

float Time_get_realtimeSinceStartup()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetRealtimeSinceStartup()) : 0.0f;
}
