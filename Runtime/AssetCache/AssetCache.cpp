/*
 * Keeps an in-memory index of a cache's entry folders, ordered by last use, beside a running total
 * of their bytes. Open can start a thread that feeds folders found on disk through AddEntry, which
 * other callers may use meanwhile, and FreeSpace walks the index from the oldest end to make room.
 * m_Mutex guards the entries, byte counts and in-use set; methods ending in Locked expect the
 * caller to hold it. m_Ready works both ways: it tells callers that indexing ended and tells the
 * thread to stop.
 */
#include "Runtime/AssetCache/AssetCache.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "Runtime/AssetCache/CacheInfoFiles.h"
#include "Runtime/AssetCache/CachingManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/SHA1Digest.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
const char* const kInfoFileName = "__info";
}

AssetCache::AssetCache()
    : m_ExpirationTime(2147483647)
    , m_UsedBytes(0)
    , m_MaximumBytes(0)
    , m_ExpirationDelay(kDefaultExpirationDelay)
    , m_Ready(false)
{
    m_IndexThread.SetName("ReadCacheIndex");
}

AssetCache::~AssetCache()
{
    // The thread uses members destroyed ahead of m_IndexThread, so it has to end before member
    // destruction begins.
    StopIndexThread();
}

void AssetCache::StopIndexThread()
{
    // Ready doubles as the stop request: the thread ends before its next folder.
    m_Ready.store(true, std::memory_order_release);
    m_IndexThread.WaitForExit(true);
}

void AssetCache::Open(const std::string& name, bool startIndex)
{
    StopIndexThread();
    m_Name = name;
    m_ExpirationTime = GetCurrentUnixTime() + m_ExpirationDelay;
    std::string text;
    if (ReadSmallTextFile(AppendPathName(GetPath("", false), kInfoFileName), kMaxCacheInfoSize, text))
    {
        const std::vector<std::string> lines = SplitByCharacter(text.data(), text.size(), '\n');
        if (!lines.empty())
            m_ExpirationTime = std::strtoll(lines[0].c_str(), nullptr, 10);
    }
    if (!startIndex)
    {
        m_Ready.store(true, std::memory_order_release);
        return;
    }
    // Cleared before the thread starts, which would otherwise read it as a stop request and leave
    // without recording anything.
    m_Ready.store(false, std::memory_order_release);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_UsedBytes = 0;
        m_Entries.clear();
    }
    // With no thread to finish the index, the cache is declared ready here, or IsReady would stay
    // false.
    if (!m_IndexThread.Run(&AssetCache::IndexThreadEntry, this))
        m_Ready.store(true, std::memory_order_release);
}

void AssetCache::WaitForIndex()
{
    m_IndexThread.WaitForExit(false);
}

void* AssetCache::IndexThreadEntry(void* cache)
{
    static_cast<AssetCache*>(cache)->IndexEntries();
    return nullptr;
}

void AssetCache::IndexEntries()
{
    std::set<std::string> items;
    GetFolderContentsAtPath(GetPath("", false).c_str(), 0, items);
    for (const std::string& item : items)
    {
        if (m_Ready.load(std::memory_order_acquire))
            break;
        // Files directly in the cache folder (its "__info") are no entries.
        if (IsDirectoryCreated(item.c_str()))
            AddEntry(item, GetFolderSize(item));
        if (m_IndexThread.IsQuitSignaled())
            break;
    }
    // Reached after an early stop too, so the record and the ready flag are written either way.
    Mutex::AutoLock lock(m_Mutex);
    WriteCacheInfoLocked(false);
    m_Ready.store(true, std::memory_order_release);
}

std::string AssetCache::GetPath(const std::string& entry, bool create) const
{
    if (entry.empty())
        return GetCachingFolder(m_Name, create);
    const std::string folder = GetCachingFolder(m_Name, false);
    const std::string path = AppendPathName(folder, entry);
    if (!create || IsDirectoryCreated(path.c_str()))
        return path;
    return CreateCachingDirectory(path) ? path : std::string();
}

std::string AssetCache::GetEntryName(const std::string& url, const Hash128& versionHash)
{
    // The query goes first: a "/" inside it must not pick the name.
    std::string text = GetLastPathNameComponent(url.substr(0, url.find('?')));
    if (versionHash != Hash128())
        text += Hash128ToString(versionHash);
    return SHA1HexDigest(text.data(), text.size());
}

AssetCache::EntryList::iterator AssetCache::FindEntryLocked(const std::string& path)
{
    for (EntryList::iterator it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->path == path)
            return it;
    }
    return m_Entries.end();
}

