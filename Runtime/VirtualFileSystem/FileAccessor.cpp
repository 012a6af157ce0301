/*
 * Forwards file operations to the accessor handler recorded in the accessor's own entry, where the
 * handler keeps its open state in m_Handle. Both Open overloads run the same sequence: close a
 * leftover file, replace the entry, then let OpenEntry call the handler. The copy function at the
 * end drives two such accessors against each other.
 */
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

FileAccessor::FileAccessor() : m_Open(false) {}

// m_Open stays set after Close, so a handler may be asked to close an entry it has closed already
// and must cope with a null handle. The result is dropped here.
FileAccessor::~FileAccessor()
{
    if (m_Open && m_Entry.m_AccessorHandler != nullptr)
        m_Entry.m_AccessorHandler->Close(m_Entry);
}

// Decides by the handle rather than by m_Open, so a failed or already closed open does not reach
// the handler again. It must run before the entry is replaced, since replacing clears the handle
// without closing it.
void FileAccessor::CloseBeforeReopen()
{
    // A file still open from an earlier Open would be lost with the entry.
    if (m_Entry.m_Handle != nullptr && m_Entry.m_AccessorHandler != nullptr)
        m_Entry.m_AccessorHandler->Close(m_Entry);
}

bool FileAccessor::OpenEntry(int32_t permission, uint32_t behaviour)
{
    // A handler may refuse an entry that still carries a handle, as the asset catalog's does, so
    // each open starts from null.
    m_Entry.m_Handle = nullptr;
    // Set before the attempt, so that a later Close or the destructor still reaches the handler
    // after a failed open.
    m_Open = true;
    if (m_Entry.m_AccessorHandler == nullptr)
        return false;
    return m_Entry.m_AccessorHandler->Open(m_Entry, permission, behaviour);
}

bool FileAccessor::Open(const FileEntry& entry, int32_t permission, uint32_t behaviour)
{
    CloseBeforeReopen();
    m_Entry = entry;
    return OpenEntry(permission, behaviour);
}

bool FileAccessor::Open(const char* path, int32_t permission, uint32_t behaviour)
{
    CloseBeforeReopen();
    m_Entry.Set(path);
    return OpenEntry(permission, behaviour);
}

// The count is zeroed before the handler is asked, so it is defined even when there is no handler
// or the handler fails without writing it. bytesRead therefore must not be null; the other counted
// operations follow the same rule.
bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    *bytesRead = 0;
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Read(m_Entry, size, buffer, bytesRead);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    *bytesRead = 0;
    return m_Entry.m_AccessorHandler != nullptr &&
           m_Entry.m_AccessorHandler->ReadAt(m_Entry, position, size, buffer, bytesRead);
}

bool FileAccessor::SupportsConcurrentReadAt() const
{
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->SupportsConcurrentReadAt();
}

const void* FileAccessor::MapView(uint64_t* size)
{
    *size = 0;
    return m_Entry.m_AccessorHandler != nullptr ? m_Entry.m_AccessorHandler->MapView(m_Entry, size) : nullptr;
}

// Goes to the handler the entry has now, so unmap a view before opening the accessor on something
// else.
void FileAccessor::UnmapView(const void* view, uint64_t size)
{
    if (m_Entry.m_AccessorHandler != nullptr)
        m_Entry.m_AccessorHandler->UnmapView(m_Entry, view, size);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Write(m_Entry, size, data, bytesWritten);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    return m_Entry.m_AccessorHandler != nullptr &&
           m_Entry.m_AccessorHandler->WriteAt(m_Entry, position, size, data, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, int32_t origin)
{
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Position()
{
    return m_Entry.m_AccessorHandler != nullptr ? m_Entry.m_AccessorHandler->Position(m_Entry) : 0;
}

bool FileAccessor::SetFileLength(uint64_t length)
{
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->SetFileLength(m_Entry, length);
}

uint64_t FileAccessor::Size()
{
    return m_Entry.m_AccessorHandler != nullptr ? m_Entry.m_AccessorHandler->Size(m_Entry) : 0;
}

// After a failed open this returns whatever the handler says about an entry without a handle,
// which can be false. Callers such as File::Close check the handle first to tell that from a real
// failure.
bool FileAccessor::Close()
{
    if (!m_Open)
        return true;
    return m_Entry.m_AccessorHandler == nullptr || m_Entry.m_AccessorHandler->Close(m_Entry);
}

bool CopyFileThroughAccessors(FileEntry& from, FileEntry& to)
{
    FileAccessor source;
    FileAccessor destination;
    // The source is opened first, so a missing source leaves the destination untouched.
    if (!source.Open(from, kFilePermissionRead, 0) || !destination.Open(to, kFilePermissionWrite, 0))
        return false;
    const uint64_t size = source.Size();
    // An empty source is done at this point: opening the destination for writing was the whole
    // job, and the destructors close both files.
    if (size == 0)
        return true;
    const uint64_t bufferSize = std::min<uint64_t>(size, 65536);
    void* buffer = TAVIX_MALLOC(kMemTempAlloc, bufferSize);
    uint64_t written = 0;
    bool ok = true;
    // Each round asks for a full buffer and writes only what arrived: 150000 bytes go as 65536,
    // 65536 and 18928.
    while (written < size)
    {
        uint64_t bytesRead = 0;
        uint64_t bytesWritten = 0;
        if (!source.Read(bufferSize, buffer, &bytesRead) || !destination.Write(bytesRead, buffer, &bytesWritten))
        {
            ok = false;
            break;
        }
        written += bytesWritten;
    }
    TAVIX_FREE(kMemTempAlloc, buffer);
    // The destination is closed explicitly because its result is part of the answer; the
    // destructor would discard a failure reported at that point.
    return ok && destination.Close();
}
