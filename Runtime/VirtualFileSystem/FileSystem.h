#pragma once
// The process-wide FileSystem: the local handler (root and fallback for every
// path), the "mem:/" memory file system, the optional player-data archive and
// the list of mounted handlers, newest asked first.
//
// Threads: any thread may find handlers and build entries while another
// mounts or unmounts (the mounted list is guarded by the FileSystem's
// mutex). Create/Destroy run on the main thread at start-up and shutdown.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

class FileSystemHandler;
class LocalFileSystemPosix;
class MemoryFileSystem;
class HandlerChain;

// Builds and mounts the player-data archive handler: an archive file system
// rooted at dataFolder holding the archive at archivePath. Answers the
// handler, or null (and frees what it made) when the archive cannot be
// mounted. The archive area installs it; without one nothing is mounted.
typedef FileSystemHandler* (*PlayerDataArchiveFactory)(const char* dataFolder, const char* archivePath);
void SetPlayerDataArchiveFactory(PlayerDataArchiveFactory factory);

class FileSystem
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // The newest mounted handler that serves the path; none: the root handler.
    FileSystemHandler* FindHandler(const char* path);
    // Appends (null ignored, duplicates allowed). The caller keeps ownership.
    void MountHandler(FileSystemHandler* handler);
    // Removes every occurrence, keeping the others' order.
    void UnmountHandler(FileSystemHandler* handler);
    // Mounts the memory file system on first use; it stays mounted.
    MemoryFileSystem* AcquireMemoryFileSystem();
    // The memory file system whether mounted or not (for tests and tools).
    MemoryFileSystem* GetMemoryFileSystem() const { return m_MemoryFileSystem; }

    std::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);
    // Lists through the path's handler; context is a zero word.
    bool Enumerate(const char* path, FileEntryInfoList& list, bool recursive, uint32_t filter);
    bool DeletePath(const char* path, bool recursive);

    // The directory relative paths are resolved against. A path longer than
    // kMaxPathLength is refused and the current directory kept.
    static std::string GetCurrentDirectory();
    static std::string SetCurrentDirectory(const char* path);

    LocalFileSystemPosix* GetLocalHandler() const { return m_LocalHandler; }
    FileSystemHandler* GetRootHandler() const { return m_RootHandler; }
    FileSystemHandler* GetPlayerDataArchive() const { return m_PlayerDataArchive; }
    std::string GetApplicationContentsPath();
    std::string GetLastErrorString();

    // Mounts the archive at archivePath (when it exists) in front of the
    // disk: from then on the root is a chain [local, archive].
    void MountPlayerDataArchive(const char* dataFolder, const char* archivePath);
    // Puts the local handler back as root and frees the player-data chain.
    void UnmountPlayerDataArchive();

private:
    FileSystemHandler* m_RootHandler;
    LocalFileSystemPosix* m_LocalHandler;
    FileSystemHandler* m_PlayerDataArchive;
    MemoryFileSystem* m_MemoryFileSystem;
    std::vector<FileSystemHandler*> m_MountedHandlers;
    Mutex m_Mutex;
    int32_t m_MemoryFileSystemUseCount;
    HandlerChain* m_PlayerDataChain;
};

FileSystem* CreateFileSystem();
void DestroyFileSystem();
FileSystem* GetFileSystem();
