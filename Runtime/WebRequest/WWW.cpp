#include "Runtime/WebRequest/WWW.h"

#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Archive/ArchiveStorageFormat.h"
#include "Runtime/Archive/FileAccessorStream.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Runtime/WebRequest/CachedDownload.h"
#include "Runtime/WebRequest/iPhoneWWW.h"

namespace
{
const char* const kVersionHeader = "X-Tavix-Version";

// Normal thread priority.
constexpr int32_t kDefaultThreadPriority = 2;

// True when the bytes begin with one of the archive signatures.
bool StartsWithArchiveSignature(const uint8_t* data, uint64_t size)
{
    FileAccessor file;
    if (!file.Open(CreateMemoryFileEntry(kMemTempAlloc, kFilePermissionRead, const_cast<uint8_t*>(data), size, false),
                   kFilePermissionRead, 0))
        return false;
    file.Seek(0, kFileOriginBegin);
    FileAccessorStream stream(file);
    return IsArchiveFile(stream);
}

struct WWWDelayedCallData
{
    WWW* download;
    DelayedCall* continuation;
    InstanceID behaviour;
    void* userData;
    CleanupUserData* cleanup;
};

void ReleaseWaitRecord(void* data)
{
    WWWDelayedCallData* record = static_cast<WWWDelayedCallData*>(data);
    record->download->Release();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    TAVIX_DELETE(record, kMemWebRequest);
}

bool IsWaitRecord(void* callUserData, void* record)
{
    return callUserData == record;
}

void PollWaitRecord(Object* behaviour, void* data)
{
    WWWDelayedCallData* record = static_cast<WWWDelayedCallData*>(data);
    if (!record->download->IsDone())
        return;
    record->continuation(behaviour, record->userData);
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(record->behaviour, &PollWaitRecord, &IsWaitRecord, record);
}
} // namespace

namespace
{
std::atomic<int32_t> s_LiveDownloads{0};
}

int32_t WWW::GetLiveCount()
{
    return s_LiveDownloads.load(std::memory_order_relaxed);
}

WWW::WWW(bool cache, uint64_t cacheKeyLow, uint64_t cacheKeyHigh, uint32_t expectedCrc)
    : m_StreamLoader(nullptr)
    , m_StreamExamined(false)
    , m_BytesFed(0)
    , m_AudioClip(nullptr)
    , m_CacheFlag(cache ? 1 : 0)
    , m_CacheKeys{cacheKeyLow, cacheKeyHigh}
    , m_ExpectedCrc(expectedCrc)
    , m_ThreadPriority(kDefaultThreadPriority)
    , m_RefCount(1)
{
    s_LiveDownloads.fetch_add(1, std::memory_order_relaxed);
}

WWW::~WWW()
{
    s_LiveDownloads.fetch_sub(1, std::memory_order_relaxed);
    if (CachedDownload* loader = m_StreamLoader.exchange(nullptr))
        ReleaseCachedDownload(loader);
}

WWW::Headers WWW::MakeRequestHeaders(const std::string& url, const Headers& headers)
{
    Headers result = headers;
    if (url.size() >= 4 && url.compare(0, 4, "http") == 0)
        result[kVersionHeader] = kSerializedFileEngineVersion;
    return result;
}

WWW* WWW::Create(const char* url, const void* postData, int32_t postLength, const Headers& headers, bool cache,
                 uint64_t cacheKeyLow, uint64_t cacheKeyHigh, uint32_t expectedCrc)
{
    const std::string address = url != nullptr ? url : "";
    // A streamed bundle is queued on the preload manager from the main
    // thread; it must exist before any data arrives.
    GetPreloadManager();
    return TAVIX_NEW(iPhoneWWW, kMemWebRequest)(address, postData, postLength, MakeRequestHeaders(address, headers), cache,
                                               cacheKeyLow, cacheKeyHigh, expectedCrc);
}

void WWW::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        void* storage = this;
        this->~WWW();
        OperatorDeleteWithLabel(storage, kMemWebRequest);
    }
}

