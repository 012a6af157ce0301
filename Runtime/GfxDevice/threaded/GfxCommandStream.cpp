#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

#include <cstdio>

#include "Runtime/Logging/LogAssert.h"

void GfxCommandFieldWriter::Bytes(const void* data, uint32_t size)
{
    const uint32_t reserved = (size + 3u) & ~3u;
    uint8_t* p = static_cast<uint8_t*>(m_Stream->GetWriteDataPointer(reserved, 1));
    if (p == nullptr)
        return;
    if (data != nullptr && size != 0)
        std::memcpy(p, data, size);
    else
        std::memset(p, 0, size);
    // The padding is not read, but keep recorded lists reproducible.
    std::memset(p + size, 0, reserved - size);
}

void GfxCommandFieldWriter::NameBytes(const char* name, uint32_t length)
{
    const uint32_t reserved = (length + 3u) & ~3u;
    char* p = static_cast<char*>(m_Stream->GetWriteDataPointer(reserved, 1));
    if (p == nullptr)
        return;
    std::memset(p, 0, reserved);
    if (name != nullptr && length > 1)
        std::memcpy(p, name, length - 1);
}

void GfxCommandFieldWriter::BufferData(const void* data, size_t size, bool byPointer)
{
    if (byPointer)
    {
        Ptr(data);
        Publish();
        return;
    }
    if (IsStreamedGfxDataBlock(size, m_Stream->GetMaxChunkSize(), IsRecording()))
    {
        Streamed(data, uint32_t(size));
        return;
    }
    Publish();
    Bytes(data, uint32_t(size));
    Publish();
}

const char* GfxCommandReader::NameBytes(uint32_t length)
{
    const char* text = static_cast<const char*>(Bytes(length));
    if (text == nullptr || length == 0 || text[length - 1] != '\0')
        return "";
    return text;
}

bool GfxCommandReader::Streamed(void* destination, uint32_t size)
{
    if (!m_Stream.ReadStreamingData(destination, size, 4, GfxStreamedPieceSize(m_Stream)))
    {
        m_Broken = true;
        return false;
    }
    return true;
}

void GfxCommandFieldWriter::CommandPtrAtLimit(GfxCommand id, const void* pointer)
{
    Command(id);
    Ptr(pointer);
}

void GfxCommandFieldWriter::CommandRecAtLimit(GfxCommand id, const void* record, uint32_t size)
{
    Command(id);
    Rec(record, size);
}
