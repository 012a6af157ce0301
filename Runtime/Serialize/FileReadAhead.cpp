/*
 * Keeps a ring of file chunks requested ahead of a reader. Start claims one of the process's
 * window places, allocates one buffer split among the chunks and requests the first; Advance
 * retires passed chunks and lets FillTo request more at the far end; Copy waits for the chunks it
 * needs and takes bytes from them. The requested chunks stay contiguous from GetBegin to m_End.
 * Both the memory and the place are held until Stop.
 */
#include "Runtime/Serialize/FileReadAhead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/FileCacherRead.h"

std::atomic<int> FileReadAhead::s_Windows{0};

FileReadAhead::FileReadAhead(CacherReadService& service, const std::string& path, size_t fileSize, size_t blockSize)
    : m_Service(service), m_FileSize(fileSize), m_BlockSize(blockSize == 0 ? 1 : blockSize)
{
    // Whole blocks only, at least one: 7168-byte blocks give 18 per chunk, 129024 bytes, and a
    // block larger than kChunkBytes becomes a chunk by itself.
    m_ChunkSize = std::max<size_t>(1, kChunkBytes / m_BlockSize) * m_BlockSize;
    for (Chunk& chunk : m_Chunks)
        chunk.command.path = path;
}

FileReadAhead::~FileReadAhead()
{
    Stop();
}

bool FileReadAhead::Start(size_t position)
{
    if (IsActive())
        return true;
    const size_t begin = BlockStart(position);
    if (begin >= m_FileSize || m_FileSize - begin <= m_BlockSize)
        return false;
    // Adding before comparing lets cachers on different threads compete for the last place without
    // both getting it; each failure path below must take its addition back.
    if (s_Windows.fetch_add(1, std::memory_order_relaxed) >= kMaxWindows)
    {
        s_Windows.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    m_Buffer = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemFile, m_ChunkSize * kChunkCount, 16));
    if (m_Buffer == nullptr)
    {
        s_Windows.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    for (int i = 0; i < kChunkCount; ++i)
        m_Chunks[i].buffer = m_Buffer + size_t(i) * m_ChunkSize;
    m_First = 0;
    m_Count = 0;
    m_ChunksAhead = 1;
    m_End = begin;
    FillTo(begin);
    return true;
}

void FileReadAhead::WaitAll()
{
    for (int i = 0; i < m_Count; ++i)
        m_Service.Wait(ChunkAt(i).command);
}

void FileReadAhead::Stop()
{
    if (!IsActive())
        return;
    // The read thread may still be writing into the chunks.
    WaitAll();
    TAVIX_FREE(kMemFile, m_Buffer);
    m_Buffer = nullptr;
    m_Count = 0;
    s_Windows.fetch_sub(1, std::memory_order_relaxed);
}

void FileReadAhead::FillTo(size_t position)
{
    const size_t target = position + size_t(m_ChunksAhead) * m_ChunkSize;
    // Requests stay within the ring, the file and the distance ahead; the last chunk may be
    // shorter than m_ChunkSize.
    while (m_Count < kChunkCount && m_End < m_FileSize && m_End < target)
    {
        Chunk& chunk = ChunkAt(m_Count);
        chunk.offset = m_End;
        chunk.command.buffer = chunk.buffer;
        chunk.command.offset = m_End;
        chunk.command.size = std::min(m_ChunkSize, m_FileSize - m_End);
        m_Service.Request(chunk.command);
        m_End += size_t(chunk.command.size);
        ++m_Count;
    }
}

void FileReadAhead::Advance(size_t position)
{
    if (!IsActive() || position < GetBegin())
        return;
    const size_t block = BlockStart(position);
    const bool jumped = block > m_End;
    // With 128 KB chunks and blocks dividing them, a reader arriving at 128 KB retires the chunk
    // at 0, the distance grows to two, and FillTo requests the chunks at 128 KB and 256 KB.
    while (m_Count > 0)
    {
        Chunk& first = m_Chunks[m_First];
        if (first.offset + first.command.size > block)
            break;
        // Passed: its buffer goes to the far end. A chunk jumped over may
        // still be being read.
        m_Service.Wait(first.command);
        m_First = (m_First + 1) % kChunkCount;
        --m_Count;
        if (m_ChunksAhead < kChunkCount - 1)
            ++m_ChunksAhead;
    }
    if (jumped)
    {
        // Not reading in order after all: start again one chunk ahead.
        m_End = block;
        m_ChunksAhead = 1;
    }
    FillTo(block);
}

bool FileReadAhead::Copy(void* destination, size_t position, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t end = position + size;
    for (int i = 0; i < m_Count && position < end; ++i)
    {
        Chunk& chunk = ChunkAt(i);
        const size_t chunkEnd = chunk.offset + size_t(chunk.command.size);
        if (chunkEnd <= position)
            continue;
        m_Service.Wait(chunk.command);
        if (chunk.command.GetStatus() != kAsyncReadDone)
        {
            // Earlier pieces may already be in the destination, so after false the caller has to
            // fill the whole range again.
            Stop();
            return false;
        }
        const size_t piece = std::min(end, chunkEnd) - position;
        std::memcpy(out, chunk.buffer + (position - chunk.offset), piece);
        out += piece;
        position += piece;
    }
    return position == end;
}
