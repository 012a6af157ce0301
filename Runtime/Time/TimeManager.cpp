#include "Runtime/Time/TimeManager.h"

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Time/TimeSinceStartup.h"

IMPLEMENT_OBJECT_CLASS(TimeManager, false)

namespace
{
constexpr float kDefaultFixedTimestep = 0.02f;
constexpr float kDefaultMaximumTimestep = 1.0f / 3.0f;
constexpr float kMinimumFixedTimestep = 0.0001f;
constexpr float kMaximumFixedTimestep = 10.0f;
constexpr float kMaximumTimeScale = 100.0f;
// The first frame after a reset (or a pause) advances by this much x scale.
constexpr double kStartUpDeltaTime = 0.02;
// Below this much real time a frame still advances (time never stands still).
constexpr double kMinimumDeltaTime = 0.00001;
constexpr float kSmoothingStep = 0.2f;
}

TimeManager::TimeManager(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode), m_FixedTime(), m_DynamicTime(), m_ActiveTime(),
      m_FirstFrameAfterReset(true), m_FirstStepAfterReset(true), m_FirstFixedFrameAfterReset(true), m_FrameCount(0),
      m_RenderFrameCount(0), m_ZeroTime(0), m_StartTime(0), m_LevelLoadOffset(0), m_RealtimeStartOfFrame(0),
      m_UnscaledDeltaTime(0), m_UseFixedTimeStep(false), m_TimeScale(1.0f), m_MaximumTimestep(kDefaultMaximumTimestep)
{
    m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    ResetTime(IsWorldPlaying());
}

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    m_TimeScale = 1.0f;
    m_MaximumTimestep = kDefaultMaximumTimestep;
}

void TimeManager::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN fails both comparisons of a plain clamp: it becomes the default.
    float& fixed = m_FixedTime.m_DeltaTime;
    if (!(fixed >= kMinimumFixedTimestep))
        fixed = std::isnan(fixed) ? kDefaultFixedTimestep : kMinimumFixedTimestep;
    else if (fixed > kMaximumFixedTimestep)
        fixed = kMaximumFixedTimestep;
    if (!(m_MaximumTimestep >= fixed))
        m_MaximumTimestep = fixed;
    // A stored scale is held to what SetTimeScale accepts.
    if (std::isnan(m_TimeScale))
        m_TimeScale = 1.0f;
    else if (m_TimeScale < 0.0f)
        m_TimeScale = 0.0f;
    else if (m_TimeScale > kMaximumTimeScale)
        m_TimeScale = kMaximumTimeScale;
}

void TimeManager::ResetTime(bool worldPlaying)
{
    m_FixedTime.m_CurFrameTime = m_FixedTime.m_LastFrameTime = 0.0;

    m_DynamicTime.m_CurFrameTime = m_DynamicTime.m_LastFrameTime = 0.0;
    m_DynamicTime.m_DeltaTime = worldPlaying ? float(kStartUpDeltaTime) : 0.0f;
    m_DynamicTime.m_SmoothDeltaTime = 0.0f;
    m_DynamicTime.m_SmoothingWeight = 0.0f;
    m_DynamicTime.m_InvDeltaTime = worldPlaying ? float(1.0 / kStartUpDeltaTime) : 0.0f;

    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
    m_ActiveTime = m_DynamicTime;

    m_FirstFrameAfterReset = true;
    m_FirstStepAfterReset = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;

    m_ZeroTime = m_StartTime = GetTimeSinceStartup();
    m_RealtimeStartOfFrame = 0.0;
    m_UnscaledDeltaTime = 0.0;
    m_LevelLoadOffset = 0.0;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;

    const double now = GetTimeSinceStartup();
    const double realtime = now - m_StartTime;
    m_UnscaledDeltaTime = realtime - m_RealtimeStartOfFrame;
    m_RealtimeStartOfFrame = realtime;

    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }

    TimeHolder& frame = m_DynamicTime;
    double time;
    if (m_FirstStepAfterReset)
        time = frame.m_CurFrameTime + m_TimeScale * kStartUpDeltaTime;
    else
    {
        const double elapsed = (now - m_ZeroTime) - frame.m_CurFrameTime;
        if (elapsed > m_MaximumTimestep)
            time = frame.m_CurFrameTime + double(m_MaximumTimestep) * m_TimeScale;
        else if (elapsed < kMinimumDeltaTime)
            time = frame.m_CurFrameTime + m_TimeScale * kMinimumDeltaTime;
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            time = now - m_ZeroTime;
        else
            time = frame.m_CurFrameTime + double(m_TimeScale * float(elapsed));
    }

    frame.m_LastFrameTime = frame.m_CurFrameTime;
    frame.m_CurFrameTime = time;
    frame.m_DeltaTime = float(time - frame.m_LastFrameTime);
    frame.m_InvDeltaTime = frame.m_DeltaTime > kMinimumDeltaTime ? 1.0f / frame.m_DeltaTime : 1.0f;

    frame.m_SmoothingWeight = frame.m_SmoothingWeight * (1.0f - kSmoothingStep) + kSmoothingStep;
    const float share = kSmoothingStep / frame.m_SmoothingWeight;
    frame.m_SmoothDeltaTime = (1.0f - share) * frame.m_SmoothDeltaTime + share * frame.m_DeltaTime;

    m_ActiveTime = frame;
    // Real time lost to the clamp or the scale is forgotten: the next frame
    // measures from now.
    m_ZeroTime = now - time;

    if (m_FirstStepAfterReset)
    {
        m_FirstStepAfterReset = false;
        frame.m_SmoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.m_CurFrameTime + m_FixedTime.m_DeltaTime;
    if (next > m_DynamicTime.m_CurFrameTime)
    {
        if (!m_FirstFixedFrameAfterReset)
        {
            m_ActiveTime = m_DynamicTime;
            m_UseFixedTimeStep = false;
            return false;
        }
        m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
    }
    else
    {
        m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
        if (!m_FirstFixedFrameAfterReset)
            m_FixedTime.m_CurFrameTime = next;
    }
    m_ActiveTime = m_FixedTime;
    m_UseFixedTimeStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::SetTimeScale(float scale)
{
    if (scale >= 0.0f && scale <= kMaximumTimeScale)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

void TimeManager::SetFixedDeltaTime(float fixedDelta)
{
    m_FixedTime.m_DeltaTime = fixedDelta;
    CheckConsistency();
    AwakeFromLoad(kDefaultAwakeFromLoad);
}

void TimeManager::OnLevelLoaded()
{
    m_LevelLoadOffset = -m_DynamicTime.m_CurFrameTime;
    m_FirstFrameAfterReset = true;
    m_FirstStepAfterReset = true;
}

double TimeManager::GetRealtimeSinceStartup() const { return GetTimeSinceStartup() - m_StartTime; }

TimeManager& GetTimeManager() { return *GetTimeManagerPtr(); }

TimeManager* GetTimeManagerPtr()
{
    return dynamic_object_cast<TimeManager>(GetManagerFromContext(ManagerContext::kTimeManager));
}
