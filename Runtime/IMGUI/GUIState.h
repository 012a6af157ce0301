#pragma once
// The per-display state of the immediate-mode GUI: one GUIState for each
// of the 8 displays, holding what a GUI pass and the GUI internal calls
// share: the current event, the enabled flag, the clip stack and the pixel
// density. The current-display stack says which display's state the GUI
// calls act on (display 0 when it is empty).
//
// The states exist from run-time initialisation to clean-up. Main thread
// only; nothing is locked.

#include <cstdint>

#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/InputEvent.h"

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
    // Drops a foreign current event for a fresh record of its own.
    void ForgetEvent(const InputEvent& event);

    int32_t m_Enabled = 1;
    // Declared before the clip state, which keeps a reference to it.
    float m_PixelsPerPoint = 1.0f;
    GUIClipState m_Clip;
    int32_t m_DisplayIndex;

private:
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
