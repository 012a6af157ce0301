#pragma once
// Codes and constants shared by every file-system handler.

#include <cstdint>

// Longest path an entry keeps (its buffer holds one more byte for the
// terminator). Longer paths are refused, never cut: a cut path could name a
// different file.
enum { kMaxPathLength = 1039, kPathBufferSize = 1040 };

// Result of the last operation recorded in a FileEntry.
enum FileSystemError : int32_t
{
    kFileSystemErrorNone = 0,
    kFileSystemErrorNotFound = 1,       // ENOENT
    kFileSystemErrorAccessDenied = 9,   // EPERM, EACCES
    kFileSystemErrorCrossDevice = 10,   // EXDEV, or the entries belong to different handlers
    kFileSystemErrorFailure = 14,       // anything else
    kFileSystemErrorNotSupported = 15,  // the handler does not offer the operation
};

enum FilePermission : int32_t
{
    kFilePermissionRead = 0,
    kFilePermissionWrite = 1,      // truncate or create
    kFilePermissionReadWrite = 2,
    kFilePermissionAppend = 3,
};

enum FileOrigin : int32_t
{
    kFileOriginBegin = 1,
    kFileOriginCurrent = 2,
    kFileOriginEnd = 3,
};

// Operations of FileSystemHandler::Lock.
enum FileLockOperation : uint32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockRelease = 8,
};

// Filter word of FileSystemHandler::Enumerate: an item is left out when...
enum FileEnumerationFilter : uint32_t
{
    kEnumerateSkipHiddenFiles = 0x02,       // a file named ".*"
    kEnumerateSkipHiddenDirectories = 0x04, // a directory named ".*"
    kEnumerateSkipFiles = 0x08,             // a file not named ".*"
    kEnumerateSkipDirectories = 0x10,       // a directory not named ".*"
    kEnumerateSkipVersionControl = 0x20,    // ".*", "cvs" in any case, or "*~"
    kEnumerateSkipTemporaryFiles = 0x40,    // a file named "*.tmp" in any case
};

// Maps an errno value to the FileSystemError recorded in entries.
int32_t FileSystemErrorFromErrno(int error);

// True when the enumeration filter leaves out an item of this name and kind.
// isHidden picks the kind bits (0x02/0x04 against 0x08/0x10).
bool IsFilteredOut(const char* name, bool isDirectory, bool isHidden, uint32_t filter);
