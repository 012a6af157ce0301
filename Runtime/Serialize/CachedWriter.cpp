#include "Runtime/Serialize/CachedWriter.h"

#include <algorithm>

CachedWriter::CachedWriter()
    : m_Cache(nullptr), m_CacheStart(nullptr), m_CacheEnd(nullptr), m_Block(-1), m_CacheSize(0), m_CacheWriter(nullptr)
{
}

void CachedWriter::InitWrite(CacheWriterBase& sink)
{
    m_CacheWriter = &sink;
    m_CacheSize = sink.GetCacheSize();
    m_Block = 0;
    sink.LockCacheBlock(0, &m_CacheStart, &m_CacheEnd);
    m_Cache = m_CacheStart;
}

void CachedWriter::WriteSlow(const void* data, size_t size)
{
    if (size > m_CacheSize || m_Block < 0)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    size_t position = GetPosition();
    size_t inBlock = std::min(size, static_cast<size_t>(m_CacheEnd - m_Cache));
    std::memcpy(m_Cache, in, inBlock);
    size_t newPosition = position + size;
    int32_t newBlock = static_cast<int32_t>(newPosition / m_CacheSize);
    if (newBlock == m_Block)
    {
        m_Cache += size;
        return;
    }
    if (newBlock != m_Block + 1)
        return;
    m_CacheWriter->UnlockCacheBlock(m_Block);
    m_Block = newBlock;
    m_CacheWriter->LockCacheBlock(m_Block, &m_CacheStart, &m_CacheEnd);
    size_t rest = size - inBlock;
    std::memcpy(m_CacheStart, in + inBlock, rest);
    m_Cache = m_CacheStart + rest;
}

void CachedWriter::Write(const void* data, size_t size)
{
    if (m_CacheEnd - m_Cache > static_cast<ptrdiff_t>(size))
    {
        std::memcpy(m_Cache, data, size);
        m_Cache += size;
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        // Pieces end on block edges, so each is one copy.
        size_t piece = std::min(size, static_cast<size_t>(m_CacheEnd - m_Cache));
        if (piece == 0)
            piece = std::min(size, m_CacheSize);
        WriteSlow(in, piece);
        in += piece;
        size -= piece;
    }
}

bool CachedWriter::CompleteWriting()
{
    if (m_CacheWriter == nullptr)
        return false;
    size_t position = GetPosition();
    m_CacheWriter->UnlockCacheBlock(m_Block);
    return m_CacheWriter->CompleteWriting(position);
}
