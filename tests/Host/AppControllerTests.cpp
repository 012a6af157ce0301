// The application controller driven without an engine: the engine entries
// are recorders, so each test reads which entries a launch, a tick or a
// life-cycle event called, in order.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/EngineEntries.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/RenderPluginDelegate.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/TavixAppController.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "tests/Support/ConsoleToStandardError.h"

namespace
{
// The recorders are plain functions and lambdas without captures, so what they write and what they
// return is kept at file scope. SetUp puts all of it back to its starting value.
std::string s_Calls;
bool s_Paused = false;
int32_t s_BackgroundBehaviour = 0;
bool s_LoopRequestsQuit = false;
std::vector<int32_t> s_Renderers;
std::string s_Factories;
bool s_MetalDevice = false;

void Record(const char* call)
{
    s_Calls += call;
    s_Calls += ';';
}

// A frame as the engine's: the device's present reaches the shell inside the
// player loop; a quit request cleans up and asks the shell to quit.
bool FakePlayerLoop()
{
    Record("loop");
    // The present comes before the quit check, so a frame that asks to quit is still presented.
    TavixNotifyPresent(TavixFrameStats());
    if (!s_LoopRequestsQuit)
        return false;
    Record("cleanup");
    TavixRequestQuit();
    return true;
}

int32_t FakeAllowedAPIs(int32_t maxCount, int32_t* apis)
{
    // Maps the renderer numbers of the current test with the real mapping; only the source of the
    // numbers is faked.
    return MapGraphicsAPIs(s_Renderers, maxCount, apis);
}

// The entries are matched by position, so their order must follow the members of
// HostEngineEntries. Two entries of the same signature could be swapped and still compile, and the
// journal would then show the wrong names. The target frame rate entry is the real function, so
// rates set by a test take effect. The pause setter and getter share s_Paused.
const HostEngineEntries kRecordingEntries = {
    [](const char*) { Record("application"); return true; },
    [] { Record("graphics"); return true; },
    [] { Record("scene"); },
    &FakePlayerLoop,
    [](bool focus) { Record(focus ? "focus1" : "focus0"); },
    [] { Record("cleanup"); },
    &TavixGetTargetFrameRate,
    [] { Record("input"); },
    [] { Record("preframe"); },
    [](bool paused) { s_Paused = paused; Record(paused ? "pause1" : "pause0"); },
    [] { return s_Paused; },
    [] { Record("resignmessage"); },
    [] { Record("activemessage"); },
    [] { return s_BackgroundBehaviour; },
    &FakeAllowedAPIs,
    [] { return int32_t(1); },
    [] { Record("begin"); },
    [](void*) { Record("displays"); },
};

// Replaces the orientation check with a journal entry, which also marks each tick in the journal.
class RecordingController : public TavixAppController
{
public:
    void checkOrientationRequest() override { Record("orientation"); }
};

// The resets come first and the recorders go in after them. Tests that call
// ResetAppControllerState themselves install the recorders again.
class AppControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetAppControllerState();
        ResetRenderingAPIFactories();
        GetHostEngineEntries() = kRecordingEntries;
        ComputeOSVersionFlags("9.3");
        HostUseFakeClock(true);
        // Cleared before the rate is set, so that setting -1 here does not call a listener left by
        // an earlier test.
        Seam<PlayerLoopServices>().frameRateChanged = nullptr;
        SetTargetFrameRate(-1);
        s_Calls.clear();
        s_Paused = false;
        s_BackgroundBehaviour = 0;
        s_LoopRequestsQuit = false;
        s_Renderers.clear();
        s_Factories.clear();
        s_MetalDevice = false;
    }
    void TearDown() override
    {
        HostUseFakeClock(false);
        Seam<PlayerLoopServices>().frameRateChanged = nullptr;
        ResetAppControllerState();
        ResetRenderingAPIFactories();
    }

    // The state after startTavix: engine ready, frame timer running.
    void StartEngine(RecordingController& controller)
    {
        // The activation only queues the start, and the turn carries it out. The journal is then
        // emptied, so a test sees just the calls it causes itself.
        controller.applicationDidBecomeActive();
        HostRunLoopRunTurn(false);
        s_Calls.clear();
    }
};

