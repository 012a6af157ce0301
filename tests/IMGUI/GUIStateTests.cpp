// Control IDs, the event type as a control sees it, and keyboard cycling
// over object states, on display 0's GUI state.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/ObjectGUIState.h"

// Runs each test on the GUI state that GetGUIState(0) hands out. The hot control lives outside
// that state, in GetControlIDState, so it has to be reset separately at both ends.
class GUIStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        state = GetGUIState(0);
        ASSERT_NE(state, nullptr);
        GetControlIDState().hotControl = 0;
        state->m_Enabled = 1;
        state->m_KeyboardControl = 0;
        // The event is replaced before the clip begins, because Begin works from the event it is
        // given.
        state->GetEvent() = InputEvent(0);
        state->m_Clip.Begin(state->GetEvent());
    }
    void TearDown() override
    {
        state->m_Clip.Clear();
        GetControlIDState().hotControl = 0;
        while (state->m_OnGUIDepth > 0)
            state->EndOnGUI();
    }

    GUIState* state = nullptr;
};

TEST_F(GUIStateTest, ControlIDsComeFromTheCounterOutsideAGUICallAndRepeatInsideOne)
{
    const int32_t first = state->GetControlID(5, kGUIFocusPassive);
    EXPECT_EQ(state->GetControlID(5, kGUIFocusPassive), first + 1) << "outside a GUI call every ID is new";

    ObjectGUIState object;
    // One ID list per pass. Both passes use the same object and ask with hints 3, 4, 3, so the
    // lists must match, while the two requests with hint 3 still get different IDs.
    std::vector<int32_t> ids[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        state->GetEvent().type = pass == 0 ? InputEvent::kLayout : InputEvent::kRepaint;
        state->BeginOnGUI(object);
        for (int32_t hint : {3, 4, 3})
            ids[pass].push_back(state->GetControlID(hint, kGUIFocusKeyboard));
        state->EndOnGUI();
    }
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(ids[0][0], ids[0][2]);

    // A call left out does not shift the ones after it.
    state->BeginOnGUI(object);
    // This pass leaves out the first hint 3. Hint 4 finds the second ID, and the following hint 3
    // gets the third ID, not the first, so the search goes on from the last match.
    EXPECT_EQ(state->GetControlID(4, kGUIFocusKeyboard), ids[0][1]);
    EXPECT_EQ(state->GetControlID(3, kGUIFocusKeyboard), ids[0][2]);
    // Once the event is used, a request yields -1 instead of an ID, even for a hint the object
    // knows.
    state->GetEvent().type = InputEvent::kUsed;
    EXPECT_EQ(state->GetControlID(3, kGUIFocusKeyboard), -1);
    state->EndOnGUI();
    EXPECT_EQ(state->m_OnGUIDepth, 0);
}

