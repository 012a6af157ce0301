#pragma once
// TimeManager (class 5, manager-context slot 7): the game clock.
//
// Once per frame the player loop calls Update, which advances the frame time
// from the host clock (GetTimeSinceStartup), clamped by the maximum allowed
// timestep and scaled by the time scale; the fixed-step loop then calls
// StepFixedTime until it answers false. Readers take the active time: the
// fixed time while a fixed step runs, the frame time otherwise.
//
// Stored settings: "Fixed Timestep", "Maximum Allowed Timestep" and
// "m_TimeScale" (three floats, no version, no alignment).
//
// Main thread only, except GetRealtimeSinceStartup (a pure computation over
// the start time, callable from any thread). Nothing here allocates.

#include "Runtime/BaseClasses/GameManager.h"

class TimeManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager, kClassTimeManager)
public:
    // One clock: current and previous time (seconds), their difference, a
    // smoothed difference with its weight and the inverse difference.
    struct TimeHolder
    {
        double m_CurFrameTime;
        double m_LastFrameTime;
        float m_DeltaTime;
        float m_SmoothDeltaTime;
        float m_SmoothingWeight;
        float m_InvDeltaTime;
    };

    TimeManager(int32_t memoryLabel, int32_t creationMode);

    void AwakeFromLoad(int32_t awakeMode) override;
    // Fixed timestep into [0.0001, 10]; the maximum allowed timestep raised
    // to the fixed timestep when smaller.
    void CheckConsistency() override;
    void Reset() override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // One frame advance (the player loop's first step).
    virtual void Update();

    // Back to time 0; worldPlaying makes the first frame report 0.02 s.
    void ResetTime(bool worldPlaying);
    // True while a fixed step is due; makes the fixed time active for it.
    bool StepFixedTime();
    // 0 <= scale <= 100, else logs "Time.timeScale is out of range. Needs to
    // be between 0 and 100." and keeps the old value.
    void SetTimeScale(float scale);
    // A scene load was integrated: time since level load restarts at 0.
    void OnLevelLoaded();
    // The next advance is the nominal 0.02 s x time scale (pause changes).
    void RequestFirstStepAfterReset() { m_FirstStepAfterReset = true; }

    double GetRealtimeSinceStartup() const;

    // The script-visible readers.
    double GetCurTime() const { return m_ActiveTime.m_CurFrameTime; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
    double GetRealtimeSinceStartupAtFrameStart() const { return m_RealtimeStartOfFrame; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    float GetTimeScale() const { return m_TimeScale; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.m_CurFrameTime + m_LevelLoadOffset; }
    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    void SetFixedDeltaTime(float fixedDelta);
    float GetMaximumTimestep() const { return m_MaximumTimestep; }
    void SetMaximumTimestep(float maximumTimestep) { m_MaximumTimestep = maximumTimestep; }
    bool IsUsingFixedTimeStep() const { return m_UseFixedTimeStep; }

    const TimeHolder& GetFixedTime() const { return m_FixedTime; }
    const TimeHolder& GetFrameTime() const { return m_DynamicTime; }
    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }

private:
    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrameAfterReset;
    bool m_FirstStepAfterReset;
    bool m_FirstFixedFrameAfterReset;
    int32_t m_FrameCount;
    int32_t m_RenderFrameCount;
    double m_ZeroTime;
    double m_StartTime;
    double m_LevelLoadOffset;
    double m_RealtimeStartOfFrame;
    double m_UnscaledDeltaTime;
    bool m_UseFixedTimeStep;
    float m_TimeScale;
    float m_MaximumTimestep;
};

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
}

// The manager of context slot 7 (present after the global managers load).
TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();
