/*
 * Tracks asset bundle downloads whose bytes are fed into a loading operation as they arrive. A
 * record is created and linked into a circular list, fed until the last piece marks it complete,
 * then unlinked and its operation queued on the preload manager by UpdateCachedDownloads or
 * WaitForCachedDownload. The list and the reference counts are guarded by one mutex, while
 * progress passes between threads through the record's atomic flags. Functions ending in Locked,
 * and Sentinel, need that mutex held by the caller.
 */
#include "Runtime/WebRequest/CachedDownload.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/AssetCache/AssetCache.h"
#include "Runtime/AssetCache/CachingManager.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
Mutex& ListMutex()
{
    static Mutex mutex;
    return mutex;
}

// The sentinel of the circular list: its next is the first record.
CachedDownload& Sentinel()
{
    static CachedDownload sentinel;
    // The sentinel links to itself on first use, so an empty list needs no special case. This test
    // and the writes are not atomic, hence the need for the list mutex.
    if (sentinel.next == nullptr)
    {
        sentinel.next = &sentinel;
        sentinel.previous = &sentinel;
    }
    return sentinel;
}

void UnlinkLocked(CachedDownload* record)
{
    // A null next means "not in the list", which makes unlinking twice harmless. That happens when
    // a record handed over earlier is released.
    if (record->next == nullptr)
        return;
    record->previous->next = record->next;
    record->next->previous = record->previous;
    record->next = nullptr;
    record->previous = nullptr;
}

void LinkAtTailLocked(CachedDownload* record)
{
    CachedDownload& sentinel = Sentinel();
    record->previous = sentinel.previous;
    record->next = &sentinel;
    sentinel.previous->next = record;
    sentinel.previous = record;
}

// Finished and unlinked once complete, unless it failed; its stored bundle
// is handed to the preload manager, whose integration creates it.
void UpdateRecordLocked(CachedDownload* record)
{
    // Both the regular update and a waiting thread can get here for the same record. The finished
    // flag, tested and set under the list mutex, lets just one of them queue the operation.
    if (!record->failed.load() && record->operation != nullptr && record->complete.load() && !record->finished.load())
    {
        record->finished.store(true);
        UnlinkLocked(record);
        GetPreloadManager().AddToQueue(record->operation);
    }
}

void CleanupList(void*)
{
    CleanupCachedDownloads();
}
RuntimeInitializeAndCleanup s_CachedDownloadCleanup(nullptr, &CleanupList, 0);
} // namespace

CachedDownload* CreateCachedDownload(const std::string& url, const Hash128& versionHash, uint32_t crc, bool cacheRequested)
{
    CachedDownload* record = TAVIX_NEW(CachedDownload, kMemFile)();
    record->operation = new AssetBundleLoadFromStreamAsyncOperation(url);
    if (cacheRequested)
    {
        // Without a current cache the entry name stays unset, and FeedCachedDownload reads an
        // empty name as "not stored".
        if (GetCachingManager().GetCurrentCache() != nullptr)
            record->operation->SetCacheEntryName(AssetCache::GetEntryName(url, versionHash));
    }
    record->operation->SetExpectedCrc(crc);
    record->operation->SetThreadedConversion(true);
    // Linking comes last, so an update on another thread never meets a record whose operation is
    // still being set up.
    Mutex::AutoLock lock(ListMutex());
    UnlinkLocked(record);
    LinkAtTailLocked(record);
    return record;
}

void RetainCachedDownload(CachedDownload* record)
{
    Mutex::AutoLock lock(ListMutex());
    ++record->refCount;
}

void ReleaseCachedDownload(CachedDownload* record)
{
    {
        Mutex::AutoLock lock(ListMutex());
        // The count drops and the record leaves the list under one lock, so an update walking the
        // list cannot reach a record about to be deleted. The releases below run outside the lock.
        if (--record->refCount > 0)
            return;
        UnlinkLocked(record);
    }
    if (record->operation != nullptr)
    {
        // The record's reference and the creation one.
        record->operation->Release();
        record->operation->Release();
        record->operation = nullptr;
    }
    TAVIX_DELETE(record, kMemFile);
}

