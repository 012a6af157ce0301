#pragma once
// The per-display state of the immediate-mode GUI: one GUIState for each
// of the 8 displays, holding what a GUI pass and the GUI internal calls
// share: keyboard focus, the display's windows, the GUI colours, the
// enabled and changed flags, tooltips, the behaviour or window whose GUI
// runs now, the clip stack, the current event and the pixel density. The
// hot control and the control ID counter are shared by all displays
// (ControlIDState). The current-display stack says which display's state
// the GUI calls act on (display 0 when it is empty).
//
// The states exist from run-time initialisation to clean-up. Main thread
// only; nothing is locked.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Math/Color.h"

class GUIWindowList;
class UTF16String;
struct ObjectGUIState;

// The hot control (the control the mouse is busy with, 0 for none) and the
// counter control IDs are taken from, never reset.
struct ControlIDState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    // Whether controls may show their hover look in the current context.
    bool hoverAllowed = true;
};
ControlIDState& GetControlIDState();

// Focus types of GetControlID: 1 is the keyboard-focusable kind (and any
// odd type or one above 2); 2 names no control for the name map.
enum GUIFocusType : int32_t
{
    kGUIFocusPassive = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusNative = 2,
};

struct GUINamedControl
{
    int32_t id;
    int32_t windowID;  // -1 outside windows
};
typedef std::map<std::string, GUINamedControl, std::less<std::string>,
                 StlAllocator<std::pair<const std::string, GUINamedControl>, kMemUtility>>
    GUINamedControls;

class GUIState
{
public:
    explicit GUIState(int32_t displayIndex);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    InputEvent& GetEvent() { return *m_CurrentEvent; }
    // Makes a record the state does not own the current event (the managed
    // master event's); an owned record is freed first.
    void SetEvent(InputEvent& event);
    // The event's type as a control-less query sees it: while enabled, a
    // press, release or pointer event (9, 10, 16) outside the visible clip
    // reads kIgnore; while disabled only repaint, layout and used pass.
    uint64_t GetFilteredEventType(const InputEvent& event) const;
    // As a control sees it: while a hot control exists, mouse events reach
    // only the hot control or a control under the mouse, key and scroll
    // events also the keyboard control; otherwise as above.
    uint64_t GetFilteredEventType(const InputEvent& event, int32_t controlID) const;
    // Drops a foreign current event for a fresh record of its own.
    void ForgetEvent(const InputEvent& event);

    // A control ID: outside a GUI call the next ID of the shared counter;
    // inside, the ID the same call got in the last event (matched by hint,
    // in asking order), a new one for a new call, -1 in a used event. Also
    // keeps the tab bookkeeping and the control's rect (focusable controls)
    // and names the control when a name was set for it.
    int32_t GetControlID(int32_t hint, int32_t focusType, const Rectf* rect = nullptr);

    // Around one OnGUI call (or window function) of a behaviour or window:
    // colours back to white, enabled, unchanged, depth 1, the object state's
    // per-event fields reset; EndOnGUI drops the name and tooltips.
    void BeginOnGUI(ObjectGUIState& objectState);
    void EndOnGUI();

    // The name the next control ID gets (null clears it).
    void SetNameOfNextControl(const char* name);
    const std::string* GetNameOfNextControl() const { return m_NameOfNextControl; }
    // Copies replacing the previous tooltip.
    void SetMouseTooltip(const UTF16String& tooltip);
    void SetKeyboardTooltip(const UTF16String& tooltip);
    const UTF16String* GetMouseTooltip() const { return m_MouseTooltip; }
    const UTF16String* GetKeyboardTooltip() const { return m_KeyboardTooltip; }

    int32_t m_KeyboardControl = 0;
    GUINamedControls* m_NamedControls = nullptr;
    GUIWindowList* m_Windows = nullptr;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf m_BackgroundColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf m_ContentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    int32_t m_Enabled = 1;
    int32_t m_Changed = 0;
    int32_t m_Depth = 0;
    int32_t m_WindowHasFocus = 1;
    ObjectGUIState* m_ObjectGUIState = nullptr;
    // Declared before the clip state, which keeps a reference to it.
    float m_PixelsPerPoint = 1.0f;
    GUIClipState m_Clip;
    int32_t m_MouseOverGUI = 0;
    ControlIDState* m_IDState;
    int32_t m_DisplayIndex;
    // Nesting count of running OnGUI calls.
    int32_t m_OnGUIDepth = 0;

private:
    void ClearNameAndTooltips();

    std::string* m_NameOfNextControl = nullptr;
    UTF16String* m_MouseTooltip = nullptr;
    UTF16String* m_KeyboardTooltip = nullptr;
    InputEvent* m_CurrentEvent;
    bool m_OwnsEvent = true;
};

// The state of a display 0-7; null outside that range or outside the
// run-time initialisation.
GUIState* GetGUIState(int32_t displayIndex);
// The state of the display on top of the current-display stack, display
// 0's when it is empty.
GUIState& GetCurrentGUIState();
// The current-display stack (at most 128 deep; a push beyond that or a
// display outside 0-7 is refused and logged, a pop of an empty stack does
// nothing).
bool PushGUIDisplay(int32_t displayIndex);
void PopGUIDisplay();
// Before a foreign event record is freed: a state that reads it as its
// current event takes a record of its own again.
void ForgetGUIEvent(const InputEvent& event);

// The next keyboard control when tab cycles over the candidate states in
// order (forward or backward): the neighbour of the focused control in the
// state holding it, else the first (last) focusable control of the next
// (previous) state round the list; 0 when none has one.
int32_t GetNextKeyboardControl(ObjectGUIState* const* states, int32_t count, bool forward);
