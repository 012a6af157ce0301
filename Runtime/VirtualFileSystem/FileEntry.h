#pragma once
// FileEntry: a path bound to the handler that serves it. Every operation on
// the path is a virtual call on that handler. An entry belongs to one thread
// at a time; copying an entry never shares its open file.

#include <cstdint>
#include <vector>

#include "Runtime/Utilities/DateTime.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileSystemHandler;
class FileAccessorHandler;

class FileEntry
{
public:
    FileEntry();
    explicit FileEntry(const char* path);
    FileEntry(const FileEntry& other);
    FileEntry& operator=(const FileEntry& other);
    ~FileEntry();

    // Resets the entry, copies the path ("\" becomes "/") and binds it to the
    // handler FileSystem::FindHandler picks for the path as given. A path of
    // more than kMaxPathLength characters is refused: the entry stays without
    // handler (every operation fails) and records kFileSystemErrorFailure.
    void Set(const char* path);
    // Empties the entry without choosing a handler.
    void Clear();

    const char* GetPath() const { return m_Path; }
    FileSystemHandler* GetHandler() const { return m_Handler; }
    FileAccessorHandler* GetAccessorHandler() const { return m_AccessorHandler; }
    int32_t GetError() const { return m_Error; }

    bool Exists();
    bool IsDirectory();
    // IsDirectory, then Exists.
    bool IsExistingDirectory();
    bool CreateAsDirectory();
    bool Delete(bool recursive);
    bool SetFlags(uint32_t mask, uint32_t flags);
    bool IsLocked();
    // The accessor handler's Size (0 without one).
    uint64_t GetSize();
    // Text after the last "/", else after the last "\", else the whole path.
    const char* GetLastPathComponent() const;
    // Advisory lock (FileLockOperation); a taken lock keeps the file open
    // until it is released.
    bool Lock(uint32_t operation);

    // Record fields; handlers read and write them directly.
    char m_Path[kPathBufferSize];
    FileSystemHandler* m_Handler;
    FileAccessorHandler* m_AccessorHandler;
    void* m_Handle;   // open file: the local handler's own record, or an IFile* (memory, archive)
    int32_t m_Error;  // FileSystemError of the last recording operation

private:
    void CopyFrom(const FileEntry& other);
};

// One record of a directory listing: only the entry's path is filled.
struct FileEntryInfo
{
    FileEntry entry;
    DateTime modified;
    bool isDirectory = false;
    bool isSymLink = false;
    bool isHidden = false;
};

typedef std::vector<FileEntryInfo> FileEntryInfoList;

// Copies path into an entry buffer; false (buffer untouched) when it is
// longer than kMaxPathLength.
bool CopyPathIntoEntryBuffer(char (&buffer)[kPathBufferSize], const char* path);
