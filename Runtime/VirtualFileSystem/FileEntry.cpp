/*
 * Keeps a path in a fixed buffer together with the handlers that serve it, and forwards path
 * operations to them. Set stores the path, normalises its separators and asks the file system for
 * a handler, which then attaches itself; destroying, clearing or reassigning the entry releases
 * that handler. Without a handler, operations return false or 0. Copies share path and handlers
 * but never an open file.
 */
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

// Null counts as an empty path. A path that is too long is logged and refused rather than cut,
// because a shortened one could name a different file; the buffer then keeps its contents.
bool CopyPathIntoEntryBuffer(char (&buffer)[kPathBufferSize], const char* path)
{
    if (path == nullptr)
        path = "";
    const size_t length = std::strlen(path);
    if (length > kMaxPathLength)
    {
        char message[256];
        // The precision limits the quoted path to 96 characters, so the whole message fits its
        // buffer.
        std::snprintf(message, sizeof(message), "Path is too long (%zu characters, at most %d): %.96s...", length,
                      int(kMaxPathLength), path);
        ErrorString(message);
        return false;
    }
    std::memcpy(buffer, path, length + 1);
    return true;
}

FileEntry::FileEntry()
{
    m_Path[0] = '\0';
    m_Handler = nullptr;
    m_AccessorHandler = nullptr;
    m_Handle = nullptr;
    m_Error = kFileSystemErrorNone;
}

// The default constructor has to run first: Set begins with Clear, which reads m_Handler.
FileEntry::FileEntry(const char* path) : FileEntry()
{
    Set(path);
}

FileEntry::FileEntry(const FileEntry& other) : FileEntry()
{
    CopyFrom(other);
}

FileEntry& FileEntry::operator=(const FileEntry& other)
{
    // Clear would wipe the source's path and handlers if an entry were assigned to itself.
    if (this != &other)
    {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

FileEntry::~FileEntry()
{
    if (m_Handler != nullptr)
        m_Handler->ReleaseEntry(*this);
}

void FileEntry::CopyFrom(const FileEntry& other)
{
    std::memcpy(m_Path, other.m_Path, std::strlen(other.m_Path) + 1);
    m_Handler = other.m_Handler;
    m_AccessorHandler = other.m_AccessorHandler;
    // The open handle stays with the other entry; if both held it, closing one would leave the
    // other with a dead pointer.
    m_Handle = nullptr;
    m_Error = kFileSystemErrorNone;
    // Runs last, so the handler sees a complete entry and may set its own fields in it.
    if (m_Handler != nullptr)
        m_Handler->AttachEntry(*this);
}

// Forgets the handle without closing it, so whoever opened the file must close it beforehand, as
// FileAccessor does.
void FileEntry::Clear()
{
    if (m_Handler != nullptr)
        m_Handler->ReleaseEntry(*this);
    m_Path[0] = '\0';
    m_Handler = nullptr;
    m_AccessorHandler = nullptr;
    m_Handle = nullptr;
    m_Error = kFileSystemErrorNone;
}

// The path must not point into this entry's own buffer, which Clear empties before the copy. A
// refused path leaves the entry empty with m_Error set; with no file system or no matching handler
// the path is kept, but nothing serves it.
void FileEntry::Set(const char* path)
{
    Clear();
    if (!CopyPathIntoEntryBuffer(m_Path, path))
    {
        m_Error = kFileSystemErrorFailure;
        return;
    }
    ConvertSeparatorsToForwardSlash(m_Path);
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return;
    // The handler is chosen from the path as written, before the conversion.
    FileSystemHandler* handler = fileSystem->FindHandler(path);
    if (handler != nullptr)
        handler->AttachEntry(*this);
}

bool FileEntry::Exists() { return m_Handler != nullptr && m_Handler->Exists(*this); }
bool FileEntry::IsDirectory() { return m_Handler != nullptr && m_Handler->IsDirectory(*this); }
bool FileEntry::IsExistingDirectory() { return IsDirectory() && Exists(); }
bool FileEntry::CreateAsDirectory() { return m_Handler != nullptr && m_Handler->CreateAsDirectory(*this); }
bool FileEntry::Delete(bool recursive) { return m_Handler != nullptr && m_Handler->Delete(*this, recursive); }
bool FileEntry::SetFlags(uint32_t mask, uint32_t flags) { return m_Handler != nullptr && m_Handler->SetFlags(*this, mask, flags); }
bool FileEntry::IsLocked() { return m_Handler != nullptr && m_Handler->IsLocked(*this); }
bool FileEntry::Lock(uint32_t operation) { return m_Handler != nullptr && m_Handler->Lock(*this, operation); }

// Asks the accessor handler, unlike the path operations above, which go to m_Handler.
uint64_t FileEntry::GetSize()
{
    return m_AccessorHandler != nullptr ? m_AccessorHandler->Size(*this) : 0;
}

// A backslash counts only if the path has no forward slash: "a/b/c.txt" gives "c.txt", and "a/b/"
// gives an empty string. The pointer leads into m_Path and is good only until the entry changes.
const char* FileEntry::GetLastPathComponent() const
{
    const char* slash = std::strrchr(m_Path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = std::strrchr(m_Path, '\\');
    if (backslash != nullptr)
        return backslash + 1;
    return m_Path;
}
