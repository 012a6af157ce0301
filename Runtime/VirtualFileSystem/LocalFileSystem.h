#pragma once
// The local handler: the machine's own file system through POSIX and C
// streams (an open file's handle holds its FILE* and descriptor). It serves
// every path no mounted handler claims, and answers the platform-folder
// queries.
//
// LocalFileSystemPosix is the portable handler; LocalFileSystemiPhone is the
// one the FileSystem creates (the device refinement: bundle and caches paths
// come from the application shell, and the backup-exclusion flag, which has
// no meaning on this platform, is accepted and ignored).
//
// Threads: no lock of its own; any thread, one thread per entry, except
// that several threads may read one open entry with ReadAt at once.
//
// A positional read leaves the entry's position after the bytes it read,
// as a seek and a read would; the stream itself moves there only when the
// next operation that uses its position (Read, Write, Seek, WriteAt) runs.

#include <mutex>
#include <string>

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
};

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    bool Open(FileEntry& entry, int32_t permission, uint32_t behaviour) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetFileLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;
    // Positional reads go through pread and touch no shared stream state.
    bool SupportsConcurrentReadAt() const override { return true; }
    // A shared read-only mapping of the file.
    const void* MapView(FileEntry& entry, uint64_t* size) override;
    void UnmapView(FileEntry& entry, const void* view, uint64_t size) override;

    bool HandlesPath(const char*) override { return true; }
    // Absolute paths unchanged; "~rest" = home folder + rest; else joined
    // to FileSystem::GetCurrentDirectory.
    std::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override { return path != nullptr && path[0] == '/'; }
    void AttachEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry&) override {}
    const char* GetName() const override { return "Local"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsSymLink(FileEntry& entry) override;
    DateTime LastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    // Never follows a symbolic link: a link is removed, not its target's contents.
    bool Delete(FileEntry& entry, bool recursive) override;
    bool GetLinkTarget(FileEntry& entry, FileEntry& target) override;
    bool Lock(FileEntry& entry, uint32_t operation) override;
    bool Copy(FileEntry& from, FileEntry& to) override;
    bool Move(FileEntry& from, FileEntry& to) override;
    // Recursive listings do not descend into symbolic links (a link cycle
    // would never end).
    bool Enumerate(FileEntry& directory, FileEntryInfoList& list, bool recursive, void* context, uint32_t filter) override;
    bool Exists(FileEntry& entry) override;

    // Platform folders.
    virtual std::string GetApplicationPath();
    virtual std::string GetApplicationContentsPath();
    virtual std::string GetApplicationManagedPath();
    virtual std::string GetApplicationDataPath();
    virtual std::string GetUserCachesPath();
    virtual std::string GetUserAppDataPath();
    // $HOME/.config/tavix3d, created (mode 0700) when missing; "" without HOME.
    virtual std::string GetUserConfigPath();
    virtual std::string GetLastErrorString();

    const std::string& GetHomeFolder();

private:
    std::string m_HomeFolder;
    std::once_flag m_HomeFolderOnce;
};

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    // Flag bits 0 and 3 mark the file as not to be backed up (set when the
    // flags set either, cleared otherwise; SetFileExcludedFromBackup);
    // a mask selecting neither is true without action.
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t flags) override;
    // The application bundle path (SetApplicationPath).
    std::string GetApplicationContentsPath() override;
    // The caches folder the shell gave (SetUserCachesPath); not created.
    std::string GetUserCachesPath() override;
};

// Filled by the application shell at start-up; "" until then.
void SetApplicationPath(const char* path);
void SetUserCachesPath(const char* path);
