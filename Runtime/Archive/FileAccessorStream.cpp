#include "Runtime/Archive/FileAccessorStream.h"

#include "Runtime/VirtualFileSystem/FileAccessor.h"

bool FileAccessorStream::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    uint64_t got = 0;
    const bool ok = m_File.Read(size, buffer, &got);
    if (bytesRead != nullptr)
        *bytesRead = ok ? got : 0;
    return ok;
}

bool FileAccessorStream::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    uint64_t put = 0;
    const bool ok = m_File.Write(size, data, &put);
    if (bytesWritten != nullptr)
        *bytesWritten = ok ? put : 0;
    return ok;
}

bool FileAccessorStream::Seek(int64_t offset, ArchiveSeekOrigin origin)
{
    return m_File.Seek(offset, origin);
}

uint64_t FileAccessorStream::Position()
{
    return m_File.Position();
}

uint64_t FileAccessorStream::Size()
{
    return m_File.Size();
}
