// The OnGUI passes of the GUI module over script behaviours (the fixtures
// of GUIPassFixtures.cs record what their OnGUI sees into CallLog): queued
// events and the used ones leaving the queue, keyboard focus and tab
// cycling, display masks, exceptions out of OnGUI, and GUI windows, with
// the engine assembly's own GUI members bracketing every OnGUI call.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "tests/ScriptApi/ScriptFramesTest.h"
#include "tests/ScriptApi/TestInternalCalls.h"
#include "tests/Support/LogCapture.h"

namespace
{
struct GUIPassLogEntry
{
    std::string message;
    std::string file;
    int32_t line;
};
std::vector<GUIPassLogEntry> s_GUIPassLogEntries;
// The hook that was installed before the recorder; the recorder passes entries on to it, and
// TearDown puts it back.
LogEntryHook s_GUIPassPreviousHook = nullptr;

void RecordGUIPassLogEntry(const std::string& message, std::string& callbackStackTrace, std::string& consoleStackTrace,
                           int32_t errorNum, std::string& file, int32_t& line, uint32_t mode, int32_t instanceID)
{
    // The earlier hook runs first. File and line are passed by reference, so what is recorded
    // afterwards includes its changes, if it makes them.
    if (s_GUIPassPreviousHook != nullptr)
        s_GUIPassPreviousHook(message, callbackStackTrace, consoleStackTrace, errorNum, file, line, mode, instanceID);
    s_GUIPassLogEntries.push_back(GUIPassLogEntry{message, file, line});
}

// Bits, combined with | and handed to the managed Configure as a plain integer, so the fixture has
// to use the same values.
enum GUIOpenerFlags
{
    kOpen = 1,
    kModal = 2,
    kNested = 4,
    kSecondModal = 8,
    kMoveAfterLayout = 16,
};

// The setting is static on the managed side and survives the test, which is why SetUp puts back a
// default.
void ConfigureOpener(int32_t flags)
{
    ScriptingInvocation configure(ManagedTestClass("GUIWindowOpener"), "Configure");
    configure.Arguments().AddInt(flags);
    configure.Invoke();
}

class OnGUIPassTest : public ScriptFramesTest
{
protected:
    // Leaves the render entries out of the call log, so the expected strings hold just what OnGUI
    // recorded.
    OnGUIPassTest() { m_RecordRender = false; }

    void SetUp() override
    {
        // The module comes before the base fixture and goes after it in TearDown, so the
        // behaviours live entirely within its lifetime.
        CreateIMGUIModule();
        // The queue and the hot control are global; leftovers of another test would change which
        // events are sent and who gets them.
        GetGUIEventManager().Clear();
        GetControlIDState().hotControl = 0;
        ScriptFramesTest::SetUp();
        BeginGUITestDefaultSkin();
        ConfigureOpener(kOpen | kModal);
        // Takes back the event type an earlier test may have chosen.
        UseEventsOfType(-1);
        s_GUIPassLogEntries.clear();
    }
    void TearDown() override
    {
        ScriptingInvocation forget(ManagedTestClass("GUIPassHost"), "ForgetMouseUse");
        forget.Invoke();
        EndGUITestDefaultSkin();
        ScriptFramesTest::TearDown();
        DestroyIMGUIModule();
        GetGUIEventManager().Clear();
        // Most tests do not install the recorder; then the hook in place is left alone.
        if (GetLogEntryHook() == &RecordGUIPassLogEntry)
            SetLogEntryHook(s_GUIPassPreviousHook);
    }

