/*
 * Keeps a history of animation memories that can be searched by time. RecordFrame flattens the
 * live memories into blocks the recorder owns, while SeekFrame walks from the start index to the
 * last and hands out pointers into a stored frame. Both set m_CurrentIndex, so a recording made
 * after a seek takes its time from the selected frame.
 */
#include "Runtime/Director/Memory/AvatarPlayback.h"

#include <cstring>

#include "Runtime/Director/Memory/AvatarMemory.h"
#include "Runtime/Director/Memory/ControllerMemory.h"
#include "Runtime/Logging/LogAssert.h"

namespace kinovar
{
namespace
{
// The log flag the recorder's message carries.
constexpr uint32_t kRecorderLogMode = 512;

// A flattened copy in a block of the allocator, or null when refused.
template<class T>
T* CopyFlat(const dynamic_array<uint8_t>& buffer, memory::Allocator& allocator)
{
    // Alignment 16 suits float4 arrays, the strictest in a flat memory. Its offsets are relative,
    // so a byte copy stays usable.
    void* block = allocator.Allocate(buffer.size(), 16);
    if (block != nullptr)
        std::memcpy(block, buffer.data(), buffer.size());
    return static_cast<T*>(block);
}
}

AvatarPlayback::AvatarPlayback(int32_t memoryLabel)
    : m_Frames(memoryLabel), m_Capacity(-1), m_StartIndex(-1), m_LastIndex(-1), m_CurrentIndex(-1),
      m_Allocator(memoryLabel)
{
}

AvatarPlayback::~AvatarPlayback()
{
    // Frames hold raw pointers, so their blocks must go back here, while m_Allocator still exists.
    for (AvatarFrame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear_dealloc();
}

void AvatarPlayback::FreeFrame(AvatarFrame& frame)
{
    if (frame.m_AvatarMemory != nullptr)
        m_Allocator.Deallocate(frame.m_AvatarMemory);
    if (frame.m_ControllerMemory != nullptr)
        m_Allocator.Deallocate(frame.m_ControllerMemory);
    // Dropping the freed pointers keeps a second FreeFrame of this slot from releasing them again.
    frame = AvatarFrame();
}

void AvatarPlayback::SizeBufferForTests(int32_t capacity)
{
    for (AvatarFrame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear();
    m_Capacity = capacity < 0 ? 0 : capacity;
    m_Frames.resize_initialized(size_t(m_Capacity), AvatarFrame());
    m_StartIndex = m_LastIndex = m_CurrentIndex = -1;
}

void AvatarPlayback::RecordFrame(const AvatarMemory& avatar, const ControllerMemory* controller, float deltaTime)
{
    // Without this return the slot lookup below would index an empty m_Frames.
    if (m_Capacity == -1)
    {
        LogMessage("Could not record Animator. Frame allocation has failed.", 0, "", 100, kRecorderLogMode, 0);
        return;
    }
    AvatarFrame frame;
    frame.m_Time = m_StartIndex == -1 ? 0.0f : m_Frames[size_t(m_CurrentIndex)].m_Time + deltaTime;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteFlatAvatarMemory(avatar, buffer);
    frame.m_AvatarMemory = CopyFlat<AvatarMemory>(buffer, m_Allocator);
    if (controller != nullptr)
    {
        WriteFlatControllerMemory(*controller, buffer);
        frame.m_ControllerMemory = CopyFlat<ControllerMemory>(buffer, m_Allocator);
    }
    m_CurrentIndex = Next(m_CurrentIndex);
    // In a full ring of 3 with start 0 and current 2, the new index is 0, so start moves to 1. The
    // first frame takes start from -1 to 0.
    if (m_CurrentIndex == m_StartIndex || m_StartIndex == -1)
        m_StartIndex = Next(m_StartIndex);
    m_LastIndex = m_CurrentIndex;
    if (m_Capacity == 0)
        m_Frames.push_back(frame);
    else
    {
        AvatarFrame& slot = m_Frames[size_t(m_CurrentIndex)];
        FreeFrame(slot);
        slot = frame;
    }
}

float AvatarPlayback::SeekFrame(float time, AvatarMemory*& avatar, ControllerMemory*& controller)
{
    if (m_StartIndex == -1)
        return 0.0f;
    int32_t previous = m_StartIndex;
    int32_t selected = m_LastIndex;
    for (int32_t index = m_StartIndex;; index = Next(index))
    {
        if (m_Frames[size_t(index)].m_Time > time)
        {
            // With times 0, 0.1 and 0.2, seeking 0.15 stops at 0.2 and selects 0.1.
            selected = previous;
            break;
        }
        if (index == m_LastIndex)
            break;
        previous = index;
    }
    m_CurrentIndex = selected;
    const AvatarFrame& frame = m_Frames[size_t(selected)];
    // The blocks stay the recorder's; the pointers last only until the frame is freed.
    avatar = frame.m_AvatarMemory;
    controller = frame.m_ControllerMemory;
    return frame.m_Time;
}

float AvatarPlayback::GetCurrentFrameTime() const
{
    return m_CurrentIndex == -1 ? -1.0f : m_Frames[size_t(m_CurrentIndex)].m_Time;
}

float AvatarPlayback::GetLastFrameTime() const
{
    return m_CurrentIndex == -1 ? -1.0f : m_Frames[size_t(m_LastIndex)].m_Time;
}
}
