/*
 * Runs the OnGUI passes of each display, for queued input events and for repaints. Both go through
 * DoGUIEvent, which moves the display's saved state into its GUIState, calls the behaviours
 * without layout, gives the others a layout pass that also yields their depths, and then runs the
 * input or repaint pass in depth order. Window calls are fitted between the behaviours according
 * to depth. At the end the state moves back, script references are released and the resulting
 * event type is returned, by which ProcessQueuedEvents knows which events to remove from the
 * queue.
 */
#include "Runtime/IMGUI/OnGUIDispatcher.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIScriptingMethods.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"

namespace
{
OnGUIDispatcher* s_Dispatcher = nullptr;

// The live behaviour alone: one destroyed during the pass is gone, and is
// never loaded again.
MonoBehaviour* ResolveGUIBehaviour(int32_t instanceID)
{
    return dynamic_object_cast<MonoBehaviour>(FindLiveObject(instanceID));
}

float RealtimeSinceStartup()
{
    if (const TimeManager* time = GetTimeManagerPtr())
        return float(time->GetRealtimeSinceStartup());
    return float(GetTimeSinceStartup());
}

// Stable and in place: the depths are almost always equal, and the list is
// sorted in every pass.
void SortByDepth(dynamic_array<GUIBehaviourEntry>& entries)
{
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const GUIBehaviourEntry entry = entries[i];
        size_t j = i;
        // The strict comparison keeps equal depths in list order: depths 0, 2, 0 become 0, 0, 2
        // with the two zeros in their first order. An entry already in place costs one comparison.
        while (j > 0 && entries[j - 1].depth > entry.depth)
        {
            entries[j] = entries[j - 1];
            --j;
        }
        entries[j] = entry;
    }
}
}

OnGUIDispatcher* GetOnGUIDispatcher()
{
    return s_Dispatcher;
}

// Only the pointer is stored; a previous dispatcher is not deleted, so whoever replaces it must
// free it.
void SetOnGUIDispatcher(OnGUIDispatcher* dispatcher)
{
    s_Dispatcher = dispatcher;
}

OnGUIDispatcher::OnGUIDispatcher()
{
    for (int32_t i = 0; i < InputEvent::kMaxDisplays; ++i)
    {
        m_LastInputTime[i] = 0.0f;
        // No event yet: a repaint copies this template.
        m_LastEvent[i] = InputEvent(i);
        m_LastEvent[i].type = 0;
    }
}

OnGUIDispatcher::~OnGUIDispatcher()
{
    for (GUIDisplaySavedState& saved : m_SavedState)
    {
        DeleteGUIWindowList(saved.windows);
        if (saved.namedControls != nullptr)
            TAVIX_DELETE(saved.namedControls, kMemUtility);
        saved.namedControls = nullptr;
    }
}

float OnGUIDispatcher::GetLastInputTime(int32_t displayIndex) const
{
    return displayIndex >= 0 && displayIndex < InputEvent::kMaxDisplays ? m_LastInputTime[displayIndex] : 0.0f;
}

void OnGUIDispatcher::LoadState(GUIState& state)
{
    // The window list and the named controls change owner here: the saved pointers become null so
    // that only one side ever frees them. SaveState must follow on each path that has loaded.
    GUIDisplaySavedState& saved = m_SavedState[state.m_DisplayIndex];
    state.m_KeyboardControl = saved.keyboardControl;
    state.m_WindowHasFocus = saved.windowHasFocus;
    // The state holds the windows and names during the pass.
    if (state.m_Windows != saved.windows)
        DeleteGUIWindowList(state.m_Windows);
    state.m_Windows = saved.windows;
    saved.windows = nullptr;
    state.m_NamedControls = saved.namedControls;
    saved.namedControls = nullptr;
}

void OnGUIDispatcher::SaveState(GUIState& state)
{
    GUIDisplaySavedState& saved = m_SavedState[state.m_DisplayIndex];
    saved.keyboardControl = state.m_KeyboardControl;
    saved.windowHasFocus = state.m_WindowHasFocus;
    saved.windows = state.m_Windows;
    state.m_Windows = nullptr;
    saved.namedControls = state.m_NamedControls;
    state.m_NamedControls = nullptr;
}

