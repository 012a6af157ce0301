/*
 * Reads image bytes from a caller's callback or from a memory block; the latter goes through a
 * cursor inside the decoder, whose address becomes the callback's user data, so the decoder must
 * not move while reading.
 */
#include "Runtime/Image/ImageDecoder.h"

#include <algorithm>
#include <cstring>

void ImageDecoder::SetSource(ImageReadCallback read, void* userData)
{
    m_Read = read;
    m_UserData = userData;
    ReadHeader();
}

size_t ImageDecoder::ReadFromMemory(void* userData, void* destination, size_t count)
{
    MemorySource& source = *static_cast<MemorySource*>(userData);
    const size_t given = std::min(count, source.remaining);
    // A request past the end is cut short: 10 bytes asked with 4 left gives 4, then 0.
    if (given > 0)
        std::memcpy(destination, source.data, given);
    source.data += given;
    source.remaining -= given;
    return given;
}

void ImageDecoder::SetMemorySource(const void* data, size_t length)
{
    if (data == nullptr)
    {
        Fail();
        return;
    }
    m_Memory = MemorySource{static_cast<const uint8_t*>(data), length};
    SetSource(&ReadFromMemory, &m_Memory);
}
