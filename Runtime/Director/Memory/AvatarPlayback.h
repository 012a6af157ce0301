#pragma once
// The frame recorder every Animator carries: recorded frames, each a
// flattened copy of the avatar memory and of the controller memory (when
// there is one) with the frame's time, so a recorded stretch can be played
// back by restoring the memories of the frame for a time.
//
// Capacity -1: unsized (recording refused, logged); 0: an unbounded list;
// N > 0: a ring of N frames, a new frame replacing the oldest once full.
// Nothing in the engine sizes the buffer or switches recording on, so an
// Animator's recorder stays unsized and empty; tests size it.
//
// Frame blocks come from the recorder's own allocator (the Animator's label)
// and go back when overwritten or when the recorder is destroyed. Main
// thread, one Animator.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"

namespace kinovar
{
struct AvatarMemory;
struct ControllerMemory;

struct AvatarFrame
{
    AvatarMemory* m_AvatarMemory = nullptr;
    ControllerMemory* m_ControllerMemory = nullptr;
    float m_Time = 0.0f;
};

class AvatarPlayback
{
public:
    explicit AvatarPlayback(int32_t memoryLabel);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Records a frame of both memories (the controller's may be null), its
    // time 0 for the first frame, else the current frame's plus deltaTime.
    void RecordFrame(const AvatarMemory& avatar, const ControllerMemory* controller, float deltaTime);
    // Selects the newest frame whose time is at most time (the oldest when
    // time lies before all) and answers its blocks and time; 0, and the out
    // values untouched, when the buffer is empty.
    float SeekFrame(float time, AvatarMemory*& avatar, ControllerMemory*& controller);
    // The current or last frame's time, -1 while no frame is current.
    float GetCurrentFrameTime() const;
    float GetLastFrameTime() const;

    int32_t GetCapacity() const { return m_Capacity; }
    int32_t GetStartIndex() const { return m_StartIndex; }
    int32_t GetLastIndex() const { return m_LastIndex; }
    int32_t GetCurrentIndex() const { return m_CurrentIndex; }
    const dynamic_array<AvatarFrame>& GetFrames() const { return m_Frames; }

    // For tests only (nothing in the engine sizes the buffer): a capacity of
    // 0 or N > 0, N empty frames, every index -1; earlier frames freed.
    void SizeBufferForTests(int32_t capacity);

private:
    int32_t Next(int32_t index) const { return m_Capacity > 0 ? (index + 1) % m_Capacity : index + 1; }
    void FreeFrame(AvatarFrame& frame);

    dynamic_array<AvatarFrame> m_Frames;
    int32_t m_Capacity;
    int32_t m_StartIndex;
    int32_t m_LastIndex;
    int32_t m_CurrentIndex;
    memory::KinovarAllocator m_Allocator;
};
}
