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

bool IsRecordable(const void* ptr) { return ptr != nullptr && (reinterpret_cast<uintptr_t>(ptr) & 15) == 0; }

// The slack after the user bytes is never the caller's: poison it so that a
// sanitizer build reports overflows into it.
void PoisonSlack(void* raw, uint64_t rawSize, void* user, uint64_t size)
{
    char* end = static_cast<char*>(user) + size;
    TAVIX_POISON_MEMORY(end, static_cast<char*>(raw) + rawSize - end);
    (void)raw; (void)rawSize; (void)end;
}
}

template<class LLAlloc>
TavixDefaultAllocator<LLAlloc>::TavixDefaultAllocator(const char* name)
    : BaseAllocator(name)
{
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
    if (!m_AddressMap.Add(user))
    {
        LLAlloc::Free(raw);
        return nullptr;
    }
    m_Statistics.Add(size);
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

    uint64_t oldSize = AllocationHeader::Size(ptr);
    uint64_t oldPadding = AllocationHeader::PaddingOf(ptr);
    void* oldRaw = AllocationHeader::Raw(ptr);
    m_AddressMap.Remove(ptr);
    m_Statistics.Remove(oldSize);
    TAVIX_UNPOISON_MEMORY(oldRaw, oldPadding + AllocationHeader::kHeaderSize + oldSize);

    void* raw = LLAlloc::Realloc(oldRaw, rawSize);
    if (raw == nullptr)
    {
        // The old block is untouched: record and count it again.
        m_AddressMap.Add(ptr);
        m_Statistics.Add(oldSize);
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
    if (!m_AddressMap.Add(user))
    {
        // Only a map node allocation can fail here; an untracked block could
        // never be freed, so give it back.
        LLAlloc::Free(raw);
        return nullptr;
    }
    m_Statistics.Add(size);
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
    m_AddressMap.Remove(ptr);
    m_Statistics.Remove(size);
    LLAlloc::Free(raw);
}

template<class LLAlloc>
bool TavixDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    // Removing the pointer is the ownership test: only one caller can win it.
    if (!IsRecordable(ptr) || !m_AddressMap.Remove(ptr))
        return false;
    uint64_t size = AllocationHeader::Size(ptr);
    m_Statistics.Remove(size);
    LLAlloc::Free(AllocationHeader::Raw(ptr));
    return true;
}

template<class LLAlloc>
bool TavixDefaultAllocator<LLAlloc>::Contains(const void* ptr) const
{
    return IsRecordable(ptr) && m_AddressMap.Contains(ptr);
}

template<class LLAlloc>
uint64_t TavixDefaultAllocator<LLAlloc>::BlockSize(const void* ptr) const
{
    return AllocationHeader::Size(ptr);
}

template<class LLAlloc>
uint64_t TavixDefaultAllocator<LLAlloc>::UsedBytes() const { return m_Statistics.Used(); }
template<class LLAlloc>
uint64_t TavixDefaultAllocator<LLAlloc>::ReservedBytes() const
{
    return m_Statistics.Used() + kBlockOverhead * uint64_t(m_Statistics.Count());
}
template<class LLAlloc>
uint64_t TavixDefaultAllocator<LLAlloc>::PeakUsedBytes() const { return m_Statistics.Peak(); }
template<class LLAlloc>
uint64_t TavixDefaultAllocator<LLAlloc>::OverheadBytes() const
{
    return kBlockOverhead * uint64_t(m_Statistics.Count()) + m_AddressMap.OverheadBytes();
}
template<class LLAlloc>
int32_t TavixDefaultAllocator<LLAlloc>::AllocationCount() const { return m_Statistics.Count(); }

template class TavixDefaultAllocator<LowLevelAllocator>;