bool WWW::IsDone() const
{
    if (const CachedDownload* loader = GetStreamLoader())
    {
        // A download that ended without its body (cancelled) never feeds its
        // loader the end: it is done all the same.
        return CachedDownloadIsDone(loader) || (IsDownloadDone() && !IsDownloadComplete());
    }
    return IsDownloadDone();
}

void WWW::SetError(const std::string& error)
{
    Mutex::AutoLock lock(m_ErrorMutex);
    m_Error = error;
}

std::string WWW::GetStreamOrOwnError() const
{
    if (const CachedDownload* loader = GetStreamLoader())
    {
        std::string error = CachedDownloadError(loader);
        if (!error.empty())
            return error;
    }
    Mutex::AutoLock lock(m_ErrorMutex);
    return m_Error;
}

bool WWW::IsCached() const
{
    if (const CachedDownload* loader = GetStreamLoader())
        return CachedDownloadIsStored(loader);
    return m_CacheFlag != 0;
}

void WWW::SetThreadPriority(int32_t priority)
{
    m_ThreadPriority.store(priority, std::memory_order_relaxed);
    if (CachedDownload* loader = GetStreamLoader())
        SetCachedDownloadPriority(loader, priority);
}

uint64_t WWW::GetStreamExpectedSize() const
{
    const CachedDownload* loader = GetStreamLoader();
    return loader != nullptr ? CachedDownloadExpectedSize(loader) : 0;
}

InstanceID WWW::GetAssetBundleInstanceID() const
{
    const CachedDownload* loader = GetStreamLoader();
    return loader != nullptr ? CachedDownloadAssetBundleInstanceID(loader) : kInstanceIDNone;
}

void WWW::FeedAssetBundleStream(bool finished)
{
    if (!m_StreamExamined)
    {
        LockPartialData();
        const uint8_t* data = GetPartialData();
        const uint64_t size = GetPartialSize();
        // The longest signature needs 13 bytes: a shorter first block is
        // looked at again with the next one, or at the end.
        const bool ready = size >= kArchiveLongestSignatureSize || finished;
        const bool archive = ready && data != nullptr && StartsWithArchiveSignature(data, size);
        UnlockPartialData();
        if (!ready)
            return;
        if (archive)
        {
            const Hash128 version{{m_CacheKeys[0], m_CacheKeys[1]}};
            CachedDownload* loader = CreateCachedDownload(GetUrl(), version, m_ExpectedCrc, m_CacheFlag != 0);
            SetCachedDownloadPriority(loader, GetThreadPriority());
            RetainCachedDownload(loader);
            m_StreamLoader.store(loader, std::memory_order_release);
        }
        m_StreamExamined = true;
    }
    CachedDownload* loader = GetStreamLoader();
    if (loader == nullptr)
        return;
    LockPartialData();
    const uint8_t* data = GetPartialData();
    const uint64_t size = GetPartialSize();
    FeedCachedDownload(loader, data + m_BytesFed, size - m_BytesFed, finished);
    UnlockPartialData();
    m_BytesFed = size;
}

DelayedCall* WWW::GetCallWhenDonePoll() { return &PollWaitRecord; }

void WWW::CallWhenDone(WWW* download, DelayedCall* continuation, Object* behaviour, void* userData,
                       CleanupUserData* cleanup)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (download == nullptr || manager == nullptr)
    {
        if (cleanup != nullptr)
            cleanup(userData);
        return;
    }
    WWWDelayedCallData* record = TAVIX_NEW(WWWDelayedCallData, kMemWebRequest)();
    download->Retain();
    record->download = download;
    record->continuation = continuation;
    record->behaviour = behaviour != nullptr ? behaviour->GetInstanceID() : kInstanceIDNone;
    record->userData = userData;
    record->cleanup = cleanup;
    manager->CallDelayed(&PollWaitRecord, record->behaviour, record, &ReleaseWaitRecord, DelayedCallManager::kNextFrameMode,
                         0.0f, -1.0f);
}
