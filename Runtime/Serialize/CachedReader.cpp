/*
 * Serves reads that the inline paths of the header cannot finish, by moving a cursor over one
 * locked source block at a time. InitRead locks the first block, SetPosition swaps blocks as the
 * cursor leaves them, and End releases the last one. Short reads are stitched together from at
 * most two blocks, while long runs copy their whole blocks directly from the source. Failures meet
 * in ReportCorruption, whose switch makes the later slow reads fill their destination with zeros.
 */
#include "Runtime/Serialize/CachedReader.h"

#include <algorithm>

#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

// Set-up, end and block changes are inline here, the memory-blocks source's
// operations included: one read of an object from memory is little more than
// them.

namespace
{
// The kind tag is what makes the static_cast valid; null sends the caller through the virtual
// call.
MemoryCacherReadBlocks* MemorySource(CacheReaderBase* source)
{
    return source->IsMemoryBlocksSource() ? static_cast<MemoryCacherReadBlocks*>(source) : nullptr;
}
}

__attribute__((always_inline)) inline bool CachedReader::LockSourceBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    // The qualified name binds the call at compile time, so it can be inlined.
    if (MemoryCacherReadBlocks* memory = MemorySource(m_CacheReader))
        return memory->MemoryCacherReadBlocks::LockCacheBlock(block, begin, end);
    return m_CacheReader->LockCacheBlock(block, begin, end);
}

__attribute__((always_inline)) inline void CachedReader::UnlockSourceBlock(int32_t block)
{
    if (MemoryCacherReadBlocks* memory = MemorySource(m_CacheReader))
        memory->MemoryCacherReadBlocks::UnlockCacheBlock(block);
    else
        m_CacheReader->UnlockCacheBlock(block);
}

__attribute__((always_inline)) inline size_t CachedReader::SourceLength() const
{
    if (MemoryCacherReadBlocks* memory = MemorySource(m_CacheReader))
        return memory->MemoryCacherReadBlocks::GetFileLength();
    return m_CacheReader->GetFileLength();
}

// True when the access must not go ahead, either because an earlier one failed or because this one
// leaves the range. With a range of [100, 300), 4 bytes at 296 end at 300 and pass, while 8 bytes
// end at 304 and are reported. A size of 0 checks a bare position, and the range end itself is
// allowed.
__attribute__((always_inline)) inline bool CachedReader::OutOfBoundsError(size_t position, size_t size)
{
    if (m_OutOfBoundsRead)
        return true;
    // Saturating keeps a huge size from wrapping round to a small end that would pass the checks.
    size_t end = size > SIZE_MAX - position ? SIZE_MAX : position + size;
    if (SourceLength() < end || m_MaximumPosition < end || position < m_MinimumPosition)
    {
        ReportCorruption();
        return true;
    }
    return false;
}

__attribute__((always_inline)) inline void CachedReader::LockBlock(int32_t block)
{
    if (m_Block != -1)
        UnlockSourceBlock(m_Block);
    // Recorded even when the lock fails, so the next block change or End still pairs it with an
    // unlock.
    m_Block = block;
    const bool read = LockSourceBlock(block, &m_CacheStart, &m_CacheEnd);
    if (!read || m_CacheStart == nullptr || m_CacheEnd < m_CacheStart)
        m_CacheStart = m_CacheEnd = nullptr;
    // Set before ReportCorruption, which moves the cursor to the end of the block.
    m_Cache = m_CacheStart;
    // Bytes that could not be read fail the read; they are never handed on.
    if (!read)
        ReportCorruption();
}

