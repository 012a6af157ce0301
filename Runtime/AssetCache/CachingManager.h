#pragma once
// The asset cache's folders and its one process-wide manager.
//
// Folder layout (names exact), L being the library folder the shell names
// (GetLibraryFolder, PlayerFolders.h):
//   L/"TavixCache"                  cache root
//   root/"Shared"                   the cache in use, its "__info" and entries
//   root/"Shared"/<entry>/"__info"  an entry's record, beside its data files
//   root/"Temp"/<32 hex digits>     a folder being written; "__lock" inside
//                                   stays locked while its writer works
//
// Without a library folder the cache is off: there is no current cache, no
// folder is created and nothing is cleaned (a relative root would put the
// cache, and the clean-up of its "Temp", in the current directory).
//
// Threads: GetCachingManager may be called from any thread (the first call
// creates the manager under a lock). Directory creation under the root is
// serialised by one process-wide mutex.

#include <cstdint>
#include <memory>
#include <string>

#include "Runtime/Threads/Mutex.h"

class AssetCache;

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Destroys the current cache; when a library folder exists, opens
    // "Shared" (no size limit), cleans the temporary area and turns the
    // compression of cached data on. Runs on creation; tests run it again
    // after changing the library folder.
    void Initialize();

    // The cache in use; null while the cache is off.
    AssetCache* GetCurrentCache() const { return m_CurrentCache.get(); }
    // Renews an existing cache folder's expiration, sets the maximum and
    // opens it with its index thread.
    void SetCurrentCache(const std::string& name, int64_t maximumBytes);
    // Forwards to the current cache (nothing while the cache is off).
    void ReleaseEntry(const std::string& path);

    bool GetCompressCachedData() const { return m_CompressCachedData; }
    void SetCompressCachedData(bool compress) { m_CompressCachedData = compress; }

private:
    struct CacheDeleter
    {
        void operator()(AssetCache* cache) const;
    };
    std::unique_ptr<AssetCache, CacheDeleter> m_CurrentCache;
    bool m_CompressCachedData;
};

// The manager, created and initialised on first use.
CachingManager& GetCachingManager();
// The manager when it exists (releasing entries must not create it).
CachingManager* GetCachingManagerPtr();
// Destroys the manager when it exists (engine clean-up stops its index thread).
void DestroyCachingManager();

// L/"TavixCache", or "" without a library folder.
std::string GetCachingRoot();
// The root joined with the name (the root itself for "" without create);
// with create the directory and its parents are made when missing, and ""
// is answered when that fails or when there is no root.
std::string GetCachingFolder(const std::string& name, bool create);
// Creates the directory and its parents under the process-wide mutex.
bool CreateCachingDirectory(const std::string& path);
// A new, empty, uniquely named folder in root/"Temp"; "" (and the error
// "Failed to get Caching Temp directory!") when the area cannot be made.
std::string GetCachingTempFolder();
// Deletes every folder of root/"Temp" whose writer does not hold its "__lock".
void CleanCachingTempFolder();
// Moves an entry folder into place; fails (logged) when the destination
// exists or the move fails.
bool MoveCacheFolder(const std::string& from, const std::string& to);
