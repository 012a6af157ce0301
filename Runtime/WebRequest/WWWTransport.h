#pragma once
// The transport record of one web request and the engine entry points its
// connection calls. The connection (WWWConnection.h, over libcurl) runs the
// request on a transfer thread of its own and hands status, headers, body
// blocks, upload progress, errors and the end of the transfer to the five
// TavixWWW... entries below, which fill the request's status holder, header
// map and download handler. After TavixWWWFinished the download handler is
// unreachable from the transport, so late data cannot reach it.
//
// Threads: StartTransport, AbortTransport, CancelTransport, WaitForTransport
// and DestroyTransport on the thread owning the request (the main thread);
// the entries on the transfer thread. The error text and the response
// headers are guarded by the transport's mutex; the abort flag is atomic.

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/WebRequest/HeaderMap.h"

class DownloadHandler;
class StatusHelper;
class UploadHandler;
class TavixWWWConnectionDelegate;

// What the transport fills: the status holder and the header map.
struct ResponseInfo
{
    StatusHelper* status = nullptr;
    HeaderMap* headers = nullptr;
};

struct WWWTransport
{
    UploadHandler* uploadHandler = nullptr;      // not owned
    DownloadHandler* downloadHandler = nullptr;  // not owned; cleared when the transfer finishes
    ResponseInfo* responseInfo = nullptr;
    std::string errorText;                       // under mutex
    TavixWWWConnectionDelegate* delegate = nullptr;  // owned
    std::atomic<bool> aborted{false};
    bool completionNotice = false;               // CompleteContent when the transfer finishes
    mutable Mutex mutex;
};

// Request methods by index.
enum WWWMethod : int32_t
{
    kWWWMethodGet = 0,
    kWWWMethodPost = 1,
    kWWWMethodPut = 2,
    kWWWMethodHead = 3,
    kWWWMethodCustom = 4,
};

enum : int32_t
{
    kTransportStarted = 0,
    kTransportNotStarted = 17,
};

// Starts the request: kTransportStarted, or kTransportNotStarted when the
// transport was aborted before (no connection is made) or the upload handler
// has no body to read. With option -1 and a download handler, the handler is
// completed when the transfer finishes.
int32_t StartTransport(WWWTransport& transport, const char* url, int64_t option, int32_t method, const char* customMethod,
                       const HeaderMap* headers, UploadHandler* upload, DownloadHandler* download, ResponseInfo* response,
                       bool manualRedirect);
// Stops the connection and marks the transport aborted.
void AbortTransport(WWWTransport& transport);
// Stops the connection without marking it aborted, and waits until its
// transfer thread no longer touches the transport or its handlers (the
// request's owner is about to release them).
void CancelTransport(WWWTransport& transport);
// Returns once the transfer has ended (at once when it has).
void WaitForTransport(WWWTransport& transport);
// True once the connection has dropped its request at the end of the transfer.
bool TransportRequestFinished(WWWTransport& transport);
std::string TransportErrorText(const WWWTransport& transport);
// Ends and frees the connection.
void DestroyTransport(WWWTransport& transport);

// ---- Entries the connection calls on its transfer thread ----
void TavixWWWReportError(WWWTransport* transport, int64_t code, const char* message);
void TavixWWWReceivedResponse(WWWTransport* transport, int64_t status, uint64_t expectedLength, const char* headerText);
void TavixWWWReceivedData(WWWTransport* transport, const void* bytes, uint64_t length, uint64_t expectedLength);
void TavixWWWFinished(WWWTransport* transport);
void TavixWWWSentBody(WWWTransport* transport, uint64_t bytesWritten);
