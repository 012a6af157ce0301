#pragma once
// The field kinds of the threaded device's command stream, over a
// ThreadedStreamBuffer: GfxCommandFieldWriter on the client's side,
// GfxCommandReader on the worker's. Each field is one reservation, and the
// reader makes exactly the reservation the writer made (size and
// alignment), so both sides move to offset 0 at the same field when a
// reservation would pass the end of the ring.
//
//   u32, i32, f32   4 bytes
//   bool32          4 bytes, 0 or 1 (the reader takes any non-zero as true)
//   byte32          4 bytes of which only the first is written and read
//   ptr             8 bytes after rounding the position up to 8
//   q64             8 bytes at the current position (not rounded)
//   rec(N)/rec8(N)  one reservation of N bytes (rec8: after rounding to 8)
//   bytes(L)        L bytes in a reservation of L rounded up to 4
//   streamed(L)     u32 L, then pieces of at most 4096 bytes (each rounded
//                   up to 4 and followed by the u32 1234), the stream
//                   published after each piece, so blocks larger than the
//                   ring pass through it
//
// Threads: the writer on the client's thread, the reader on the worker's.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

inline uint32_t GfxStreamedPieceSize(const ThreadedStreamBuffer& stream);

class GfxCommandFieldWriter
{
public:
    explicit GfxCommandFieldWriter(ThreadedStreamBuffer* stream = nullptr) : m_Stream(stream) {}

    void SetStream(ThreadedStreamBuffer* stream) { m_Stream = stream; }
    ThreadedStreamBuffer* GetStream() const { return m_Stream; }
    // A growable stream is a display list being recorded: data blocks are
    // then always copied whole into it.
    bool IsRecording() const { return m_Stream->GetMode() == ThreadedStreamBuffer::kModeGrowable; }

    void Command(GfxCommand id) { U32(id); }
    void U32(uint32_t value) { Put(&value, 4, 1); }
    void I32(int32_t value) { Put(&value, 4, 1); }
    void F32(float value) { Put(&value, 4, 1); }
    void Bool32(bool value) { U32(value ? 1u : 0u); }
    void Byte32(uint8_t value)
    {
        if (uint8_t* p = static_cast<uint8_t*>(m_Stream->GetWriteDataPointer(4, 1)))
            *p = value;
    }
    void Ptr(const void* pointer) { Ptr64(reinterpret_cast<uintptr_t>(pointer)); }
    void Ptr64(uint64_t value) { Put(&value, 8, 8); }
    void Q64(uint64_t value) { Put(&value, 8, 1); }
    // A fixed record copied whole (size bytes of record).
    void Rec(const void* record, uint32_t size) { Put(record, size, 1); }
    void Rec8(const void* record, uint32_t size) { Put(record, size, 8); }
    template<class T> void Rec(const T& record) { Rec(&record, sizeof(T)); }
    template<class T> void Rec8(const T& record) { Rec8(&record, sizeof(T)); }
    // A reservation of size bytes for the caller to fill (null when the
    // stream refused it, logged).
    void* Reserve(uint32_t size, uint32_t alignment) { return m_Stream->GetWriteDataPointer(size, alignment); }
    void Bytes(const void* data, uint32_t size);
    void Streamed(const void* data, uint32_t size)
    {
        m_Stream->WriteStreamingData(data, size, 4, GfxStreamedPieceSize(*m_Stream));
    }
    // A zero-terminated name as u32-free bytes(N), N = length + 1 (a null
    // name travels as the empty one); returns N for the caller's length field.
    static uint32_t NameFieldLength(const char* name) { return name != nullptr ? uint32_t(std::strlen(name)) + 1 : 1; }
    void NameBytes(const char* name, uint32_t length);

    // A data block: by pointer (the caller keeps the memory alive and
    // unchanged until the command executed), streamed when larger than half
    // the ring outside a recording, else published, copied, published.
    void BufferData(const void* data, size_t size, bool byPointer);

    void Publish() { m_Stream->WriteSubmitData(); }

    // An identifier and a ptr field, or an identifier and a record: the
    // same bytes at the same positions as Command then Ptr (Rec), checked
    // against the ring once when both fit before its fast limit.
    void CommandPtr(GfxCommand id, const void* pointer)
    {
        const uint32_t begin = m_Stream->GetWritePosition();
        const uint32_t at = (begin + 4u + 7u) & ~7u;
        const uint32_t end = at + 8u;
        if (end <= m_Stream->GetWriteFastLimit() && end > begin)
        {
            char* base = m_Stream->GetWriteBase();
            const uint32_t id32 = id;
            const uint64_t bits = reinterpret_cast<uintptr_t>(pointer);
            std::memcpy(base + begin, &id32, 4);
            std::memcpy(base + at, &bits, 8);
            m_Stream->CommitWritePosition(end);
            return;
        }
        CommandPtrAtLimit(id, pointer);
    }
    void CommandRec(GfxCommand id, const void* record, uint32_t size)
    {
        const uint32_t begin = m_Stream->GetWritePosition();
        const uint32_t end = begin + 4u + size;
        if (end <= m_Stream->GetWriteFastLimit() && end > begin)
        {
            char* base = m_Stream->GetWriteBase();
            const uint32_t id32 = id;
            std::memcpy(base + begin, &id32, 4);
            std::memcpy(base + begin + 4, record, size);
            m_Stream->CommitWritePosition(end);
            return;
        }
        CommandRecAtLimit(id, record, size);
    }

private:
    // The same fields one reservation each, out of line (the ring wraps or
    // waits there).
    void CommandPtrAtLimit(GfxCommand id, const void* pointer);
    void CommandRecAtLimit(GfxCommand id, const void* record, uint32_t size);

