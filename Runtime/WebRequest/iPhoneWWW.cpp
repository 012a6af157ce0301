/*
 * Ties one download object to its transport from construction to destruction. The constructor
 * starts the request; the two handler subclasses then call back into their owner on the transfer
 * thread, updating its atomics and feeding the bundle stream, while the main thread polls. Both
 * handlers keep a bare owner pointer, so the transfer thread must have stopped before the owner
 * goes.
 */
#include "Runtime/WebRequest/iPhoneWWW.h"

#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/WebRequest/CachedDownload.h"

double ComputeETA(uint64_t received, uint64_t expected, double startTime)
{
    // Compared before subtracting, because the unsigned difference would wrap when more arrives
    // than was stated.
    const double outstanding = expected > received ? double(expected - received) : 0.0;
    double elapsed = GetTimeSinceStartup() - startTime;
    if (elapsed < 0.1)
        elapsed = 0.1;
    // Nothing received yet gives a rate of 0: infinity while bytes are
    // outstanding, not-a-number when none are. The download object answers
    // 0 once it is done, whatever was stored.
    const double rate = double(received) / elapsed;
    // With 250 of 1000 bytes after 2 s the rate is 125 per second, so 750 / 125 gives 6 s.
    return outstanding / rate;
}

iPhoneWWWUploadHandler::iPhoneWWWUploadHandler(iPhoneWWW* owner, const void* bytes, uint64_t length)
    : UploadHandlerRaw(bytes, length)
    , m_Owner(owner)
{
}

void iPhoneWWWUploadHandler::OnBytesSent(uint64_t bytesWritten)
{
    const uint64_t length = GetLength();
    m_Owner->m_UploadProgress.store(length != 0 ? float(bytesWritten) / float(length) : 1.0f);
}

iPhoneWWWDownloadBuffer::iPhoneWWWDownloadBuffer(iPhoneWWW* owner)
    : m_Owner(owner)
    , m_ExpectedLength(0)
{
}

uint64_t iPhoneWWWDownloadBuffer::ReceiveData(const void* bytes, uint64_t length)
{
    m_Owner->m_DownloadStarted.store(true);
    // Appended first, so that the estimate and the stream feed both see the new block.
    DownloadHandlerBuffer::ReceiveData(bytes, length);
    m_Owner->m_ETA.store(ComputeETA(GetDataLength(), GetExpectedLength(), m_Owner->m_StartTime));
    m_Owner->FeedDownloadedData(false);
    return length;
}

void iPhoneWWWDownloadBuffer::ReceiveContentLength(uint64_t length)
{
    if (length == 0)
        length = m_Owner->GetStreamExpectedSize();
    // Kept apart from the reservation, which is capped: progress and time left need the full
    // length.
    m_ExpectedLength.store(length, std::memory_order_relaxed);
    DownloadHandlerBuffer::ReceiveContentLength(length);
}

void iPhoneWWWDownloadBuffer::CompleteContent()
{
    // The loader gets its end before the done flag is raised, so whoever sees IsDone knows the
    // final feed has run.
    m_Owner->FeedDownloadedData(true);
    DownloadHandlerBuffer::CompleteContent();
}

iPhoneWWW::iPhoneWWW(const std::string& url, const void* postData, int32_t postLength, const Headers& headers, bool cache,
                     uint64_t cacheKeyLow, uint64_t cacheKeyHigh, uint32_t expectedCrc)
    : WWW(cache, cacheKeyLow, cacheKeyHigh, expectedCrc)
    , m_UploadHandler(nullptr)
    , m_DownloadBuffer(nullptr)
    , m_Url(url)
    , m_StartTime(GetTimeSinceStartup())
    , m_ETA(0.0)
    , m_UploadProgress(0.0f)
    , m_DownloadStarted(false)
    , m_StartFailed(false)
{
    m_ResponseInfo.status = &m_Status;
    m_ResponseInfo.headers = &m_ResponseHeaders;
    int32_t method = kWWWMethodGet;
    if (postData != nullptr && postLength > 0)
    {
        m_UploadHandler = NewWebRequestHandler<iPhoneWWWUploadHandler>(this, postData, uint64_t(postLength));
        method = kWWWMethodPost;
    }
    // Of names equal without regard to case, the first met is kept.
    HeaderMap requestHeaders;
    for (const Headers::value_type& header : headers)
        requestHeaders.emplace(header.first, header.second);
    // Made even if the start then fails, since the queries use this pointer without a null check.
    m_DownloadBuffer = NewWebRequestHandler<iPhoneWWWDownloadBuffer>(this);
    // Callbacks may arrive before this returns, so the fields they use are set by now.
    m_StartFailed = StartTransport(m_Transport, m_Url.c_str(), -1, method, "", &requestHeaders, m_UploadHandler,
                                   m_DownloadBuffer, &m_ResponseInfo, false) != kTransportStarted;
}

iPhoneWWW::~iPhoneWWW()
{
    // Waits for the transfer thread; releasing the handlers earlier could free them during a
    // callback.
    CancelTransport(m_Transport);
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    m_DownloadBuffer->Release();
    DestroyTransport(m_Transport);
}

double iPhoneWWW::GetETA()
{
    return m_DownloadBuffer->IsDone() ? 0.0 : m_ETA.load();
}

float iPhoneWWW::GetUploadProgress() const
{
    // Response data implies the upload is over. This also takes a request without a body from 0 to
    // 1.
    return m_DownloadStarted.load() ? 1.0f : m_UploadProgress.load();
}

std::string iPhoneWWW::GetError() const
{
    std::string error = TransportErrorText(m_Transport);
    if (!error.empty())
        return error;
    if (m_StartFailed)
        return "The web request could not be started.";
    return GetStreamOrOwnError();
}

std::string iPhoneWWW::GetResponseHeaders()
{
    Mutex::AutoLock lock(m_Transport.mutex);
    return FormatResponseHeaders(m_ResponseHeaders);
}

void iPhoneWWW::BlockUntilDone()
{
    // The transfer is waited for first, because its completion is what feeds the loader its end.
    WaitForTransport(m_Transport);
    if (CachedDownload* loader = GetStreamLoader())
        WaitForCachedDownload(loader, m_Transport.aborted);
}

bool iPhoneWWW::IsDownloadDone() const
{
    // Tested first, as in these cases the buffer may never be marked done.
    if (m_StartFailed || m_Transport.aborted.load())
        return true;
    return TransportRequestFinished(const_cast<WWWTransport&>(m_Transport)) && m_DownloadBuffer->IsDone();
}
