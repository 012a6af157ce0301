/*
 * Copies whole items between caller memory and a byte range through one cursor shared by reads and
 * writes. A short read gives the items that remain, a write that does not fit moves nothing, and
 * both clear the ok flag, which no method sets again.
 */
#include "Runtime/GI/Kit/GeoStream.h"

#include <cstring>

namespace Geo
{
size_t MemoryStream::Read(void* data, size_t size, size_t count)
{
    if (size == 0 || count == 0)
        return 0;
    const uint64_t wanted = uint64_t(size) * uint64_t(count);
    const uint64_t position = m_Position < 0 ? m_Length : uint64_t(m_Position);
    const uint64_t left = position >= m_Length ? 0 : m_Length - position;
    // The division catches a product that wrapped. With 10 bytes left, 3 items of 4 bytes give 2
    // items and move the cursor by 8.
    if (wanted / size != count || wanted > left)
    {
        // Whole items only, as a file read would give them.
        const uint64_t items = left / size;
        if (items > 0)
            std::memcpy(data, m_Data + position, size_t(items * size));
        m_Position += int64_t(items * size);
        m_Ok = false;
        return size_t(items);
    }
    std::memcpy(data, m_Data + position, size_t(wanted));
    m_Position += int64_t(wanted);
    return count;
}

size_t MemoryStream::Write(const void* data, size_t size, size_t count)
{
    if (size == 0 || count == 0)
        return 0;
    const uint64_t wanted = uint64_t(size) * uint64_t(count);
    const uint64_t position = m_Position < 0 ? m_Length : uint64_t(m_Position);
    if (m_Writable == nullptr || wanted / size != count || position > m_Length || wanted > m_Length - position)
    {
        m_Ok = false;
        return 0;
    }
    std::memcpy(m_Writable + position, data, size_t(wanted));
    m_Position += int64_t(wanted);
    return count;
}

bool MemoryStream::Seek(int64_t position)
{
    // Positions past the end are kept; the next non-empty transfer fails there.
    m_Position = position < 0 ? 0 : position;
    return true;
}
} // namespace Geo