TEST_F(AppControllerTest, FrameIntervalFollowsTheTargetFrameRate)
{
    // The interval is the number of 60 Hz refreshes per frame, rounded down but at least 1: 60 /
    // 20 = 3, 60 / 45 gives 1, and 60 / 100 gives 0, which is raised to 1. Targets of 0 and -1
    // both mean 30 frames per second here, an interval of 2.
    const struct
    {
        int32_t target;
        int32_t interval;
    } cases[] = {{-1, 2}, {60, 1}, {45, 1}, {20, 3}, {100, 1}, {0, 2}};
    for (const auto& c : cases)
    {
        // Each case begins without the timer of the one before.
        ResetHostRunLoop();
        SetTargetFrameRate(c.target);
        RecordingController controller;
        controller.createDisplayLink();
        EXPECT_EQ(HostGetDisplayLinkFrameInterval(), c.interval) << "target " << c.target;
    }
    // Later changes reach the timer; there a rate of 0 or below means every
    // refresh, not 30 frames per second.
    RecordingController controller;
    // SetUp removed the listener for rate changes; from here on a new rate reaches the timer
    // without another createDisplayLink.
    InstallShellEntries();
    SetTargetFrameRate(20);
    EXPECT_EQ(HostGetDisplayLinkFrameInterval(), 3);
    SetTargetFrameRate(-1);
    EXPECT_EQ(HostGetDisplayLinkFrameInterval(), 1);
}

TEST_F(AppControllerTest, StartRunsOneTurnAfterTheFirstActivationAndOnlyOnce)
{
    RecordingController controller;
    controller.applicationDidFinishLaunching("/bundle");
    controller.applicationDidBecomeActive();
    // A second activation before the queued start has run must not queue another one.
    controller.applicationDidBecomeActive();
    EXPECT_EQ(s_Calls, "application;") << "nothing starts within the activation";
    EXPECT_FALSE(HostHasDisplayLink());

    s_Calls.clear();
    // The count runs on for the whole process, so only differences are compared.
    const uint32_t presented = GetHostPresentedFrameCount();
    // The journal shows two kinds of frame. One run directly leaves "input;begin;loop;", while a
    // repaint puts "orientation;preframe;" in front of that. The start makes one of each.
    HostRunLoopRunTurn(false);
    // showGameUI: one frame not presented, then repaint; focus last.
    EXPECT_EQ(s_Calls, "graphics;displays;scene;input;begin;loop;orientation;preframe;input;begin;loop;focus1;");
    EXPECT_EQ(GetHostPresentedFrameCount() - presented, 1u) << "the first frame is not presented";
    EXPECT_TRUE(GetShellFrameFlags().engineReady);
    EXPECT_TRUE(HostHasDisplayLink());

    s_Calls.clear();
    HostRunLoopRunTurn(false);
    EXPECT_EQ(s_Calls, "orientation;preframe;input;begin;loop;") << "the timer's tick, and no second start";
    EXPECT_FALSE(HostIsDisplayLinkPaused());
}

TEST_F(AppControllerTest, PausedTicksCheckOrientationOnlyAndQuittingTicksDoNothing)
{
    RecordingController controller;
    StartEngine(controller);
    // Set directly rather than through the pause entry, so the journal gets no "pause1".
    s_Paused = true;
    HostRunLoopRunTurn(false);
    EXPECT_EQ(s_Calls, "orientation;preframe;") << "no input update, no player loop";

    s_Paused = false;
    s_Calls.clear();
    // A quitting tick stops even before the orientation check. The timer itself is not paused; the
    // flag alone holds the ticks back.
    GetShellFrameFlags().quitting = true;
    HostRunLoopRunTurn(false);
    EXPECT_EQ(s_Calls, "");
    EXPECT_FALSE(HostIsDisplayLinkPaused());
}

