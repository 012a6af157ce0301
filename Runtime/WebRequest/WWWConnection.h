#pragma once
// The HTTP transport of web requests: one connection delegate per request
// (TavixWWWConnectionDelegate) runs it over libcurl on a transfer thread of
// its own ("TavixWWW") and reports to the transport's engine entries
// (WWWTransport.h). It speaks http and https only, with TLS peer and host
// verification on; redirects are followed (16 at most) unless the request
// handles them by hand, when the 3xx response is reported once with a
// "Location" line holding the absolute target and the transfer ends there.
//
// Credentials in the URL ("http://user:password@host/...") leave it (path,
// query and fragment stay) and answer the first challenge that is not the
// server's certificate, once, only when both are non-empty; any other
// challenge is cancelled: error -1012 "The user canceled authentication."
// and the end of the transfer, no response for the 401. Nothing is logged
// with credentials.
//
// A request over plain "http" (in any letter case) writes a warning once.
// Failures are reported with the platform's codes and texts (-1001 timed
// out, -1002 unsupported URL, -1003 host not found, -1004 could not
// connect, -1007 too many redirects, -1202 certificate invalid; others -1
// with libcurl's text). A silent server cannot hold a request for ever: a
// connect time-out and a low-speed limit (WWWConnectionSettings) end it with
// -1001.
//
// Request headers that are not a token name with a value free of line
// breaks are not sent (logged), so no caller can add headers or requests of
// its own.
//
// Threads: every call here comes from the request's owner; the transfer
// thread calls only the transport's entries (through WWWConnectionCallbacks).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/WebRequest/HeaderMap.h"

struct WWWTransport;
class TavixWWWConnectionDelegate;

// Time limits of every connection made from now on; tests lower them.
struct WWWConnectionSettings
{
    int64_t connectTimeoutSeconds = 60;
    // A transfer slower than this many bytes a second for lowSpeedSeconds ends.
    int64_t lowSpeedLimitBytes = 1;
    int64_t lowSpeedSeconds = 60;
};
WWWConnectionSettings& GetWWWConnectionSettings();

// The engine entries the delegate reports to (the transport's by default;
// tests record). Called on the transfer thread.
struct WWWConnectionCallbacks
{
    void (*receivedResponse)(WWWTransport* transport, int64_t status, uint64_t expectedLength, const char* headerText);
    void (*reportError)(WWWTransport* transport, int64_t code, const char* message);
    void (*receivedData)(WWWTransport* transport, const void* bytes, uint64_t length, uint64_t expectedLength);
    void (*sentBody)(WWWTransport* transport, uint64_t bytesWritten);
    void (*finished)(WWWTransport* transport);
};
void SetWWWConnectionCallbacksForTests(const WWWConnectionCallbacks* callbacks);

// A libcurl result as the platform reports it: its code and text (libcurl's
// own text for a failure without a platform form).
int64_t MapWWWConnectionError(int32_t curlCode, std::string& message);

// The request a delegate carries, as a provider makes it.
struct TavixWWWRequest
{
    std::string method;
    std::string url;
    std::vector<std::string> headerLines;  // "Name: value"
};

// Makes the request of a method, URL (free of credentials) and headers.
class TavixWWWRequestProvider
{
public:
    virtual ~TavixWWWRequestProvider() = default;
    virtual TavixWWWRequest allocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                      const HeaderMap* headers) = 0;
};

// The provider in use: every valid header of the map, in its order.
class TavixWWWRequestDefaultProvider : public TavixWWWRequestProvider
{
public:
    TavixWWWRequest allocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                              const HeaderMap* headers) override;
};

// Null when the request cannot be made (an unusable method text).
TavixWWWConnectionDelegate* TavixWWWCreateRequest(WWWTransport* transport, const char* method, const HeaderMap* headers,
                                                  const char* url);
// Copies the body and starts the transfer thread; with manualRedirect it
// returns only once the transfer has ended.
void TavixWWWStartRequest(TavixWWWConnectionDelegate* connection, const void* body, uint64_t length, bool manualRedirect);
// Ends the transfer at once: TavixWWWRequestFinished is true from here on
// and nothing more reaches the engine.
void TavixWWWAbort(TavixWWWConnectionDelegate* connection);
// Returns once the transfer has ended (at once when it has, or never started).
void TavixWWWWaitForCompletion(TavixWWWConnectionDelegate* connection);
// True once the transfer has ended (finished, failed, redirected by hand or aborted).
bool TavixWWWRequestFinished(TavixWWWConnectionDelegate* connection);
// Aborts, joins the transfer thread, and frees the delegate.
void TavixWWWDestroy(TavixWWWConnectionDelegate* connection);

// A request made and answered on a thread of its own (redirects followed,
// the same time limits), its final response (status, header text), body
// and error (code 0: none) handed to the completion on that thread.
struct TavixWWWResponse
{
    int64_t status = 0;
    std::string headerText;
};
struct TavixWWWError
{
    int64_t code = 0;
    std::string message;
};
void CustomSendAsynchronousRequest(
    const TavixWWWRequest& request,
    std::function<void(const TavixWWWResponse&, const std::vector<uint8_t>&, const TavixWWWError&)> completion);

// The header fuzz target's way in: the lines go to a delegate's header
// callback (of a delegate with no transfer, its request to 127.0.0.1, with
// credentials "u:p" when asked) one by one as libcurl would hand them over,
// until the callback stops the transfer; the responses it reports reach the
// connection callbacks in use. Returns how many lines it took.
size_t FeedWWWConnectionHeaderLines(const std::vector<std::string>& lines, bool manualRedirect, bool credentials);
