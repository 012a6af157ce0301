#pragma once
// A block source over blocks that already lie in memory (not owned), for
// example what a BlockMemoryCacheWriter has just written.

#include <algorithm>

#include "Runtime/Serialize/CacheReaderBase.h"

// Final, and its block operations inline: the cached reader knows this source
// from its kind and calls them directly.
class MemoryCacherReadBlocks final : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, size_t totalLength, size_t blockSize);

    bool DirectRead(void* destination, size_t position, size_t size) override;
    bool LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override
    {
        const size_t start = static_cast<size_t>(block) * m_BlockSize;
        if (block < 0 || m_Blocks == nullptr || start >= m_TotalLength)
        {
            *begin = *end = nullptr;
            return true;
        }
        *begin = m_Blocks[block];
        *end = *begin + std::min(m_BlockSize, m_TotalLength - start);
        return true;
    }
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    const char* GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_TotalLength; }
    void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    uint8_t** m_Blocks;
    size_t m_TotalLength;
    size_t m_BlockSize;
};
