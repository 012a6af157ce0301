/*
 * Serves one node as a file by shifting positions by the node's offset in the archive's data
 * stream and passing reads to the shared reader. The constructor takes a reference and an
 * open-file user, and Close gives both back. Read, ReadAt and Seek share one position.
 */
#include "Runtime/Archive/ArchiveReadFile.h"

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveStorageNode& node)
    : m_Reader(reader), m_Node(node), m_Position(0)
{
    if (m_Reader != nullptr)
    {
        m_Reader->Retain();
        m_Reader->OpenFile();
    }
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::Close()
{
    if (m_Reader != nullptr)
    {
        m_Reader->CloseFile();
        m_Reader->Release();
        // The null pointer makes a repeated Close harmless, as when the destructor follows an
        // explicit one, and makes later reads fail.
        m_Reader = nullptr;
    }
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    const uint64_t nodeSize = static_cast<uint64_t>(m_Node.size);
    // Refusing positions past the end also keeps the unsigned subtraction below from wrapping. For
    // a node of 100 bytes, 50 bytes asked at 90 become 10.
    if (m_Reader == nullptr || position > nodeSize)
        return false;
    const uint64_t length = size < nodeSize - position ? size : nodeSize - position;
    uint64_t got = 0;
    const bool ok = m_Reader->Read(static_cast<uint64_t>(m_Node.offset) + position, length, buffer, &got);
    // ReadAt moves the position used by Read as well; after a failed read it stands at the
    // requested position.
    m_Position = position + (ok ? got : 0);
    if (bytesRead != nullptr)
        *bytesRead = ok ? got : 0;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::WriteAt(uint64_t, uint64_t, const void*, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    return false;
}

bool ArchiveReadFile::Write(uint64_t, const void*, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    return false;
}

bool ArchiveReadFile::Seek(int64_t offset, int32_t origin)
{
    const int64_t size = m_Node.size;
    int64_t target;
    switch (origin)
    {
        case kFileOriginCurrent: target = static_cast<int64_t>(m_Position) + offset; break;
        // The offset counts backwards from the end: 10 in a node of 100 bytes gives 90.
        case kFileOriginEnd: target = size - offset; break;
        default: target = offset; break;
    }
    if (target < 0 || target >= size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}
