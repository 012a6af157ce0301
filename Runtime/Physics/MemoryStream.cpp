/*
 * Holds cooked data in one flat buffer with separate read and write positions, so what was written
 * can be read without a rewind. The constructor settles ownership for good by whether data is
 * null, and that decides where reads end, whether writes are accepted and whether the destructor
 * frees.
 */
#include "Runtime/Physics/MemoryStream.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

MemoryStream::MemoryStream(uint8_t* data, uint32_t size)
    : m_OwnsBuffer(data == nullptr), m_Capacity(size), m_Data(data)
{
    if (m_OwnsBuffer)
        m_Data = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemFile, size, 16));
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        TAVIX_FREE(kMemFile, m_Data);
}

uint32_t MemoryStream::write(const void* bytes, uint32_t n)
{
    if (!m_OwnsBuffer)
        return 0;
    // An exact fit grows too: 4000 bytes written plus 96 reaches a capacity of 4096, which becomes
    // 8192.
    if (uint64_t(m_WrittenLength) + n >= m_Capacity)
    {
        // Either step is at least n, so one growth suffices.
        const uint64_t grow = n <= 4096 ? 4096 : 2 * uint64_t(n);
        if (m_Capacity + grow > UINT32_MAX)
            return 0;
        uint8_t* grown = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemFile, size_t(m_Capacity + grow), 16));
        if (m_WrittenLength > 0)
            std::memcpy(grown, m_Data, m_WrittenLength);
        TAVIX_FREE(kMemFile, m_Data);
        m_Data = grown;
        m_Capacity += uint32_t(grow);
    }
    if (n > 0)
        std::memcpy(m_Data + m_WrittenLength, bytes, n);
    m_WrittenLength += n;
    return n;
}

uint32_t MemoryStream::read(void* buffer, uint32_t n)
{
    const uint32_t end = m_OwnsBuffer ? m_WrittenLength : m_Capacity;
    if (m_ReadPosition >= end)
        return 0;
    if (n > end - m_ReadPosition)
        n = end - m_ReadPosition;
    if (n == 0)
        return 0;
    std::memcpy(buffer, m_Data + m_ReadPosition, n);
    m_ReadPosition += n;
    return n;
}