TEST_F(AppControllerTest, FramesRunDirectlyAreNotPresentedWhileSkippingOrQuitting)
{
    RecordingController controller;
    StartEngine(controller);
    const struct
    {
        bool skipPresent;
        bool quitting;
        uint32_t presented;
    } cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}};
    // The player loop runs and reports its present in all three cases. The flags decide only
    // whether the shell counts the frame as presented.
    for (const auto& c : cases)
    {
        GetShellFrameFlags().skipPresent = c.skipPresent;
        GetShellFrameFlags().quitting = c.quitting;
        const uint32_t before = GetHostPresentedFrameCount();
        TavixRunFrame();
        EXPECT_EQ(GetHostPresentedFrameCount() - before, c.presented);
    }
    EXPECT_EQ(s_Calls, "input;begin;loop;input;begin;loop;input;begin;loop;") << "the frames still render";
}

TEST_F(AppControllerTest, ResignRunsOnePresentedFrameThenPausesAndActivationResumes)
{
    RecordingController controller;
    StartEngine(controller);
    const uint32_t presented = GetHostPresentedFrameCount();
    // Scripts lose focus and get the resign message before the last frame, so that frame can show
    // their response. The quitting flag has to be set after it, because a frame run while quitting
    // is not presented.
    controller.applicationWillResignActive();
    EXPECT_EQ(s_Calls, "focus0;resignmessage;orientation;preframe;input;begin;loop;pause1;");
    EXPECT_EQ(GetHostPresentedFrameCount() - presented, 1u);
    EXPECT_TRUE(GetShellFrameFlags().quitting);

    s_Calls.clear();
    HostRunLoopRunTurn(false);
    EXPECT_EQ(s_Calls, "") << "no frame while inactive";
    controller.applicationDidBecomeActive();
    // The engine is resumed before scripts hear of the activation and regain focus.
    EXPECT_EQ(s_Calls, "pause0;activemessage;focus1;");
    EXPECT_FALSE(GetShellFrameFlags().quitting);
}

class JournalDelegate : public RenderPluginDelegate
{
public:
    uint32_t RespondsTo() const override
    {
        // One bit for each of the four callbacks overridden below; the two lists should be kept in
        // step.
        return kMainDisplayInited | kOnFrameResolved | kWillResignActive | kDidBecomeActive;
    }
    void mainDisplayInited(TavixDisplaySurfaceBase* surface) override
    {
        journal += "inited;";
        // The base class still gets the surface, so recording the call does not replace its own
        // handling.
        RenderPluginDelegate::mainDisplayInited(surface);
    }
    void onFrameResolved() override { journal += "resolved;"; }
    void willResignActive(const HostNotification&) override { journal += "resign;"; }
    void didBecomeActive(const HostNotification&) override { journal += "active;"; }
    std::string journal;
};

TEST_F(AppControllerTest, TheRenderDelegateHearsGraphicsStartPresentedFramesAndTheLifeCycle)
{
    GetDefaultNotificationCenter().RemoveAllObservers();
    RecordingController controller;
    StartEngine(controller);
    JournalDelegate plugin;
    TavixSetRenderDelegate(&plugin);
    // Called by hand, because the engine was started before the delegate was set and the graphics
    // entry is only a recorder.
    controller.callbackGfxInited();
    controller.applicationWillResignActive();  // one presented frame, then the notification
    controller.applicationDidBecomeActive();
    EXPECT_EQ(plugin.journal, "inited;resolved;resign;active;");
    // The delegate is a local, so neither the shell nor the notification centre may keep a pointer
    // to it after the test.
    TavixSetRenderDelegate(nullptr);
    GetDefaultNotificationCenter().RemoveAllObservers();
}

