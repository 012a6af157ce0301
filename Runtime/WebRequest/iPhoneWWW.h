#pragma once
// iPhoneWWW: the engine's download object on this platform. It drives one
// HTTP request through its transport (WWWTransport.h), collects the response
// body in an in-memory download buffer, answers the WWW queries (data,
// progress, estimated time left, error, headers, completion), and hands a
// downloaded asset bundle to its streamed loader while the bytes arrive.
//
// Errors: the transport's text (an HTTP status of 400 or more, or a failed
// connection) first, then a streamed bundle's failure, then an error set on
// the download.
//
// Threads: the buffer's and handlers' callbacks and the streamed feeding run
// on the transfer thread; every query on the main thread. Destruction
// stops the transfer and waits for its thread before the handlers go.

#include <atomic>
#include <string>

#include "Runtime/WebRequest/HeaderMap.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WWWTransport.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

class iPhoneWWW;

// Seconds left at the average rate so far: (expected - received, at least
// 0) over (received / elapsed), elapsed on the GetTimeSinceStartup clock
// since startTime and at least 0.1 s. With nothing received: +infinity
// while bytes are outstanding, not-a-number when none are.
double ComputeETA(uint64_t received, uint64_t expected, double startTime);

class iPhoneWWWUploadHandler : public UploadHandlerRaw
{
public:
    iPhoneWWWUploadHandler(iPhoneWWW* owner, const void* bytes, uint64_t length);
    // The owner's upload progress becomes bytes written over the body length.
    void OnBytesSent(uint64_t bytesWritten) override;

private:
    iPhoneWWW* m_Owner;
};

class iPhoneWWWDownloadBuffer : public DownloadHandlerBuffer
{
public:
    explicit iPhoneWWWDownloadBuffer(iPhoneWWW* owner);
    // Marks the download started, appends, updates the time left and feeds
    // the owner's streamed loader.
    uint64_t ReceiveData(const void* bytes, uint64_t length) override;
    // Without a stated length, the streamed loader's archive size stands in.
    void ReceiveContentLength(uint64_t length) override;
    // Feeds the loader its end, then marks the buffer done.
    void CompleteContent() override;
    // The length the response stated (or the loader's), not the capacity.
    uint64_t GetExpectedLength() const override { return m_ExpectedLength.load(std::memory_order_relaxed); }

private:
    iPhoneWWW* m_Owner;
    std::atomic<uint64_t> m_ExpectedLength;
};

class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const std::string& url, const void* postData, int32_t postLength, const Headers& headers, bool cache,
              uint64_t cacheKeyLow, uint64_t cacheKeyHigh, uint32_t expectedCrc);

    const uint8_t* GetData() override { return m_DownloadBuffer->GetData(); }
    const uint8_t* GetPartialData() override { return m_DownloadBuffer->GetData(); }
    uint64_t GetSize() override { return m_DownloadBuffer->GetDataLength(); }
    uint64_t GetPartialSize() override { return m_DownloadBuffer->GetDataLength(); }
    double GetETA() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override { AbortTransport(m_Transport); }
    float GetProgress() const override { return m_DownloadBuffer->GetProgress(); }
    float GetUploadProgress() const override;
    std::string GetError() const override;
    const std::string& GetUrl() const override { return m_Url; }
    std::string GetResponseHeaders() override;
    bool IsDownloadComplete() const override { return m_DownloadBuffer->IsDone(); }
    void BlockUntilDone() override;
    int32_t GetType() const override { return 1; }
    // Aborted, or the connection dropped its request and the buffer is done
    // (a request that could not start is done at once, with an error).
    bool IsDownloadDone() const override;

    void FeedDownloadedData(bool done) { FeedAssetBundleStream(done); }
    uint64_t GetExpectedLength() const { return m_DownloadBuffer->GetExpectedLength(); }
    int64_t GetStatusCode() const { return m_Status.GetStatusCode(); }

protected:
    ~iPhoneWWW() override;

private:
    friend class iPhoneWWWUploadHandler;
    friend class iPhoneWWWDownloadBuffer;

    iPhoneWWWUploadHandler* m_UploadHandler;
    iPhoneWWWDownloadBuffer* m_DownloadBuffer;
    ResponseInfo m_ResponseInfo;
    std::string m_Url;
    StatusHelper m_Status;
    HeaderMap m_ResponseHeaders;
    WWWTransport m_Transport;
    double m_StartTime;
    std::atomic<double> m_ETA;
    std::atomic<float> m_UploadProgress;
    std::atomic<bool> m_DownloadStarted;
    bool m_StartFailed;
};
