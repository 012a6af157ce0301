/*
 * Drives the player's pause state through its transitions and checks what each one calls, and in
 * which order. The fixture puts recording fakes in place of the audio module, the timing and
 * cursor services and the pause event, and all of them append to one string. A test sets a state,
 * then compares both the state read back and that string. The pause state and the hooks are
 * global, so set-up and tear-down both return to the running state.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// Everything pause handling touches, as one trace.
std::string s_Trace;

class TraceAudio : public IAudio
{
public:
    void SetPause(bool paused) override { s_Trace += paused ? "audio-pause " : "audio-resume "; }
};

void RestartTiming() { s_Trace += "time "; }
void ReleaseCursor() { s_Trace += "cursor "; }
void OnPause(bool paused) { s_Trace += paused ? "event-paused " : "event-resumed "; }

class PlayerPauseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetIAudio(&audio);
        Seam<PlayerPauseServices>() = PlayerPauseServices{&RestartTiming, &ReleaseCursor};
        GlobalCallbacks::Get().playerPause.Register(&OnPause);
        buildSettings = Object::Produce(kClassBuildSettings, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, buildSettings);
        // Starts from running whatever the state was before; the trace is cleared afterwards so
        // that set-up calls do not count.
        SetPlayerPause(kPlayerRunning);
        s_Trace.clear();
    }
    void TearDown() override
    {
        // Has to come before the build settings leave their slot, since a state change is ignored
        // without them. The slot is then emptied before the object is destroyed, so it does not
        // point at a dead object.
        SetPlayerPause(kPlayerRunning);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
        Object::DestroySingleObject(buildSettings);
        GlobalCallbacks::Get().playerPause.Unregister(&OnPause);
        Seam<PlayerPauseServices>() = PlayerPauseServices{};
        SetIAudio(nullptr);
    }
    TraceAudio audio;
    Object* buildSettings = nullptr;
};

TEST_F(PlayerPauseTest, Transitions)
{
    // Each row starts from the state the row before it left, so the order of rows matters. An
    // empty trace means the request must call nothing at all.
    struct Step { int32_t state; bool sendEvents; int32_t after; const char* trace; };
    const Step steps[] = {
        {1, true, 1, "audio-pause time "},                       // no event for plain pause
        {0, true, 0, "audio-resume time event-resumed "},
        {2, true, 2, "audio-pause time cursor event-paused "},
        {2, true, 2, ""},                                        // twice: once
        {1, true, 2, ""},                                        // the shell's pause wins
        {0, false, 0, "audio-resume time "},                     // events not asked for
        {0, true, 0, ""},
    };
    for (const Step& step : steps)
    {
        s_Trace.clear();
        SetPlayerPause(step.state, step.sendEvents);
        EXPECT_EQ(GetPlayerPause(), step.after) << step.state;
        EXPECT_EQ(s_Trace, step.trace) << step.state;
    }
}

TEST_F(PlayerPauseTest, NothingChangesBeforeTheBuildSettingsExist)
{
    // Only the slot is emptied; the fixture still holds the object and destroys it in TearDown.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    SetPlayerPause(kPlayerPausedByShell);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_EQ(s_Trace, "");
}

TEST_F(PlayerPauseTest, WorksWithoutAudioModule)
{
    // Without audio the timing restart still runs, and a plain pause sends no event, so "time " is
    // the whole trace.
    SetIAudio(nullptr);
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_EQ(s_Trace, "time ");
}
}
