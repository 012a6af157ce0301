/*
 * Wraps a FileEntry and a FileAccessor into one object that can be opened, used and closed
 * repeatedly. Open creates both and Close destroys both, so outside those calls they are either
 * both set or both null. The accessor opens its own copy of the entry, which means m_Entry never
 * holds the open handle and only answers questions about the path. Reads and writes go to the
 * accessor, and m_Position is a separate tally of what they moved.
 */
#include "Runtime/VirtualFileSystem/File.h"

#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

namespace
{
const int kRetryAttempts = 5;
}

File::File() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0) {}

File::~File()
{
    Close();
}

bool File::Open(const char* path, int32_t permission, uint32_t flags)
{
    FileEntry entry(path);
    return Open(entry, permission, flags);
}

// Discards any earlier file first, ignoring the result of its close, where Close would log a
// failure.
bool File::Open(const FileEntry& entry, int32_t permission, uint32_t flags)
{
    if (m_Entry != nullptr)
    {
        TAVIX_DELETE(m_Entry, kMemResource);
        m_Entry = nullptr;
    }
    if (m_Accessor != nullptr)
    {
        m_Accessor->Close();
        TAVIX_DELETE(m_Accessor, kMemResource);
        m_Accessor = nullptr;
    }
    m_Position = 0;

    m_Entry = TAVIX_NEW(FileEntry, kMemResource)(entry);
    m_Accessor = TAVIX_NEW(FileAccessor, kMemResource)();
    int attempts = (flags & kFileOpenFlagRetry) ? kRetryAttempts : 1;
    // With the retry flag, five failing attempts have four sleeps between them, so the calling
    // thread is held for about 0.8 s before the open gives up. Close then removes both objects,
    // leaving IsOpen false.
    while (!m_Accessor->Open(*m_Entry, permission, 0))
    {
        if (--attempts <= 0)
        {
            Close();
            return false;
        }
        ThreadSleep(0.2);
    }
    return true;
}

bool File::Close()
{
    bool result = true;
    // Only a file that was open can fail to close: a failed open leaves
    // nothing to report.
    const bool hadFile = m_Accessor != nullptr && m_Accessor->GetEntry().m_Handle != nullptr;
    if (m_Accessor != nullptr && !m_Accessor->Close() && hadFile)
    {
        std::string message = "Closing file ";
        message += m_Entry != nullptr ? m_Entry->GetPath() : "";
        ErrorString(message.c_str());
        result = false;
    }
    TAVIX_DELETE(m_Entry, kMemResource);
    TAVIX_DELETE(m_Accessor, kMemResource);
    m_Entry = nullptr;
    m_Accessor = nullptr;
    return result;
}

// Goes through m_Entry, so the handler sees the path without the accessor's open handle.
bool File::Lock(uint32_t operation)
{
    return m_Entry != nullptr && m_Entry->Lock(operation);
}

uint64_t File::ReadAt(uint64_t position, void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return 0;
    uint64_t bytesRead = 0;
    m_Accessor->ReadAt(position, size, buffer, &bytesRead);
    // The position moves to the requested place even when nothing could be read; the count is the
    // only sign of failure.
    m_Position = position + bytesRead;
    return bytesRead;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return 0;
    uint64_t bytesRead = 0;
    m_Accessor->Read(size, buffer, &bytesRead);
    m_Position += bytesRead;
    return bytesRead;
}

bool File::Write(const void* data, uint64_t size)
{
    if (m_Accessor == nullptr)
        return false;
    uint64_t bytesWritten = 0;
    const bool ok = m_Accessor->Write(size, data, &bytesWritten);
    // Bytes of a partial write still advance the position, although the call then returns false.
    m_Position += bytesWritten;
    return ok && bytesWritten == size;
}

uint64_t File::GetFileLength()
{
    // m_Entry has no open handle, so the handler has to answer from the path. For a catalog asset
    // that is the size on disk, not the length loaded at open.
    return m_Entry != nullptr ? m_Entry->GetSize() : 0;
}
