#pragma once
// AssetCache: one cache folder (root/"Shared") of entry folders, each holding
// its data files and an "__info" record (CacheInfoFiles.h). The cache counts
// the bytes its entries use, evicts the least recently used entries when a
// writer asks for room, deletes entries unused for the expiration delay
// (150 days) when it indexes them, and keeps the set of entries in use, which
// are never evicted.
//
// Opening the cache starts the index thread "ReadCacheIndex", which records
// every entry folder with its size and last-use time; entries may be added
// meanwhile. Destroying the cache stops the thread before its next folder.
//
// Entry records are ordered by last-use time, ascending; a record inserted
// (or updated) with a time equal to others goes after them. A second record
// for a folder already recorded replaces the first (an entry stored again
// after its folder was replaced counts once).
//
// Threads: every operation takes the cache's mutex for the bookkeeping;
// AddEntry reads (and may delete) the entry folder before it takes it.
// Any thread.

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Hash128.h"

class AssetCache
{
public:
    // 150 days.
    static constexpr int32_t kDefaultExpirationDelay = 12960000;

    AssetCache();
    // Stops the index thread (it ends before its next folder) and waits.
    ~AssetCache();
    AssetCache(const AssetCache&) = delete;
    AssetCache& operator=(const AssetCache&) = delete;

    // Stores the name; the expiration time becomes now plus the delay, or the
    // first line of the cache's "__info" record when it has one. With
    // startIndex the entry list is emptied and the index thread started;
    // without it the cache is ready at once.
    void Open(const std::string& name, bool startIndex);
    // Waits for the index thread to finish (tests, and callers that need the
    // whole index).
    void WaitForIndex();
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }

    const std::string& GetName() const { return m_Name; }
    // The cache's folder joined with the entry (the folder itself for ""),
    // created with its parents when asked; "" when creation fails.
    std::string GetPath(const std::string& entry, bool create) const;
    // The entry folder name of a download: SHA-1 (40 lower-case hex digits)
    // of the last path component of the URL without its query, followed by
    // the version hash's 32 hex digits unless the hash is all zero.
    static std::string GetEntryName(const std::string& url, const Hash128& versionHash);

    // True when maximum minus used is at least bytes, after evicting the
    // least recently used entries that exist, are not in use, not locked and
    // can be deleted.
    bool FreeSpace(int64_t bytes);
    // Records the folder with its size and the time its "__info" gives (0
    // without one), unless that time is older than now minus the delay: then
    // the folder is deleted and nothing is recorded.
    void AddEntry(const std::string& path, int64_t bytes);
    void MarkEntryInUse(const std::string& path);
    void ReleaseEntry(const std::string& path);
    bool IsEntryInUse(const std::string& path);
    // Moves the folder's record behind every record of the new time.
    void UpdateEntryTime(const std::string& path, int64_t time);

    int64_t GetUsedBytes();
    int64_t GetMaximumBytes();
    void SetMaximumBytes(int64_t bytes);
    // Maximum minus used, at least 0.
    int64_t GetFreeBytes();
    int64_t GetExpirationTime();
    // Number of entry records.
    size_t GetEntryCount();
    // The recorded folders from the least recently used on (tests).
    std::vector<std::string> GetEntryPathsInOrder();

    // With renew the expiration time becomes now plus the delay. Writes the
    // cache's "__info" record (expiration time, 1, the oldest entry's time)
    // when its folder exists; failures are silent.
    void WriteCacheInfo(bool renew);

private:
    struct Entry
    {
        std::string path;
        int64_t size;
        int64_t time;
    };
    struct EarlierUse
    {
        bool operator()(const Entry& a, const Entry& b) const { return a.time < b.time; }
    };
    typedef std::multiset<Entry, EarlierUse> EntryList;

    static void* IndexThreadEntry(void* cache);
    void IndexEntries();
    void WriteCacheInfoLocked(bool renew);
    EntryList::iterator FindEntryLocked(const std::string& path);
    void StopIndexThread();

    std::string m_Name;
    int64_t m_ExpirationTime;
    int64_t m_UsedBytes;
    int64_t m_MaximumBytes;
    int32_t m_ExpirationDelay;
    Thread m_IndexThread;
    Mutex m_Mutex;
    std::atomic<bool> m_Ready;
    EntryList m_Entries;
    std::set<std::string> m_InUse;
};