    static void Queue(uint64_t type, float x = 0.0f, float y = 0.0f, uint16_t character = 0, int32_t modifiers = 0)
    {
        InputEvent event;
        event.type = type;
        event.mousePositionX = x;
        event.mousePositionY = y;
        event.character = character;
        event.modifiers = modifiers;
        GetGUIEventManager().QueueEvent(event);
    }
    static std::string QueuedTypes()
    {
        // Types are listed as numbers in queue order, for example "2 1" for a mouse move followed
        // by a mouse up.
        std::string types;
        GUIEventManager& queue = GetGUIEventManager();
        for (int32_t i = 0; i < queue.GetEventCount(); ++i)
            types += (i > 0 ? " " : "") + std::to_string(queue.GetEventAtIndex(i).type);
        return types;
    }
    // The queued events' passes; what they left the frame's end clears.
    static std::string Process()
    {
        GetOnGUIDispatcher()->ProcessQueuedEvents();
        // Noted before the queue is cleared, so the result is what the passes left behind.
        const std::string left = QueuedTypes();
        GetGUIEventManager().Clear();
        return left;
    }
    static void Repaint(int32_t display = 0) { GetOnGUIDispatcher()->RepaintDisplay(display); }
    static const GUIDisplaySavedState& Saved(int32_t display = 0)
    {
        return GetOnGUIDispatcher()->GetSavedState(display);
    }
    static void UseEventsOfType(int32_t type)
    {
        ScriptingInvocation use(ManagedTestClass("GUIRecorderA"), "UseEventsOfType");
        use.Arguments().AddInt(type);
        use.Invoke();
    }
    static void RecordLogEntries()
    {
        // To be called once in a test: a second call would save the recorder as its own
        // predecessor, and it would then call itself without end.
        s_GUIPassPreviousHook = GetLogEntryHook();
        SetLogEntryHook(&RecordGUIPassLogEntry);
    }
};
}

TEST_F(OnGUIPassTest, AQueueLosesOnlyTheUsedEventsAlsoWhenAScriptPopsOneDuringThePass)
{
    GameObject* recorder = nullptr;
    AddBehaviour("GUIRecorderA", &recorder);
    UseEventsOfType(InputEvent::kMouseDown);
    Queue(InputEvent::kMouseMove);
    Queue(InputEvent::kMouseDown);
    // The move (2) is left and the used press is gone. The call log shows that the move did not
    // lead to an OnGUI call at all.
    EXPECT_EQ(Process(), "2");
    EXPECT_EQ(TakeCalls(), "A:Layout A:MouseDown");

    // The popper takes the mouse move off the front while it uses the mouse
    // down: the used event still leaves, the mouse up stays.
    DestroyObjectHighLevel(recorder);
    AddBehaviour("GUIPopsAndUses");
    Queue(InputEvent::kMouseMove);
    Queue(InputEvent::kMouseDown);
    Queue(InputEvent::kMouseUp);
    // Of move, press and release, the script popped the first and used the second, so the release
    // (1) remains. The queue shifted during the pass; removing by the old position would have
    // taken the release.
    EXPECT_EQ(Process(), "1");
    EXPECT_EQ(TakeCalls(), "popped MouseMove");
}

TEST_F(OnGUIPassTest, TabCyclesFocusForwardAndShiftTabBackwardOverStableIDs)
{
    AddBehaviour("GUIFocusControls");
    // The first repaint makes the controls known and yields their IDs; the second proves that they
    // do not change from pass to pass.
    Repaint();
    const std::string first = TakeCalls();
    Repaint();
    EXPECT_EQ(TakeCalls(), first) << "the same calls get the same IDs";
    int a = 0, b = 0, c = 0;
    ASSERT_EQ(std::sscanf(first.c_str(), "ids %d %d %d", &a, &b, &c), 3) << first;
    EXPECT_TRUE(a != b && b != c && a != c);

    // Character 9 is Tab; 25 is what Shift+Tab can arrive as, with or without the modifier. From
    // no focus, Tab gives a; back from a wraps to b; Tab from b wraps to a; Tab with shift gives
    // b; 25 with shift gives a. The cycle thus has two members, and c does not take the focus.
    const struct
    {
        uint16_t character;
        int32_t modifiers;
        int32_t focus;
    } steps[] = {{9, 0, a}, {25, 0, b}, {9, 0, a}, {9, 1, b}, {25, 1, a}};
    for (const auto& step : steps)
    {
        Queue(InputEvent::kKeyDown, 0.0f, 0.0f, step.character, step.modifiers);
        Process();
        EXPECT_EQ(Saved().keyboardControl, step.focus) << step.character << " shift " << step.modifiers;
    }
    // A press no control uses drops the focus.
    Queue(InputEvent::kMouseDown, 5.0f, 5.0f);
    Process();
    EXPECT_EQ(Saved().keyboardControl, 0);
}

