/*
 * Serves file calls from a reference-counted MemoryFileData, adding a position and a permission
 * check of its own. Read and Write hand the current position to ReadAt and WriteAt, which do the
 * transfer and move the position past the bytes done. After Close the data pointer is null:
 * transfers, seeks and length changes then return false, and Size returns 0.
 */
#include "Runtime/VirtualFileSystem/MemoryFile.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/MemoryFileData.h"

MemoryFile::MemoryFile(int32_t label, MemoryFileData* data, int32_t permission)
    : m_Data(data), m_Permission(permission), m_Position(0)
{
    if (m_Data != nullptr)
        m_Data->Retain();
    else
        m_Data = TAVIX_NEW(MultiBlocksMemoryFileData, label)(label, 8192);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Close()
{
    // Clearing the pointer makes a second Close harmless, so the destructor can call it on a file
    // already closed without releasing twice.
    if (m_Data != nullptr)
    {
        m_Data->Release();
        m_Data = nullptr;
    }
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (m_Data == nullptr || (m_Permission != kFilePermissionRead && m_Permission != kFilePermissionReadWrite))
        return false;
    *bytesRead = 0;
    // At or past the end is a success with 0 bytes, and the position stays where it was.
    if (position >= m_Data->GetSize())
        return true;
    *bytesRead = m_Data->Read(position, size, buffer);
    m_Position.store(position + *bytesRead, std::memory_order_relaxed);
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position.load(std::memory_order_relaxed), size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    // True does not mean all was written: when the data takes fewer bytes, or none, only
    // bytesWritten tells.
    if (m_Data == nullptr || m_Permission == kFilePermissionRead)
        return false;
    *bytesWritten = m_Data->Write(position, size, data);
    m_Position.store(position + *bytesWritten, std::memory_order_relaxed);
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return WriteAt(m_Position.load(std::memory_order_relaxed), size, data, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, int32_t origin)
{
    if (m_Data == nullptr)
        return false;
    // From the end the offset counts backwards: with size 100, offset 10 gives 90, while -10 gives
    // 110 and is refused. A refused seek leaves the position alone.
    const uint64_t size = m_Data->GetSize();
    int64_t target;
    if (origin == kFileOriginCurrent)
        target = int64_t(m_Position.load(std::memory_order_relaxed)) + offset;
    else if (origin == kFileOriginEnd)
        target = int64_t(size) - offset;
    else
        target = offset;
    if (target < 0 || uint64_t(target) > size)
        return false;
    m_Position.store(uint64_t(target), std::memory_order_relaxed);
    return true;
}

bool MemoryFile::SetFileLength(uint64_t length)
{
    if (m_Data == nullptr || m_Permission == kFilePermissionRead)
        return false;
    // The position is not pulled back by a cut; reads from beyond the new end then give 0 bytes.
    m_Data->SetSize(length);
    return true;
}

uint64_t MemoryFile::Size()
{
    return m_Data != nullptr ? m_Data->GetSize() : 0;
}
