#pragma once
// HandleAllocator: 32-bit handles made of a slot index (bits 0-23) and a
// generation (bits 24-31), so that a stale handle of a freed and reused slot
// is recognised. A slot in use holds exactly its handle; a free slot holds the
// index of the next free slot and its last generation. Slot 0 is reserved
// (value 0xFFFFFF), so no valid handle has index 0 and 0 is never valid.
//
// Not thread-safe: each owner serialises its calls.

#include <cstdint>

class HandleAllocator
{
public:
    enum : uint32_t
    {
        kIndexMask = 0x00FFFFFFu,
        kGenerationShift = 24,
        kMaxSlots = kIndexMask,  // 16,777,215 usable slots (1 .. 0xFFFFFE)
        kInvalidHandle = 0,
    };

    explicit HandleAllocator(int32_t memoryLabel);
    ~HandleAllocator();
    HandleAllocator(const HandleAllocator&) = delete;
    HandleAllocator& operator=(const HandleAllocator&) = delete;

    // A new handle; generation + 1 (wrapping 255 -> 0). 0 when every slot is
    // in use or memory runs out (logged).
    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }
    // The slot at the handle's index holds exactly the handle.
    bool IsValid(uint32_t handle) const;
    // Frees a valid handle; a handle that is not valid is ignored, so a
    // double free cannot corrupt the free list.
    void Free(uint32_t handle);
    void FreeIndex(uint32_t index);
    // Frees every slot in use; afterwards the highest one is handed out first.
    void FreeAll();

    uint32_t GetSlotCount() const { return m_Size; }
    uint32_t GetFreeHead() const { return m_FreeHead; }

private:
    bool AppendSlot(uint32_t value);
    bool IsInUse(uint32_t index) const { return index < m_Size && (m_Slots[index] & kIndexMask) == index; }
    void PushFree(uint32_t index);

    uint32_t* m_Slots;
    uint32_t m_Size;
    uint32_t m_Capacity;
    int32_t m_Label;
    uint32_t m_FreeHead;
};