TEST_F(AppControllerTest, ResignKeepsAScriptsPauseAndBackgroundBehaviourOutsideZeroOneOnlyLosesFocus)
{
    RecordingController controller;
    StartEngine(controller);
    // An engine that is already paused gets no message, no last frame and no second pause. The
    // activation then must not resume it, or it would undo a pause made by a script.
    s_Paused = true;
    controller.applicationWillResignActive();
    controller.applicationDidBecomeActive();
    EXPECT_EQ(s_Calls, "focus0;focus1;");
    EXPECT_TRUE(s_Paused) << "the script's pause survives";

    s_Paused = false;
    // With 2 the engine is neither messaged nor paused, but the quitting flag is still set, and
    // that is what stops the frames.
    s_BackgroundBehaviour = 2;
    s_Calls.clear();
    controller.applicationWillResignActive();
    EXPECT_EQ(s_Calls, "focus0;");
    EXPECT_TRUE(GetShellFrameFlags().quitting);
}

TEST_F(AppControllerTest, ResignBeforeStartOnlySetsQuittingAndActivationStillStarts)
{
    RecordingController controller;
    // Before the start there is no engine to tell, so no entry is called, not even for focus. The
    // flag must not block the later start: the activation clears it and queues the start as usual.
    controller.applicationWillResignActive();
    EXPECT_EQ(s_Calls, "");
    EXPECT_TRUE(GetShellFrameFlags().quitting);
    controller.applicationDidBecomeActive();
    EXPECT_FALSE(GetShellFrameFlags().quitting);
    HostRunLoopRunTurn(false);
    EXPECT_TRUE(GetShellFrameFlags().engineReady);
}

TEST_F(AppControllerTest, AQuitWithAHandlerRunsItAndNoFurtherFrame)
{
    RecordingController controller;
    int32_t handled = 0;
    controller.setQuitHandler([&handled] { ++handled; });
    StartEngine(controller);
    s_LoopRequestsQuit = true;
    const uint32_t presented = GetHostPresentedFrameCount();
    HostRunLoopRunTurn(false);
    EXPECT_EQ(handled, 1) << "the handler ran and the process goes on";
    // The single "cleanup" is from the player loop; the shell adds none of its own. The frame that
    // asked to quit is still presented, as the next check shows.
    EXPECT_EQ(s_Calls, "orientation;preframe;input;begin;loop;cleanup;");
    EXPECT_EQ(GetHostPresentedFrameCount() - presented, 1u);
    s_Calls.clear();
    // Two more turns, to show that the timer's later ticks do nothing after a quit.
    HostRunLoopRunTurn(false);
    HostRunLoopRunTurn(false);
    EXPECT_EQ(s_Calls, "");
}

