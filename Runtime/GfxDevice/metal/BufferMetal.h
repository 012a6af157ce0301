#pragma once
// Vertex and index buffers of the Metal device: up to four shared-storage
// MTLBuffers ("slots"). A static buffer (usage 0) has one slot and gets a
// new MTLBuffer on every update; dynamic ones (usage 1, 2) keep four whose
// same-size updates reuse them, and advance to the next slot the first
// time they are written in a frame (BeginBufferWrite), so the GPU reads a
// slot four frames after it was written, without waiting; other usages
// have four slots made anew on every update.
//
// Threads: the device's thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Platform/Metal/MetalDevice.h"

struct MetalBufferSlot
{
    MetalRef<MTLBuffer> buffer;
    int64_t mappedOffset = -1;
    int64_t mappedSize = -1;
};

// The slots of one buffer, shared by both kinds.
struct MetalBufferStorage
{
    enum { kSlotCount = 4 };
    MetalBufferSlot slots[kSlotCount];
    bool multiSlot = false;
    uint32_t currentSlot = 0;
    uint32_t slotFrame = 0;

    MTLBuffer* GetCurrentBuffer() const { return slots[currentSlot].buffer.Get(); }
    // Every MTLBuffer released, offsets and sizes -1, slot and frame 0.
    void ResetSlots();
};

template<class Base>
class BufferMetalImpl : public Base
{
public:
    BufferMetalImpl() = default;
    ~BufferMetalImpl() override { m_Storage.ResetSlots(); }

    MTLBuffer* GetCurrentBuffer() const { return m_Storage.GetCurrentBuffer(); }
    // The current slot gets a new, uninitialised MTLBuffer of the buffer's size.
    virtual void ReplaceStorage();

    MetalBufferStorage& GetStorage() { return m_Storage; }
    const MetalBufferStorage& GetStorage() const { return m_Storage; }

private:
    MetalBufferStorage m_Storage;
};

typedef BufferMetalImpl<VertexBuffer> VertexBufferMetal;
typedef BufferMetalImpl<IndexBuffer> IndexBufferMetal;

// The storage of a buffer made by the Metal device (null for null).
MetalBufferStorage* GetMetalBufferStorage(GfxBuffer* buffer);
MTLBuffer* GetMetalCurrentBuffer(GfxBuffer* buffer);

// The device's buffer operations (GfxDevice::CreateVertexBuffer ... ).
GfxBuffer* CreateMetalBuffer(GfxBufferKind kind);
void DestroyMetalBuffer(GfxBuffer* buffer);
void UpdateMetalBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data);
// Null when offset + size passes the buffer (size 0: the rest of it).
void* BeginMetalBufferWrite(GfxBuffer* buffer, size_t offset, size_t size);
void EndMetalBufferWrite(GfxBuffer* buffer);
