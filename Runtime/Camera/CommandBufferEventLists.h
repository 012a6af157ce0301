#pragma once
// CommandBufferEventLists: one list of command buffers per event of an owner
// (a camera's 23, a light's 4). Each list holds a reference on every buffer
// in it; executing an event replays its list in order. Main thread.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class RenderingCommandBuffer;
struct ShaderPassContext;

class CommandBufferEventLists
{
public:
    explicit CommandBufferEventLists(int32_t eventCount);
    // Frees the lists without releasing the buffers: RemoveAll first.
    ~CommandBufferEventLists();
    CommandBufferEventLists(const CommandBufferEventLists&) = delete;
    CommandBufferEventLists& operator=(const CommandBufferEventLists&) = delete;

    int32_t GetEventCount() const { return m_EventCount; }
    const dynamic_array<RenderingCommandBuffer*>& GetList(int32_t event) const { return m_Lists[event]; }

    // Appends the buffer to the event's list, taking a reference. An event
    // outside the lists or a null buffer is refused (false, logged).
    bool Add(int32_t event, RenderingCommandBuffer* buffer);
    // Removes every occurrence of the buffer from the event's list,
    // dropping their references.
    void Remove(int32_t event, RenderingCommandBuffer* buffer);
    // Empties every list, dropping one reference per entry.
    void RemoveAll();
    // Replaces these lists with independent copies of other's buffers (the
    // event count is taken over).
    void CopyFrom(const CommandBufferEventLists& other);
    // Each buffer gives its outstanding temporaries back to the pool.
    void ReleaseTemporaryRenderTextures();

private:
    void Allocate(int32_t eventCount);
    void Free();

    dynamic_array<RenderingCommandBuffer*>* m_Lists = nullptr;
    int32_t m_EventCount = 0;
};

// Replays, in order, every buffer of the event's list. The owner's instance
// ID is for callers' symmetry and has no effect.
void ExecuteCommandBuffersForEvent(const CommandBufferEventLists& lists, int32_t event, ShaderPassContext& passContext,
                                   int32_t ownerInstanceID = 0);
