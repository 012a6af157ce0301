/*
 * Backs vertex and index buffers with Metal buffers held in slots: a static buffer uses slot 0,
 * the others rotate through several. UpdateMetalBuffer gives the slots in use the same data, while
 * BeginMetalBufferWrite picks the frame's slot and returns a pointer into it, and
 * EndMetalBufferWrite clears the mapped range. The functions that take a buffer choose the
 * concrete type by its kind, so the two must agree.
 */
#include "Runtime/GfxDevice/metal/BufferMetal.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/MetalBackendState.h"

namespace
{
MTLBuffer* MetalNewBuffer(const void* bytes, size_t length)
{
    MetalBackendState& state = GetMetalBackendState();
    MTLDevice* device = state.device.Get() != nullptr ? state.device.Get() : GetMetalSystemDefaultDevice();
    return bytes != nullptr ? device->newBufferWithBytes(bytes, length, 0) : device->newBufferWithLength(length, 0);
}
}

void MetalBufferStorage::ResetSlots()
{
    for (MetalBufferSlot& slot : slots)
    {
        slot.buffer.Reset();
        // -1 in both fields means no write is open on the slot.
        slot.mappedOffset = -1;
        slot.mappedSize = -1;
    }
    currentSlot = 0;
    slotFrame = 0;
}

template<class Base>
void BufferMetalImpl<Base>::ReplaceStorage()
{
    // Just the current slot gets a new buffer; the others keep theirs.
    m_Storage.slots[m_Storage.currentSlot].buffer.Adopt(MetalNewBuffer(nullptr, this->m_BufferSize));
}

// ReplaceStorage is defined in this source file, so both kinds are instantiated here for code
// elsewhere to link to.
template class BufferMetalImpl<VertexBuffer>;
template class BufferMetalImpl<IndexBuffer>;

MetalBufferStorage* GetMetalBufferStorage(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    if (buffer->GetKind() == kGfxBufferKindIndex)
        return &static_cast<IndexBufferMetal*>(buffer)->GetStorage();
    return &static_cast<VertexBufferMetal*>(buffer)->GetStorage();
}

MTLBuffer* GetMetalCurrentBuffer(GfxBuffer* buffer)
{
    MetalBufferStorage* storage = GetMetalBufferStorage(buffer);
    return storage != nullptr ? storage->GetCurrentBuffer() : nullptr;
}

GfxBuffer* CreateMetalBuffer(GfxBufferKind kind)
{
    if (kind == kGfxBufferKindIndex)
        return TAVIX_NEW(IndexBufferMetal, kMemGfxDevice)();
    return TAVIX_NEW(VertexBufferMetal, kMemGfxDevice)();
}

void DestroyMetalBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    if (buffer->GetKind() == kGfxBufferKindIndex)
        TAVIX_DELETE(static_cast<IndexBufferMetal*>(buffer), kMemGfxDevice);
    else
        TAVIX_DELETE(static_cast<VertexBufferMetal*>(buffer), kMemGfxDevice);
}

void UpdateMetalBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data)
{
    MetalBufferStorage* storage = GetMetalBufferStorage(buffer);
    if (storage == nullptr)
        return;
    // Storage is reused just for an unchanged dynamic or stream usage, and then only in slots
    // whose length already matches; a static buffer gets new storage on each update.
    const bool recreate = usage != buffer->m_Usage || (usage != kGfxBufferUsageDynamic && usage != kGfxBufferUsageStream);
    storage->multiSlot = usage != kGfxBufferUsageStatic;
    const int slotCount = storage->multiSlot ? MetalBufferStorage::kSlotCount : 1;
    // Each slot in use gets the data, so it is there whichever slot is current.
    for (int i = 0; i < slotCount; ++i)
    {
        MetalBufferSlot& slot = storage->slots[i];
        if (slot.buffer && slot.buffer->length() == size && !recreate)
        {
            // Null data leaves a reused slot's contents as they were.
            if (data != nullptr)
            {
                slot.mappedOffset = 0;
                slot.mappedSize = int64_t(size);
                std::memcpy(slot.buffer->contents(), data, size);
                slot.mappedOffset = -1;
                slot.mappedSize = -1;
            }
        }
        else
            slot.buffer.Adopt(MetalNewBuffer(data, size));
        buffer->m_BufferSize = size_t(slot.buffer->length());
    }
    // A buffer turned static drops the other slots and returns to slot 0, the one filled above.
    if (!storage->multiSlot)
    {
        for (int i = 1; i < MetalBufferStorage::kSlotCount; ++i)
            storage->slots[i] = MetalBufferSlot();
        storage->currentSlot = 0;
    }
    buffer->m_Usage = usage;
    buffer->m_Mode = mode;
    if (data != nullptr)
    {
        MetalBufferUploadStats& stats = GetMetalBackendState().bufferUploads[buffer->GetKind()];
        stats.uploads += 1;
        stats.bytes += size;
    }
}

void* BeginMetalBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    MetalBufferStorage* storage = GetMetalBufferStorage(buffer);
    if (storage == nullptr)
        return nullptr;
    MetalBackendState& state = GetMetalBackendState();
    MetalBufferUploadStats& stats = state.bufferUploads[buffer->GetKind()];
    stats.uploads += 1;
    stats.bytes += buffer->m_BufferSize;
    const uint32_t frame = state.frameCounter.load(std::memory_order_relaxed);
    // The first write in a new frame moves one slot on, however many frames have passed, and wraps
    // after the last; later writes of that frame stay there. Nothing is copied from the slot used
    // before.
    if (storage->multiSlot && frame != storage->slotFrame)
    {
        storage->slotFrame = frame;
        storage->currentSlot = (storage->currentSlot + 1) % MetalBufferStorage::kSlotCount;
    }
    MetalBufferSlot& slot = storage->slots[storage->currentSlot];
    const size_t length = slot.buffer ? size_t(slot.buffer->length()) : 0;
    // Size 0 asks for the rest: length 256 and offset 64 give 192. The offset is tested first, so
    // the subtraction cannot wrap; offset 256 leaves 0 and ends in null below.
    if (size == 0 && offset <= length)
        size = length - offset;
    // Never hand out memory past the buffer: callers skip a null write.
    if (!slot.buffer || offset > length || size > length - offset || size == 0)
        return nullptr;
    slot.mappedOffset = int64_t(offset);
    slot.mappedSize = int64_t(size);
    return static_cast<uint8_t*>(slot.buffer->contents()) + offset;
}

void EndMetalBufferWrite(GfxBuffer* buffer)
{
    MetalBufferStorage* storage = GetMetalBufferStorage(buffer);
    if (storage == nullptr)
        return;
    // The slot is found through currentSlot, so a write must end before one begun in a later frame
    // moves it on.
    MetalBufferSlot& slot = storage->slots[storage->currentSlot];
    slot.mappedOffset = -1;
    slot.mappedSize = -1;
}
