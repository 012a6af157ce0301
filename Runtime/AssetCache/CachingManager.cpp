#include "Runtime/AssetCache/CachingManager.h"

#include <atomic>
#include <limits>
#include <set>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/AssetCache/AssetCache.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"

namespace
{
const char* const kCachingRootName = "TavixCache";
const char* const kTempFolderName = "Temp";
const char* const kLockFileName = "__lock";
constexpr int kTempFolderAttempts = 100;

Mutex& ManagerMutex()
{
    static Mutex mutex;
    return mutex;
}

Mutex& FolderMutex()
{
    static Mutex mutex;
    return mutex;
}

std::atomic<CachingManager*> s_CachingManager{nullptr};

void CleanupCachingManager(void*)
{
    DestroyCachingManager();
}
// Late in the clean-up order: downloads and bundles are gone by then.
RuntimeInitializeAndCleanup s_CachingManagerCleanup(nullptr, &CleanupCachingManager, 900);
} // namespace

CachingManager::CachingManager()
    : m_CompressCachedData(false)
{
}

CachingManager::~CachingManager() = default;

void CachingManager::CacheDeleter::operator()(AssetCache* cache) const { TAVIX_DELETE(cache, kMemFile); }

void CachingManager::Initialize()
{
    m_CurrentCache.reset();
    if (GetCachingRoot().empty())
        return;
    SetCurrentCache(GetSharedFolderName(), std::numeric_limits<int64_t>::max());
    CleanCachingTempFolder();
    m_CompressCachedData = true;
}

void CachingManager::SetCurrentCache(const std::string& name, int64_t maximumBytes)
{
    m_CurrentCache.reset();
    m_CurrentCache.reset(TAVIX_NEW(AssetCache, kMemFile)());
    if (IsDirectoryCreated(GetCachingFolder(name, false).c_str()))
    {
        // Renewed: the folder's record is written under the new name first.
        m_CurrentCache->Open(name, false);
        m_CurrentCache->WriteCacheInfo(true);
    }
    m_CurrentCache->SetMaximumBytes(maximumBytes);
    m_CurrentCache->Open(name, true);
}

void CachingManager::ReleaseEntry(const std::string& path)
{
    if (m_CurrentCache != nullptr)
        m_CurrentCache->ReleaseEntry(path);
}

CachingManager& GetCachingManager()
{
    CachingManager* manager = s_CachingManager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    Mutex::AutoLock lock(ManagerMutex());
    manager = s_CachingManager.load(std::memory_order_relaxed);
    if (manager == nullptr)
    {
        manager = TAVIX_NEW(CachingManager, kMemFile)();
        manager->Initialize();
        s_CachingManager.store(manager, std::memory_order_release);
    }
    return *manager;
}

CachingManager* GetCachingManagerPtr()
{
    return s_CachingManager.load(std::memory_order_acquire);
}

void DestroyCachingManager()
{
    Mutex::AutoLock lock(ManagerMutex());
    CachingManager* manager = s_CachingManager.exchange(nullptr);
    if (manager != nullptr)
        TAVIX_DELETE(manager, kMemFile);
}

std::string GetCachingRoot()
{
    const std::string library = GetLibraryFolder();
    return library.empty() ? std::string() : AppendPathName(library, kCachingRootName);
}

bool CreateCachingDirectory(const std::string& path)
{
    Mutex::AutoLock lock(FolderMutex());
    return CreateDirectoryRecursive(path.c_str());
}

std::string GetCachingFolder(const std::string& name, bool create)
{
    const std::string root = GetCachingRoot();
    if (root.empty())
        return std::string();
    if (name.empty() && !create)
        return root;
    const std::string path = AppendPathName(root, name);
    if (!create || IsDirectoryCreated(path.c_str()))
        return path;
    return CreateCachingDirectory(path) ? path : std::string();
}

std::string GetCachingTempFolder()
{
    const std::string temp = GetCachingFolder(kTempFolderName, true);
    if (temp.empty())
    {
        ErrorString("Failed to get Caching Temp directory!");
        return std::string();
    }
    return CreateTemporaryCacheDirectory((temp + "/").c_str(), kTempFolderAttempts);
}

void CleanCachingTempFolder()
{
    const std::string temp = GetCachingFolder(kTempFolderName, false);
    if (temp.empty() || !IsDirectoryCreated(temp.c_str()))
        return;
    std::set<std::string> items;
    GetFolderContentsAtPath(temp.c_str(), 0, items);
    for (const std::string& item : items)
    {
        if (IsFileCreated(AppendPathName(item, kLockFileName).c_str()) && IsFileLocked(item.c_str()))
            continue;
        DeleteFileOrDirectory(item.c_str());
    }
}

bool MoveCacheFolder(const std::string& from, const std::string& to)
{
    FileEntry target(to.c_str());
    if (target.Exists())
    {
        ErrorString(FormatString("Unable to move cache folder '%s' to '%s': destination exists", from.c_str(), to.c_str()));
        return false;
    }
    FileEntry source(from.c_str());
    if (!MoveFileOrDirectory(source, target, 0))
    {
        ErrorString(FormatString("Unable to move cache folder '%s' to '%s': error code - %d", from.c_str(), to.c_str(),
                                 source.GetError()));
        return false;
    }
    // The moved folder is no longer excluded from backups, where the platform has them.
    SetFileFlags(to.c_str(), 1, 0);
    return true;
}
