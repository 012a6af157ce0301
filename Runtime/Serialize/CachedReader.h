#pragma once
// The stream reader under every read transfer. It sees its source as fixed
// blocks, keeps exactly one block locked and reads inside it with one compare
// and one copy; crossing a block edge, leaving the readable range or reading
// a large run takes the slow path.
//
// Range errors: the first access outside [minimum, maximum) of the range
// given to InitRead (or past the source's length) logs the corruption
// message once and sets the out-of-bounds switch; from then on every read
// of this reader returns zeros and the position no longer moves. A reader is
// used for one read (InitRead, reads, End) by one thread.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/CacheReaderBase.h"

class ResourceImage;

class CachedReader
{
public:
    enum { kResourceImageSlots = 3 };

    CachedReader() = default;
    ~CachedReader() {}
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // Attaches the source, sets the readable range to [position,
    // position + size) and moves to position.
    void InitRead(CacheReaderBase& source, size_t position, size_t size);
    // The absolute position reached; checks it, releases the block.
    size_t End();

    void SetPosition(size_t position);
    size_t GetPosition() const
    {
        if (m_Block < 0)
            return 0;
        return static_cast<size_t>(m_Cache - m_CacheStart) + static_cast<size_t>(m_Block) * m_CacheSize;
    }

    // Scalars: one compare and one copy inside the locked block.
    template<class T>
    inline void Read(T& data)
    {
        if (m_CacheEnd - m_Cache >= static_cast<ptrdiff_t>(sizeof(T)))
        {
            std::memcpy(&data, m_Cache, sizeof(T));
            m_Cache += sizeof(T);
        }
        else
            ReadSlow(&data, sizeof(T));
    }
    // A run of bytes of any length: one copy when it lies inside the locked
    // block; else whole blocks go straight to the destination.
    void Read(void* data, size_t size)
    {
        if (m_CacheEnd - m_Cache >= static_cast<ptrdiff_t>(size))
        {
            std::memcpy(data, m_Cache, size);
            m_Cache += size;
        }
        else
            ReadAcrossBlocks(data, size);
    }
    // A read of at most one block that may cross a block edge.
    void ReadSlow(void* data, size_t size);
    void Skip(size_t size);
    // Moves to the next multiple of 4 of the absolute position.
    void Align()
    {
        if (m_OutOfBoundsRead)
            return;
        m_Cache = m_CacheStart + ((m_Cache - m_CacheStart + 3) & ~static_cast<ptrdiff_t>(3));
    }

    // Reads a 1-, 2-, 4- or 8-byte value at an absolute position and leaves
    // the cursor after it (the versioned read addresses fields this way).
    template<class T>
    void ReadAt(T& data, size_t position)
    {
        ReadBytesAt(&data, sizeof(T), position);
    }
    void ReadBytesAt(void* data, size_t size, size_t position);

    bool IsOutOfBounds() const { return m_OutOfBoundsRead; }
    size_t GetMinimumPosition() const { return m_MinimumPosition; }
    size_t GetMaximumPosition() const { return m_MaximumPosition; }
    // Bytes between the position and the end of the readable range.
    size_t GetBytesLeft() const
    {
        size_t position = GetPosition();
        return position < m_MaximumPosition ? m_MaximumPosition - position : 0;
    }
    // Treats the rest of the read as corrupt: logs the corruption message
    // (once per reader) and sets the out-of-bounds switch. Used for stored
    // counts that cannot fit in the bytes left.
    void ReportCorruption();

    CacheReaderBase* GetCacheReader() const { return m_CacheReader; }
    ResourceImage* GetResourceImage(int slot) const { return m_ResourceImages[slot]; }
    void SetResourceImage(int slot, ResourceImage* image) { m_ResourceImages[slot] = image; }

private:
    bool OutOfBoundsError(size_t position, size_t size);
    void LockBlock(int32_t block);
    // The source's block operations and length; the memory-blocks source's
    // are called directly.
    bool LockSourceBlock(int32_t block, uint8_t** begin, uint8_t** end);
    void UnlockSourceBlock(int32_t block);
    size_t SourceLength() const;
    void ReadAcrossBlocks(void* data, size_t size);
    void ReadSlowAt(void* data, size_t size, size_t position);

    uint8_t* m_Cache = nullptr;
    uint8_t* m_CacheStart = nullptr;
    uint8_t* m_CacheEnd = nullptr;
    CacheReaderBase* m_CacheReader = nullptr;
    int32_t m_Block = -1;
    size_t m_CacheSize = 0;
    size_t m_MinimumPosition = 0;
    size_t m_MaximumPosition = 0;
    bool m_OutOfBoundsRead = false;
    ResourceImage* m_ResourceImages[kResourceImageSlots] = {};
};