void CachedReader::InitRead(CacheReaderBase& source, size_t position, size_t size)
{
    m_CacheReader = &source;
    MemoryCacherReadBlocks* memory = MemorySource(&source);
    m_CacheSize = memory != nullptr ? memory->MemoryCacherReadBlocks::GetCacheSize() : source.GetCacheSize();
    if (m_CacheSize == 0)
        m_CacheSize = 1;
    m_MinimumPosition = position;
    m_MaximumPosition = size > SIZE_MAX - position ? SIZE_MAX : position + size;
    m_Block = -1;
    // Most reads start in the first block: no division for them.
    int32_t block = position < m_CacheSize ? 0 : static_cast<int32_t>(position / m_CacheSize);
    LockBlock(block);
    size_t blockStart = static_cast<size_t>(block) * m_CacheSize;
    // Only this first block is clipped to the end of the range.
    size_t readable = static_cast<size_t>(m_CacheEnd - m_CacheStart);
    // With 256-byte blocks, position 100 and size 50, the block ends at offset 150 and the cursor
    // starts at 100, so the inline compare alone stops reads at the range end. The subtraction
    // cannot wrap, as the maximum is at least position, which is at least blockStart.
    if (m_MaximumPosition - blockStart < readable)
        m_CacheEnd = m_CacheStart + (m_MaximumPosition - blockStart);
    size_t offset = position - blockStart;
    m_Cache = m_CacheStart + std::min(offset, static_cast<size_t>(m_CacheEnd - m_CacheStart));
    if (offset > static_cast<size_t>(m_CacheEnd - m_CacheStart))
    {
        // The start lies past the data: the first read fails the range check.
        m_Cache = m_CacheEnd;
    }
}

size_t CachedReader::End()
{
    // Taken first, because reporting an error moves the cursor and releasing the block clears it.
    size_t position = GetPosition();
    if (m_Block == -1)
        return position;
    // Inline reads compare only with the block end, so a cursor that passed the range end in a
    // later block is noticed here.
    OutOfBoundsError(position, 0);
    UnlockSourceBlock(m_Block);
    m_Block = -1;
    m_Cache = m_CacheStart = m_CacheEnd = nullptr;
    return position;
}

void CachedReader::ReportCorruption()
{
    if (m_OutOfBoundsRead)
        return;
    m_OutOfBoundsRead = true;
    LogCorruptedFileError(m_CacheReader != nullptr ? m_CacheReader->GetPathName() : "");
    // With no bytes left before the block end, the next inline read of one byte or more falls to
    // the slow path, which writes zeros.
    m_Cache = m_CacheEnd;
}

void CachedReader::SetPosition(size_t position)
{
    if (OutOfBoundsError(position, 0))
        return;
    // A move inside the locked block or into the first one needs no division.
    int32_t block;
    size_t blockStart = m_Block >= 0 ? static_cast<size_t>(m_Block) * m_CacheSize : 0;
    if (m_Block >= 0 && position >= blockStart && position - blockStart < m_CacheSize)
        block = m_Block;
    else if (position < m_CacheSize)
    {
        block = 0;
        blockStart = 0;
    }
    else
    {
        // Position 600 with 256-byte blocks gives block 2, which starts at 512, and an offset of
        // 88.
        block = static_cast<int32_t>(position / m_CacheSize);
        blockStart = static_cast<size_t>(block) * m_CacheSize;
    }
    // When the data ends on a block edge, moving to its end locks the block past it, which the
    // source serves as empty.
    if (block != m_Block)
        LockBlock(block);
    size_t offset = position - blockStart;
    // A source may serve a block shorter than its data claims; never point
    // the cursor outside what it served.
    m_Cache = m_CacheStart + std::min(offset, static_cast<size_t>(m_CacheEnd - m_CacheStart));
}

