#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/MachTime.h"

#include <cstdio>

namespace
{
const uint32_t kStreamingMarker = 1234;

uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    if (alignment <= 1)
        return value;
    // Alignments are powers of two, save for a caller's odd one.
    if ((alignment & (alignment - 1)) == 0)
        return (value + alignment - 1) & ~(alignment - 1);
    return (value + alignment - 1) / alignment * alignment;
}

// min(size, difference) with a negative difference as 0; totals wrap at
// 2^32, so only their differences mean anything.
uint32_t ClampedLimit(uint32_t size, uint32_t difference)
{
    int32_t signedDifference = static_cast<int32_t>(difference);
    if (signedDifference < 0)
        return 0;
    return static_cast<uint32_t>(signedDifference) < size ? static_cast<uint32_t>(signedDifference) : size;
}

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void LogStreamError(const char* what, uint32_t size, uint32_t bufferSize)
{
    char message[160];
    std::snprintf(message, sizeof(message), "ThreadedStreamBuffer: %s (%u bytes, buffer of %u bytes)", what, size,
                  bufferSize);
    ErrorString(message);
}
}

ThreadedStreamBuffer::ThreadedStreamBuffer() = default;

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, uint32_t size)
{
    Create(mode, size);
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    Destroy();
}

void ThreadedStreamBuffer::Create(Mode mode, uint32_t size)
{
    Destroy();
    m_Mode = mode;
    if (mode != kModeReadOnly && size != 0)
    {
        m_Buffer = static_cast<char*>(TAVIX_MALLOC_ALIGNED(kMemUtility, size, 64));
        if (m_Buffer == nullptr)
            size = 0;
    }
    m_BufferSize = m_Buffer != nullptr ? size : 0;
    m_Writer.limit = m_BufferSize;
    if (mode == kModeThreaded)
    {
        m_ReaderSemaphore.Create();
        m_WriterSemaphore.Create();
    }
}

void ThreadedStreamBuffer::CreateReadOnly(const void* data, uint32_t size)
{
    Destroy();
    m_Mode = kModeReadOnly;
    m_Buffer = static_cast<char*>(const_cast<void*>(data));
    m_BufferSize = data != nullptr ? size : 0;
    m_Reader.limit = m_BufferSize;
    m_WriterTotal.store(m_BufferSize);
}

void ThreadedStreamBuffer::ResetGrowable()
{
    m_Reader = SidePosition();
    m_Writer = SidePosition();
    m_Writer.limit = m_BufferSize;
    m_ReaderTotal.store(0);
    m_WriterTotal.store(0);
}

void ThreadedStreamBuffer::Destroy()
{
    if (m_Mode != kModeReadOnly && m_Buffer != nullptr)
        TAVIX_FREE(kMemUtility, m_Buffer);
    if (m_Mode == kModeThreaded)
    {
        m_ReaderSemaphore.Destroy();
        m_WriterSemaphore.Destroy();
    }
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_GrowStepSize = 8192;
    m_SpinCount = 10000;
    m_Reader = SidePosition();
    m_Writer = SidePosition();
    m_WriterStallTime = 0.0;
    m_ReaderStallTime = 0.0;
    m_ReaderTotal.store(0);
    m_WriterTotal.store(0);
    m_ReaderWaiting.store(0);
    m_WriterWaiting.store(0);
    m_ReaderClosed.store(0);
}

uint32_t ThreadedStreamBuffer::GetCurrentSize() const
{
    return m_Mode == kModeGrowable ? m_Writer.position : m_BufferSize;
}

// ---------------------------------------------------------------------------
// Writer

uint32_t ThreadedStreamBuffer::WriteLimit() const
{
    // At most one buffer ahead of the reader.
    return ClampedLimit(m_BufferSize, m_ReaderTotal.load() + m_BufferSize - m_Writer.base);
}

void ThreadedStreamBuffer::WriteSubmitData()
{
    m_WriterTotal.store(m_Writer.base + m_Writer.position);
    uint32_t waiting = 1;
    if (m_ReaderWaiting.load() == 1 && m_ReaderWaiting.compare_exchange_strong(waiting, 0))
        m_ReaderSemaphore.Signal();
}

void ThreadedStreamBuffer::SendWriteSignal()
{
    uint32_t waiting = 1;
    if (m_ReaderWaiting.load() == 1 && m_ReaderWaiting.compare_exchange_strong(waiting, 0))
        m_ReaderSemaphore.Signal();
}