void OnGUIDispatcher::ProcessQueuedEvents()
{
    GUIEventManager* queue = GetGUIEventManagerPtr();
    if (queue == nullptr)
        return;
    for (int32_t display = 0; display < InputEvent::kMaxDisplays; ++display)
        if (const InputEvent* last = queue->GetLastEventForDisplay(display))
            m_LastEvent[display] = *last;

    // Events are found by serial: a script may pop events from the front of
    // the queue during a pass, which shifts every position.
    m_QueuedSerials.clear();
    for (int32_t i = 0; i < queue->GetEventCount(); ++i)
        m_QueuedSerials.push_back(queue->GetSerialAtIndex(i));
    // Used events are removed after the walk, so a removal does not disturb the events still to be
    // delivered. Events queued during a pass are not in the serial list and wait for the next
    // call.
    m_UsedSerials.clear();
    for (size_t i = 0; i < m_QueuedSerials.size(); ++i)
    {
        const uint64_t serial = m_QueuedSerials[i];
        const int32_t position = queue->FindIndexOfSerial(serial);
        // The event was taken out of the queue by an earlier pass.
        if (position < 0)
            continue;
        // A copy, because the queue may change while scripts run.
        InputEvent event = queue->GetEventAtIndex(position);
        if (event.type == InputEvent::kMouseMove)
            continue;
        if ((event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp ||
             event.type == InputEvent::kKeyDown) &&
            event.displayIndex >= 0 && event.displayIndex < InputEvent::kMaxDisplays)
            m_LastInputTime[event.displayIndex] = RealtimeSinceStartup();
        DoGUIEvent(event, true);
        if (event.type == InputEvent::kUsed)
            m_UsedSerials.push_back(serial);
    }
    for (uint64_t serial : m_UsedSerials)
        queue->RemoveEventWithSerial(serial);
}

void OnGUIDispatcher::RepaintDisplay(int32_t displayIndex)
{
    if (displayIndex < 0 || displayIndex >= InputEvent::kMaxDisplays)
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->SetResetRequested(false);
    // The last event supplies the mouse position and the other fields; only its type and display
    // are replaced.
    InputEvent event = m_LastEvent[displayIndex];
    event.type = InputEvent::kRepaint;
    event.displayIndex = displayIndex;
    DoGUIEvent(event, false);
}

