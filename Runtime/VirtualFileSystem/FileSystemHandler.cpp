/*
 * Supplies the helpers shared by handlers and the default answers a handler inherits when it does
 * not override an optional operation. The defaults touch no file; some record
 * kFileSystemErrorNotSupported in the entry, which lets a caller tell an operation that is not
 * offered from one that failed. The free functions turn errno values into entry codes and apply
 * the enumeration filter by name and kind.
 */
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <cerrno>
#include <cstring>
#include <strings.h>

int32_t FileSystemErrorFromErrno(int error)
{
    switch (error)
    {
        case 0: return kFileSystemErrorNone;
        case EPERM:
        case EACCES: return kFileSystemErrorAccessDenied;
        case ENOENT: return kFileSystemErrorNotFound;
        case EXDEV: return kFileSystemErrorCrossDevice;
        default: return kFileSystemErrorFailure;
    }
}

bool IsFilteredOut(const char* name, bool isDirectory, bool isHidden, uint32_t filter)
{
    if (filter == 0)
        return false;
    // One kind bit applies to an item. With filter 0x0A, which is 0x02 | 0x08, hidden and other
    // files are both left out while directories stay.
    uint32_t kindBit;
    if (isDirectory)
        kindBit = isHidden ? kEnumerateSkipHiddenDirectories : kEnumerateSkipDirectories;
    else
        kindBit = isHidden ? kEnumerateSkipHiddenFiles : kEnumerateSkipFiles;
    if (filter & kindBit)
        return true;

    if (filter & kEnumerateSkipVersionControl)
    {
        const size_t length = std::strlen(name);
        if (name[0] == '.' || strcasecmp(name, "cvs") == 0 || (length > 0 && name[length - 1] == '~'))
            return true;
    }
    if ((filter & kEnumerateSkipTemporaryFiles) && !isDirectory)
    {
        const size_t length = std::strlen(name);
        // The length test keeps the pointer inside the name; ".tmp" itself, at 4 characters, also
        // matches.
        if (length >= 4 && strcasecmp(name + length - 4, ".tmp") == 0)
            return true;
    }
    return false;
}

bool FileSystemHandler::GetParentDirectory(const char*, std::string&) { return false; }
const char* FileSystemHandler::GetLastPathComponent(const char*) { return nullptr; }

bool FileSystemHandler::IsSymLink(FileEntry& entry)
{
    entry.m_Error = kFileSystemErrorNotSupported;
    return false;
}

DateTime FileSystemHandler::LastModified(FileEntry& entry)
{
    entry.m_Error = kFileSystemErrorNotSupported;
    return DateTime();
}

bool FileSystemHandler::IsLocked(FileEntry& entry)
{
    entry.m_Error = kFileSystemErrorNotSupported;
    return false;
}

// Unlike the defaults around them, these two leave m_Error as it was.
bool FileSystemHandler::SetFlags(FileEntry&, uint32_t, uint32_t) { return false; }
bool FileSystemHandler::CreateAsFile(FileEntry&) { return false; }

bool FileSystemHandler::GetLinkTarget(FileEntry& entry, FileEntry&)
{
    entry.m_Error = kFileSystemErrorNotSupported;
    return false;
}

bool FileSystemHandler::Copy(FileEntry& from, FileEntry&)
{
    from.m_Error = kFileSystemErrorNotSupported;
    return false;
}

// MoveFileOrDirectory reads this code from the source entry and then falls back to copying and
// deleting.
bool FileSystemHandler::Move(FileEntry& from, FileEntry&)
{
    from.m_Error = kFileSystemErrorNotSupported;
    return false;
}
