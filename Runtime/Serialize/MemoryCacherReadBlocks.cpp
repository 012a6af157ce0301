/*
 * Serves reads from an array of equally sized memory blocks, splitting each copy at block edges;
 * bytes past the total length are zeroed and make the read return false.
 */
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <cstring>

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, size_t totalLength, size_t blockSize)
    : CacheReaderBase(kMemoryBlocksSource), m_Blocks(blocks), m_TotalLength(totalLength),
      m_BlockSize(blockSize == 0 ? 1 : blockSize)
{
}

bool MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Comparing position first keeps the subtraction from wrapping.
    size_t available = position < m_TotalLength ? std::min(size, m_TotalLength - position) : 0;
    if (available < size)
        std::memset(out + available, 0, size - available);
    size_t done = 0;
    while (done < available)
    {
        size_t at = position + done;
        size_t block = at / m_BlockSize;
        size_t offset = at - block * m_BlockSize;
        // With 100-byte blocks, 120 bytes from 250 are 50 from block 2, then 70 from block 3.
        size_t piece = std::min(available - done, m_BlockSize - offset);
        std::memcpy(out + done, m_Blocks[block] + offset, piece);
        done += piece;
    }
    return available == size;
}
