#pragma once
// WWW: one HTTP download started by script code, by an audio clip streamed
// from a URL or by the engine's own reports. The platform-neutral base owns
// the reference count, the parameters kept for asset-bundle streaming, the
// thread priority, the audio clip streamed from it and the streamed bundle
// loader (a CachedDownload), attached when the downloaded bytes turn out to
// be an asset-bundle archive. iPhoneWWW (iPhoneWWW.h) performs the request.
//
// Ownership: reference counted (1 at construction, atomic changes); the
// caller whose release reaches 0 deletes the download. Holders: the creator,
// an audio clip streaming from it, each waiting coroutine record.
//
// Threads: Create, the queries and CallWhenDone on the main thread;
// FeedAssetBundleStream on the thread receiving data.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Threads/Mutex.h"

class AudioClip;
struct CachedDownload;

class WWW
{
public:
    typedef std::map<std::string, std::string> Headers;

    // Starts a download (GET, or POST with post data); the caller owns the
    // one reference. URLs beginning with "http" (exact case, so "https" too)
    // carry "X-Tavix-Version" with the engine version.
    static WWW* Create(const char* url, const void* postData, int32_t postLength, const Headers& headers, bool cache,
                       uint64_t cacheKeyLow, uint64_t cacheKeyHigh, uint32_t expectedCrc);
    // The headers a request for the URL carries (Create's rule).
    static Headers MakeRequestHeaders(const std::string& url, const Headers& headers);

    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    // Download objects alive (any thread may read it; tests).
    static int32_t GetLiveCount();

    // ---- Virtual operations, in slot order ----
    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual uint64_t GetSize() = 0;
    virtual uint64_t GetPartialSize() = 0;
    // Estimated seconds remaining (0 once finished).
    virtual double GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    // With a streamed loader its done state (failed, or the bundle ready),
    // or a download that ended without its body (cancelled); else
    // IsDownloadDone.
    virtual bool IsDone() const;
    virtual float GetProgress() const = 0;
    virtual float GetUploadProgress() const = 0;
    // "" when there is no error.
    virtual std::string GetError() const = 0;
    virtual void SetError(const std::string& error);
    virtual const std::string& GetUrl() const = 0;
    virtual std::string GetResponseHeaders() = 0;
    virtual bool IsDownloadComplete() const = 0;
    virtual void BlockUntilDone() = 0;
    virtual int32_t GetSecurityPolicy() const { return 1; }
    virtual int32_t GetType() const = 0;
    virtual CachedDownload* GetStreamLoader() const { return m_StreamLoader.load(std::memory_order_acquire); }
    // The loader's stored-in-cache flag, else whether caching was asked.
    virtual bool IsCached() const;
    virtual int32_t GetThreadPriority() const { return m_ThreadPriority.load(std::memory_order_relaxed); }
    virtual void SetThreadPriority(int32_t priority);
    virtual AudioClip* GetAudioClip() const { return m_AudioClip; }
    virtual void SetAudioClip(AudioClip* clip) { m_AudioClip = clip; }
    virtual bool IsDownloadDone() const = 0;
    virtual ~WWW();

    // After each received block (finished false) and once at the end
    // (finished true): the first look at the data (once 13 bytes or the end
    // have arrived) attaches a loader when it starts with an archive
    // signature; a loader is fed every byte not fed before.
    void FeedAssetBundleStream(bool finished);
    // The archive size the loader knows, 0 without one.
    uint64_t GetStreamExpectedSize() const;
    // The streamed bundle's instance ID once it exists, else 0.
    InstanceID GetAssetBundleInstanceID() const;

    // A coroutine waits: the continuation runs with (behaviour, user data)
    // on the first pass of the delayed calls (after Update, at most once a
    // frame, never in the frame the wait began) that finds the download
    // done; then, or when the wait is cancelled, the clean-up runs with the
    // user data and the download is released.
    static void CallWhenDone(WWW* download, DelayedCall* continuation, Object* behaviour, void* userData,
                             CleanupUserData* cleanup);
    // The delayed-call callback of those waits (a behaviour's StopAllCoroutines
    // cancels them with its coroutine continuations).
    static DelayedCall* GetCallWhenDonePoll();

protected:
    WWW(bool cache, uint64_t cacheKeyLow, uint64_t cacheKeyHigh, uint32_t expectedCrc);

    // The loader's error text when it failed, else this download's own.
    std::string GetStreamOrOwnError() const;

private:
    std::atomic<CachedDownload*> m_StreamLoader;
    bool m_StreamExamined;
    uint64_t m_BytesFed;
    AudioClip* m_AudioClip;
    std::string m_Error;  // under m_ErrorMutex
    mutable Mutex m_ErrorMutex;
    int32_t m_CacheFlag;
    uint64_t m_CacheKeys[2];
    uint32_t m_ExpectedCrc;
    std::atomic<int32_t> m_ThreadPriority;
    std::atomic<int32_t> m_RefCount;
};