TEST_F(OnGUIPassTest, ABehaviourOnDisplayTwoOnlyGetsDisplayOnesEvents)
{
    MonoBehaviour* behaviour = AddBehaviour("GUIOnDisplayTwo");
    // The mask has one bit per display, counted from 0: display index 1 is 1 << 1 = 2. Hence
    // Repaint(0) reaches nobody and Repaint(1) does.
    EXPECT_EQ(GetIIMGUI()->GetOnGUIDisplayMask(behaviour->GetClass()), 2);
    Repaint(0);
    EXPECT_EQ(TakeCalls(), "");
    Repaint(1);
    EXPECT_EQ(TakeCalls(), "D1:Layout D1:Repaint");
    EXPECT_EQ(behaviour->GetOnGUIDisplayMask(), 2);
}

TEST_F(OnGUIPassTest, AnExceptionEndingTheGUIIsQuietAnOrdinaryOneIsLoggedAndTheNextBehaviourRuns)
{
    AddBehaviour("GUIThrows");
    AddBehaviour("GUIRecorderB");
    const struct
    {
        bool exit;
        int logged;
    } cases[] = {{true, 0}, {false, 1}};
    for (const auto& c : cases)
    {
        ScriptingInvocation setExit(ManagedTestClass("GUIThrows"), "SetExit");
        setExit.Arguments().AddBoolean(c.exit);
        setExit.Invoke();
        LogCapture log;
        Queue(InputEvent::kKeyDown, 0.0f, 0.0f, 'k');
        Process();
        // Asks whether the exception was logged, not how often, since one key press leads to more
        // than one OnGUI call.
        EXPECT_EQ(log.Count("Rethrow as InvalidOperationException: outer") > 0, c.logged != 0) << c.exit;
        EXPECT_EQ(TakeCalls(), "B:Layout B:KeyDown") << c.exit;
        // The depth must return to 0 even when an exception leaves OnGUI halfway, or the next pass
        // would count as nested.
        EXPECT_EQ(GetCurrentGUIState().m_OnGUIDepth, 0);
    }
}

TEST_F(OnGUIPassTest, ModalWindowsAreRefusedInsideAWindowFunctionAndWhenAnotherIsOpen)
{
    RecordLogEntries();
    ConfigureOpener(kOpen | kModal | kSecondModal);
    AddBehaviour("GUIWindowOpener");
    Repaint();
    EXPECT_EQ(TakeCalls(), "O:Layout rect 10 10 50 50 second 1 2 3 4 O:Repaint second 1 2 3 4");
    // At least one, as the opener tries the second window in both passes. The refused call shows
    // the same rectangle 1 2 3 4 each time.
    ASSERT_GE(s_GUIPassLogEntries.size(), 1u);
    EXPECT_EQ(s_GUIPassLogEntries[0].message, "You cannot show two modal windows at once");
    EXPECT_EQ(s_GUIPassLogEntries[0].file, "Runtime/IMGUI/GUIWindows");
    EXPECT_EQ(s_GUIPassLogEntries[0].line, 161);

    ConfigureOpener(kOpen | kModal | kNested);
    // Entries pile up over the test, so they are cleared for the exact count below: one refusal in
    // the layout pass and one in the repaint, matching the two "nested 0 0 0 0".
    s_GUIPassLogEntries.clear();
    Repaint();
    EXPECT_EQ(TakeCalls(), "O:Layout rect 10 10 50 50 W1:Layout nested 0 0 0 0 O:Repaint W1:Repaint nested 0 0 0 0");
    ASSERT_EQ(s_GUIPassLogEntries.size(), 2u);
    EXPECT_EQ(s_GUIPassLogEntries[0].message,
              "GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a OnGUI "
              "code path.");
    EXPECT_EQ(s_GUIPassLogEntries[0].line, 152);
    EXPECT_EQ(s_GUIPassLogEntries[0].file, "");
}

TEST_F(OnGUIPassTest, AModalWindowTurnsAPressOutsideItIntoIgnoreForTheBehaviours)
{
    AddBehaviour("GUIWindowOpener");
    AddBehaviour("GUIRecorderB");
    // Registers the modal window before the press arrives. Its rectangle starts at 10 10 with size
    // 50 50, so 200 200 lies well outside.
    Repaint();
    TakeCalls();
    Queue(InputEvent::kMouseDown, 200.0f, 200.0f);
    // The press is not the GUI's: it stays queued.
    EXPECT_EQ(Process(), "0");
    // The window goes first and still sees the real press; after it the opener and the other
    // behaviour get Ignore instead.
    EXPECT_EQ(TakeCalls(), "O:Layout rect 10 10 50 50 B:Layout W1:Layout W1:MouseDown O:Ignore B:Ignore");
}

