#include "Runtime/Serialize/BlockMemoryCacheWriter.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(int32_t memoryLabel)
    : CacheWriterBase(kMemoryBlockSink), m_Size(0), m_LockCount(0), m_MemoryLabel(memoryLabel)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        TAVIX_FREE(m_MemoryLabel, m_Blocks.back());
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(m_MemoryLabel, kCacheSize, 16)));
}