TEST_F(AppControllerTest, RenderingAPIIsTheFirstOfThreeEntriesThatStarts)
{
    // Any API other than 2 is journalled as "es3;". Creating a context succeeds in each case, so
    // only a version limit or a missing Metal device moves the selection on.
    GetRenderingAPIFactories().createContextGLES = [](int32_t api) {
        s_Factories += api == 2 ? "es2;" : "es3;";
        return true;
    };
    GetRenderingAPIFactories().createMetalDevice = [] {
        s_Factories += "metal;";
        return s_MetalDevice;
    };
    // As the rows show, renderer 16 gives API 4, 11 gives 3 and 8 gives 2. With {16, 11, 8} on 9.3
    // and no device, Metal is asked and fails, then ES 3 starts, which gives 3. On 7.1 Metal is
    // passed over without being asked. An empty list or the unmapped 5 ends with API 2, and 0
    // means that none was started.
    const struct
    {
        std::vector<int32_t> renderers;
        bool metal;
        const char* version;
        int32_t api;
        const char* asked;
    } cases[] = {
        {{8}, true, "9.3", 2, "es2;"},
        {{16, 11, 8}, true, "7.1", 3, "es3;"},       // Metal needs 8.0
        {{16, 11, 8}, true, "9.3", 4, "metal;"},
        {{16, 11, 8}, false, "9.3", 3, "metal;es3;"}, // no Metal device: on to the next
        {{11, 8}, false, "6.1", 2, "es2;"},          // OpenGL ES 3 needs 7.0
        {{}, false, "9.3", 2, "es2;"},
        {{5}, false, "9.3", 2, "es2;"},
        {{16, 16, 16, 8}, false, "9.3", 0, "metal;metal;metal;"}, // the fourth entry is not read
    };
    for (const auto& c : cases)
    {
        // A new selection needs cleared state, because selecting twice fails an assertion. The
        // recorders and the graphics entries are then put in place again.
        ResetAppControllerState();
        GetHostEngineEntries() = kRecordingEntries;
        InstallHostGraphics();
        ComputeOSVersionFlags(c.version);
        s_Renderers = c.renderers;
        s_MetalDevice = c.metal;
        s_Factories.clear();
        RecordingController controller;
        controller.selectRenderingAPI();
        EXPECT_EQ(TavixSelectedRenderingAPI(), c.api) << c.version;
        EXPECT_EQ(s_Factories, c.asked) << c.version;
    }
}

TEST_F(AppControllerTest, DataAllowingNoCreatableAPIEndsTheStartUpWithExitOne)
{
    // In this style the child process runs the test again from its beginning, so everything set up
    // before the death statement also holds in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    InstallHostGraphics();
    // This would succeed if asked, but the three entries that are read are all Metal, so the
    // launch runs out of candidates.
    GetRenderingAPIFactories().createContextGLES = [](int32_t) { return true; };
    GetRenderingAPIFactories().createMetalDevice = [] { return false; };
    s_Renderers = {16, 16, 16, 8};  // only the first three are read
    RecordingController controller;
    EXPECT_EXIT(controller.applicationDidFinishLaunching("/bundle"), testing::ExitedWithCode(1), "");
}

TEST_F(AppControllerTest, SelectingTwiceOrAskingBeforeSelectingFailsTheAssertion)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Death tests match their pattern against standard error, so the assertion text has to be sent
    // there.
    SetConsoleHook(&ConsoleToStandardError);
    InstallHostGraphics();
    GetRenderingAPIFactories().createContextGLES = [](int32_t) { return true; };
    s_Renderers = {8};
    RecordingController controller;
    // The failing call happens in a child process. The parent has still selected nothing, so the
    // selection below is its first.
    EXPECT_DEATH(controller.renderingAPI(), "called before \\[TavixAppController selectRenderingApi\\]");
    controller.selectRenderingAPI();
    EXPECT_EQ(controller.renderingAPI(), 2);
    EXPECT_DEATH(controller.selectRenderingAPI(), "selectRenderingApi\\] called twice");
    // Set by hand, so the assertion can be reached without a full start.
    GetShellFrameFlags().engineReady = true;
    EXPECT_DEATH(controller.startTavix(), "called after Tavix has been initialized");
    SetConsoleHook(nullptr);
}

TEST_F(AppControllerTest, OpenURLPostsOnlyTheValuesGiven)
{
    RecordingController controller;
    // The observer is a lambda without captures, so it can reach this variable only because it is
    // static.
    static HostNotificationInfo s_Posted;
    GetDefaultNotificationCenter().AddObserver(
        kTavixOnOpenURL, [](const HostNotification& notification, void*) { s_Posted = notification.userInfo; },
        nullptr);
    // The null second argument adds no key at all: the posted values are the address and the
    // annotation, with no empty entry between them.
    EXPECT_TRUE(controller.openURL("tavix://x", nullptr, "note"));
    GetDefaultNotificationCenter().RemoveAllObservers();
    EXPECT_EQ(s_Posted, (HostNotificationInfo{{"url", "tavix://x"}, {"annotation", "note"}}));
}
}
