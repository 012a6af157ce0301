/*
 * Keeps copied input events in a deque, added at the back and taken from the front, behind one
 * global pointer that the run-time steps set and clear. A counter that only rises stamps each
 * accepted event, so serials ascend from front to back even after removals, and the lookup by
 * serial relies on that. The reference getter needs initialisation to have run; the pointer getter
 * can be tested for null.
 */
#include "Runtime/IMGUI/GUIEventManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
GUIEventManager* s_GUIEventManager = nullptr;

void InitializeGUIEventManager(void*)
{
    if (s_GUIEventManager == nullptr)
        s_GUIEventManager = TAVIX_NEW(GUIEventManager, kMemInput)();
}

void CleanupGUIEventManager(void*)
{
    TAVIX_DELETE(s_GUIEventManager, kMemInput);
    s_GUIEventManager = nullptr;
}

RuntimeInitializeAndCleanup s_GUIEventManagerInit(InitializeGUIEventManager, CleanupGUIEventManager, 0);
}

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore || event.type == InputEvent::kPointerEvent16)
        return;
    m_Events.push_back(Queued{event, m_NextSerial++});
}

bool GUIEventManager::GetNextEvent(InputEvent& target)
{
    if (m_Events.empty())
        return false;
    target = m_Events.front().event;
    m_Events.pop_front();
    return true;
}

void GUIEventManager::Clear()
{
    // The serial counter runs on, so a serial remembered from before the clear cannot match a
    // later event.
    m_Events.clear();
}

void GUIEventManager::RemoveEventAtIndex(int32_t position)
{
    if (position < 0 || position >= GetEventCount())
        return;
    m_Events.erase(m_Events.begin() + position);
}

InputEvent* GUIEventManager::GetLastEventForDisplay(int32_t displayIndex)
{
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
        if (it->event.displayIndex == displayIndex)
            return &it->event;
    return nullptr;
}

int32_t GUIEventManager::FindIndexOfSerial(uint64_t serial) const
{
    // Serials grow from front to back: the event sits at serial - front's
    // serial unless events before it were removed from the middle.
    const int32_t count = GetEventCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const uint64_t at = m_Events[size_t(i)].serial;
        if (at == serial)
            return i;
        // With serials 4, 6, 7 left, a search for 5 stops at 6 and gives -1.
        if (at > serial)
            break;
    }
    return -1;
}

void GUIEventManager::RemoveEventWithSerial(uint64_t serial)
{
    // A serial that has left gives -1, which the range check there turns away.
    RemoveEventAtIndex(FindIndexOfSerial(serial));
}

GUIEventManager* GetGUIEventManagerPtr()
{
    return s_GUIEventManager;
}

GUIEventManager& GetGUIEventManager()
{
    return *s_GUIEventManager;
}
