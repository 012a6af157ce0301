#pragma once
// The stream writer under the write transfer: fixed blocks of a sink, one
// locked at a time, written with one compare and one copy. One thread.
//
// The memory-block sink (object cloning's) is called directly rather than
// through its table: its blocks are 256 bytes, so a clone changes blocks
// often, and every object cloned sets a writer up and completes it.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CacheWriterBase.h"

// memcpy, except that a copy of 1 KiB or more whose destination lies less
// than 64 bytes ahead of its source modulo 4 KiB goes backward (forward,
// each load would wait on the store just before it that matches its
// address's low 12 bits: about 4x slower). The regions must not overlap.
void CopyBytesAvoidingStoreAliasing(uint8_t* out, const uint8_t* in, size_t size);

class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    // Locks block 0 of the sink and starts writing at its beginning. Inline
    // for the memory sink: a clone sets a writer up for every object, most
    // of which write less than a block.
    void InitWrite(CacheWriterBase& sink)
    {
        m_CacheWriter = &sink;
        m_Block = 0;
        if (sink.IsMemoryBlockSink())
        {
            BlockMemoryCacheWriter& memory = static_cast<BlockMemoryCacheWriter&>(sink);
            m_CacheSize = BlockMemoryCacheWriter::kCacheSize;
            memory.BlockMemoryCacheWriter::LockCacheBlock(0, &m_CacheStart, &m_CacheEnd);
        }
        else
            LockFirstBlockThroughTable();
        m_Cache = m_CacheStart;
    }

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
    // A run of bytes of any length: one copy when it fits before the block
    // end, else block by block (a run that exactly fills a block moves on to
    // the next, as a value does).
    void Write(const void* data, size_t size)
    {
        if (m_CacheEnd - m_Cache > static_cast<ptrdiff_t>(size))
        {
            std::memcpy(m_Cache, data, size);
            m_Cache += size;
        }
        else
            WriteAcrossBlocks(data, size);
    }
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
    // Releases the block and tells the sink the final length (inline for
    // the memory sink, as set-up is).
    bool CompleteWriting()
    {
        if (m_CacheWriter == nullptr)
            return false;
        if (!m_CacheWriter->IsMemoryBlockSink())
            return CompleteWritingThroughTable();
        BlockMemoryCacheWriter& memory = static_cast<BlockMemoryCacheWriter&>(*m_CacheWriter);
        const size_t position = GetPosition();
        memory.BlockMemoryCacheWriter::UnlockCacheBlock(m_Block);
        return memory.BlockMemoryCacheWriter::CompleteWriting(position);
    }
    CacheWriterBase* GetCacheWriter() const { return m_CacheWriter; }

private:
    static constexpr uint8_t kZeroPadding[4] = {0, 0, 0, 0};

    // Set-up and completion of any sink but the memory sink.
    void LockFirstBlockThroughTable();
    bool CompleteWritingThroughTable();
    // The current block's lock and unlock at the sink (into the given
    // bounds, or the writer's own).
    void LockBlock(uint8_t*& begin, uint8_t*& end);
    void LockBlock() { LockBlock(m_CacheStart, m_CacheEnd); }
    void UnlockBlock();
    // Fills the rest of the block and each following block in turn with
    // one copy each; nothing before InitWrite.
    void WriteAcrossBlocks(const void* data, size_t size);
    void FillBlocksOfMemorySink(BlockMemoryCacheWriter& memory, const uint8_t* in, size_t size);
    // Unlocks the current block and locks the next one, writing at its start.
    void MoveToNextBlock();

    uint8_t* m_Cache = nullptr;
    uint8_t* m_CacheStart = nullptr;
    uint8_t* m_CacheEnd = nullptr;
    int32_t m_Block = -1;
    size_t m_CacheSize = 0;
    CacheWriterBase* m_CacheWriter = nullptr;
};
