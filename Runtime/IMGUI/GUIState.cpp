/*
 * Holds one GUI state for each display and a stack of display indices that picks the state GUI
 * calls act on. A pass pushes its display, sets the event, and brackets each behaviour's or
 * window's GUI code with BeginOnGUI and EndOnGUI; between them GetControlID matches calls to the
 * IDs in the object's own list and records the neighbours of the focused control.
 * GetNextKeyboardControl later reads those records to move the focus. One ControlIDState, with the
 * hot control and the ID counter, serves all displays. A state either owns its current event or
 * borrows it, and a borrowed record has to be forgotten before it is freed.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ObjectGUIState.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/UTF16String.h"

namespace
{
const int32_t kMaxDisplayStack = 128;

GUIState* s_States[InputEvent::kMaxDisplays] = {};
int32_t s_DisplayStack[kMaxDisplayStack];
int32_t s_DisplayTop = -1;
ControlIDState s_ControlIDState;

// Fills only the empty slots, so it can be called repeatedly without losing the state of a
// display.
void EnsureGUIStates()
{
    for (int32_t i = 0; i < InputEvent::kMaxDisplays; ++i)
        if (s_States[i] == nullptr)
            s_States[i] = TAVIX_NEW(GUIState, kMemUtility)(i);
}

void InitializeGUIStates(void*)
{
    EnsureGUIStates();
    s_DisplayTop = -1;
}

void CleanupGUIStates(void*)
{
    for (GUIState*& state : s_States)
    {
        TAVIX_DELETE(state, kMemUtility);
        state = nullptr;
    }
    s_DisplayTop = -1;
}

RuntimeInitializeAndCleanup s_GUIStatesInit(InitializeGUIStates, CleanupGUIStates, 0);

bool IsPress(uint64_t type)
{
    return type == InputEvent::kMouseDown || type == InputEvent::kMouseUp || type == InputEvent::kPointerEvent9 ||
           type == InputEvent::kPointerEvent10 || type == InputEvent::kPointerEvent16;
}

// Assigning into the existing string keeps a pointer obtained from the tooltip getters valid until
// the tooltips are cleared.
void ReplaceTooltip(UTF16String*& slot, const UTF16String& tooltip)
{
    if (slot == nullptr)
        slot = TAVIX_NEW(UTF16String, kMemUTF16String)(tooltip);
    else
        *slot = tooltip;
}

template<class T>
void DeleteAndClear(T*& pointer, int32_t label)
{
    if (pointer != nullptr)
        TAVIX_DELETE(pointer, label);
    pointer = nullptr;
}
}

ControlIDState& GetControlIDState()
{
    return s_ControlIDState;
}

GUIState::GUIState(int32_t displayIndex)
    : m_Clip(m_PixelsPerPoint), m_IDState(&GetControlIDState()), m_DisplayIndex(displayIndex),
      m_CurrentEvent(TAVIX_NEW(InputEvent, kMemInput)(displayIndex))
{
}

GUIState::~GUIState()
{
    ClearNameAndTooltips();
    DeleteAndClear(m_NamedControls, kMemUtility);
    DeleteGUIWindowList(m_Windows);
    // A borrowed event belongs to whoever passed it to SetEvent and is left alone.
    if (m_OwnsEvent)
        TAVIX_DELETE(m_CurrentEvent, kMemInput);
}

void GUIState::SetEvent(InputEvent& event)
{
    // Without this test, setting the state's own record again would free it and then keep pointing
    // at it.
    if (&event == m_CurrentEvent)
        return;
    if (m_OwnsEvent)
        TAVIX_DELETE(m_CurrentEvent, kMemInput);
    m_CurrentEvent = &event;
    m_OwnsEvent = false;
}

// Acts only when the state borrows exactly this record; an owned record or another borrowed one
// stays.
void GUIState::ForgetEvent(const InputEvent& event)
{
    if (&event != m_CurrentEvent || m_OwnsEvent)
        return;
    m_CurrentEvent = TAVIX_NEW(InputEvent, kMemInput)(m_DisplayIndex);
    m_OwnsEvent = true;
}

uint64_t GUIState::GetFilteredEventType(const InputEvent& event) const
{
    const uint64_t type = event.type;
    if (m_Enabled != 0)
        return IsPress(type) && !m_Clip.IsMouseInside() ? uint64_t(InputEvent::kIgnore) : type;
    if (type == InputEvent::kRepaint || type == InputEvent::kLayout || type == InputEvent::kUsed)
        return type;
    return InputEvent::kIgnore;
}

uint64_t GUIState::GetFilteredEventType(const InputEvent& event, int32_t controlID) const
{
    const int32_t hot = m_IDState->hotControl;
    if (hot == 0)
        return GetFilteredEventType(event);
    const uint64_t type = event.type;
    const bool reaches = m_Clip.IsMouseInside() || controlID == hot;
    // Relies on the mouse event types having the lowest values, up to kMouseDrag.
    if (type <= InputEvent::kMouseDrag)
        return m_Enabled != 0 && reaches ? type : uint64_t(InputEvent::kIgnore);
    if (type == InputEvent::kKeyDown || type == InputEvent::kKeyUp || type == InputEvent::kScrollWheel)
        return m_Enabled != 0 && (reaches || controlID == m_KeyboardControl) ? type : uint64_t(InputEvent::kIgnore);
    // While a control is hot, the remaining types pass unchanged, whether the GUI is enabled or
    // not.
    return type;
}

int32_t GUIState::GetControlID(int32_t hint, int32_t focusType, const Rectf* rect)
{
    ControlIDState& counter = *m_IDState;
    if (m_ObjectGUIState == nullptr)
        return counter.nextControlID++;
    const InputEvent& event = GetEvent();
    if (event.type == InputEvent::kUsed)
        return -1;

    ObjectGUIState& object = *m_ObjectGUIState;
    const bool focusable = (focusType & 1) != 0 || focusType > kGUIFocusNative;
    ControlIDEntry* entry = nullptr;
    const int32_t count = int32_t(object.ids.size());
    // The search starts after the last match and never goes back. With hints A, B, C stored and A
    // already matched, asking for C moves the position past B; asking for B after that adds a new
    // entry with a new ID.
    for (int32_t i = object.position < 0 ? 0 : object.position; i < count; ++i)
    {
        if (object.ids[size_t(i)].hint == hint)
        {
            object.position = i + 1;
            // An entry whose ID is 0 counts as no match, and a fresh one is appended below.
            if (object.ids[size_t(i)].id != 0)
                entry = &object.ids[size_t(i)];
            break;
        }
    }
    if (entry == nullptr)
    {
        ControlIDEntry added;
        added.hint = hint;
        added.id = counter.nextControlID++;
        added.focusable = focusable;
        object.ids.push_back(added);
        object.position = int32_t(object.ids.size());
        entry = &object.ids.back();
    }
    const int32_t id = entry->id;

    // Tab bookkeeping for a key press: state 1 is before the focused control, 2 right after it, 3
    // once its follower is known. Starting in state 1 with nothing recorded, focus on 7 and IDs 5,
    // 7, 9 asked in that order, beforeFocused ends as 5, afterFocused as 9, firstFocusable as 5
    // and lastFocusable as 9.
    if (event.type == InputEvent::kKeyDown && m_Enabled == 1 && focusable)
    {
        if (object.tabState == 2)
        {
            object.afterFocused = id;
            object.tabState = 3;
        }
        else if (object.tabState == 1)
        {
            if (object.firstFocusable == -1)
                object.firstFocusable = id;
            if (id == m_KeyboardControl)
            {
                object.tabState = 2;
                object.focusedFound = true;
            }
            else
            {
                object.beforeFocused = id;
            }
        }
        object.lastFocusable = id;
    }

    // A layout event leaves the rect from an earlier event in place. The entry pointer still holds
    // here because nothing is appended to the list after it was taken.
    if (rect != nullptr && focusable && event.type != InputEvent::kLayout && event.type != InputEvent::kUsed)
        entry->rect = *rect;

    if (focusType != kGUIFocusNative && m_NameOfNextControl != nullptr)
    {
        if (m_NamedControls == nullptr)
            m_NamedControls = TAVIX_NEW(GUINamedControls, kMemUtility)();
        // Drops the control's former name first, so that a control has at most one name. A name
        // already used by another control moves to this one through the assignment below.
        for (auto it = m_NamedControls->begin(); it != m_NamedControls->end(); ++it)
        {
            if (it->second.id == id)
            {
                m_NamedControls->erase(it);
                break;
            }
        }
        (*m_NamedControls)[*m_NameOfNextControl] = GUINamedControl{id, GetCurrentWindowID(*this)};
        // The name serves one control only. A control of the native focus type skips this block,
        // so the name waits for the next control of another type.
        DeleteAndClear(m_NameOfNextControl, kMemString);
    }
    return id;
}

// Keeps a pointer to the caller's object state, which has to live until EndOnGUI.
void GUIState::BeginOnGUI(ObjectGUIState& objectState)
{
    m_ObjectGUIState = &objectState;
    m_Color = m_BackgroundColor = m_ContentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Enabled = 1;
    m_Changed = 0;
    m_Depth = 1;
    objectState.ResetForCall();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    ClearNameAndTooltips();
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

void GUIState::SetNameOfNextControl(const char* name)
{
    DeleteAndClear(m_NameOfNextControl, kMemString);
    if (name != nullptr)
        m_NameOfNextControl = TAVIX_NEW(std::string, kMemString)(name);
}

void GUIState::SetMouseTooltip(const UTF16String& tooltip)
{
    ReplaceTooltip(m_MouseTooltip, tooltip);
}

void GUIState::SetKeyboardTooltip(const UTF16String& tooltip)
{
    ReplaceTooltip(m_KeyboardTooltip, tooltip);
}

void GUIState::ClearNameAndTooltips()
{
    DeleteAndClear(m_NameOfNextControl, kMemString);
    DeleteAndClear(m_MouseTooltip, kMemUTF16String);
    DeleteAndClear(m_KeyboardTooltip, kMemUTF16String);
}

GUIState* GetGUIState(int32_t displayIndex)
{
    if (displayIndex < 0 || displayIndex >= InputEvent::kMaxDisplays)
        return nullptr;
    return s_States[displayIndex];
}

GUIState& GetCurrentGUIState()
{
    // Made when asked before the run-time initialisation; the display stack
    // is left as it is.
    EnsureGUIStates();
    return *s_States[s_DisplayTop >= 0 ? s_DisplayStack[s_DisplayTop] : 0];
}

// Pop only after a push that returned true; popping after a refused one would take away the entry
// of an outer pass.
bool PushGUIDisplay(int32_t displayIndex)
{
    if (displayIndex < 0 || displayIndex >= InputEvent::kMaxDisplays || s_DisplayTop + 1 >= kMaxDisplayStack)
    {
        ErrorString("GUI display stack: display outside 0-7 or more than 128 nested passes.");
        return false;
    }
    s_DisplayStack[++s_DisplayTop] = displayIndex;
    return true;
}

void PopGUIDisplay()
{
    if (s_DisplayTop >= 0)
        --s_DisplayTop;
}

// Several displays can be borrowing the same record, so each existing state is asked.
void ForgetGUIEvent(const InputEvent& event)
{
    for (GUIState* state : s_States)
        if (state != nullptr)
            state->ForgetEvent(event);
}

// In the object states -1 means that no such control was recorded, while a result of 0 means no
// keyboard control at all. Only the first state that found the focused control counts as the
// holder.
int32_t GetNextKeyboardControl(ObjectGUIState* const* states, int32_t count, bool forward)
{
    if (states == nullptr || count <= 0)
        return 0;
    int32_t focused = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        if (states[i]->focusedFound)
        {
            focused = i;
            break;
        }
    }
    if (forward)
    {
        if (focused >= 0 && states[focused]->afterFocused != -1)
            return states[focused]->afterFocused;
        // With three states and the focus in state 1, the order is 2, 0, 1: the holder itself
        // comes last, so tab wraps round inside it when the others have nothing focusable. Without
        // a focused control the search starts at state 0.
        const int32_t start = focused >= 0 ? (focused + 1) % count : 0;
        for (int32_t k = 0; k < count; ++k)
        {
            const ObjectGUIState& state = *states[(start + k) % count];
            if (state.firstFocusable != -1)
                return state.firstFocusable;
        }
        return 0;
    }
    if (focused >= 0 && states[focused]->beforeFocused != -1)
        return states[focused]->beforeFocused;
    // The mirror of the forward walk: with three states and the focus in state 0 the order is 2,
    // 1, 0. Adding count before the remainder keeps the index from going negative.
    const int32_t start = focused >= 0 ? (focused + count - 1) % count : count - 1;
    for (int32_t k = 0; k < count; ++k)
    {
        const ObjectGUIState& state = *states[(start - k + count) % count];
        if (state.lastFocusable != -1)
            return state.lastFocusable;
    }
    return 0;
}
