#pragma once
// A download whose received bytes, progress and completion a test sets. Its
// partial data may only be read under its lock: a read without it is
// counted, so tests see that the callbacks lock.

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/WebRequest/WWW.h"

class FakeDownload : public WWW
{
public:
    // One reference, the caller's (Release frees it).
    static FakeDownload* Make(const std::string& url) { return TAVIX_NEW(FakeDownload, kMemWebRequest)(url); }

    explicit FakeDownload(const std::string& url) : WWW(false, 0, 0, 0), m_Url(url) {}

    std::vector<uint8_t> bytes;   // everything the download will hold
    uint64_t received = 0;        // bytes arrived so far
    float progress = 0.0f;
    bool done = false;
    int unlockedReads = 0;

    const uint8_t* GetData() override { return bytes.data(); }
    const uint8_t* GetPartialData() override
    {
        unlockedReads += m_Locked ? 0 : 1;
        return bytes.empty() ? nullptr : bytes.data();
    }
    uint64_t GetSize() override { return received; }
    uint64_t GetPartialSize() override
    {
        unlockedReads += m_Locked ? 0 : 1;
        return received;
    }
    double GetETA() override { return 0; }
    void LockPartialData() override
    {
        m_Mutex.lock();
        m_Locked = true;
    }
    void UnlockPartialData() override
    {
        m_Locked = false;
        m_Mutex.unlock();
    }
    void Cancel() override {}
    float GetProgress() const override { return progress; }
    float GetUploadProgress() const override { return 1; }
    std::string GetError() const override { return ""; }
    const std::string& GetUrl() const override { return m_Url; }
    std::string GetResponseHeaders() override { return ""; }
    bool IsDownloadComplete() const override { return done; }
    void BlockUntilDone() override {}
    int32_t GetType() const override { return 0; }
    bool IsDownloadDone() const override { return done; }

private:
    std::string m_Url;
    std::recursive_mutex m_Mutex;
    bool m_Locked = false;
};
