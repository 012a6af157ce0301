#pragma once
// A block sink that collects written data in 256-byte heap blocks under a
// memory label (object cloning writes here, then reads the blocks back
// through a MemoryCacherReadBlocks).
//
// Blocks made together (a long run reserving the blocks it crosses) come
// from one allocation and lie back to back, so the cached writer fills them
// with one copy; the block table and count are those of separate blocks.

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/CacheWriterBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum { kCacheSize = 256 };

    explicit BlockMemoryCacheWriter(int32_t memoryLabel);
    ~BlockMemoryCacheWriter() override;

    // Inline, so that the cached writer, which knows this sink from its
    // kind, sets up, changes blocks and completes without table calls; final,
    // since that writer calls these and not a derived sink's.
    bool CompleteWriting(size_t size) final
    {
        m_Size = size;
        // A writer reused for objects of one size keeps its blocks as they are.
        const size_t count = size / kCacheSize + 1;
        if (m_Blocks.size() != count)
            ResizeBlocks(count);
        return true;
    }
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) final
    {
        if (m_Blocks.size() < static_cast<size_t>(block) + 1)
            ResizeBlocks(static_cast<size_t>(block) + 1);
        *begin = m_Blocks[block];
        *end = *begin + kCacheSize;
        ++m_LockCount;
    }
    void UnlockCacheBlock(int32_t) final { --m_LockCount; }
    // The block table grown to hold the blocks up to last (as locking it
    // would), for a writer that runs through them in turn: locking and
    // unlocking each in passing would leave the lock count as it is.
    uint8_t* const* ReserveBlocksThrough(int32_t last)
    {
        if (m_Blocks.size() < static_cast<size_t>(last) + 1)
            ResizeBlocks(static_cast<size_t>(last) + 1);
        return m_Blocks.data();
    }
    size_t GetCacheSize() const final { return kCacheSize; }
    const char* GetPathName() const override { return "MemoryStream"; }
    size_t GetDataLength() const override { return m_Size; }

    uint8_t** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int GetLockCount() const { return m_LockCount; }

private:
    void ResizeBlocks(size_t count);

    // One allocation and the blocks carved from it: blocks first to
    // first + count - 1. Runs cover the table's blocks in order; the last
    // may reach past the table's end (blocks kept for a later growth).
    struct BlockRun
    {
        uint8_t* memory;
        size_t first;
        size_t count;
    };

    std::vector<uint8_t*, StlAllocator<uint8_t*, kMemSerialization>> m_Blocks;
    std::vector<BlockRun, StlAllocator<BlockRun, kMemSerialization>> m_Runs;
    size_t m_Size;
    int m_LockCount;
    int32_t m_MemoryLabel;
};
