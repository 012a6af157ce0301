#pragma once
// The handler interface every file system implements.
//
// FileAccessorHandler performs the operations on an open file (the entry's
// handle); FileSystemHandler adds the operations on paths. Every operation
// takes the entry first; bool results report success and failures record a
// FileSystemError in the entry. An entry without handler never reaches here.
//
// Threads: handlers guard their own state; any thread may call them with an
// entry it owns.

#include <cstdint>
#include <string>

#include "Runtime/VirtualFileSystem/FileEntry.h"

class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() {}

    // Opens the entry's file with a FilePermission; behaviour is a caller
    // flags word (1 = opening in order to lock) that no handler interprets.
    virtual bool Open(FileEntry& entry, int32_t permission, uint32_t behaviour) = 0;
    virtual bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Close(FileEntry& entry) = 0;
    virtual bool Seek(FileEntry& entry, int64_t offset, int32_t origin) = 0;
    virtual uint64_t Position(FileEntry& entry) = 0;
    virtual bool SetFileLength(FileEntry& entry, uint64_t length) = 0;
    virtual uint64_t Size(FileEntry& entry) = 0;
    // Whether several threads may call ReadAt on one open entry at once (and
    // nothing else on it meanwhile). Default: false, one thread per entry.
    virtual bool SupportsConcurrentReadAt() const { return false; }
    // A read-only view of the open file's bytes as they are now (*size of
    // them), or null where the handler has none (default) or the file is
    // empty. Reads of the view run inside CallWithMappedReadGuard; the view
    // outlives nothing: UnmapView before closing the entry.
    virtual const void* MapView(FileEntry&, uint64_t* size) { *size = 0; return nullptr; }
    virtual void UnmapView(FileEntry&, const void*, uint64_t) {}
};

class FileSystemHandler : public FileAccessorHandler
{
public:
    FileSystemHandler() {}
    FileSystemHandler(const FileSystemHandler&) = delete;
    FileSystemHandler& operator=(const FileSystemHandler&) = delete;

    virtual bool HandlesPath(const char* path) = 0;
    virtual std::string ToAbsolute(const char* path) = 0;
    virtual bool IsAbsolute(const char* path) = 0;
    // Binds the entry (handler and accessor handler); may hand it on.
    virtual void AttachEntry(FileEntry& entry) = 0;
    virtual void ReleaseEntry(FileEntry& entry) = 0;
    virtual const char* GetName() const = 0;

    // Defaults: false / null.
    virtual bool GetParentDirectory(const char* path, std::string& parent);
    virtual const char* GetLastPathComponent(const char* path);

    virtual bool IsDirectory(FileEntry& entry) = 0;
    // Defaults: record kFileSystemErrorNotSupported, false / zero time.
    virtual bool IsSymLink(FileEntry& entry);
    virtual DateTime LastModified(FileEntry& entry);
    // Whether another holder keeps the file (or a file below the directory) locked.
    virtual bool IsLocked(FileEntry& entry);
    // Platform file flags selected by the mask. Default: false.
    virtual bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t flags);
    // Creates an empty file. Default: false.
    virtual bool CreateAsFile(FileEntry& entry);
    // Creates one directory (parents are not created).
    virtual bool CreateAsDirectory(FileEntry& entry) = 0;
    virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    // Sets target to what a symbolic link points to. Default: error 15, false.
    virtual bool GetLinkTarget(FileEntry& entry, FileEntry& target);
    // Advisory lock: FileLockOperation.
    virtual bool Lock(FileEntry& entry, uint32_t operation) = 0;
    // Within this handler. Defaults: error 15 on from, false.
    virtual bool Copy(FileEntry& from, FileEntry& to);
    virtual bool Move(FileEntry& from, FileEntry& to);
    // Appends the directory's items (and their descendants when recursive)
    // to list; context is handed on unchanged to recursive calls.
    virtual bool Enumerate(FileEntry& directory, FileEntryInfoList& list, bool recursive, void* context, uint32_t filter) = 0;
    virtual bool Exists(FileEntry& entry) = 0;
};
