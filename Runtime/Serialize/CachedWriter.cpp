#include "Runtime/Serialize/CachedWriter.h"

#include <algorithm>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"

namespace
{
BlockMemoryCacheWriter* MemorySink(CacheWriterBase* sink)
{
    return sink->IsMemoryBlockSink() ? static_cast<BlockMemoryCacheWriter*>(sink) : nullptr;
}
}

void CachedWriter::InitWrite(CacheWriterBase& sink)
{
    m_CacheWriter = &sink;
    BlockMemoryCacheWriter* memory = MemorySink(&sink);
    m_CacheSize = memory != nullptr ? memory->BlockMemoryCacheWriter::GetCacheSize() : sink.GetCacheSize();
    m_Block = 0;
    LockBlock();
    m_Cache = m_CacheStart;
}

bool CachedWriter::CompleteWriting()
{
    if (m_CacheWriter == nullptr)
        return false;
    const size_t position = GetPosition();
    UnlockBlock();
    if (BlockMemoryCacheWriter* memory = MemorySink(m_CacheWriter))
        return memory->BlockMemoryCacheWriter::CompleteWriting(position);
    return m_CacheWriter->CompleteWriting(position);
}

void CachedWriter::LockBlock(uint8_t*& begin, uint8_t*& end)
{
    if (BlockMemoryCacheWriter* memory = MemorySink(m_CacheWriter))
        memory->BlockMemoryCacheWriter::LockCacheBlock(m_Block, &begin, &end);
    else
        m_CacheWriter->LockCacheBlock(m_Block, &begin, &end);
}

void CachedWriter::UnlockBlock()
{
    if (BlockMemoryCacheWriter* memory = MemorySink(m_CacheWriter))
        memory->BlockMemoryCacheWriter::UnlockCacheBlock(m_Block);
    else
        m_CacheWriter->UnlockCacheBlock(m_Block);
}

void CachedWriter::MoveToNextBlock()
{
    UnlockBlock();
    ++m_Block;
    LockBlock();
    m_Cache = m_CacheStart;
}

void CachedWriter::WriteSlow(const void* data, size_t size)
{
    if (size > m_CacheSize || m_Block < 0)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const size_t inBlock = std::min(size, static_cast<size_t>(m_CacheEnd - m_Cache));
    std::memcpy(m_Cache, in, inBlock);
    // Where position + size lands, told from the distance to the next
    // block's first position (no division on this path).
    const ptrdiff_t toNextBlock = (m_CacheStart + m_CacheSize) - m_Cache;
    const ptrdiff_t past = static_cast<ptrdiff_t>(size) - toNextBlock;
    if (past < 0)
    {
        m_Cache += size;
        return;
    }
    // Moves to any block other than the next are ignored.
    if (past >= static_cast<ptrdiff_t>(m_CacheSize))
        return;
    MoveToNextBlock();
    const size_t rest = size - inBlock;
    std::memcpy(m_CacheStart, in + inBlock, rest);
    m_Cache = m_CacheStart + rest;
}

void CachedWriter::WriteAcrossBlocks(const void* data, size_t size)
{
    if (m_Block < 0)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    // The cursor and the block bounds stay in locals over the run (written
    // back once), so each block change does not wait on their stores.
    uint8_t* cache = m_Cache;
    uint8_t* start = m_CacheStart;
    uint8_t* end = m_CacheEnd;
    for (;;)
    {
        const size_t room = static_cast<size_t>(end - cache);
        if (size < room)
        {
            std::memcpy(cache, in, size);
            cache += size;
            break;
        }
        // The run reaches the block end: fill the block, go on in the next.
        std::memcpy(cache, in, room);
        in += room;
        size -= room;
        UnlockBlock();
        ++m_Block;
        LockBlock(start, end);
        cache = start;
        if (size == 0)
            break;
    }
    m_Cache = cache;
    m_CacheStart = start;
    m_CacheEnd = end;
}
