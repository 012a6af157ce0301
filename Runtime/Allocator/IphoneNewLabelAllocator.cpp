#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/AllocatorPoisoning.h"

namespace
{
constexpr uint64_t kHeaderSize = 16;
constexpr uint64_t kTagKey = 0x6e65775f64656c21ull; // any constant unlikely to sit before a block by chance

struct Header
{
    uint64_t tag;
    uint64_t offset; // user pointer - raw block
};

uint64_t TagFor(const void* user) { return reinterpret_cast<uintptr_t>(user) ^ kTagKey; }

Header* HeaderOf(const void* user)
{
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(user)) - kHeaderSize);
}

// Reads the header of a pointer that may not be one of ours: in a sanitizer
// build those bytes may be another heap's poisoned metadata, and another
// thread may be rewriting them under that heap's lock (merging the block
// before it on a free). A word read while it changes is some other heap's
// value, never this block's tag, so the answer stays right; ThreadSanitizer
// would report the overlap, so this one read is not instrumented.
__attribute__((no_sanitize("thread"), noinline)) TAVIX_NO_SANITIZE_ADDRESS bool HasTag(const void* user)
{
    const volatile uint64_t* tag = &HeaderOf(user)->tag;
    return *tag == TagFor(user);
}

void WriteHeader(void* user, uint64_t offset)
{
    Header* header = HeaderOf(user);
    header->tag = TagFor(user);
    header->offset = offset;
    // The header is not the caller's: underflows into it are reported.
    TAVIX_POISON_MEMORY(header, kHeaderSize);
}

// Returns the raw block; clears the tag so that the address never matches
// again after the block is freed.
void* ClearHeader(void* user)
{
    Header* header = HeaderOf(user);
    TAVIX_UNPOISON_MEMORY(header, kHeaderSize);
    header->tag = 0;
    return static_cast<char*>(user) - header->offset;
}
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name)
{
}

void* IphoneNewLabelAllocator::Allocate(uint64_t size, int32_t alignment)
{
    if (SmallBlockHeap::kUsedByAllocators && SmallBlockHeap::Serves(size, alignment))
    {
        if (void* user = m_SmallBlocks.Allocate(size))
            return user;
    }
    // User pointers are 16-byte aligned at least, with the header in front.
    uint64_t offset = alignment > int32_t(kHeaderSize) ? uint64_t(alignment) : kHeaderSize;
    uint64_t rawSize;
    if (__builtin_add_overflow(size, offset, &rawSize))
        return nullptr;
    void* raw = nullptr;
#if !defined(TAVIX_SANITIZE)
    // glibc's malloc is 16-byte aligned; a sanitizer's may promise less.
    if (offset == kHeaderSize)
        raw = std::malloc(rawSize);
    else
#endif
    if (posix_memalign(&raw, size_t(offset), rawSize) != 0)
        raw = nullptr;
    if (raw == nullptr)
        return nullptr;
    void* user = static_cast<char*>(raw) + offset;
    WriteHeader(user, offset);
    return user;
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, uint64_t size, int32_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(ptr);
        return nullptr;
    }
    // Always a new aligned block, so the header sits at the new address.
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    uint64_t old = BlockSize(ptr);
    std::memcpy(fresh, ptr, old < size ? old : size);
    Deallocate(ptr);
    return fresh;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (m_SmallBlocks.Owns(ptr))
    {
        m_SmallBlocks.Free(ptr);
        return;
    }
    std::free(ClearHeader(ptr));
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    if (m_SmallBlocks.Owns(ptr))
    {
        // Not a block start, or freed already: not ours to free again.
        if (!m_SmallBlocks.Contains(ptr))
            return false;
        m_SmallBlocks.Free(ptr);
        return true;
    }
    if (!Contains(ptr))
        return false;
    std::free(ClearHeader(ptr));
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* ptr) const
{
    if (m_SmallBlocks.Owns(ptr))
        return m_SmallBlocks.Contains(ptr);
    return ptr != nullptr && (reinterpret_cast<uintptr_t>(ptr) & 15) == 0 && HasTag(ptr);
}

uint64_t IphoneNewLabelAllocator::BlockSize(const void* ptr) const
{
    if (!Contains(ptr))
        return 0;
    if (m_SmallBlocks.Owns(ptr))
        return AllocationHeader::Size(ptr);
    Header* header = HeaderOf(ptr);
    TAVIX_UNPOISON_MEMORY(header, kHeaderSize);
    uint64_t offset = header->offset;
    TAVIX_POISON_MEMORY(header, kHeaderSize);
    return malloc_usable_size(static_cast<char*>(const_cast<void*>(ptr)) - offset) - offset;
}
