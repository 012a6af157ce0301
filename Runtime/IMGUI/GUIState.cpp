#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
const int32_t kMaxDisplayStack = 128;

GUIState* s_States[InputEvent::kMaxDisplays] = {};
int32_t s_DisplayStack[kMaxDisplayStack];
int32_t s_DisplayTop = -1;

void InitializeGUIStates(void*)
{
    for (int32_t i = 0; i < InputEvent::kMaxDisplays; ++i)
        if (s_States[i] == nullptr)
            s_States[i] = TAVIX_NEW(GUIState, kMemUtility)(i);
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
}

GUIState::GUIState(int32_t displayIndex)
    : m_Clip(m_PixelsPerPoint), m_DisplayIndex(displayIndex),
      m_CurrentEvent(TAVIX_NEW(InputEvent, kMemInput)(displayIndex))
{
}

GUIState::~GUIState()
{
    if (m_OwnsEvent)
        TAVIX_DELETE(m_CurrentEvent, kMemInput);
}

void GUIState::SetEvent(InputEvent& event)
{
    if (&event == m_CurrentEvent)
        return;
    if (m_OwnsEvent)
        TAVIX_DELETE(m_CurrentEvent, kMemInput);
    m_CurrentEvent = &event;
    m_OwnsEvent = false;
}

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

GUIState* GetGUIState(int32_t displayIndex)
{
    if (displayIndex < 0 || displayIndex >= InputEvent::kMaxDisplays)
        return nullptr;
    return s_States[displayIndex];
}

GUIState& GetCurrentGUIState()
{
    InitializeGUIStates(nullptr);
    return *s_States[s_DisplayTop >= 0 ? s_DisplayStack[s_DisplayTop] : 0];
}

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

void ForgetGUIEvent(const InputEvent& event)
{
    for (GUIState* state : s_States)
        if (state != nullptr)
            state->ForgetEvent(event);
}
