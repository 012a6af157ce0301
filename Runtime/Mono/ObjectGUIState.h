#pragma once
// The immediate-mode GUI's memory of one behaviour (or one GUI window): the
// control IDs its controls asked for, in asking order, so that the same
// calls in the same order get the same IDs from event to event, and the
// keyboard-focus bookkeeping of the current event (tab cycling). The GUI
// module resets the per-event fields before every OnGUI call; the ID list
// lives as long as the behaviour.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Rect.h"

struct ControlIDEntry
{
    int32_t hint = 0;
    int32_t id = 0;
    bool focusable = false;
    Rectf rect = Rectf(-1.0f, -1.0f, -1.0f, -1.0f);
};

struct ObjectGUIState
{
    // Before each OnGUI call: tab state 1, no focusable IDs seen, matching
    // from the first entry again.
    void ResetForCall()
    {
        tabState = 1;
        firstFocusable = lastFocusable = beforeFocused = afterFocused = -1;
        focusedFound = false;
        position = 0;
    }

    int32_t tabState = 1;
    int32_t firstFocusable = -1;
    int32_t lastFocusable = -1;
    int32_t beforeFocused = -1;
    int32_t afterFocused = -1;
    bool focusedFound = false;
    dynamic_array<ControlIDEntry> ids{kMemDynamicArray};
    // The next entry to match.
    int32_t position = 0;
};
