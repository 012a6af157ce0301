#pragma once
// CachedDownload: couples a download whose bytes are an asset-bundle archive
// to the stream operation that stores (and, when asked, caches) the bundle
// while it arrives; and the process-wide list of active records, updated
// once per frame by the player loop (UpdateCachedDownloads).
//
// A record is created linked at the list's tail with a reference count of 0
// (its download retains it), fed on the download's transfer thread, marked
// complete when the last block has been fed, and finished and unlinked by
// the next per-frame update (or by a wait), which also queues the stored
// archive's operation on the preload manager, whose integration creates the
// bundle on the main thread. The record is done when it failed,
// or when it is finished and its operation is done (the bundle exists or
// its integration failed).
//
// Threads: the list's recursive mutex guards the links and every reference
// count; the flags are atomics written by the feeding thread and read by
// the main thread.

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Utilities/Hash128.h"

class AssetBundleLoadFromStreamAsyncOperation;

struct CachedDownload
{
    CachedDownload* previous = nullptr;
    CachedDownload* next = nullptr;
    int32_t refCount = 0;                        // under the list mutex
    std::atomic<uint64_t> bytesFed{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> complete{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> storedInCache{false};
    std::string errorText;                       // written before failed is set
    AssetBundleLoadFromStreamAsyncOperation* operation = nullptr; // two references
};

// Allocates a record (label File), creates its stream operation for the URL
// (with the cache entry name of the URL and version when the cache is
// requested and on), and links it at the list's tail.
CachedDownload* CreateCachedDownload(const std::string& url, const Hash128& versionHash, uint32_t crc, bool cacheRequested);
void RetainCachedDownload(CachedDownload* record);
// The last release unlinks the record, releases its operation twice and frees it.
void ReleaseCachedDownload(CachedDownload* record);
// Feeds the bytes; with last set, finishes the stream (and queues the stored
// bundle for integration). A refused block or failed finish sets failed
// with the operation's error text.
void FeedCachedDownload(CachedDownload* record, const void* bytes, uint64_t length, bool last);
void SetCachedDownloadPriority(CachedDownload* record, int32_t priority);
bool CachedDownloadIsDone(const CachedDownload* record);
bool CachedDownloadIsStored(const CachedDownload* record);
// The operation's archive size (0 before the header has arrived).
uint64_t CachedDownloadExpectedSize(const CachedDownload* record);
// "" unless the record failed.
std::string CachedDownloadError(const CachedDownload* record);
// The bundle's instance ID once it exists, else 0.
int32_t CachedDownloadAssetBundleInstanceID(const CachedDownload* record);

// Once per frame on the main thread: every record that is complete and has
// not failed is marked finished, unlinked and its operation queued on the
// preload manager.
void UpdateCachedDownloads();
// Blocks until the record is complete (sleeping 1 ms between looks), then
// does for it what the per-frame update does. A cancelled download never
// feeds its last block, so the wait also ends, leaving the record as it is,
// once abandoned is set.
void WaitForCachedDownload(CachedDownload* record, const std::atomic<bool>& abandoned);
// Number of linked records (tests).
int32_t GetCachedDownloadCount();
// Unlinks every record (engine clean-up). Records stay with their
// downloads, whose last release frees them: a download still held at
// shutdown must not find its record freed under it.
void CleanupCachedDownloads();