    void Put(const void* value, uint32_t size, uint32_t alignment)
    {
        void* p = m_Stream->GetWriteDataPointer(size, alignment);
        if (p != nullptr && size != 0)
        {
            if (value != nullptr)
                std::memcpy(p, value, size);
            else
                std::memset(p, 0, size);
        }
    }

    ThreadedStreamBuffer* m_Stream;
};

class GfxCommandReader
{
public:
    explicit GfxCommandReader(ThreadedStreamBuffer& stream) : m_Stream(stream) {}

    ThreadedStreamBuffer& GetStream() const { return m_Stream; }
    // A reservation the stream could not serve, or a streamed block whose
    // pieces did not match: nothing after it can be trusted.
    bool IsBroken() const { return m_Broken; }
    void MarkBroken() { m_Broken = true; }

    uint32_t U32() { return Get<uint32_t>(4, 1); }
    int32_t I32() { return Get<int32_t>(4, 1); }
    float F32() { return Get<float>(4, 1); }
    bool Bool32() { return U32() != 0; }
    uint8_t Byte32()
    {
        const uint8_t* p = static_cast<const uint8_t*>(Reserve(4, 1));
        return p != nullptr ? *p : 0;
    }
    template<class T = void*> T Ptr() { return reinterpret_cast<T>(uintptr_t(Get<uint64_t>(8, 8))); }
    uint64_t Ptr64() { return Get<uint64_t>(8, 8); }
    uint64_t Q64() { return Get<uint64_t>(8, 1); }
    // A fixed record copied out; false (record zeroed) when it could not be read.
    template<class T> bool Rec(T& record) { return Copy(&record, sizeof(T), 1); }
    template<class T> bool Rec8(T& record) { return Copy(&record, sizeof(T), 8); }
    // size bytes used in place (null when unreadable).
    const void* Reserve(uint32_t size, uint32_t alignment)
    {
        const void* p = m_Stream.GetReadDataPointer(size, alignment);
        if (p == nullptr)
            m_Broken = true;
        return p;
    }
    const void* Bytes(uint32_t size) { return Reserve((size + 3u) & ~3u, 1); }
    // The text of a name field of length N: empty unless N > 0 and its last
    // byte is the terminating zero.
    const char* NameBytes(uint32_t length);
    // A streamed block of size bytes into destination (null: consumed and
    // dropped); false, and the reader broken, when the block is not what the
    // writer announced. The command's fields read before it are released
    // (the ring needs them back to carry the pieces): copy them first.
    bool Streamed(void* destination, uint32_t size);

    void Release() { m_Stream.ReadReleaseData(); }

private:
    template<class T> T Get(uint32_t size, uint32_t alignment)
    {
        T value{};
        if (const void* p = Reserve(size, alignment))
            std::memcpy(&value, p, sizeof(T));
        return value;
    }
    bool Copy(void* record, uint32_t size, uint32_t alignment)
    {
        const void* p = Reserve(size, alignment);
        if (p == nullptr)
        {
            std::memset(record, 0, size);
            return false;
        }
        if (size != 0)
            std::memcpy(record, p, size);
        return true;
    }

    ThreadedStreamBuffer& m_Stream;
    bool m_Broken = false;
};

// Pieces of 4096 bytes, or of half the ring when that is smaller (a piece
// must fit in the ring beside the command that carries it). A recording
// and the view that replays it always use 4096: their buffer sizes differ.
inline uint32_t GfxStreamedPieceSize(const ThreadedStreamBuffer& stream)
{
    if (stream.GetMode() != ThreadedStreamBuffer::kModeThreaded)
        return kGfxStreamedPieceSize;
    // A piece's reservation is rounded up to 4: rounded, it must still fit
    // in half the ring, or a piece that wraps could not find room.
    const uint32_t half = stream.GetMaxChunkSize() & ~3u;
    return half != 0 && half < kGfxStreamedPieceSize ? half : kGfxStreamedPieceSize;
}

// Whether a copied data block of size bytes is streamed: larger than half
// the ring, and not inside a display list (whose bytes hold it whole).
inline bool IsStreamedGfxDataBlock(uint64_t size, uint32_t halfRingSize, bool insideDisplayList)
{
    return !insideDisplayList && size > halfRingSize;
}
