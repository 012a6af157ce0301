#pragma once
// ThreadedStreamBuffer: a byte stream from exactly one writer thread to
// exactly one reader thread without locks (the graphics client's command
// stream to the render thread, object lists to the batch-deletion thread).
// The same class is a growable single-threaded recording buffer and a
// read-only view over recorded bytes.
//
// Modes:
//   kModeThreaded (0)  ring between two threads; a side that runs out waits
//                      (10,000 polls, then on a semaphore).
//   kModeReadOnly (1)  view over the caller's bytes (the default, idle state).
//   kModeGrowable (2)  recording buffer that grows by max(request, 8,192).
//
// Protocol: each side reserves exactly the sizes (and alignments) the other
// side reserves, in the same order: both compute the wrap points
// independently. A reservation that does not fit before the end of the ring
// starts again at offset 0 on both sides; the bytes skipped are never read.
// Nothing the writer reserved is visible until WriteSubmitData; nothing the
// reader consumed is reusable until ReadReleaseData. In the ring a single
// reservation can be at most the buffer size: bigger data goes through
// WriteStreamingData / ReadStreamingData (pieces of GetMaxChunkSize).
//
// Waiting: the writer waits for space the reader has released, the reader
// for data the writer has submitted. Before it waits for space, the writer
// submits everything written before the reservation that did not fit, so a
// full ring never holds back bytes its reader waits for: fill each
// reservation before making the next. A reader that holds unreleased bytes
// the writer needs still waits for ever: release at least once per
// command, and keep what the reader holds back well below the ring size.
// A reservation that wraps needs its own size free at the ring's start
// while the bytes it skipped at the end are still the reader's: one of
// half the ring (a streamed piece, the largest reservation there is) finds
// room only once the reader released everything it read before it, so
// the reader waits for such a reservation holding nothing.
// A reader that stops for good (a stream it can no longer trust) says so
// with CloseReading: the writer then never waits for space again, and what
// it writes afterwards is dropped.
//
// Threads: writer calls (Write*, GetWriteDataPointer) on the writer thread,
// reader calls (Read*, GetReadDataPointer) on the reader thread; Create,
// CreateReadOnly, ResetGrowable and Destroy by the owner while neither side
// runs. Reservations that cannot be served (a read past a recorded stream, a
// ring reservation larger than the ring, writing into a read-only view) are
// logged and answered with null.

#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <cstring>

class ThreadedStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };

    ThreadedStreamBuffer();
    ThreadedStreamBuffer(Mode mode, uint32_t size);
    ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // size 0 allocates nothing (a growable buffer then grows on first write).
    void Create(Mode mode, uint32_t size);
    // A read-only view over the caller's bytes; they must outlive the view.
    void CreateReadOnly(const void* data, uint32_t size);
    // Reuse of a recording: every position back to 0.
    void ResetGrowable();
    // Frees an owned buffer and returns to the constructed state.
    void Destroy();

    Mode GetMode() const { return static_cast<Mode>(m_Mode); }
    // Growable: the bytes recorded; otherwise the buffer size.
    uint32_t GetCurrentSize() const;
    uint32_t GetBufferSize() const { return m_BufferSize; }
    void* GetBuffer() const { return m_Buffer; }
    uint32_t GetMaxChunkSize() const { return m_BufferSize / 2; }

    // ---- Writer ----
    // size bytes at the write position rounded up to alignment (1 = none).
    void* GetWriteDataPointer(uint32_t size, uint32_t alignment = 1)
    {
        uint32_t begin = AlignPosition(m_Writer.position, alignment);
        uint32_t end = begin + size;
        if (end > m_Writer.limit || end < begin)
        {
            if (!HandleWriteOverflow(begin, end))
                return nullptr;
        }
        m_Writer.position = end;
        return m_Buffer + begin;
    }
    template<class T> bool WriteValueType(const T& value, uint32_t alignment = 1)
    {
        void* p = GetWriteDataPointer(sizeof(T), alignment);
        if (p == nullptr)
            return false;
        std::memcpy(p, &value, sizeof(T));
        return true;
    }
    // For a writer that lays out several fields at once: the space from the
    // write position up to GetWriteFastLimit takes reservations without
    // overflow handling (no wrap, no wait), so fields placed there exactly
    // as GetWriteDataPointer would place them need one check in all;
    // CommitWritePosition then moves the write position past them.
    uint32_t GetWriteFastLimit() const { return m_Writer.limit; }
    char* GetWriteBase() const { return m_Buffer; }
    void CommitWritePosition(uint32_t end) { m_Writer.position = end; }
    // Publishes everything written so far and wakes a waiting reader.
    void WriteSubmitData();
    // Wakes a reader that sleeps waiting for data, publishing nothing.
    void SendWriteSignal();
    // Seconds the writer slept waiting for ring space since the last reset.
    double GetWriterStallTime() const { return m_WriterStallTime; }
    void ResetWriterStallTime() { m_WriterStallTime = 0.0; }
    // Moves a reservation [begin, end) that passed the write limit: grows,
    // or (in the ring) submits what was written before it, wraps and waits
    // for the reader as needed. False when it cannot be served (logged).
    bool HandleWriteOverflow(uint32_t& begin, uint32_t& end);
    // Sends size bytes in pieces of chunkSize, submitting after each piece.
    void WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // ---- Reader ----
    const void* GetReadDataPointer(uint32_t size, uint32_t alignment = 1)
    {
        uint32_t begin = AlignPosition(m_Reader.position, alignment);
        uint32_t end = begin + size;
        if (end > m_Reader.limit || end < begin)
        {
            if (!HandleReadOverflow(begin, end))
                return nullptr;
        }
        m_Reader.position = end;
        return m_Buffer + begin;
    }
    // The reader's twin of GetWriteFastLimit: fields that end at or before
    // GetReadFastLimit were published and need no overflow handling, so a
    // reader that finds them there itself moves on with CommitReadPosition.
    uint32_t GetReadFastLimit() const { return m_Reader.limit; }
    // Moves the fast limit up to everything published now (never waits)
    // and returns it.
    uint32_t RefreshReadFastLimit()
    {
        m_Reader.limit = ReadLimit();
        return m_Reader.limit;
    }
    const char* GetReadBase() const { return m_Buffer; }
    void CommitReadPosition(uint32_t end) { m_Reader.position = end; }
    // The value, or a value-initialised T when nothing can be read.
    template<class T> T ReadValueType(uint32_t alignment = 1)
    {
        T value{};
        if (const void* p = GetReadDataPointer(sizeof(T), alignment))
            std::memcpy(&value, p, sizeof(T));
        return value;
    }
    // Hands everything read so far back to the writer and wakes it.
    void ReadReleaseData();
    // Bytes read since the last ReadReleaseData (reader thread).
    uint32_t GetUnreleasedReadBytes() const
    {
        return m_Reader.base + m_Reader.position - m_ReaderTotal.load(std::memory_order_relaxed);
    }
    bool HandleReadOverflow(uint32_t& begin, uint32_t& end);
    // The reader will read no more: releases a writer waiting for space now
    // or later (reader thread; Create and Destroy open the ring again).
    void CloseReading();
    bool IsReadingClosed() const { return m_ReaderClosed.load() != 0; }
    // Seconds the reader slept waiting for data since the last reset.
    double GetReaderStallTime() const { return m_ReaderStallTime; }
    void ResetReaderStallTime() { m_ReaderStallTime = 0.0; }
    // Receives what WriteStreamingData sent (same size, alignment and chunk
    // size); a null destination consumes the bytes. Everything read before
    // each piece is released first, the size word and whatever precedes it
    // included: copy what is needed from those bytes before calling. False
    // (logged) when the sides disagree: the block announces another size (nothing past its
    // size word is read), or a piece lacks its marker (reading stops there).
    // Either way the stream is out of step and must not be read on.
    bool ReadStreamingData(void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Positions, for tests and diagnostics.
    uint32_t GetWritePosition() const { return m_Writer.position; }
    uint32_t GetReadPosition() const { return m_Reader.position; }

private:
    // Alignments are powers of two, save for a caller's odd one.
    static uint32_t AlignPosition(uint32_t value, uint32_t alignment)
    {
        if (alignment <= 1)
            return value;
        if ((alignment & (alignment - 1)) == 0)
            return (value + alignment - 1) & ~(alignment - 1);
        return (value + alignment - 1) / alignment * alignment;
    }

    struct SidePosition
    {
        uint32_t position = 0; // offset in the buffer
        uint32_t limit = 0;    // reservations up to here need no check
        uint32_t base = 0;     // bytes of completed laps
    };

    uint32_t WriteLimit() const;
    uint32_t ReadLimit() const;
    void WaitForReader(uint32_t lastSeenReaderTotal);
    void WaitForWriter(uint32_t lastSeenWriterTotal);

    // Shared, set while neither side runs.
    int32_t m_Mode = kModeReadOnly;
    char* m_Buffer = nullptr;
    uint32_t m_BufferSize = 0;
    uint32_t m_GrowStepSize = 8192;
    uint32_t m_SpinCount = 10000;
    Semaphore m_ReaderSemaphore;
    Semaphore m_WriterSemaphore;

    // Published by the reader, read by the writer.
    alignas(64) std::atomic<uint32_t> m_ReaderTotal{0};
    std::atomic<uint32_t> m_ReaderWaiting{0};
    std::atomic<uint32_t> m_ReaderClosed{0};
    // Published by the writer, read by the reader.
    alignas(64) std::atomic<uint32_t> m_WriterTotal{0};
    std::atomic<uint32_t> m_WriterWaiting{0};
    // Each side's own fields on their own cache line.
    alignas(64) SidePosition m_Reader;
    double m_ReaderStallTime = 0.0;
    alignas(64) SidePosition m_Writer;
    double m_WriterStallTime = 0.0;
};