TEST_F(OnGUIPassTest, AMovedWindowKeepsTheMovedRectangleForOneRegistration)
{
    ConfigureOpener(kOpen | kMoveAfterLayout);
    AddBehaviour("GUIWindowOpener");
    Repaint();
    // The move made after the layout shows up in the repaint as 30 40 50 60. One round later the
    // layout starts from 10 10 50 50 again, so the moved rectangle was used up by a single
    // registration.
    EXPECT_EQ(TakeCalls(), "O:Layout rect 10 10 50 50 W1:Layout O:Repaint rect 30 40 50 60 W1:Repaint");
    Repaint();
    EXPECT_EQ(TakeCalls(), "O:Layout rect 10 10 50 50 W1:Layout O:Repaint W1:Repaint");
}

TEST_F(OnGUIPassTest, AWindowLeftOutOfALayoutPassDisappearsAndDropsTheFocus)
{
    ConfigureOpener(kOpen);
    AddBehaviour("GUIWindowOpener");
    Repaint();
    // Inside the window, which spans 10 to 60 both ways, so the press gives it the focus.
    Queue(InputEvent::kMouseDown, 20.0f, 20.0f);
    Process();
    // Fatal, because the window state is read through this pointer next.
    ASSERT_NE(Saved().windows, nullptr);
    EXPECT_EQ(Saved().windows->focusedWindowID, 1);
    EXPECT_EQ(Saved().windows->windows.size(), 1u);

    // Without kOpen the script no longer registers its window. The next layout pass then drops it
    // from the list, and the focus goes to -1, meaning no window.
    ConfigureOpener(0);
    Repaint();
    ASSERT_NE(Saved().windows, nullptr);
    EXPECT_EQ(Saved().windows->windows.size(), 0u);
    EXPECT_EQ(Saved().windows->focusedWindowID, -1);
}

TEST_F(OnGUIPassTest, ABehaviourDestroyedOrEnabledDuringThePassIsSkippedOrJoins)
{
    // The expected calls of two repaints in a row. The victim, A, appears in none of them. With
    // layout the enabled behaviour waits for the second repaint; without it, it already runs in
    // the first. B keeps its own layout setting, so it logs a Layout even where C does not.
    const struct
    {
        bool layout;
        const char* first;
        const char* second;
    } cases[] = {
        {true, "C:Layout C:Repaint", "C:Layout B:Layout B:Repaint C:Repaint"},
        // Run at once in the walk: the victim's place is a hole by its turn,
        // the enabled one joins the walk's end.
        {false, "C:Repaint B:Layout B:Repaint", "C:Repaint B:Layout B:Repaint"},
    };
    for (const auto& c : cases)
    {
        GameObject* changerObject = nullptr;
        GameObject* lateObject = nullptr;
        MonoBehaviour* changer = AddBehaviour("GUIChangesTheList", &changerObject);
        changer->SetUseGUILayout(c.layout);
        MonoBehaviour* victim = AddBehaviour("GUIRecorderA");
        MonoBehaviour* late = AddBehaviour("GUIRecorderB", &lateObject);
        // Disabled before the first repaint, so it can enter the pass only when the changer
        // enables it.
        late->SetEnabled(false);
        ScriptingInvocation arrange(ManagedTestClass("GUIChangesTheList"), "Arrange");
        arrange.Arguments().AddObject(victim->GetInstance());
        arrange.Arguments().AddObject(late->GetInstance());
        arrange.Invoke();
        TakeCalls();
        Repaint();
        EXPECT_EQ(TakeCalls(), c.first) << c.layout;
        Repaint();
        EXPECT_EQ(TakeCalls(), c.second) << c.layout;
        // The victim was destroyed during the pass, so two objects are left to remove. Without
        // this the next case would start with extra behaviours in the list.
        DestroyObjectHighLevel(changerObject);
        DestroyObjectHighLevel(lateObject);
    }
}
