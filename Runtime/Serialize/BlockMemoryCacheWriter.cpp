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
    if (m_Blocks.size() > count)
        m_Blocks.resize(count);
    // Runs that hold none of the remaining blocks go; one that holds the
    // last of them keeps its later blocks for the next growth.
    while (!m_Runs.empty() && m_Runs.back().first >= count)
    {
        TAVIX_FREE(m_MemoryLabel, m_Runs.back().memory);
        m_Runs.pop_back();
    }
    while (m_Blocks.size() < count)
    {
        const size_t index = m_Blocks.size();
        if (m_Runs.empty() || m_Runs.back().first + m_Runs.back().count == index)
        {
            // Every block still missing, in one allocation.
            const size_t missing = count - index;
            uint8_t* memory = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(m_MemoryLabel, missing * kCacheSize, 16));
            if (m_Runs.capacity() == 0)
                m_Runs.reserve(16);
            m_Runs.push_back({memory, index, missing});
        }
        const BlockRun& run = m_Runs.back();
        m_Blocks.push_back(run.memory != nullptr ? run.memory + (index - run.first) * kCacheSize : nullptr);
    }
}
