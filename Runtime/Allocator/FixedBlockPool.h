#pragma once
// FixedBlockPool: equal-size blocks carved out of larger "bubbles" and
// recycled through a free list kept in the free blocks themselves (no
// per-block header). Allocation and release are a pointer pop and push;
// memory is asked of the memory manager one bubble at a time and returned
// only when the pool is destroyed. In a sanitizer build free blocks, and the
// bytes of a block past the size asked for, are poisoned.
//
// Threads: none of its own. A pool belongs to one owner and is used from one
// thread at a time, or under its owner's lock.
//
// Pools that should be released at shutdown are registered with
// RegisterFixedBlockPool: they must then be allocated under label PoolAlloc
// (TAVIX_NEW(FixedBlockPool, kMemPoolAlloc)), because the run-time clean-up
// destroys and frees every registered pool under that label.

#include <cstdint>

class FixedBlockPool
{
public:
    // blockSize: at least 8, rounded up to a multiple of 8 (the free list
    // keeps a pointer in every free block). bubbleSize: rounded up to a
    // multiple of 4,096 and to at least one block. The name is not kept.
    FixedBlockPool(const char* name, int32_t blockSize, int32_t bubbleSize, int32_t label, int32_t alignment = 16);
    // Frees every bubble under the pool's label.
    ~FixedBlockPool();
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    // A block for size bytes; null (logged) when size exceeds the block size,
    // or when no bubble can be had.
    void* Allocate(int32_t size);
    // A block of the block size.
    void* AllocateBlock() { return Allocate(m_BlockSize); }
    // A null block is ignored. The block must come from this pool.
    void Deallocate(void* block);

    int32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetBubbleSize() const { return m_BubbleSize; }
    int32_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    int32_t GetBubbleCount() const { return m_BubbleCount; }
    int32_t GetLabel() const { return m_Label; }
    bool CanGrow() const { return m_CanGrow; }

private:
    // Appends a bubble and links its blocks in front of the free list; logs
    // "out of memory!" and changes nothing when the memory cannot be had.
    void AddBubble();

    struct FreeBlock
    {
        FreeBlock* next;
    };

    int32_t m_BlockSize;
    int32_t m_BubbleSize;
    int32_t m_BlocksPerBubble;
    void** m_Bubbles = nullptr;
    int32_t m_BubbleCount = 0;
    int32_t m_BubbleCapacity = 0;
    FreeBlock* m_FreeList = nullptr;
    bool m_CanGrow = true;
    int32_t m_Alignment;
    int32_t m_Label;
};

// Adds a pool (allocated under kMemPoolAlloc) to the registry that the
// run-time clean-up empties. Main thread.
void RegisterFixedBlockPool(FixedBlockPool* pool);
// Pools registered at the moment (0 before initialisation / after clean-up).
int32_t GetRegisteredFixedBlockPoolCount();
