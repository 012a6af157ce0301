#include "Runtime/Serialize/CachedWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"

namespace
{
BlockMemoryCacheWriter* MemorySink(CacheWriterBase* sink)
{
    return sink->IsMemoryBlockSink() ? static_cast<BlockMemoryCacheWriter*>(sink) : nullptr;
}
}

// Inlined into set-up, completion and block changes: a call here costs
// about what the memory sink's bookkeeping does.
__attribute__((always_inline)) inline void CachedWriter::LockBlock(uint8_t*& begin, uint8_t*& end)
{
    if (BlockMemoryCacheWriter* memory = MemorySink(m_CacheWriter))
        memory->BlockMemoryCacheWriter::LockCacheBlock(m_Block, &begin, &end);
    else
        m_CacheWriter->LockCacheBlock(m_Block, &begin, &end);
}

__attribute__((always_inline)) inline void CachedWriter::UnlockBlock()
{
    if (BlockMemoryCacheWriter* memory = MemorySink(m_CacheWriter))
        memory->BlockMemoryCacheWriter::UnlockCacheBlock(m_Block);
    else
        m_CacheWriter->UnlockCacheBlock(m_Block);
}

void CachedWriter::LockFirstBlockThroughTable()
{
    m_CacheSize = m_CacheWriter->GetCacheSize();
    m_CacheWriter->LockCacheBlock(m_Block, &m_CacheStart, &m_CacheEnd);
}

bool CachedWriter::CompleteWritingThroughTable()
{
    const size_t position = GetPosition();
    m_CacheWriter->UnlockCacheBlock(m_Block);
    return m_CacheWriter->CompleteWriting(position);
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

namespace
{
// Backward in 64-byte pieces, every load comes before the stores it could be
// taken for.
void CopyBackwardSse2(uint8_t* out, const uint8_t* in, size_t size)
{
    size_t offset = size;
    while (offset >= 64)
    {
        offset -= 64;
        std::memcpy(out + offset, in + offset, 64);
    }
    std::memcpy(out, in, offset);
}

// The same with 32-byte moves where the processor has them (half the
// instructions of the 16-byte ones).
__attribute__((target("avx2"))) void
CopyBackwardAvx2(uint8_t* out, const uint8_t* in, size_t size)
{
    size_t offset = size;
    while (offset >= 64)
    {
        offset -= 64;
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + offset));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + offset + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + offset), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + offset + 32), high);
    }
    std::memcpy(out, in, offset);
}

const bool s_HasAvx2 = __builtin_cpu_supports("avx2");
}

void CopyBytesAvoidingStoreAliasing(uint8_t* out, const uint8_t* in, size_t size)
{
    const size_t ahead = static_cast<size_t>(reinterpret_cast<uintptr_t>(out) - reinterpret_cast<uintptr_t>(in)) & 4095;
    if (size < 1024 || ahead == 0 || ahead >= 64)
        std::memcpy(out, in, size);
    else if (s_HasAvx2)
        CopyBackwardAvx2(out, in, size);
    else
        CopyBackwardSse2(out, in, size);
}

void CachedWriter::FillBlocksOfMemorySink(BlockMemoryCacheWriter& memory, const uint8_t* in, size_t size)
{
    // The run fills the current block, then whole blocks, then part of the
    // last (the block where the position lands, moved to even when nothing
    // is left for it). Those blocks are made first and filled straight from
    // the table: each would be locked and unlocked in passing. Blocks that
    // lie back to back in memory (as the allocator often hands them out)
    // take one copy together.
    const size_t blockSize = BlockMemoryCacheWriter::kCacheSize;
    const size_t room = static_cast<size_t>(m_CacheEnd - m_Cache);
    const size_t after = size - room;
    const size_t wholeBlocks = after / blockSize;
    const int32_t last = m_Block + 1 + static_cast<int32_t>(wholeBlocks);
    uint8_t* const* blocks = memory.ReserveBlocksThrough(last);
    const size_t rest = after - wholeBlocks * blockSize;

    uint8_t* spanStart = m_Cache;
    size_t spanSize = room;
    for (int32_t block = m_Block + 1; block <= last; ++block)
    {
        const size_t piece = block < last ? blockSize : rest;
        if (blocks[block] != spanStart + spanSize)
        {
            CopyBytesAvoidingStoreAliasing(spanStart, in, spanSize);
            in += spanSize;
            spanStart = blocks[block];
            spanSize = 0;
        }
        spanSize += piece;
    }
    CopyBytesAvoidingStoreAliasing(spanStart, in, spanSize);

    m_Block = last;
    m_CacheStart = blocks[last];
    m_CacheEnd = m_CacheStart + blockSize;
    m_Cache = m_CacheStart + rest;
}

void CachedWriter::WriteAcrossBlocks(const void* data, size_t size)
{
    if (m_Block < 0)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    BlockMemoryCacheWriter* memory = MemorySink(m_CacheWriter);
    if (memory != nullptr && size >= static_cast<size_t>(m_CacheEnd - m_Cache))
    {
        FillBlocksOfMemorySink(*memory, in, size);
        return;
    }
    // Any other sink: block by block through its table. The cursor and the
    // bounds stay in locals over the run (written back once), so a block
    // change does not wait on their stores.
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
