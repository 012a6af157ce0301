/*
 * Serves paths under one archive prefix by passing them to an inner ArchiveFileSystem. One lazily
 * created instance holds that handler, and the file system knows the instance only while archives
 * are present: AddArchive mounts it, and RemoveArchive unmounts it once the last one has gone. The
 * mutex covers creating and destroying the instance, not the calls made on it.
 */
#include "Runtime/Archive/AssetBundleFileSystem.h"

#include <cstring>
#include <mutex>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

namespace
{
const char* const kAssetBundlePrefix = "archive:/";
AssetBundleFileSystem* g_AssetBundleFileSystem = nullptr;
std::mutex g_AssetBundleFileSystemMutex;

void CleanupAssetBundleFileSystem(void*)
{
    DestroyAssetBundleFileSystem();
}

// Registers the cleanup alone, with no initialise callback, because the instance is made on first
// use.
RuntimeInitializeAndCleanup s_AssetBundleFileSystemCleanup(nullptr, CleanupAssetBundleFileSystem, 0);
} // namespace

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    std::lock_guard<std::mutex> lock(g_AssetBundleFileSystemMutex);
    if (g_AssetBundleFileSystem == nullptr)
        g_AssetBundleFileSystem = TAVIX_NEW(AssetBundleFileSystem, kMemFile)();
    return g_AssetBundleFileSystem;
}

void DestroyAssetBundleFileSystem()
{
    std::lock_guard<std::mutex> lock(g_AssetBundleFileSystemMutex);
    TAVIX_DELETE(g_AssetBundleFileSystem, kMemFile);
    g_AssetBundleFileSystem = nullptr;
}

AssetBundleFileSystem::AssetBundleFileSystem()
    : m_ArchiveHandler(nullptr), m_Prefix(kAssetBundlePrefix), m_Mounted(false)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    // The FileSystem goes right after at shutdown; the handler is not unmounted.
    TAVIX_DELETE(m_ArchiveHandler, kMemFile);
}

bool AssetBundleFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    // With no file system yet, the archive is still added and m_Mounted stays false, so a later
    // call tries again to mount.
    if (!m_Mounted && GetFileSystem() != nullptr)
    {
        GetFileSystem()->MountHandler(this);
        m_Mounted = true;
    }
    if (m_ArchiveHandler == nullptr)
        m_ArchiveHandler = TAVIX_NEW(ArchiveFileSystem, kMemFile)(m_Prefix);
    const bool result = m_ArchiveHandler->AddArchive(reader);
    // A refused first archive would otherwise leave this handler mounted with nothing to serve.
    if (!result)
        UnmountIfUnused();
    return result;
}

void AssetBundleFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    if (m_ArchiveHandler == nullptr)
        return;
    m_ArchiveHandler->RemoveArchive(reader);
    UnmountIfUnused();
}

void AssetBundleFileSystem::UnmountIfUnused()
{
    // The inner handler outlives an unmount, so the next AddArchive reuses it.
    if (m_Mounted && m_ArchiveHandler != nullptr && !m_ArchiveHandler->HasArchives())
    {
        if (GetFileSystem() != nullptr)
            GetFileSystem()->UnmountHandler(this);
        m_Mounted = false;
    }
}

bool AssetBundleFileSystem::HandlesPath(const char* path)
{
    return IsAbsolute(path);
}

bool AssetBundleFileSystem::IsAbsolute(const char* path)
{
    return path != nullptr && strncmp(path, m_Prefix, strlen(m_Prefix)) == 0;
}

std::string AssetBundleFileSystem::ToAbsolute(const char* path)
{
    // The test handles null, so a null path falls through and is joined as an empty one.
    if (IsAbsolute(path))
        return path;
    return AppendPathName(m_Prefix, path != nullptr ? path : "");
}

void AssetBundleFileSystem::AttachEntry(FileEntry& entry)
{
    // Before the first AddArchive there is no inner handler, and the entry goes to the local one
    // instead.
    if (m_ArchiveHandler != nullptr)
        m_ArchiveHandler->AttachEntry(entry);
    else if (GetFileSystem() != nullptr)
        static_cast<FileSystemHandler*>(GetFileSystem()->GetLocalHandler())->AttachEntry(entry);
}

bool AssetBundleFileSystem::Lock(FileEntry& entry, uint32_t)
{
    entry.m_Error = kFileSystemErrorNotSupported;
    return false;
}
