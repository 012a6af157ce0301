#pragma once
// The stream writer under the write transfer: fixed blocks of a sink, one
// locked at a time, written with one compare and one copy. One thread.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/CacheWriterBase.h"

class CachedWriter
{
public:
    CachedWriter();
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    // Locks block 0 of the sink and starts writing at its beginning.
    void InitWrite(CacheWriterBase& sink);

    template<class T>
    inline void Write(const T& data)
    {
        // Strictly less: a write that exactly fills the block moves on to
        // the next block through the slow path.
        if (m_CacheEnd - m_Cache > static_cast<ptrdiff_t>(sizeof(T)))
        {
            std::memcpy(m_Cache, &data, sizeof(T));
            m_Cache += sizeof(T);
        }
        else
            WriteSlow(&data, sizeof(T));
    }
    void Write(const void* data, size_t size);
    // Writes at most one block, crossing into the next block when needed.
    void WriteSlow(const void* data, size_t size);
    // Writes zero bytes up to the next multiple of 4.
    void Align()
    {
        size_t padding = static_cast<size_t>(-(m_Cache - m_CacheStart)) & 3;
        if (padding == 0)
            return;
        if (m_CacheEnd - m_Cache > static_cast<ptrdiff_t>(padding))
        {
            std::memset(m_Cache, 0, padding);
            m_Cache += padding;
        }
        else
            Write(kZeroPadding, padding);
    }

    size_t GetPosition() const
    {
        return static_cast<size_t>(m_Cache - m_CacheStart) + static_cast<size_t>(m_Block) * m_CacheSize;
    }
    // Releases the block and tells the sink the final length.
    bool CompleteWriting();
    CacheWriterBase* GetCacheWriter() const { return m_CacheWriter; }

private:
    static constexpr uint8_t kZeroPadding[4] = {0, 0, 0, 0};

    uint8_t* m_Cache;
    uint8_t* m_CacheStart;
    uint8_t* m_CacheEnd;
    int32_t m_Block;
    size_t m_CacheSize;
    CacheWriterBase* m_CacheWriter;
};