TEST_F(GUIStateTest, BeginOnGUIResetsColoursFlagsAndTheObjectsTabState)
{
    ObjectGUIState object;
    // Everything set here differs from the value expected after BeginOnGUI, so a field it left
    // alone would fail its check.
    object.tabState = 3;
    object.focusedFound = true;
    object.position = 2;
    state->m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    state->m_Enabled = 0;
    state->m_Changed = 1;
    state->BeginOnGUI(object);
    EXPECT_EQ(state->m_Color, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(state->m_Enabled, 1);
    EXPECT_EQ(state->m_Changed, 0);
    EXPECT_EQ(state->m_Depth, 1);
    EXPECT_EQ(state->m_OnGUIDepth, 1);
    EXPECT_EQ(object.tabState, 1);
    EXPECT_FALSE(object.focusedFound);
    EXPECT_EQ(object.position, 0);
    EXPECT_EQ(state->m_ObjectGUIState, &object);
    state->EndOnGUI();
    EXPECT_EQ(state->m_ObjectGUIState, nullptr);
}

TEST_F(GUIStateTest, WithAHotControlMouseAndKeyEventsReachOnlyTheControlsConcerned)
{
    // The mouse outside the visible clip: a clip pushed away from it.
    state->GetEvent().mousePositionX = 500.0f;
    state->GetEvent().mousePositionY = 500.0f;
    // The mouse was moved after SetUp began the clip, so the clip is begun again with the new
    // position.
    state->m_Clip.Begin(state->GetEvent());
    Vector2f scroll(0.0f, 0.0f);
    state->m_Clip.Push(state->GetEvent(), Rectf(0.0f, 0.0f, 10.0f, 10.0f), scroll, Vector2f(0.0f, 0.0f));
    ASSERT_FALSE(state->m_Clip.IsMouseInside());
    // The hot and keyboard controls differ, so each row shows which of them decides. A drag
    // reaches 7 but not 8, a key press reaches 8, and repaint reaches the unrelated, disabled 9.
    GetControlIDState().hotControl = 7;
    state->m_KeyboardControl = 8;
    const struct
    {
        uint64_t type;
        int32_t control;
        bool enabled;
        uint64_t seen;
    } cases[] = {
        {InputEvent::kMouseDrag, 7, true, InputEvent::kMouseDrag},
        {InputEvent::kMouseDrag, 8, true, InputEvent::kIgnore},
        {InputEvent::kMouseUp, 7, false, InputEvent::kIgnore},
        {InputEvent::kKeyDown, 8, true, InputEvent::kKeyDown},
        {InputEvent::kScrollWheel, 9, true, InputEvent::kIgnore},
        {InputEvent::kRepaint, 9, false, InputEvent::kRepaint},
        {InputEvent::kCommandEvent13, 9, false, InputEvent::kCommandEvent13},
    };
    for (const auto& c : cases)
    {
        InputEvent event;
        event.type = c.type;
        state->m_Enabled = c.enabled ? 1 : 0;
        EXPECT_EQ(state->GetFilteredEventType(event, c.control), c.seen) << c.type << " for " << c.control;
    }
    // Without a hot control the control-less rules hold: a press outside is ignored.
    GetControlIDState().hotControl = 0;
    // The last row left the state disabled. Enabling it again makes the clip, not the disabled
    // state, the reason the press is ignored.
    state->m_Enabled = 1;
    InputEvent press;
    press.type = InputEvent::kMouseDown;
    EXPECT_EQ(state->GetFilteredEventType(press, 7), uint64_t(InputEvent::kIgnore));
}

TEST_F(GUIStateTest, KeyboardCyclingWrapsRoundTheStatesBothWays)
{
    ObjectGUIState a, b, c;
    // The first state spans controls 1 to 2 and the last spans 5 to 6. With the focus in the
    // middle one, forward gives 5 and backward gives 2.
    a.firstFocusable = 1;
    a.lastFocusable = 2;
    c.firstFocusable = 5;
    c.lastFocusable = 6;
    // b holds the focused control with no neighbours of its own.
    b.focusedFound = true;
    ObjectGUIState* states[] = {&a, &b, &c};
    EXPECT_EQ(GetNextKeyboardControl(states, 3, true), 5);
    EXPECT_EQ(GetNextKeyboardControl(states, 3, false), 2);
    // Neighbours inside the focused state win over those of the other states: 4 instead of 5, and
    // 3 instead of 2.
    b.afterFocused = 4;
    b.beforeFocused = 3;
    EXPECT_EQ(GetNextKeyboardControl(states, 3, true), 4);
    EXPECT_EQ(GetNextKeyboardControl(states, 3, false), 3);
    // Nothing focused: forward from the first state, backward from the last.
    b = ObjectGUIState();
    EXPECT_EQ(GetNextKeyboardControl(states, 3, true), 1);
    EXPECT_EQ(GetNextKeyboardControl(states, 3, false), 6);
    // A state with nothing focusable gives 0, so the search ends even when no state can supply a
    // control.
    ObjectGUIState none;
    ObjectGUIState* empty[] = {&none};
    EXPECT_EQ(GetNextKeyboardControl(empty, 1, true), 0);
}
