/*
 * Hands out and takes back 32-bit handles through a free list that is threaded through the slot
 * array itself. Allocate pops the head and PushFree puts a slot back in front, so the slot freed
 * last is reused first. When the head equals m_Size the list is empty, and AppendSlot extends the
 * array.
 */
#include "Runtime/Containers/HandleAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

HandleAllocator::HandleAllocator(int32_t memoryLabel)
    : m_Slots(nullptr), m_Size(0), m_Capacity(0), m_Label(memoryLabel), m_FreeHead(0)
{
    AppendSlot(kIndexMask);
    m_FreeHead = 1;
}

HandleAllocator::~HandleAllocator()
{
    if (m_Slots != nullptr)
        FreeMemory(m_Slots, m_Label);
    m_Slots = nullptr;
    m_Size = 0;
    m_Capacity = 0;
    m_FreeHead = 0xFFFFFFFFu;
}

bool HandleAllocator::AppendSlot(uint32_t value)
{
    if (m_Size == m_Capacity)
    {
        const uint32_t capacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
        void* grown = ReallocateMemory(m_Slots, uint64_t(capacity) * sizeof(uint32_t), 4, m_Label,
                                       kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
        if (grown == nullptr)
            return false;
        m_Slots = static_cast<uint32_t*>(grown);
        m_Capacity = capacity;
    }
    m_Slots[m_Size++] = value;
    return true;
}

uint32_t HandleAllocator::Allocate()
{
    if (m_FreeHead == m_Size)
    {
        // The new slot links to m_Size + 1, which equals m_Size once it is appended, so the list
        // ends there again.
        if (m_Size >= kMaxSlots || !AppendSlot(m_Size + 1))
        {
            ErrorString("HandleAllocator: no free handle is left.");
            return kInvalidHandle;
        }
    }
    const uint32_t index = m_FreeHead;
    const uint32_t slot = m_Slots[index];
    m_FreeHead = slot & kIndexMask;
    // Slot 1 first gives 0x01000001; freed and allocated again it gives 0x02000001, so the old
    // handle no longer matches.
    const uint32_t generation = ((slot >> kGenerationShift) + 1) & 0xFFu;
    const uint32_t handle = index | (generation << kGenerationShift);
    m_Slots[index] = handle;
    return handle;
}

bool HandleAllocator::IsValid(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    return index < m_Size && m_Slots[index] == handle;
}

void HandleAllocator::PushFree(uint32_t index)
{
    // The generation bits stay for the next Allocate. The link never equals the slot's own index,
    // which is how IsInUse tells free from used.
    m_Slots[index] = (m_Slots[index] & ~uint32_t(kIndexMask)) | m_FreeHead;
    m_FreeHead = index;
}

void HandleAllocator::Free(uint32_t handle)
{
    if (!IsValid(handle) || (handle & kIndexMask) == 0)
        return;
    PushFree(handle & kIndexMask);
}

void HandleAllocator::FreeIndex(uint32_t index)
{
    if (index == 0 || !IsInUse(index))
        return;
    PushFree(index);
}

void HandleAllocator::FreeAll()
{
    for (uint32_t index = 1; index < m_Size; ++index)
    {
        if (IsInUse(index))
            PushFree(index);
    }
}
