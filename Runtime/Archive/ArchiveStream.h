#pragma once
// The byte cursor the archive format's field readers and writers work on.
// Its operations have the shape of an open file's (read/write at the current
// position, seek, position, size), so an open file, a memory block and a
// growing download buffer can all stand behind it.
//
// MemoryArchiveStream is the in-memory kind: read-only over a caller's bytes,
// or writable into a buffer it owns.

#include <cstdint>
#include <vector>

enum ArchiveSeekOrigin : int32_t
{
    kArchiveSeekBegin = 1,
    kArchiveSeekCurrent = 2,
    kArchiveSeekEnd = 3,
};

class ArchiveStream
{
public:
    virtual ~ArchiveStream() {}
    // Reads up to size bytes at the position; *bytesRead tells how many came.
    // False when the read itself failed (the end of the data is not a failure).
    virtual bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    // False when the target lies before 0 or beyond the size.
    virtual bool Seek(int64_t offset, ArchiveSeekOrigin origin) = 0;
    virtual uint64_t Position() = 0;
    // Bytes currently available in the whole stream.
    virtual uint64_t Size() = 0;
};

class MemoryArchiveStream : public ArchiveStream
{
public:
    // Read-only over the caller's bytes, which must outlive the stream.
    MemoryArchiveStream(const void* data, uint64_t size);
    // Writable, over an owned buffer that starts empty.
    MemoryArchiveStream();

    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Seek(int64_t offset, ArchiveSeekOrigin origin) override;
    uint64_t Position() override { return m_Position; }
    uint64_t Size() override { return m_Size; }

    // The owned buffer of a writable stream.
    const std::vector<uint8_t>& GetBuffer() const { return m_Owned; }

private:
    const uint8_t* m_Data;
    uint64_t m_Size;
    uint64_t m_Position;
    bool m_Writable;
    std::vector<uint8_t> m_Owned;
};