void OnGUIDispatcher::DoGUIEvent(InputEvent& event, bool isInputEvent)
{
    const int32_t display = event.displayIndex;
    GUIState* state = GetGUIState(display);
    if (state == nullptr)
        return;
    const IMGUIScriptingMethods& methods = GetIMGUIScriptingMethods();
    if (methods.makeMasterEventCurrent != nullptr)
    {
        ScriptingInvocation makeCurrent(methods.makeMasterEventCurrent);
        makeCurrent.Arguments().AddInt(display);
        makeCurrent.Invoke();
    }
    // The pass works on the state's own copy. The caller's event keeps its type on the early
    // returns, and so a queued event stays in the queue; otherwise the final type is written back
    // at the end.
    state->GetEvent() = event;
    InputEvent& e = state->GetEvent();
    // A refused push returns before anything is loaded or counted, so there is nothing to undo.
    if (!PushGUIDisplay(display))
        return;
    ++m_PassDepth;
    LoadState(*state);
    state->m_PixelsPerPoint = 1.0f;

    // With no behaviours the state still has to be given back, the script references dropped, and
    // the depth and display stack balanced.
    if (m_Behaviours.Count() == 0)
    {
        SaveState(*state);
        if (GUIWindowList* windows = m_SavedState[display].windows)
            windows->ReleaseScriptReferences();
        m_MouseUsed = false;
        --m_PassDepth;
        PopGUIDisplay();
        return;
    }

    // Kept because the layout pass overwrites the type, and the later mouse checks need the type
    // the event arrived with.
    const uint64_t savedType = e.type;
    int32_t tabDirection = 0;
    // Setting bit 4 makes one test match two characters: 9 | 16 is 25, and 25 | 16 is 25 as well.
    // The lowest modifier bit turns the direction backwards.
    if (e.type == InputEvent::kKeyDown && (e.character | 0x10) == 25)
        tabDirection = (e.modifiers & 1) != 0 ? -1 : 1;

    // Collecting: holes left by behaviours that left are skipped, behaviours
    // that join during the walk are visited at its end.
    if (m_PassDepth == 1)
        m_Behaviours.Compact();
    bool used = false;
    m_LayoutList.clear();
    for (size_t slot = 0; slot < m_Behaviours.Slots(); ++slot)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(m_Behaviours.OwnerAt(slot));
        // For display 2 the tested bit is 4, so a behaviour with mask 1 is skipped there.
        if (behaviour == nullptr || (behaviour->GetOnGUIDisplayMask() & (1 << display)) == 0)
            continue;
        // Behaviours with layout are only noted, by instance ID, since a script called later in
        // the pass may destroy one. Those without layout run at once with the real event, ahead of
        // all depth sorting, and once one of them uses the event the rest are not called.
        if (behaviour->GetUseGUILayout())
            m_LayoutList.push_back(behaviour->GetInstanceID());
        else if (!used)
            used = behaviour->DoGUI(0, 0, display);
    }

    // Read once before the layout pass, so that every window call in this pass gets the same
    // answer even if a script opens or closes a modal window meanwhile.
    const bool hasModal = state->m_Windows != nullptr && state->m_Windows->modalWindow != nullptr;
    m_Sorted.clear();
    if (!m_LayoutList.empty())
    {
        e.type = InputEvent::kLayout;
        GUIWindowList::BeginWindows(*state, true, !hasModal);
        for (size_t i = 0; i < m_LayoutList.size(); ++i)
        {
            const int32_t id = m_LayoutList[i];
            if (MonoBehaviour* behaviour = ResolveGUIBehaviour(id))
            {
                behaviour->DoGUI(1, 0, display);
                // The depth is read straight after the call, before the next behaviour can change
                // it in the shared state.
                m_Sorted.push_back(GUIBehaviourEntry{state->m_Depth, id});
            }
        }
        state->m_Clip.Begin(e);
        GUIWindowList::EndWindows(*state, !hasModal);
        state->m_Clip.End(e);
        SortByDepth(m_Sorted);
        // An event a behaviour without layout used stays used.
        e.type = used ? uint64_t(InputEvent::kUsed) : savedType;
    }

    const size_t count = m_Sorted.size();
    if (isInputEvent)
    {
        // Starts from the result of the pass before, so the GUI keeps its hold on the mouse across
        // input events until a repaint resets it.
        state->m_MouseOverGUI = m_MouseUsed ? 1 : 0;
        if (!used && count > 0)
        {
            bool windowsDone = false;
            // Lowest depth first, stopping at the first behaviour that uses the event. The size is
            // checked again in each round because the list is a member that a pass started from a
            // script would refill.
            for (size_t i = 1; i <= count && i <= m_Sorted.size(); ++i)
            {
                const GUIBehaviourEntry entry = m_Sorted[i - 1];
                // The windows are handled once, around a single entry: the first one when a modal
                // window exists, otherwise the first with depth 1 or more, or else the last. With
                // depths 0, 0, 2, 3 that is the third entry.
                const bool withWindows = !windowsDone && (hasModal || i == count || entry.depth >= 1);
                if (withWindows)
                {
                    GUIWindowList::BeginWindows(*state, true, !hasModal);
                    windowsDone = true;
                }
                if (MonoBehaviour* behaviour = ResolveGUIBehaviour(entry.instanceID))
                    used = behaviour->DoGUI(1, 0, display);
                if (withWindows)
                    GUIWindowList::EndWindows(*state, !hasModal);
                if (used)
                    break;
            }
        }
        // A press that no behaviour used takes the keyboard control away from whichever control
        // had it.
        if (savedType == InputEvent::kMouseDown && !used)
            state->m_KeyboardControl = 0;
        if ((savedType == InputEvent::kMouseDown || savedType == InputEvent::kMouseUp) && used)
            state->m_MouseOverGUI = 1;
    }
    else
    {
        state->m_MouseOverGUI = 0;
        m_MouseUsed = false;
        GUIWindowList::BeginWindows(*state, true, !hasModal);
        bool windowsDrawn = false;
        for (size_t i = 1; i <= count && i <= m_Sorted.size(); ++i)
        {
            // Drawing runs from the highest depth down to the lowest, the reverse of the input
            // order, so that what gets input first is painted on top.
            const size_t index = count - i;
            if (MonoBehaviour* behaviour = ResolveGUIBehaviour(m_Sorted[index].instanceID))
                behaviour->DoGUI(1, 0, display);
            // The windows are drawn once, just before the first entry with a depth below 1. With
            // sorted depths 0, 0, 2 the entry of depth 2 is drawn, then the windows, then the two
            // zeros. Testing i == count first keeps index - 1 from wrapping below zero at the last
            // entry.
            if (!windowsDrawn && (i == count || m_Sorted[index - 1].depth < 1))
            {
                state->m_Clip.Begin(e);
                GUIWindowList::EndWindows(*state, !hasModal);
                state->m_Clip.End(e);
                windowsDrawn = true;
            }
        }
        // Comes after all behaviours, so the modal window covers them and the ordinary windows.
        if (hasModal)
        {
            state->m_Clip.Begin(e);
            GUIWindowList::RepaintModalWindow(*state);
            state->m_Clip.End(e);
        }
    }

    // Moves the keyboard control only if no script used the key itself. With a focused window the
    // search stays inside that window; otherwise it covers the behaviours in depth order.
    if (tabDirection != 0 && !used && !m_Sorted.empty())
    {
        m_Candidates.clear();
        if (GUIWindow* focused = GUIWindowList::GetFocusedWindow(*state))
        {
            m_Candidates.push_back(&focused->objectGUIState);
        }
        else
        {
            for (const GUIBehaviourEntry& entry : m_Sorted)
                if (MonoBehaviour* behaviour = ResolveGUIBehaviour(entry.instanceID))
                    m_Candidates.push_back(&behaviour->GetObjectGUIState());
        }
        state->m_KeyboardControl =
            GetNextKeyboardControl(m_Candidates.data(), int32_t(m_Candidates.size()), tabDirection == 1);
    }

    // Must come before the release below, which reaches the window list through the saved state.
    SaveState(*state);
    if (GUIWindowList* windows = m_SavedState[display].windows)
        windows->ReleaseScriptReferences();
    // Carried over to the next input pass, which starts from this value.
    m_MouseUsed = state->m_MouseOverGUI != 0;
    if (m_MouseUsed)
    {
        if (ScriptingMethod* setMouseMoved = GetCoreScriptingClasses().setMouseMoved)
        {
            ScriptingInvocation invocation(setMouseMoved);
            invocation.Invoke();
        }
    }
    // ProcessQueuedEvents compares this type with kUsed to decide whether the event leaves the
    // queue.
    event.type = e.type;
    --m_PassDepth;
    PopGUIDisplay();
}
