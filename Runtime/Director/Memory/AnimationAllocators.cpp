#include "Runtime/Director/Memory/AnimationAllocators.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace kinovar
{
namespace memory
{
void* KinovarAllocator::Allocate(size_t size, size_t alignment)
{
    return TAVIX_MALLOC_ALIGNED(m_Label, size, alignment);
}

void KinovarAllocator::Deallocate(void* pointer)
{
    TAVIX_FREE(m_Label, pointer);
}

void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    // Offsets from the block's start, so nothing wraps near the top of the
    // address space.
    const size_t used = GetUsed();
    const size_t address = reinterpret_cast<size_t>(m_Current);
    const size_t padding = alignment > 1 ? (alignment - address % alignment) % alignment : 0;
    if (padding > m_Size - used || size > m_Size - used - padding)
        return nullptr;
    m_Current += padding;
    void* block = m_Current;
    m_Current += size;
    return block;
}
}
}
