#pragma once
// The member definitions of TavixDefaultAllocator, for the explicit
// instantiation over the system heap (TavixDefaultAllocator.cpp) and for
// tests that put a low-level allocator of their own underneath.

#include "Runtime/Allocator/TavixDefaultAllocator.h"

#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/AllocatorPoisoning.h"
#include "Runtime/Allocator/LowLevelAllocator.h"

namespace TavixDefaultAllocatorDetail
{
constexpr int32_t kMinimumAlignment = 16;

inline int32_t EffectiveAlignment(int32_t alignment)
{
    return alignment < kMinimumAlignment ? kMinimumAlignment : alignment;
}

inline bool IsRecordable(const void* ptr) { return ptr != nullptr && (reinterpret_cast<uintptr_t>(ptr) & 15) == 0; }

// The slack after the user bytes is never the caller's: poison it so that a
// sanitizer build reports overflows into it.
inline void PoisonSlack(void* raw, uint64_t rawSize, void* user, uint64_t size)
{
    char* end = static_cast<char*>(user) + size;
    TAVIX_POISON_MEMORY(end, static_cast<char*>(raw) + rawSize - end);
    (void)raw; (void)rawSize; (void)end;
}
}


template<class LLAlloc>
TavixDefaultAllocator<LLAlloc>::TavixDefaultAllocator(const char* name)
    : BaseAllocator(name)
    , m_AddressMap(&LLAlloc::Calloc, &LLAlloc::Free)
{
}

template<class LLAlloc>
void* TavixDefaultAllocator<LLAlloc>::Allocate(uint64_t size, int32_t alignment)
{
    if (SmallBlockHeap::kUsedByAllocators && SmallBlockHeap::Serves(size, alignment))
    {
        if (void* user = m_SmallBlocks.Allocate(size))
        {
            m_Statistics.Add(size);
            return user;
        }
    }
    return AllocateFromSystem(size, alignment);
}

template<class LLAlloc>
__attribute__((noinline)) void* TavixDefaultAllocator<LLAlloc>::AllocateFromSystem(uint64_t size, int32_t alignment)
{
    alignment = TavixDefaultAllocatorDetail::EffectiveAlignment(alignment);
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
    TavixDefaultAllocatorDetail::PoisonSlack(raw, rawSize, user, size);
    return user;
}

template<class LLAlloc>
void* TavixDefaultAllocator<LLAlloc>::Reallocate(void* ptr, uint64_t size, int32_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    // The new block is taken and recorded before the old one is given up.
    // The system heap's realloc would release the old block first, and a
    // failure to record the new one (a map node that cannot be had) would
    // then leave the caller holding a freed block.
    void* user = Allocate(size, alignment);
    if (user == nullptr)
        return nullptr;
    uint64_t oldSize = AllocationHeader::Size(ptr);
    std::memcpy(user, ptr, size < oldSize ? size : oldSize);
    Deallocate(ptr);
    return user;
}

template<class LLAlloc>
void TavixDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    uint64_t size = AllocationHeader::Size(ptr);
    if (m_SmallBlocks.Owns(ptr))
    {
        m_Statistics.Remove(size);
        m_SmallBlocks.Free(ptr);
        return;
    }
    void* raw = AllocationHeader::Raw(ptr);
    m_AddressMap.Remove(ptr);
    m_Statistics.Remove(size);
    LLAlloc::Free(raw);
}

template<class LLAlloc>
bool TavixDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (m_SmallBlocks.Owns(ptr))
    {
        // Not a block start, or a block already freed (its header cleared):
        // not ours to free again.
        if (!m_SmallBlocks.Contains(ptr))
            return false;
        const uint64_t size = AllocationHeader::Size(ptr);
        m_Statistics.Remove(size);
        m_SmallBlocks.Free(ptr);
        return true;
    }
    // Removing the pointer is the ownership test: only one caller can win it.
    if (!TavixDefaultAllocatorDetail::IsRecordable(ptr) || !m_AddressMap.Remove(ptr))
        return false;
    uint64_t size = AllocationHeader::Size(ptr);
    m_Statistics.Remove(size);
    LLAlloc::Free(AllocationHeader::Raw(ptr));
    return true;
}

template<class LLAlloc>
bool TavixDefaultAllocator<LLAlloc>::Contains(const void* ptr) const
{
    if (m_SmallBlocks.Owns(ptr))
        return m_SmallBlocks.Contains(ptr);
    return TavixDefaultAllocatorDetail::IsRecordable(ptr) && m_AddressMap.Contains(ptr);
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