void FeedCachedDownload(CachedDownload* record, const void* bytes, uint64_t length, bool last)
{
    AssetBundleLoadFromStreamAsyncOperation* operation = record->operation;
    if (operation == nullptr)
        return;
    // Bytes are counted even after a failure, though no longer passed on. If the second of three
    // pieces fails, the third just adds its length and marks the record complete.
    record->bytesFed.fetch_add(length);
    if (!record->failed.load() && !operation->FeedData(bytes, size_t(length)))
    {
        // The text is written before the flag, so a thread that sees failed set can read errorText
        // without a lock.
        record->errorText = operation->GetErrorMessage();
        record->failed.store(true);
    }
    if (!record->failed.load() && last)
    {
        if (operation->FinishData())
            record->storedInCache.store(!operation->GetCacheEntryName().empty());
        else
        {
            record->errorText = operation->GetErrorMessage();
            record->failed.store(true);
        }
    }
    // Set last, after the stored or failed result, because a thread that sees complete goes on to
    // read those. It is set on failure too, or WaitForCachedDownload would keep waiting.
    if (last)
        record->complete.store(true);
}

void SetCachedDownloadPriority(CachedDownload* record, int32_t priority)
{
    if (record->operation != nullptr)
        record->operation->SetPriority(priority);
}

bool CachedDownloadIsDone(const CachedDownload* record)
{
    if (record->failed.load())
        return true;
    // Success takes three steps: all bytes fed, the operation queued, and the operation itself
    // done. A complete record therefore stays undone until an update or a wait hands it over.
    return record->complete.load() && record->finished.load() && record->operation != nullptr &&
           record->operation->IsDone();
}

bool CachedDownloadIsStored(const CachedDownload* record)
{
    return record->storedInCache.load();
}

uint64_t CachedDownloadExpectedSize(const CachedDownload* record)
{
    return record->operation != nullptr ? record->operation->GetArchiveSize() : 0;
}

std::string CachedDownloadError(const CachedDownload* record)
{
    // A feeding error takes precedence over the operation's own; while neither has ended the
    // result is empty.
    if (record->failed.load())
        return record->errorText;
    // A stored bundle whose integration failed reports its operation's error.
    if (record->operation != nullptr && record->operation->IsDone())
        return record->operation->GetErrorMessage();
    return std::string();
}

int32_t CachedDownloadAssetBundleInstanceID(const CachedDownload* record)
{
    return record->operation != nullptr ? record->operation->GetAssetBundleInstanceID() : 0;
}

void UpdateCachedDownloads()
{
    Mutex::AutoLock lock(ListMutex());
    CachedDownload& sentinel = Sentinel();
    for (CachedDownload* record = sentinel.next; record != &sentinel;)
    {
        // The next record is fetched first, since handing a record over unlinks it and clears its
        // next.
        CachedDownload* next = record->next;
        UpdateRecordLocked(record);
        record = next;
    }
}

void WaitForCachedDownload(CachedDownload* record, const std::atomic<bool>& abandoned)
{
    // Polls about once per millisecond for the last piece, which another thread has to feed. It
    // does not wait for the integration, and an abandoned wait returns without handing anything
    // over.
    while (!record->complete.load())
    {
        if (abandoned.load())
            return;
        ThreadSleep(0.001);
    }
    Mutex::AutoLock lock(ListMutex());
    UpdateRecordLocked(record);
}

int32_t GetCachedDownloadCount()
{
    Mutex::AutoLock lock(ListMutex());
    int32_t count = 0;
    CachedDownload& sentinel = Sentinel();
    // Counts records still linked: those in progress and failed ones not yet released, but not
    // those already handed over.
    for (CachedDownload* record = sentinel.next; record != &sentinel; record = record->next)
        ++count;
    return count;
}

void CleanupCachedDownloads()
{
    Mutex::AutoLock lock(ListMutex());
    CachedDownload& sentinel = Sentinel();
    for (CachedDownload* record = sentinel.next; record != &sentinel;)
    {
        CachedDownload* next = record->next;
        // Records are only cut loose here, not freed; their holders still release them. The
        // cleared links make that later unlink do nothing instead of writing to neighbours that
        // may be gone.
        record->next = nullptr;
        record->previous = nullptr;
        record = next;
    }
    sentinel.next = &sentinel;
    sentinel.previous = &sentinel;
}
