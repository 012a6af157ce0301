#pragma once
// The allocators of the animation blobs (clip muscle constants, controller
// and avatar constants): records are bump-allocated and never freed one by
// one; the whole blob goes when its owner releases every block.
//
// ChainedAllocator keeps a singly linked chain of blocks (label "Animation",
// 16-byte aligned, the data at the first 16-byte boundary after each block's
// header) and allocates from the last one. A request that does not fit opens
// a new block of the default block size, or of the request's size when
// larger; space left at the end of a block is never used again. Reserve
// opens one block for a blob of known size, so laying that blob out puts it
// in one contiguous block.
//
// Threads: one allocator is used by one thread at a time (a clip is read by
// one thread, the loading thread too); no lock.

#include <cstddef>
#include <cstdint>

namespace kinovar
{
namespace memory
{
class Allocator
{
public:
    // size bytes at the alignment (a power of two); null when none can be had.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

protected:
    ~Allocator() = default;
};

class ChainedAllocator : public Allocator
{
public:
    explicit ChainedAllocator(uint64_t blockSize = 4096) : m_BlockSize(blockSize) {}
    // Frees every block.
    ~ChainedAllocator();
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    void* Allocate(size_t size, size_t alignment) override;
    // Memory goes back only with the blocks.
    void Deallocate(void*) override {}
    // Opens a block of exactly n bytes as the first one, or of at least the
    // block size after the last one (even when it has room left), and moves
    // allocation into it. Nothing for 0; unchanged when no block can be had.
    void Reserve(size_t n);
    // Frees every block, first to last; the block size stays.
    void ReleaseAll();

    struct Block
    {
        Block* next;
        uint8_t* dataStart;
        uint64_t capacity;
    };
    const Block* GetFirstBlock() const { return m_First; }
    const Block* GetLastBlock() const { return m_Last; }
    const uint8_t* GetCurrentPosition() const { return m_Current; }
    uint64_t GetBlockSize() const { return m_BlockSize; }

private:
    Block* NewBlock(uint64_t capacity);
    void Append(Block* block);

    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    uint8_t* m_Current = nullptr;
    uint64_t m_BlockSize;
};
}
}
