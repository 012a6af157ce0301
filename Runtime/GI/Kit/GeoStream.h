#pragma once
// The stream the kit's readers consume. Read and Write move size x count
// bytes and answer the items moved; a failed transfer clears the ok flag.
// Geo::MemoryStream reads from (and writes into) a caller's byte range.
//
// Threads: one stream, one thread.

#include <cstddef>
#include <cstdint>

namespace Geo
{
class IGeoStream
{
public:
    virtual ~IGeoStream() = default;
    virtual size_t Write(const void* data, size_t size, size_t count) = 0;
    virtual size_t Read(void* data, size_t size, size_t count) = 0;
    virtual int64_t Tell() = 0;
    virtual bool Seek(int64_t position) = 0;
    // A status flag of the stream's own (the engine's stream always answers false).
    virtual bool IsEof() = 0;
    virtual bool IsOk() = 0;
};

// Over bytes the caller keeps alive. Reads past the end move what is left
// and clear ok; writes into a read-only stream fail.
class MemoryStream final : public IGeoStream
{
public:
    MemoryStream(const void* data, size_t length) : m_Data(static_cast<const uint8_t*>(data)), m_Length(length) {}
    MemoryStream(void* data, size_t length, bool writable)
        : m_Data(static_cast<const uint8_t*>(data)), m_Writable(writable ? static_cast<uint8_t*>(data) : nullptr),
          m_Length(length)
    {
    }

    size_t Write(const void* data, size_t size, size_t count) override;
    size_t Read(void* data, size_t size, size_t count) override;
    int64_t Tell() override { return m_Position; }
    bool Seek(int64_t position) override;
    bool IsEof() override { return uint64_t(m_Position) >= m_Length; }
    bool IsOk() override { return m_Ok; }

private:
    const uint8_t* m_Data;
    uint8_t* m_Writable = nullptr;
    size_t m_Length;
    int64_t m_Position = 0;
    bool m_Ok = true;
};
} // namespace Geo
