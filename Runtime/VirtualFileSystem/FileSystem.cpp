/*
 * Keeps the one FileSystem object and decides which handler serves a path. Mounted handlers are
 * asked from newest to oldest under m_Mutex, and m_RootHandler, which is either the local handler
 * or the player-data chain, takes what they leave. A FileEntry is bound through FindHandler, so
 * the mounts in force at that moment settle where its operations go. GetFileSystem answers null
 * until CreateFileSystem has run. The current directory has its own buffer and mutex and needs no
 * FileSystem object.
 */
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

namespace
{
FileSystem* g_FileSystem = nullptr;
PlayerDataArchiveFactory g_PlayerDataArchiveFactory = nullptr;

// The current directory outlives the FileSystem (shutdown clears it after
// the FileSystem is gone), so it is a process-wide buffer of its own.
Mutex& CurrentDirectoryMutex()
{
    // A function-local static is built on first use, by one thread only, so the mutex is ready
    // even for code that runs during static initialization.
    static Mutex mutex;
    return mutex;
}
char g_CurrentDirectory[kPathBufferSize] = "";

// The player-data chain is the one handler the FileSystem itself creates and
// does not free in its destructor: it goes with the registered clean-ups.
void CleanupPlayerDataChain(void*)
{
    if (g_FileSystem != nullptr)
        g_FileSystem->UnmountPlayerDataArchive();
}
RuntimeInitializeAndCleanup s_FileSystemCleanup(nullptr, CleanupPlayerDataChain, 0);
}

void SetPlayerDataArchiveFactory(PlayerDataArchiveFactory factory)
{
    g_PlayerDataArchiveFactory = factory;
}

FileSystem* CreateFileSystem()
{
    if (g_FileSystem == nullptr)
        g_FileSystem = TAVIX_NEW(FileSystem, kMemFile)();
    return g_FileSystem;
}

void DestroyFileSystem()
{
    TAVIX_DELETE(g_FileSystem, kMemFile);
    g_FileSystem = nullptr;
}

FileSystem* GetFileSystem()
{
    return g_FileSystem;
}

FileSystem::FileSystem()
    : m_RootHandler(nullptr), m_LocalHandler(nullptr), m_PlayerDataArchive(nullptr), m_MemoryFileSystem(nullptr),
      m_MemoryFileSystemUseCount(0), m_PlayerDataChain(nullptr)
{
    m_LocalHandler = TAVIX_NEW(LocalFileSystemiPhone, kMemFile)();
    m_RootHandler = m_LocalHandler;
    // Built here but not yet listed in m_MountedHandlers, so FindHandler does not ask it until
    // AcquireMemoryFileSystem has run.
    m_MemoryFileSystem = TAVIX_NEW(MemoryFileSystem, kMemFile)("mem:/");
}

FileSystem::~FileSystem()
{
    // The chain refers to the local and the archive handler, so it goes before either of them.
    // Handlers added through MountHandler are not freed here, since their callers own them.
    UnmountPlayerDataArchive();
    TAVIX_DELETE(m_MemoryFileSystem, kMemFile);
    if (m_PlayerDataArchive != nullptr)
        DeleteWithLabel(m_PlayerDataArchive, kMemFile);
    TAVIX_DELETE(m_LocalHandler, kMemFile);
}

FileSystemHandler* FileSystem::FindHandler(const char* path)
{
    if (path == nullptr)
        path = "";
    Mutex::AutoLock lock(m_Mutex);
    // Testing i-- > 0 keeps the unsigned index from wrapping: with three handlers i is 2, 1, 0,
    // and with an empty list the body does not run.
    for (size_t i = m_MountedHandlers.size(); i-- > 0;)
    {
        if (m_MountedHandlers[i]->HandlesPath(path))
            return m_MountedHandlers[i];
    }
    // Read under the lock because mounting or unmounting the archive swaps the root. The lock ends
    // with this return, so a handler must stay alive while entries still point at it.
    return m_RootHandler;
}

void FileSystem::MountHandler(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return;
    Mutex::AutoLock lock(m_Mutex);
    m_MountedHandlers.push_back(handler);
}

void FileSystem::UnmountHandler(FileSystemHandler* handler)
{
    Mutex::AutoLock lock(m_Mutex);
    m_MountedHandlers.erase(std::remove(m_MountedHandlers.begin(), m_MountedHandlers.end(), handler),
                            m_MountedHandlers.end());
}

