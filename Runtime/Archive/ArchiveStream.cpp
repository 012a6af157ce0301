/*
 * Keeps a position over a byte block that is either borrowed and read-only or owned and growing.
 * Reads, writes and seeks share the view m_Data and m_Size, and seeking cannot pass the size, so a
 * write overwrites or extends but leaves no gap.
 */
#include "Runtime/Archive/ArchiveStream.h"

#include <cstring>

MemoryArchiveStream::MemoryArchiveStream(const void* data, uint64_t size)
    : m_Data(static_cast<const uint8_t*>(data)), m_Size(data != nullptr ? size : 0), m_Position(0), m_Writable(false)
{
}

MemoryArchiveStream::MemoryArchiveStream()
    : m_Data(nullptr), m_Size(0), m_Position(0), m_Writable(true)
{
}

bool MemoryArchiveStream::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    uint64_t n = 0;
    if (m_Position < m_Size)
        n = size < m_Size - m_Position ? size : m_Size - m_Position;
    if (n > 0)
        memcpy(buffer, m_Data + m_Position, n);
    m_Position += n;
    if (bytesRead != nullptr)
        *bytesRead = n;
    return true;
}

bool MemoryArchiveStream::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    if (!m_Writable)
        return false;
    // Writing 8 bytes at position 6 of a 10-byte buffer replaces 4 and grows it to 14.
    if (m_Position + size > m_Owned.size())
        m_Owned.resize(m_Position + size);
    if (size > 0)
        memcpy(m_Owned.data() + m_Position, data, size);
    m_Position += size;
    // Growing may move the buffer, so the view that Read uses is renewed.
    m_Data = m_Owned.data();
    m_Size = m_Owned.size();
    if (bytesWritten != nullptr)
        *bytesWritten = size;
    return true;
}

bool MemoryArchiveStream::Seek(int64_t offset, ArchiveSeekOrigin origin)
{
    int64_t target;
    switch (origin)
    {
        case kArchiveSeekCurrent: target = static_cast<int64_t>(m_Position) + offset; break;
        // Counted backwards: offset 10 in 100 bytes gives 90.
        case kArchiveSeekEnd: target = static_cast<int64_t>(m_Size) - offset; break;
        default: target = offset; break;
    }
    if (target < 0 || static_cast<uint64_t>(target) > m_Size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}