bool ThreadedStreamBuffer::HandleWriteOverflow(uint32_t& begin, uint32_t& end)
{
    const uint32_t size = end - begin;
    if (m_Mode == kModeGrowable)
    {
        if (end < begin)
        {
            LogStreamError("the recording cannot grow past 4 GiB", size, m_BufferSize);
            return false;
        }
        uint32_t newSize = m_BufferSize + (size > m_GrowStepSize ? size : m_GrowStepSize);
        if (newSize < end)
            newSize = end; // an alignment gap past the old end
        char* grown = static_cast<char*>(
            ReallocateMemory(m_Buffer, newSize, 64, kMemUtility, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
        if (grown == nullptr)
        {
            LogStreamError("out of memory growing the recording", size, m_BufferSize);
            return false;
        }
        m_Buffer = grown;
        m_BufferSize = newSize;
        m_Writer.limit = newSize;
        return true;
    }
    if (m_Mode != kModeThreaded)
    {
        LogStreamError("cannot write into a read-only stream", size, m_BufferSize);
        return false;
    }
    if (size > m_BufferSize || end < begin)
    {
        LogStreamError("a single reservation is larger than the ring; stream it instead", size, m_BufferSize);
        return false;
    }

    // Everything written before this reservation is published first: a
    // writer that waited for space while holding unpublished bytes would
    // wait for ever on a reader that waits for exactly those bytes.
    WriteSubmitData();
    if (end > m_BufferSize)
    {
        // Start again at the buffer start; the reader wraps at the same point.
        end = size;
        begin = 0;
        m_Writer.position = 0;
        m_Writer.base += m_BufferSize;
    }
    uint32_t readerTotal = m_ReaderTotal.load();
    m_Writer.limit = ClampedLimit(m_BufferSize, readerTotal + m_BufferSize - m_Writer.base);
    while (end > m_Writer.limit)
    {
        if (m_ReaderClosed.load() != 0)
        {
            // Nobody reads on: the whole ring is the writer's to overwrite.
            m_Writer.limit = m_BufferSize;
            break;
        }
        for (uint32_t spin = 0; spin < m_SpinCount && end > m_Writer.limit; ++spin)
        {
            CpuRelax();
            readerTotal = m_ReaderTotal.load();
            m_Writer.limit = ClampedLimit(m_BufferSize, readerTotal + m_BufferSize - m_Writer.base);
        }
        if (end <= m_Writer.limit)
            break;
        const uint64_t sleepStart = GetMonotonicNanoseconds();
        WaitForReader(readerTotal);
        m_WriterStallTime += double(GetMonotonicNanoseconds() - sleepStart) * 1e-9;
        readerTotal = m_ReaderTotal.load();
        m_Writer.limit = ClampedLimit(m_BufferSize, readerTotal + m_BufferSize - m_Writer.base);
    }
    return true;
}

void ThreadedStreamBuffer::WaitForReader(uint32_t lastSeenReaderTotal)
{
    // Raise the flag, then look again: either we see the reader's new total
    // or the reader sees the flag. Whoever clears the flag signals, once.
    m_WriterWaiting.fetch_add(1);
    uint32_t waiting = 1;
    if ((m_ReaderTotal.load() != lastSeenReaderTotal || m_ReaderClosed.load() != 0) &&
        m_WriterWaiting.compare_exchange_strong(waiting, 0))
        m_WriterSemaphore.Signal();
    // The reader may be waiting for data submitted before this point.
    waiting = 1;
    if (m_ReaderWaiting.load() == 1 && m_ReaderWaiting.compare_exchange_strong(waiting, 0))
        m_ReaderSemaphore.Signal();
    m_WriterSemaphore.WaitForSignal();
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (chunkSize == 0)
        chunkSize = GetMaxChunkSize();
    WriteValueType<uint32_t>(size);
    const char* source = static_cast<const char*>(data);
    const uint32_t pieceAlignment = alignment > 4 ? alignment : 4;
    for (uint32_t offset = 0; offset < size;)
    {
        uint32_t piece = size - offset < chunkSize ? size - offset : chunkSize;
        void* target = GetWriteDataPointer(AlignUp(piece, pieceAlignment), alignment > 4 ? alignment : 1);
        if (target == nullptr)
            return;
        if (source != nullptr)
            std::memcpy(target, source + offset, piece);
        WriteValueType<uint32_t>(kStreamingMarker);
        WriteSubmitData();
        offset += piece;
    }
    WriteSubmitData();
}

// ---------------------------------------------------------------------------
// Reader

uint32_t ThreadedStreamBuffer::ReadLimit() const
{
    return ClampedLimit(m_BufferSize, m_WriterTotal.load() - m_Reader.base);
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    m_ReaderTotal.store(m_Reader.base + m_Reader.position);
    uint32_t waiting = 1;
    if (m_WriterWaiting.load() == 1 && m_WriterWaiting.compare_exchange_strong(waiting, 0))
        m_WriterSemaphore.Signal();
}

void ThreadedStreamBuffer::CloseReading()
{
    // Set the flag, then look for a sleeping writer: either the writer sees
    // the flag after raising its own, or this side sees the writer's.
    m_ReaderClosed.store(1);
    uint32_t waiting = 1;
    if (m_WriterWaiting.load() == 1 && m_WriterWaiting.compare_exchange_strong(waiting, 0))
        m_WriterSemaphore.Signal();
}

bool ThreadedStreamBuffer::HandleReadOverflow(uint32_t& begin, uint32_t& end)
{
    const uint32_t size = end - begin;
    if (m_Mode != kModeThreaded)
    {
        // A recording or a view: everything written is there already.
        m_Reader.limit = ReadLimit();
        if (end >= begin && end <= m_Reader.limit)
            return true;
        LogStreamError("read past the end of the recorded stream", size, m_BufferSize);
        return false;
    }
    if (size > m_BufferSize || end < begin)
    {
        LogStreamError("a single reservation is larger than the ring; stream it instead", size, m_BufferSize);
        return false;
    }

    if (end > m_BufferSize)
    {
        end = size;
        begin = 0;
        m_Reader.position = 0;
        m_Reader.base += m_BufferSize;
    }
    uint32_t writerTotal = m_WriterTotal.load();
    m_Reader.limit = ClampedLimit(m_BufferSize, writerTotal - m_Reader.base);
    while (end > m_Reader.limit)
    {
        for (uint32_t spin = 0; spin < m_SpinCount && end > m_Reader.limit; ++spin)
        {
            CpuRelax();
            writerTotal = m_WriterTotal.load();
            m_Reader.limit = ClampedLimit(m_BufferSize, writerTotal - m_Reader.base);
        }
        if (end <= m_Reader.limit)
            break;
        const uint64_t sleepStart = GetMonotonicNanoseconds();
        WaitForWriter(writerTotal);
        m_ReaderStallTime += double(GetMonotonicNanoseconds() - sleepStart) * 1e-9;
        writerTotal = m_WriterTotal.load();
        m_Reader.limit = ClampedLimit(m_BufferSize, writerTotal - m_Reader.base);
    }
    return true;
}

void ThreadedStreamBuffer::WaitForWriter(uint32_t lastSeenWriterTotal)
{
    m_ReaderWaiting.fetch_add(1);
    uint32_t waiting = 1;
    if (m_WriterTotal.load() != lastSeenWriterTotal && m_ReaderWaiting.compare_exchange_strong(waiting, 0))
        m_ReaderSemaphore.Signal();
    // A writer waiting for space we already released must not sleep on.
    waiting = 1;
    if (m_WriterWaiting.load() == 1 && m_WriterWaiting.compare_exchange_strong(waiting, 0))
        m_WriterSemaphore.Signal();
    m_ReaderSemaphore.WaitForSignal();
}

bool ThreadedStreamBuffer::ReadStreamingData(void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (chunkSize == 0)
        chunkSize = GetMaxChunkSize();
    const void* sizeWord = GetReadDataPointer(4, 1);
    if (sizeWord == nullptr)
        return false;
    uint32_t announced;
    std::memcpy(&announced, sizeWord, 4);
    if (announced != size)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "ThreadedStreamBuffer: streamed data announces %u bytes where %u were expected; reader and "
                      "writer disagree",
                      announced, size);
        ErrorString(message);
        return false;
    }
    char* destination = static_cast<char*>(data);
    const uint32_t pieceAlignment = alignment > 4 ? alignment : 4;
    for (uint32_t offset = 0; offset < size;)
    {
        // Nothing read is held while a piece is awaited. A piece takes up to
        // half the ring, and one that wraps skips up to as much again: the
        // writer then needs every byte this side read before it, the
        // command that carries the block included, or both sides wait for
        // ever (the caller copies what it needs from those bytes first).
        ReadReleaseData();
        uint32_t piece = size - offset < chunkSize ? size - offset : chunkSize;
        const void* source = GetReadDataPointer(AlignUp(piece, pieceAlignment), alignment > 4 ? alignment : 1);
        if (source == nullptr)
            return false;
        if (destination != nullptr)
            std::memcpy(destination + offset, source, piece);
        const void* marker = GetReadDataPointer(4, 1);
        uint32_t markerValue = 0;
        if (marker != nullptr)
            std::memcpy(&markerValue, marker, 4);
        if (markerValue != kStreamingMarker)
        {
            LogStreamError("streamed data lost its piece marker; reader and writer disagree", piece, m_BufferSize);
            return false;
        }
        offset += piece;
    }
    ReadReleaseData();
    return true;
}