bool AssetCache::FreeSpace(int64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    // With a maximum of 100, 90 used and 30 wanted, evicting entries of 15 and then 10 leaves 65
    // used; 35 is enough and the walk stops.
    if (m_MaximumBytes - m_UsedBytes >= bytes)
        return true;
    for (EntryList::iterator it = m_Entries.begin(); it != m_Entries.end();)
    {
        // Taken before the erase, which invalidates only the erased iterator.
        EntryList::iterator next = std::next(it);
        const char* path = it->path.c_str();
        // The deletion comes last in the chain, so it is tried only once the other tests pass; a
        // skipped entry keeps its record and its bytes in the total.
        if (IsDirectoryCreated(path) && m_InUse.count(it->path) == 0 && !IsFileLocked(path) &&
            DeleteFileOrDirectory(path))
        {
            m_UsedBytes -= it->size;
            m_Entries.erase(it);
        }
        it = next;
        if (m_MaximumBytes - m_UsedBytes >= bytes)
            break;
    }
    return m_MaximumBytes - m_UsedBytes >= bytes;
}

void AssetCache::AddEntry(const std::string& path, int64_t bytes)
{
    int64_t time = 0;
    // A failed read may still have stored a time, as when the count line is missing, so it is
    // reset.
    if (!ReadCacheEntryInfo(path, &time, nullptr))
        time = 0;
    // Time 0 means unknown and does not expire. With the default delay and a clock of 1700000000,
    // stamps from 1 to 1687039999 are expired.
    if (time >= 1 && time < GetCurrentUnixTime() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(path.c_str());
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    EntryList::iterator existing = FindEntryLocked(path);
    if (existing != m_Entries.end())
    {
        m_UsedBytes -= existing->size;
        m_Entries.erase(existing);
    }
    m_UsedBytes += bytes;
    m_Entries.insert(Entry{path, bytes, time});
}

void AssetCache::MarkEntryInUse(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    // A set, not a counter: marking a path twice still takes one release to undo.
    m_InUse.insert(path);
}

void AssetCache::ReleaseEntry(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    m_InUse.erase(path);
}

bool AssetCache::IsEntryInUse(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_InUse.count(path) != 0;
}

void AssetCache::UpdateEntryTime(const std::string& path, int64_t time)
{
    Mutex::AutoLock lock(m_Mutex);
    EntryList::iterator it = FindEntryLocked(path);
    if (it == m_Entries.end())
        return;
    // Set elements are const, so a changed time needs a copy, an erase and an insert, which also
    // restores the order; the entry's own "__info" is not touched.
    Entry updated = *it;
    updated.time = time;
    m_Entries.erase(it);
    m_Entries.insert(updated);
}

int64_t AssetCache::GetUsedBytes()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_UsedBytes;
}

int64_t AssetCache::GetMaximumBytes()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_MaximumBytes;
}

void AssetCache::SetMaximumBytes(int64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    m_MaximumBytes = bytes;
}

int64_t AssetCache::GetFreeBytes()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_UsedBytes < m_MaximumBytes ? m_MaximumBytes - m_UsedBytes : 0;
}

int64_t AssetCache::GetExpirationTime()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ExpirationTime;
}

size_t AssetCache::GetEntryCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Entries.size();
}

std::vector<std::string> AssetCache::GetEntryPathsInOrder()
{
    Mutex::AutoLock lock(m_Mutex);
    std::vector<std::string> paths;
    for (const Entry& entry : m_Entries)
        paths.push_back(entry.path);
    return paths;
}

void AssetCache::WriteCacheInfo(bool renew)
{
    Mutex::AutoLock lock(m_Mutex);
    WriteCacheInfoLocked(renew);
}

void AssetCache::WriteCacheInfoLocked(bool renew)
{
    const std::string folder = GetPath("", false);
    // This return precedes the renewal, so without a folder the expiration time stays as it was.
    if (!IsDirectoryCreated(folder.c_str()))
        return;
    if (renew)
        m_ExpirationTime = GetCurrentUnixTime() + m_ExpirationDelay;
    const int64_t oldest = m_Entries.empty() ? 0 : m_Entries.begin()->time;
    char text[96];
    // Two 64-bit numbers take at most 20 characters each, so 96 bytes hold the text.
    const int length = std::snprintf(text, sizeof(text), "%" PRId64 "\n%d\n%" PRId64 "\n", m_ExpirationTime, 1, oldest);
    const std::string path = AppendPathName(folder, kInfoFileName);
    if (WriteBytesToFile(text, size_t(length), path.c_str()))
        SetFileFlags(path.c_str(), 10, 10);
}