// Needs size to be at most one block, so that the read crosses no more than one edge. Four bytes
// at 254 with 256-byte blocks take 2 from block 0; the move to 258 then locks block 1, and the
// other 2 come from its start.
void CachedReader::ReadSlowAt(void* data, size_t size, size_t position)
{
    uint8_t* out = static_cast<uint8_t*>(data);
    if (OutOfBoundsError(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    SetPosition(position);
    if (m_OutOfBoundsRead)
    {
        // The block could not be read.
        std::memset(out, 0, size);
        return;
    }
    ptrdiff_t available = m_CacheEnd - m_Cache;
    size_t inBlock = std::min(size, available > 0 ? static_cast<size_t>(available) : size_t(0));
    if (inBlock > 0)
        std::memcpy(out, m_Cache, inBlock);
    // A read ending exactly on the edge leaves the cursor at the block end; the next block is
    // locked only once something needs it.
    if (inBlock == size)
    {
        m_Cache += size;
        return;
    }
    // This puts the cursor after the whole value, so the tail is copied from m_CacheStart and not
    // from m_Cache.
    SetPosition(position + size);
    size_t rest = size - inBlock;
    size_t served = static_cast<size_t>(m_CacheEnd - m_CacheStart);
    if (m_OutOfBoundsRead || served < rest)
    {
        // The source served less than its length promised.
        std::memset(out + inBlock, 0, rest);
        ReportCorruption();
        return;
    }
    std::memcpy(out + inBlock, m_CacheStart, rest);
}

void CachedReader::ReadSlow(void* data, size_t size)
{
    // A value larger than a block could cross several edges, which ReadSlowAt cannot handle.
    if (size > m_CacheSize)
    {
        Read(data, size);
        return;
    }
    ReadSlowAt(data, size, GetPosition());
}

void CachedReader::ReadBytesAt(void* data, size_t size, size_t position)
{
    // The switch has to be tested here: after an error the block stays locked, and its bytes would
    // be returned in place of zeros.
    if (!m_OutOfBoundsRead && m_Block >= 0)
    {
        size_t blockStart = static_cast<size_t>(m_Block) * m_CacheSize;
        size_t served = static_cast<size_t>(m_CacheEnd - m_CacheStart);
        // The order of the tests keeps the unsigned subtractions from wrapping. In a full 256-byte
        // block 1, 8 bytes at 300 fit (212 remain from offset 44), but at 508 only 4 remain and
        // the slow path takes over.
        if (position >= blockStart && position - blockStart <= served && served - (position - blockStart) >= size)
        {
            std::memcpy(data, m_CacheStart + (position - blockStart), size);
            m_Cache = m_CacheStart + (position - blockStart) + size;
            return;
        }
    }
    if (size <= m_CacheSize)
    {
        ReadSlowAt(data, size, position);
        return;
    }
    if (OutOfBoundsError(position, size))
    {
        std::memset(data, 0, size);
        return;
    }
    SetPosition(position);
    Read(data, size);
}

// Splits a run into a head up to the block edge, whole blocks and a tail. With 256-byte blocks,
// 1000 bytes from 200 become 56 through the cache, 768 read directly from 256, and 176 from block
// 4. The range is checked for the whole run first, so a run that does not fit yields only zeros.
void CachedReader::ReadAcrossBlocks(void* data, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(data);
    size_t position = GetPosition();
    if (OutOfBoundsError(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    size_t remaining = size;
    size_t offsetInBlock = position % m_CacheSize;
    if (offsetInBlock != 0)
    {
        // Up to the end of the current block, through the cache.
        size_t piece = std::min(remaining, m_CacheSize - offsetInBlock);
        ReadSlowAt(out, piece, position);
        out += piece;
        position += piece;
        remaining -= piece;
    }
    if (remaining > 0 && !m_OutOfBoundsRead)
    {
        size_t fileEnd = std::min(SourceLength(), position + remaining);
        size_t blocks = fileEnd > position ? (fileEnd - position) / m_CacheSize : 0;
        if (blocks > 0)
        {
            size_t direct = blocks * m_CacheSize;
            if (!m_CacheReader->DirectRead(out, position, direct))
                ReportCorruption();
            out += direct;
            position += direct;
            remaining -= direct;
            // DirectRead bypasses the locked block, so the cursor has to be brought up to date
            // separately.
            SetPosition(position);
        }
    }
    // Runs on after a failure too: ReadSlowAt then zero-fills each piece, leaving no part of the
    // tail unwritten.
    while (remaining > 0)
    {
        size_t piece = std::min(remaining, m_CacheSize);
        ReadSlowAt(out, piece, position);
        out += piece;
        position += piece;
        remaining -= piece;
    }
}

void CachedReader::Skip(size_t size)
{
    if (m_OutOfBoundsRead)
        return;
    // A size above the signed maximum turns negative in the cast and would pass the first compare;
    // the second test sends it to the checked path.
    if (m_CacheEnd - m_Cache >= static_cast<ptrdiff_t>(size) && static_cast<ptrdiff_t>(size) >= 0)
    {
        m_Cache += size;
        return;
    }
    size_t position = GetPosition();
    // Saturation makes an oversized skip fail the range check and not wrap to an earlier position.
    SetPosition(size > SIZE_MAX - position ? SIZE_MAX : position + size);
}
