#pragma once
// The process-wide queue of immediate-mode GUI input events, oldest first.
// The host shell queues events during a frame; the GUI pass and scripts take
// them out; the player loop clears the queue at the end of every frame, so
// no event outlives its frame. Each queued event has a serial number of its
// own, so that a walk over the queue finds the events it saw even while
// scripts pop events from its front. Created and destroyed by the run-time
// initialise / clean-up steps. Main thread only, no lock.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "Runtime/IMGUI/InputEvent.h"

class GUIEventManager
{
public:
    // Appends a copy; records of type 11 or 16 are dropped.
    void QueueEvent(const InputEvent& event);
    // Moves the oldest event into target; false (target untouched) when empty.
    bool GetNextEvent(InputEvent& target);
    void Clear();
    int32_t GetEventCount() const { return int32_t(m_Events.size()); }
    // position in 0..count-1, 0 being the oldest (callers keep to the range).
    InputEvent& GetEventAtIndex(int32_t position) { return m_Events[size_t(position)].event; }
    // Removes one event, keeping the order of the rest; outside the range it
    // does nothing.
    void RemoveEventAtIndex(int32_t position);
    // The newest event of that display, or null.
    InputEvent* GetLastEventForDisplay(int32_t displayIndex);
    // The serial of the event at a position (callers keep to the range), the
    // position of a serial (-1 once the event has left), and the removal of
    // the event of a serial (nothing when it has left).
    uint64_t GetSerialAtIndex(int32_t position) const { return m_Events[size_t(position)].serial; }
    int32_t FindIndexOfSerial(uint64_t serial) const;
    void RemoveEventWithSerial(uint64_t serial);

private:
    struct Queued
    {
        InputEvent event;
        uint64_t serial;
    };
    std::deque<Queued> m_Events;
    uint64_t m_NextSerial = 1;
};

// The queue; null before run-time initialisation and after clean-up.
GUIEventManager* GetGUIEventManagerPtr();
GUIEventManager& GetGUIEventManager();
