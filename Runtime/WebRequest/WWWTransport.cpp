/*
 * Runs one request by bridging two threads through a shared WWWTransport record. StartTransport
 * stores the handlers, creates the connection and gives it the whole body in one buffer; the
 * TavixWWW... entries then push status, headers and data back through the record. Stopping has two
 * forms: AbortTransport sets a lasting flag and returns, while CancelTransport waits, so handlers
 * can be released after it. DestroyTransport comes last.
 */
#include "Runtime/WebRequest/WWWTransport.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/WebRequest/WWWConnection.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

namespace
{
// Returns a literal or the caller's own pointer, so there is nothing to free. An index outside 0
// to 4, say 7, gives "unknown".
const char* MethodText(int32_t method, const char* customMethod)
{
    switch (method)
    {
        case kWWWMethodGet: return "GET";
        case kWWWMethodPost: return "POST";
        case kWWWMethodPut: return "PUT";
        case kWWWMethodHead: return "HEAD";
        case kWWWMethodCustom: return customMethod != nullptr ? customMethod : "";
        default: return "unknown";
    }
}
} // namespace

int32_t StartTransport(WWWTransport& transport, const char* url, int64_t option, int32_t method, const char* customMethod,
                       const HeaderMap* headers, UploadHandler* upload, DownloadHandler* download, ResponseInfo* response,
                       bool manualRedirect)
{
    // Nothing here clears the flag, so a transport once aborted cannot be started again.
    if (transport.aborted.load())
        return kTransportNotStarted;
    // Set before the connection exists, because the entries read these fields on the transfer
    // thread.
    transport.uploadHandler = upload;
    transport.downloadHandler = download;
    transport.responseInfo = response;
    transport.completionNotice = download != nullptr && option == -1;
    transport.delegate = TavixWWWCreateRequest(&transport, MethodText(method, customMethod), headers, url);
    if (transport.delegate == nullptr)
        return kTransportNotStarted;

    uint8_t* body = nullptr;
    uint64_t filled = 0;
    if (upload != nullptr)
    {
        const uint64_t wanted = upload->GetRemaining();
        // At least one byte is requested, so an upload with nothing remaining still gets a buffer;
        // filled then stays 0.
        body = static_cast<uint8_t*>(TAVIX_MALLOC(kMemWebRequest, wanted != 0 ? wanted : 1));
        while (filled < wanted)
        {
            const uint64_t read = upload->Read(body + filled, 1, wanted - filled);
            // Tested before adding, since kReadFailed is itself a large number. Only the body is
            // freed here; the delegate stays in the record for DestroyTransport.
            if (read == UploadHandler::kReadFailed)
            {
                TAVIX_FREE(kMemWebRequest, body);
                return kTransportNotStarted;
            }
            // An early end is no failure: filled, not wanted, is passed on, so the unwritten tail
            // is not sent.
            if (read == 0)
                break;
            filled += read;
        }
    }
    TavixWWWStartRequest(transport.delegate, body, filled, manualRedirect);
    // The connection must be finished with this buffer once TavixWWWStartRequest returns.
    if (body != nullptr)
        TAVIX_FREE(kMemWebRequest, body);
    return kTransportStarted;
}

void AbortTransport(WWWTransport& transport)
{
    if (transport.delegate != nullptr)
        TavixWWWAbort(transport.delegate);
    transport.aborted.store(true);
}

void CancelTransport(WWWTransport& transport)
{
    if (transport.delegate == nullptr)
        return;
    // Stop first, then wait: waiting alone would last as long as the transfer does.
    TavixWWWAbort(transport.delegate);
    TavixWWWWaitForCompletion(transport.delegate);
}

void WaitForTransport(WWWTransport& transport)
{
    if (transport.delegate != nullptr)
        TavixWWWWaitForCompletion(transport.delegate);
}

bool TransportRequestFinished(WWWTransport& transport)
{
    return transport.delegate == nullptr || TavixWWWRequestFinished(transport.delegate);
}

std::string TransportErrorText(const WWWTransport& transport)
{
    Mutex::AutoLock lock(transport.mutex);
    return transport.errorText;
}

void DestroyTransport(WWWTransport& transport)
{
    // Done before locking: a last TavixWWWReportError takes the same mutex, so holding it while
    // the transfer thread winds down could deadlock.
    if (transport.delegate != nullptr)
    {
        TavixWWWDestroy(transport.delegate);
        transport.delegate = nullptr;
    }
    Mutex::AutoLock lock(transport.mutex);
    transport.errorText.clear();
}

// ---------------------------------------------------------------------------
// Entries

void TavixWWWReportError(WWWTransport* transport, int64_t code, const char* message)
{
    if (transport->responseInfo != nullptr && transport->responseInfo->status != nullptr)
        transport->responseInfo->status->SetStatusCode(code);
    // A null message still updates the status above but keeps any earlier text.
    if (message != nullptr)
    {
        Mutex::AutoLock lock(transport->mutex);
        transport->errorText = message;
    }
}

void TavixWWWReceivedResponse(WWWTransport* transport, int64_t status, uint64_t expectedLength, const char* headerText)
{
    ResponseInfo* response = transport->responseInfo;
    if (response != nullptr)
    {
        if (response->status != nullptr)
            response->status->SetStatusCode(status);
        if (headerText != nullptr && response->headers != nullptr)
        {
            // iPhoneWWW::GetResponseHeaders reads the map under this same mutex.
            Mutex::AutoLock lock(transport->mutex);
            ParseResponseHeaders(*response->headers, headerText, std::strlen(headerText));
        }
    }
    if (expectedLength != 0 && transport->downloadHandler != nullptr)
        transport->downloadHandler->ReceiveContentLength(static_cast<uint32_t>(expectedLength));
}

void TavixWWWReceivedData(WWWTransport* transport, const void* bytes, uint64_t length, uint64_t expectedLength)
{
    if (transport->aborted.load())
        return;
    // Without a status holder, -1 lies outside the redirect range, so the data is kept. A 302 body
    // is dropped; a 200 or 304 body passes.
    const int64_t status = transport->responseInfo != nullptr && transport->responseInfo->status != nullptr
                               ? transport->responseInfo->status->GetStatusCode()
                               : -1;
    // The body of a redirect being followed.
    if (StatusHelper::IsRedirectStatusCode(status))
        return;
    if (transport->downloadHandler != nullptr)
    {
        // Repeated before each block, even when 0: TavixWWWReceivedResponse skips a 0, so this is
        // where a handler learns that no length was stated.
        transport->downloadHandler->ReceiveContentLength(expectedLength);
        transport->downloadHandler->ReceiveData(bytes, length);
    }
}

void TavixWWWFinished(WWWTransport* transport)
{
    if (transport->completionNotice)
    {
        // Cleared first, so CompleteContent runs at most once per start.
        transport->completionNotice = false;
        if (transport->downloadHandler != nullptr)
            transport->downloadHandler->CompleteContent();
    }
    transport->downloadHandler = nullptr;
}

void TavixWWWSentBody(WWWTransport* transport, uint64_t bytesWritten)
{
    // The count is the total so far, not the size of the last block.
    if (transport->uploadHandler != nullptr)
        transport->uploadHandler->OnBytesSent(bytesWritten);
}
