#pragma once
// The OnGUI passes: every behaviour with an OnGUI method is in one list;
// each queued GUI event gets a layout pass over the behaviours that use
// automatic layout and then an input pass in depth order, and each display
// gets a repaint pass after its cameras (a layout pass, then the drawing).
// The display's GUI windows get the events first and are drawn last. An
// event a control uses stops the delivery; used events leave the queue.
//
// Between passes a display's keyboard control, focus flag, windows and
// named controls live here (GUIDisplaySavedState). Main thread only.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/ObjectGUIState.h"

class GUIWindowList;
class MonoBehaviour;

struct GUIDisplaySavedState
{
    int32_t keyboardControl = 0;
    int32_t windowHasFocus = 1;
    GUIWindowList* windows = nullptr;
    GUINamedControls* namedControls = nullptr;
};

// One behaviour of the current event (by instance ID: a behaviour destroyed
// during the pass no longer resolves) with the depth its GUI call left.
struct GUIBehaviourEntry
{
    int32_t depth;
    int32_t instanceID;
};

class OnGUIDispatcher
{
public:
    OnGUIDispatcher();
    ~OnGUIDispatcher();
    OnGUIDispatcher(const OnGUIDispatcher&) = delete;
    OnGUIDispatcher& operator=(const OnGUIDispatcher&) = delete;

    void AddBehaviour(BehaviourListNode& node) { m_Behaviours.PushBack(node); }
    size_t GetBehaviourCount() const { return m_Behaviours.Count(); }

    // The queued events of this frame: each one not a mouse move gets its
    // pass; the events the GUI used leave the queue, the others keep their
    // order.
    void ProcessQueuedEvents();
    // The repaint pass of a display (after its cameras).
    void RepaintDisplay(int32_t displayIndex);
    // One pass of the event; the event's resulting type is written back.
    void DoGUIEvent(InputEvent& event, bool isInputEvent);

    float GetLastInputTime(int32_t displayIndex) const;
    const InputEvent& GetLastEvent(int32_t displayIndex) const { return m_LastEvent[displayIndex]; }
    // A display's state between passes (0-7).
    const GUIDisplaySavedState& GetSavedState(int32_t displayIndex) const { return m_SavedState[displayIndex]; }
    GUIDisplaySavedState& GetSavedState(int32_t displayIndex) { return m_SavedState[displayIndex]; }

private:
    void LoadState(GUIState& state);
    void SaveState(GUIState& state);

    BehaviourNodeList m_Behaviours;
    bool m_MouseUsed = false;
    // The behaviours of the current pass, in depth order (stable).
    dynamic_array<GUIBehaviourEntry> m_Sorted{kMemUtility};
    dynamic_array<int32_t> m_LayoutList{kMemUtility};
    dynamic_array<ObjectGUIState*> m_Candidates{kMemUtility};
    // The queue walk: the serials of the events seen and of those used.
    dynamic_array<uint64_t> m_QueuedSerials{kMemUtility};
    dynamic_array<uint64_t> m_UsedSerials{kMemUtility};
    float m_LastInputTime[InputEvent::kMaxDisplays];
    InputEvent m_LastEvent[InputEvent::kMaxDisplays];
    GUIDisplaySavedState m_SavedState[InputEvent::kMaxDisplays];
    // Nesting of passes: the behaviour list is compacted only outside them.
    int32_t m_PassDepth = 0;
};

// The dispatcher of the module; null while the module is not created.
OnGUIDispatcher* GetOnGUIDispatcher();
void SetOnGUIDispatcher(OnGUIDispatcher* dispatcher);