MemoryFileSystem* FileSystem::AcquireMemoryFileSystem()
{
    Mutex::AutoLock lock(m_Mutex);
    // The first call sees 0 and mounts; later calls see 1 or more and leave the list, and so the
    // search order, as it is.
    if (m_MemoryFileSystemUseCount++ == 0)
        m_MountedHandlers.push_back(m_MemoryFileSystem);
    return m_MemoryFileSystem;
}

std::string FileSystem::ToAbsolutePath(const char* path)
{
    if (path == nullptr)
        path = "";
    {
        Mutex::AutoLock lock(m_Mutex);
        for (size_t i = m_MountedHandlers.size(); i-- > 0;)
        {
            if (m_MountedHandlers[i]->IsAbsolute(path))
                return path;
        }
    }
    return m_LocalHandler->ToAbsolute(path);
}

bool FileSystem::IsAbsolutePath(const char* path)
{
    if (path == nullptr)
        path = "";
    {
        Mutex::AutoLock lock(m_Mutex);
        for (size_t i = m_MountedHandlers.size(); i-- > 0;)
        {
            if (m_MountedHandlers[i]->IsAbsolute(path))
                return true;
        }
    }
    return m_LocalHandler->IsAbsolute(path);
}

bool FileSystem::Enumerate(const char* path, FileEntryInfoList& list, bool recursive, uint32_t filter)
{
    FileSystemHandler* handler = FindHandler(path);
    if (handler == nullptr)
        return false;
    // Bound like an entry, but the path is kept as written ("\" stays).
    FileEntry entry;
    if (!CopyPathIntoEntryBuffer(entry.m_Path, path))
        return false;
    handler->AttachEntry(entry);
    if (entry.m_Handler == nullptr)
        return false;
    uint32_t context = 0;
    // AttachEntry may have handed the entry on, so the call goes to entry.m_Handler and not to the
    // handler found above.
    return entry.m_Handler->Enumerate(entry, list, recursive, &context, filter);
}

bool FileSystem::DeletePath(const char* path, bool recursive)
{
    FileEntry entry(path);
    return entry.Delete(recursive);
}

std::string FileSystem::GetCurrentDirectory()
{
    Mutex::AutoLock lock(CurrentDirectoryMutex());
    return g_CurrentDirectory;
}

std::string FileSystem::SetCurrentDirectory(const char* path)
{
    Mutex::AutoLock lock(CurrentDirectoryMutex());
    // Copied before the buffer is overwritten. When the new path is refused, the returned string
    // is still the current directory.
    std::string previous = g_CurrentDirectory;
    CopyPathIntoEntryBuffer(g_CurrentDirectory, path);
    return previous;
}

std::string FileSystem::GetApplicationContentsPath()
{
    return m_LocalHandler->GetApplicationContentsPath();
}

std::string FileSystem::GetLastErrorString()
{
    return m_LocalHandler->GetLastErrorString();
}

void FileSystem::MountPlayerDataArchive(const char* dataFolder, const char* archivePath)
{
    FileEntry archive(archivePath);
    // An absent archive is no error: the method returns without a message and the root stays as it
    // is.
    if (archive.GetHandler() == nullptr || !archive.Exists())
        return;
    if (m_PlayerDataArchive != nullptr)
    {
        PrintConsoleMessage("Player data archive is already mounted!\n");
        return;
    }
    // The factory runs before m_Mutex is taken, because binding a FileEntry goes through
    // FindHandler, which locks it. The root is swapped only after the chain is complete, so
    // FindHandler sees either the old root or the finished chain.
    FileSystemHandler* handler =
        g_PlayerDataArchiveFactory != nullptr ? g_PlayerDataArchiveFactory(dataFolder, archivePath) : nullptr;
    if (handler == nullptr)
    {
        PrintConsoleMessage("Failed to install Player data archive: %s!\n", archivePath);
        return;
    }
    HandlerChain* chain = TAVIX_NEW(HandlerChain, kMemFile)();
    chain->AddHandler(m_LocalHandler);
    chain->AddHandler(handler);
    Mutex::AutoLock lock(m_Mutex);
    m_PlayerDataArchive = handler;
    m_PlayerDataChain = chain;
    m_RootHandler = chain;
}

void FileSystem::UnmountPlayerDataArchive()
{
    HandlerChain* chain;
    {
        Mutex::AutoLock lock(m_Mutex);
        // Detached under the lock and freed after it, so FindHandler can no longer hand out the
        // chain when it is deleted. m_PlayerDataArchive stays set, and the destructor frees that
        // handler.
        chain = m_PlayerDataChain;
        m_PlayerDataChain = nullptr;
        m_RootHandler = m_LocalHandler;
    }
    TAVIX_DELETE(chain, kMemFile);
}
