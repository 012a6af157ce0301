#include "Runtime/Allocator/TavixDefaultAllocator.h"

#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/AllocatorPoisoning.h"
#include "Runtime/Allocator/LowLevelAllocator.h"

namespace
{
constexpr int32_t kMinimumAlignment = 16;

int32_t EffectiveAlignment(int32_t alignment)
{
    return alignment < kMinimumAlignment ? kMinimumAlignment : alignment;
}

// The slack after the user bytes is never the caller's: poison it so that a
// sanitizer build reports overflows into it.
void PoisonSlack(void* raw, uint64_t rawSize, void* user, uint64_t size)
{
    char* end = static_cast<char*>(user) + size;
    TAVIX_POISON_MEMORY(end, static_cast<char*>(raw) + rawSize - end);
    (void)raw; (void)rawSize; (void)end;
}

void UnpoisonRaw(void* raw, uint64_t rawSize)
{
    TAVIX_UNPOISON_MEMORY(raw, rawSize);
    (void)raw; (void)rawSize;
}
}

template<class LLAlloc>
TavixDefaultAllocator<LLAlloc>::TavixDefaultAllocator(const char* name)
    : BaseAllocator(name)
{
}

template<class LLAlloc>
bool TavixDefaultAllocator<LLAlloc>::RegisterBlock(void* user, uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_AddressMap.Add(user))
        return false;
    RegisterAllocation(size, kBlockOverhead, size + kBlockOverhead);
    // Map nodes are overhead too.
    m_OverheadBytes += m_AddressMap.OverheadBytes() - m_MapOverheadCounted;
    m_MapOverheadCounted = m_AddressMap.OverheadBytes();
    return true;
}

template<class LLAlloc>
void TavixDefaultAllocator<LLAlloc>::UnregisterBlock(void* user, uint64_t size)
{
    m_AddressMap.Remove(user);
    RegisterDeallocation(size, kBlockOverhead, size + kBlockOverhead);
    m_OverheadBytes -= m_MapOverheadCounted - m_AddressMap.OverheadBytes();
    m_MapOverheadCounted = m_AddressMap.OverheadBytes();
}

template<class LLAlloc>
void* TavixDefaultAllocator<LLAlloc>::Allocate(uint64_t size, int32_t alignment)
{
    alignment = EffectiveAlignment(alignment);
    uint64_t rawSize = AllocationHeader::RawSize(size, alignment);
    if (rawSize < size)
        return nullptr;
    void* raw = LLAlloc::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    void* user = AllocationHeader::Write(raw, size, alignment);
    if (!RegisterBlock(user, size))
    {
        LLAlloc::Free(raw);
        return nullptr;
    }
    PoisonSlack(raw, rawSize, user, size);
    return user;
}

template<class LLAlloc>
void* TavixDefaultAllocator<LLAlloc>::Reallocate(void* ptr, uint64_t size, int32_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    alignment = EffectiveAlignment(alignment);
    uint64_t rawSize = AllocationHeader::RawSize(size, alignment);
    if (rawSize < size)
        return nullptr;

    Mutex::AutoLock lock(m_Mutex);
    uint64_t oldSize = AllocationHeader::Size(ptr);
    uint64_t oldPadding = AllocationHeader::PaddingOf(ptr);
    void* oldRaw = AllocationHeader::Raw(ptr);
    UnregisterBlock(ptr, oldSize);
    UnpoisonRaw(oldRaw, oldPadding + AllocationHeader::kHeaderSize + oldSize);

    void* raw = LLAlloc::Realloc(oldRaw, rawSize);
    if (raw == nullptr)
    {
        RegisterBlock(ptr, oldSize);
        return nullptr;
    }
    uint64_t padding = AllocationHeader::Padding(raw, alignment);
    char* bytes = static_cast<char*>(raw);
    if (padding != oldPadding)
    {
        uint64_t keep = size < oldSize ? size : oldSize;
        std::memmove(bytes + padding + AllocationHeader::kHeaderSize,
                     bytes + oldPadding + AllocationHeader::kHeaderSize, keep);
    }
    void* user = AllocationHeader::Write(raw, size, alignment);
    if (!RegisterBlock(user, size))
    {
        // Only a node allocation can fail here; the block is valid but cannot
        // be tracked, so give it back rather than hand out an orphan.
        LLAlloc::Free(raw);
        return nullptr;
    }
    PoisonSlack(raw, rawSize, user, size);
    return user;
}

template<class LLAlloc>
void TavixDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    uint64_t size = AllocationHeader::Size(ptr);
    void* raw = AllocationHeader::Raw(ptr);
    {
        Mutex::AutoLock lock(m_Mutex);
        UnregisterBlock(ptr, size);
    }
    LLAlloc::Free(raw);
}

template<class LLAlloc>
bool TavixDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr || (reinterpret_cast<uintptr_t>(ptr) & 15) != 0)
        return false;
    uint64_t size;
    void* raw;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_AddressMap.Contains(ptr))
            return false;
        size = AllocationHeader::Size(ptr);
        raw = AllocationHeader::Raw(ptr);
        UnregisterBlock(ptr, size);
    }
    LLAlloc::Free(raw);
    return true;
}

template<class LLAlloc>
bool TavixDefaultAllocator<LLAlloc>::Contains(const void* ptr) const
{
    if (ptr == nullptr || (reinterpret_cast<uintptr_t>(ptr) & 15) != 0)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    return m_AddressMap.Contains(ptr);
}

template<class LLAlloc>
uint64_t TavixDefaultAllocator<LLAlloc>::BlockSize(const void* ptr) const
{
    return AllocationHeader::Size(ptr);
}

template<class LLAlloc>
uint64_t TavixDefaultAllocator<LLAlloc>::UsedBytes() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_UsedBytes;
}

template<class LLAlloc>
uint64_t TavixDefaultAllocator<LLAlloc>::ReservedBytes() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ReservedBytes;
}

template<class LLAlloc>
uint64_t TavixDefaultAllocator<LLAlloc>::PeakUsedBytes() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_PeakUsedBytes;
}

template<class LLAlloc>
uint64_t TavixDefaultAllocator<LLAlloc>::OverheadBytes() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_OverheadBytes;
}

template<class LLAlloc>
int32_t TavixDefaultAllocator<LLAlloc>::AllocationCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_AllocationCount;
}

template class TavixDefaultAllocator<LowLevelAllocator>;
