/*
 * Serves requests by rounding a cursor up to the alignment and moving it past the size. Allocate
 * and Reserve both get memory from NewBlock and hand it to Append, which links it and moves the
 * cursor. A failed NewBlock leaves chain and cursor as they were. ReleaseAll returns to the empty
 * state, so the allocator can be filled again.
 */
#include "Runtime/Animation/ChainedAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace kinovar
{
namespace memory
{
ChainedAllocator::~ChainedAllocator()
{
    ReleaseAll();
}

ChainedAllocator::Block* ChainedAllocator::NewBlock(uint64_t capacity)
{
    const uint64_t bytes = capacity + sizeof(Block) + 15;
    if (capacity > SIZE_MAX - sizeof(Block) - 15)
        return nullptr;
    void* memory = AllocateMemory(size_t(bytes), 16, kMemAnimation, kAllocateOptionReturnNullIfOutOfMemory, "",
                                  __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    // The 15 spare bytes requested above pay for this rounding: a 24-byte header at a 16-byte
    // boundary puts the data at offset 32, with the full capacity still behind it.
    const uintptr_t afterHeader = reinterpret_cast<uintptr_t>(block + 1);
    block->next = nullptr;
    block->dataStart = reinterpret_cast<uint8_t*>((afterHeader + 15) & ~uintptr_t(15));
    block->capacity = capacity;
    return block;
}

void ChainedAllocator::Append(Block* block)
{
    if (m_Last == nullptr)
        m_First = block;
    else
        m_Last->next = block;
    m_Last = block;
    m_Current = block->dataStart;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    if (m_Last == nullptr)
    {
        Block* block = NewBlock(m_BlockSize);
        if (block == nullptr)
            return nullptr;
        Append(block);
    }
    if (size > SIZE_MAX - alignment)
        return nullptr;
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Last->dataStart) + m_Last->capacity;
    const uintptr_t current = reinterpret_cast<uintptr_t>(m_Current);
    // Counts worst-case padding, so 16 bytes at alignment 16 need 31 free even at an aligned
    // cursor.
    if (end - current < size + alignment - 1)
    {
        const uint64_t needed = uint64_t(size) + alignment - 1;
        Block* block = NewBlock(needed > m_BlockSize ? needed : m_BlockSize);
        if (block == nullptr)
            return nullptr;
        Append(block);
    }
    const uintptr_t result =
        (reinterpret_cast<uintptr_t>(m_Current) + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    m_Current = reinterpret_cast<uint8_t*>(result + size);
    return reinterpret_cast<void*>(result);
}

void ChainedAllocator::Reserve(size_t n)
{
    if (n == 0)
        return;
    Block* block = NewBlock(m_Last == nullptr ? n : (n > m_BlockSize ? n : m_BlockSize));
    if (block != nullptr)
        Append(block);
}

void ChainedAllocator::ReleaseAll()
{
    for (Block* block = m_First; block != nullptr;)
    {
        // The link lives inside the block, so it is read before the block is freed.
        Block* next = block->next;
        FreeMemory(block, kMemAnimation);
        block = next;
    }
    m_First = m_Last = nullptr;
    m_Current = nullptr;
}
}
}
