/*
 * Drives PlayerLoop() one frame at a time on a clock the tests move by hand, and checks which
 * steps run, in what order and under what conditions. Recorders placed in the loop's hook, service
 * and device tables append names to one shared trace, which a test compares or counts after a
 * frame. The tables, the clock source and the trace are global, so the fixture clears the trace
 * before a test body and puts empty tables back after it. Tests of a lost device flip shared flags
 * that the recording device hooks read and, on a recovery attempt, write.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Threads/MessageLoop.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "tests/Player/PlayerTestSupport.h"

// The function-local static is built on the first call, so a recorder can write to it whatever the
// order in which globals are set up.
std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}

namespace
{
// Seconds, moved only by SetUp and Frame. The time a test really takes therefore never changes how
// many fixed steps fall due.
double s_LoopNow = 0.0;
double LoopFakeClock() { return s_LoopNow; }

// Device state the tests switch, and what the device saw during present.
bool s_DeviceUsable = true;
// The outcome of the next recovery attempt; the attemptRecovery hook also copies it into
// s_DeviceUsable.
bool s_RecoverySucceeds = false;
// Starts at -1, a count no frame produces. SetUp does not reset it, so it says something only
// after a frame that presented.
int32_t s_FixedStepsAtPresent = -1;
uint64_t s_FixedUpdateTicksAtPresent = 0;

// The number is a template argument, so each N is a plain function of its own with no state to
// capture: HookRecorder<2> records "h2", and DisplayHookRecorder<13> called for display 0 records
// "h13:0".
template<int N> void HookRecorder() { Record("h" + std::to_string(N)); }
template<int N> void DisplayHookRecorder(int32_t display) { Record("h" + std::to_string(N) + ":" + std::to_string(display)); }

// SetPause leaves no entry, so the trace shows only the three calls that belong to the frame's
// steps.
class TraceAudio : public IAudio
{
public:
    void SetPause(bool) override {}
    void FixedUpdate() override { Record("audioFixed"); }
    void Update() override { Record("audioUpdate"); }
    void EndOfFrame() override { Record("audioEnd"); }
};

// The lambda captures nothing, so the name must be usable without a capture, as a string literal
// is.
#define RECORD(name) [] { Record(name); }

// The numbers given here are the ones the expected lists name, so a changed number has to change
// there too. A test that wants its own function in one hook must assign it after this call, which
// overwrites every slot it lists.
void InstallRecordingHooks()
{
    PlayerLoopHooks& h = GetPlayerLoopHooks();
    h.reserved0 = HookRecorder<0>;
    h.reserved1 = HookRecorder<1>;
    h.PhysicsFixedUpdate = HookRecorder<2>;
    h.PhysicsInterpolation = HookRecorder<3>;
    h.PhysicsZeroTimeScale = HookRecorder<4>;
    h.PhysicsClothUpdate = HookRecorder<5>;
    h.PhysicsBeforeFixedSteps = HookRecorder<6>;
    h.Physics2DInterpolation = HookRecorder<7>;
    h.Physics2DFixedUpdate = HookRecorder<8>;
    h.reserved9 = HookRecorder<9>;
    h.reserved10 = HookRecorder<10>;
    h.CanvasPrepareWorldSpace = HookRecorder<11>;
    h.CanvasPrepareCameraSpace = HookRecorder<12>;
    h.CanvasRenderOverlay = DisplayHookRecorder<13>;
    h.CanvasUpdate = HookRecorder<14>;
    h.CanvasCameraSpaceUpdate = HookRecorder<15>;
    h.CanvasWillRender = HookRecorder<16>;
    h.reserved17 = HookRecorder<17>;
    h.reserved18 = HookRecorder<18>;
    h.TextRenderingFrameUpdate = HookRecorder<19>;
    h.ParticlesBeginUpdateAll = HookRecorder<20>;
    h.ParticlesEndUpdateAll = HookRecorder<21>;
    h.reserved22 = HookRecorder<22>;
    h.DirectorStage2 = HookRecorder<23>;
    h.DirectorStage5 = HookRecorder<24>;
    h.DirectorStage0 = HookRecorder<25>;
    h.DirectorStage3 = HookRecorder<26>;
    h.DirectorStage4 = HookRecorder<27>;
    h.DirectorStage1 = HookRecorder<28>;
    h.DirectorStage6 = HookRecorder<29>;
    h.DirectorFrameBegin = HookRecorder<30>;
    h.DirectorFixedFrameBegin = HookRecorder<31>;
    h.WindUpdate = HookRecorder<32>;
    h.GlobalIlluminationUpdate = HookRecorder<33>;
    h.reserved34 = HookRecorder<34>;
    h.reserved35 = HookRecorder<35>;
    h.reserved36 = HookRecorder<36>;
    h.reserved37 = HookRecorder<37>;
    h.reserved38 = HookRecorder<38>;
    h.reserved39 = HookRecorder<39>;
    h.reserved40 = HookRecorder<40>;
    h.reserved41 = HookRecorder<41>;
    h.IMGUIRenderDisplay = DisplayHookRecorder<42>;
    h.IMGUIProcessEvents = HookRecorder<43>;

    PlayerLoopServices& s = Seam<PlayerLoopServices>();
    s.fixedBehaviourUpdate = RECORD("fixedUpdate");
    s.behaviourUpdate = RECORD("update");
    s.lateBehaviourUpdate = RECORD("lateUpdate");
    // The mask is part of the entry, which keeps the calls with 4, 1, 2 and 32 at different points
    // of the frame apart in the trace.
    s.delayedCallUpdate = [](int32_t mask) { Record("delayed" + std::to_string(mask)); };
    s.updateManagerUpdate = RECORD("updateManager");
    s.sendMouseEvents = [](int32_t mode) { Record("mouseEvents" + std::to_string(mode)); };
    s.notifyInvisibleRenderers = RECORD("visibility");
    s.collectTempRenderTextures = [](int32_t frames) { Record("tempRT" + std::to_string(frames)); };
    s.updateProceduralMaterials = RECORD("procedural");
    s.flushPendingRendererUpdates = RECORD("flushRenderers");
    s.skinMeshRenderers = RECORD("skin");
    s.renderOffscreenCameras = RECORD("offscreen");
    s.renderCamerasForDisplay = [](int32_t display) { Record("cameras" + std::to_string(display)); };
    s.clearIntermediateRenderers = RECORD("clearIntermediate");
    s.processDirtyShaders = RECORD("dirtyShaders");
    // The 7 comes back as "vboFrame7", which shows that the loop hands this result on to
    // setDynamicGeometryFrame.
    s.advanceDynamicGeometryFrame = [] { Record("advanceVBO"); return 7u; };
    s.getScreenSize = [](float& w, float& h) { w = 640.0f; h = 480.0f; return true; };
    s.setMouseInWindow = [](bool inside) { Record(inside ? "mouseInside" : "mouseOutside"); };
    s.applyPendingResolution = RECORD("applyResolution");
    s.deliverApplicationEvents = RECORD("appEvents");
    s.deliverSendMessageQueue = RECORD("sendMessageQueue");
    // With two displays reported, rendering the second one as well would add entries such as
    // "cameras1" and fail the exact comparison.
    s.getDisplayCount = [] { return int32_t(2); };
    s.updateCachedDownloads = RECORD("downloads");
    s.gameCenterInvokeQueuedCallback = RECORD("gameCenter");

    PlayerGfxDeviceHooks& d = Seam<PlayerGfxDeviceHooks>();
    d.isStateUsable = [] { return s_DeviceUsable; };
    // The device flag takes the outcome, so a later isStateUsable in the same frame agrees with
    // what the attempt returned.
    d.attemptRecovery = [] { Record("recover"); s_DeviceUsable = s_RecoverySucceeds; return s_RecoverySucceeds; };
    d.isInsideFrame = [] { return false; };
    d.beginFrame = RECORD("beginFrame");
    d.endFrame = RECORD("endFrame");
    // Copies the sums while the frame is being presented, because the loop has zeroed them by the
    // time Frame returns.
    d.presentFrame = [] {
        Record("present");
        s_FixedStepsAtPresent = GetPlayerLoopTimings().fixedStepCount;
        s_FixedUpdateTicksAtPresent = GetPlayerLoopTimings().fixedBehaviourUpdate;
    };
    d.setInvertProjection = [](bool invert) { Record(invert ? "invert1" : "invert0"); };
    d.setActiveDisplay = [](int32_t display) { Record("activeDisplay" + std::to_string(display)); };
    d.setBackBufferActive = RECORD("backBuffer");
    d.finishRendering = RECORD("finishRendering");
    // Returns 3 so that the restore can be told from the temporary value: the trace must read
    // "getSwitch", "setSwitch0", the GUI hook, then "setSwitch3".
    d.getPerDrawStateSwitch = [] { Record("getSwitch"); return int32_t(3); };
    d.setPerDrawStateSwitch = [](int32_t value) { Record("setSwitch" + std::to_string(value)); };
    d.setDynamicGeometryFrame = [](uint32_t frame) { Record("vboFrame" + std::to_string(frame)); };
    d.resetFrameStats = RECORD("resetStats");
    d.asyncUploadTimeSlice = RECORD("upload");
}

// The loop over a time manager on a clock the test drives, with the frames
// of the reset already behind it (time 0.02 s, no fixed step pending).
class PlayerLoopTest : public testing::Test
{
protected:
    // The clock source goes in before ResetTime, so the reset and both frames read the fake clock.
    // Clearing the trace comes last, so that a test sees only its own frames.
    void SetUp() override
    {
        s_LoopNow = 100.0;
        s_DeviceUsable = true;
        s_RecoverySucceeds = false;
        SetTimeSinceStartupSource(&LoopFakeClock);
        time->ResetTime(true);
        Frame(0.016);
        Frame(0.016);
        Trace().clear();
    }
    void TearDown() override
    {
        GetPlayerLoopHooks() = PlayerLoopHooks();
        Seam<PlayerLoopServices>() = PlayerLoopServices();
        Seam<PlayerGfxDeviceHooks>() = PlayerGfxDeviceHooks();
        // The audio object lives on the stack of the test body and is already gone here, so the
        // global pointer must be dropped before another frame runs.
        SetIAudio(nullptr);
        SetTimeSinceStartupSource(nullptr);
        Trace().clear();
    }
    // The clock moves before the loop runs, so the seconds passed in are the advance this very
    // frame sees.
    void Frame(double seconds)
    {
        s_LoopNow += seconds;
        PlayerLoop();
    }

    // As fixture members both managers exist before SetUp runs and are destroyed after TearDown,
    // so the loop finds them in their slots during every frame of a test.
    ManagerInContext<TimeManager> time{ManagerContext::kTimeManager};
    ManagerInContext<InputManager> input{ManagerContext::kInputManager};
};

// One fixed step as the loop runs it; the first of a frame also runs hook 6.
std::vector<std::string> FixedStep(bool first)
{
    std::vector<std::string> step = {"h31"};
    if (first)
        step.push_back("h6");
    // A first step has 11 entries and a later one 10. "h10" also runs once after the fixed steps,
    // so counting it would not give the number of steps; "h31" and "fixedUpdate" do.
    for (const char* name : {"audioFixed", "fixedUpdate", "h25", "h10", "h37", "h2", "h8", "h28", "delayed1"})
        step.push_back(name);
    return step;
}

// Compares the whole trace, so a step that is added, dropped, repeated or moved makes this test
// fail and the lists below have to follow.
TEST_F(PlayerLoopTest, OneFrameRunsEveryStepInOrderWithFixedStepsRepeatedWhileDue)
{
    TraceAudio audio;
    SetIAudio(&audio);
    InstallRecordingHooks();
    ManagerInContext<BuildSettings> build(ManagerContext::kBuildSettings);
    build->usesOnMouseEvents = true;
    // Queued before the frame but run inside it, directly after "appEvents".
    PostToMainThread([] { Record("mainThreadMessage"); });

    Frame(0.05);  // two fixed steps are due (0.04 and 0.06)

    std::vector<std::string> expected = {
        "upload", "h18", "h17", "h39", "h34", "h35", "mouseInside", "downloads", "visibility",
        "tempRT15", "h19", "h14", "delayed4", "appEvents", "mainThreadMessage", "h30"};
    // The frame takes the time from 0.02 s to 0.07 s, past the steps at 0.04 and 0.06 but short of
    // 0.08, hence two passes. Only the first contains "h6".
    for (bool first : {true, false})
    {
        std::vector<std::string> step = FixedStep(first);
        expected.insert(expected.end(), step.begin(), step.end());
    }
    // "h14" already ran near the start of the frame and runs again here, and "delayed2" occurs
    // twice in this list, so a search for either name finds only its first place.
    const std::vector<std::string> rest = {
        "h3", "h7", "h43", "mouseEvents1", "h0", "h32", "update", "h23", "delayed2", "h1", "h26", "h10", "h27",
        "h36", "h20", "lateUpdate", "h38", "h40", "h24", "delayed2", "h14", "h15", "h16", "audioUpdate", "h22",
        "h5", "h21", "procedural", "flushRenderers", "h33", "skin", "sendMessageQueue", "updateManager",
        "audioEnd", "h29", "h11", "h12",
        // rendering: only display 0 of 2, the GUI layer with the switch saved and restored
        "offscreen", "backBuffer", "beginFrame", "activeDisplay0", "cameras0", "h13:0", "getSwitch",
        "setSwitch0", "h42:0", "setSwitch3", "finishRendering", "backBuffer", "delayed32", "h41", "endFrame",
        "invert0", "present",
        // end of frame
        "clearIntermediate", "applyResolution", "dirtyShaders", "gameCenter", "advanceVBO", "vboFrame7",
        "resetStats"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(expected, Trace());
    EXPECT_FALSE(IsInsidePlayerLoop());

    // The device saw this frame's sums when presenting; afterwards only the
    // rendering time is left.
    EXPECT_EQ(2, s_FixedStepsAtPresent);
    // The fake clock stands still inside a frame, so this sum cannot be a difference of its
    // readings; the timings need another tick source.
    EXPECT_GT(s_FixedUpdateTicksAtPresent, 0u);
    const PlayerLoopTimings& timings = GetPlayerLoopTimings();
    EXPECT_EQ(0, timings.fixedStepCount);
    // Tick counts are added up here, so a single one that was not cleared shows in the total.
    EXPECT_EQ(0u, timings.fixedBehaviourUpdate + timings.fixedPhysicsUpdate + timings.behaviourUpdate +
                      timings.delayedCalls + timings.skinnedMeshes + timings.directorStages);
    EXPECT_GT(timings.renderingAndPresent, 0u);
}

// Nothing is installed, so each step has to cope with an empty entry. The empty trace also shows
// that no recorder of an earlier test was left behind.
TEST_F(PlayerLoopTest, EmptyHooksAndServicesAreSkippedAndTimeStillAdvances)
{
    const int32_t frames = time->GetFrameCount();
    const double before = time->GetCurTime();
    Frame(0.05);
    EXPECT_EQ(frames + 1, time->GetFrameCount());
    EXPECT_GT(time->GetCurTime(), before);
    EXPECT_TRUE(Trace().empty());
}

TEST_F(PlayerLoopTest, ZeroTimeScaleRunsNoFixedStepAndCallsTheZeroTimeScaleHook)
{
    InstallRecordingHooks();
    // Set only now, after the frames of SetUp have run at the normal scale.
    time->SetTimeScale(0.0f);
    Frame(0.05);
    const std::vector<std::string>& trace = Trace();
    auto count = [&](const char* step) { return std::count(trace.begin(), trace.end(), step); };
    EXPECT_EQ(1, count("h4"));
    EXPECT_EQ(0, count("fixedUpdate"));
    // "h31" opens every fixed step, so a count of zero means that no step was even begun, while
    // the once-per-frame steps below still run.
    EXPECT_EQ(0, count("h31"));
    EXPECT_EQ(1, count("update"));
    EXPECT_EQ(1, count("lateUpdate"));
    EXPECT_EQ(1, count("present"));
}

TEST_F(PlayerLoopTest, LongStallRunsOnlyTheStepsOfTheClampedAdvance)
{
    Seam<PlayerLoopServices>().fixedBehaviourUpdate = RECORD("fixedUpdate");
    Frame(5.0);  // clamped to the maximum allowed timestep of 1/3 s
    const std::vector<std::string>& trace = Trace();
    // The time goes from 0.02 s to about 0.353 s, so the steps at 0.04, 0.06 and so on up to 0.34
    // are due, which makes 16. Without the clamp, 5 s would bring about 250.
    EXPECT_EQ(16, std::count(trace.begin(), trace.end(), "fixedUpdate"));
}

TEST_F(PlayerLoopTest, RecursiveCallIsRefusedAfterTheTimeUpdateAndTheOuterFrameGoesOn)
{
    InstallRecordingHooks();
    // Replaces recorder 32 in the middle of the frame, so the outer call still has most of its
    // steps ahead when the inner one returns.
    GetPlayerLoopHooks().WindUpdate = [] {
        Record("wind");
        PlayerLoop();
        Record("windDone");
    };
    LogCapture log;
    Frame(0.016);

    const std::vector<std::string>& trace = Trace();
    auto wind = std::find(trace.begin(), trace.end(), "wind");
    // Has to stop the test before the range below is built, since stepping past end() is
    // undefined.
    ASSERT_NE(wind, trace.end());
    // The inner call ran steps 1-3 only.
    const std::vector<std::string> inner(wind + 1, wind + 5);
    EXPECT_EQ((std::vector<std::string>{"upload", "h18", "h17", "windDone"}), inner);
    // The refused inner call must not end the outer frame, whose last entry is still reached.
    EXPECT_EQ("resetStats", trace.back());
    EXPECT_EQ(1, log.CountMessages("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                           "recursively. Please contact Customer Support with a sample project so that we can "
                           "reproduce the problem and troubleshoot it."));
    EXPECT_FALSE(IsInsidePlayerLoop());
}

TEST_F(PlayerLoopTest, LostDeviceAtFrameStartSkipsTheFrameAfterTheGuard)
{
    InstallRecordingHooks();
    s_DeviceUsable = false;
    LogCapture log;
    const int32_t frames = time->GetFrameCount();
    Frame(0.016);
    EXPECT_EQ((std::vector<std::string>{"upload", "h18", "h17", "h39", "recover"}), Trace());
    EXPECT_EQ(1, log.CountMessages("Skipped frame because GfxDevice is in invalid state (device lost)"));
    // The skipped frame is counted all the same, because the time update comes before the device
    // check.
    EXPECT_EQ(frames + 1, time->GetFrameCount());
    EXPECT_FALSE(IsInsidePlayerLoop());

    // A recovered device runs the whole frame.
    Trace().clear();
    // s_DeviceUsable is still false from the failed attempt, so this frame also starts with a
    // recovery, which now sets it to true and lets the loop go on.
    s_RecoverySucceeds = true;
    Frame(0.016);
    EXPECT_EQ("resetStats", Trace().back());
}

TEST_F(PlayerLoopTest, LostDeviceAtRenderTimeSkipsRenderingButFinishesTheFrame)
{
    InstallRecordingHooks();
    // This hook runs after the check at the start of the frame and before rendering, so only the
    // later check can notice the loss.
    GetPlayerLoopHooks().GlobalIlluminationUpdate = [] { s_DeviceUsable = false; };
    LogCapture log;
    Frame(0.016);

    const std::vector<std::string>& trace = Trace();
    // The replaced hook records nothing, so "flushRenderers" is the last entry before the device
    // is lost.
    auto gi = std::find(trace.begin(), trace.end(), "flushRenderers");
    ASSERT_NE(gi, trace.end());
    const std::vector<std::string> tail(gi + 1, trace.end());
    // Compared with a full frame, "skin", "h29" and the drawing from "offscreen" to
    // "finishRendering" are missing, while "endFrame" and "present" still run. "audioEnd" is
    // absent only because this test sets no audio object.
    const std::vector<std::string> expected = {
        "sendMessageQueue", "updateManager", "h11", "h12", "recover", "delayed32", "h41", "endFrame", "invert0",
        "present", "clearIntermediate", "applyResolution", "dirtyShaders", "gameCenter", "advanceVBO",
        "vboFrame7", "resetStats"};
    EXPECT_EQ(expected, tail);
    EXPECT_EQ(1, log.CountMessages("Skipped rendering frame because GfxDevice is in invalid state (device lost)"));
}

TEST_F(PlayerLoopTest, InputResetRequestedDuringTheFrameResetsAtItsEnd)
{
    input->SetKeyState(97, true);
    // Requested before the frame: kept for a later frame, no reset now.
    input->SetResetRequested(true);
    Frame(0.016);
    EXPECT_TRUE(input->GetKey(97));

    // Requested during the frame: the input is reset at its end.
    input->SetResetRequested(false);
    // The flag is clear when the frame starts and set when it ends. That change triggers the
    // reset, not the flag alone: the frame before ended with the flag set and key 97 still down.
    Seam<PlayerLoopServices>().behaviourUpdate = [] { GetInputManager().SetResetRequested(true); };
    Frame(0.016);
    EXPECT_FALSE(input->GetKey(97));
}

TEST(PlayerLoopSettings, TargetFrameRateStartsAtMinusOneAndTellsTheShell)
{
    // Static, so that the lambda can write to it without a capture. This test has no fixture and
    // must itself clear the callback and put back -1, the value it expects at its start.
    static int32_t told = 0;
    EXPECT_EQ(-1, GetTargetFrameRate());
    Seam<PlayerLoopServices>().frameRateChanged = [](int32_t rate) { told = rate; };
    SetTargetFrameRate(30);
    EXPECT_EQ(30, GetTargetFrameRate());
    EXPECT_EQ(30, told);
    Seam<PlayerLoopServices>().frameRateChanged = nullptr;
    SetTargetFrameRate(-1);
}
}
