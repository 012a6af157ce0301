// The HTTP transport over libcurl (WWWConnection.h).
#include "Runtime/WebRequest/WWWConnection.h"


#include <atomic>
#include <strings.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/WebRequest/CurlLibrary.h"
#include "Runtime/WebRequest/WWWTransport.h"

namespace
{
// Loaded by every entry that reaches libcurl first (a connection's making,
// a request's start); used only once that succeeded.
const CurlFunctions& Curl() { return *LoadCurlLibrary(); }

// The limit counts only when libcurl follows redirects itself; one redirect more ends the transfer
// with CURLE_TOO_MANY_REDIRECTS, which MapWWWConnectionError turns into -1007.
constexpr long kMaxRedirects = 16;
// How long the transfer thread sleeps at most between checks of the abort
// request when nothing arrives (an abort also wakes it at once).
constexpr int kPollMilliseconds = 1000;

const char kHttpWarning[] =
    "You are using download over http. Currently tavix adds NSAllowsArbitraryLoads to Info.plist to simplify "
    "transition, but it will be removed soon. Please consider updating to https.";
const char kAuthenticationCancelled[] = "The user canceled authentication.";
// Run reports this code in place of libcurl's own result, because OnHeader refuses a challenge by
// stopping the transfer and libcurl would only call that a write error.
constexpr int64_t kAuthenticationCancelledCode = -1012;

// Read afresh for each request in SetRequestOptions, so a change reaches only requests whose
// options are not yet set.
WWWConnectionSettings s_WWWConnectionSettings;

// What every request of ours sets: its address, the protocols it and its
// redirects may use, certificate checks, no signals, the connection
// settings' time-outs and its header lines.
void SetRequestOptions(CURL* easy, const char* url, bool followRedirects, curl_slist* headers)
{
    const WWWConnectionSettings& settings = s_WWWConnectionSettings;
    Curl().curl_easy_setopt(easy, CURLOPT_URL, url);
    Curl().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect to another scheme, such as file or ftp, fails the transfer instead of being
    // followed.
    Curl().curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
    Curl().curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    Curl().curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 makes libcurl require that the certificate names the host; VERIFYPEER alone checks only
    // the chain.
    Curl().curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Transfers run on several threads, where libcurl's signal-based time-outs could hit the wrong
    // one.
    Curl().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // curl_easy_setopt is variadic and reads a long here, so the casts on these three settings
    // must stay.
    Curl().curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, long(settings.connectTimeoutSeconds));
    // Works together with LOW_SPEED_TIME: a transfer slower than this many bytes per second for
    // that many seconds ends as timed out. No limit is set on the total time.
    Curl().curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(settings.lowSpeedLimitBytes));
    Curl().curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(settings.lowSpeedSeconds));
    // libcurl keeps the pointer and does not copy the list, so the caller may free it only after
    // the easy handle is finished with.
    Curl().curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
}

// Filled by position, so the order must match the order of the struct's fields.
const WWWConnectionCallbacks kTransportCallbacks = {
    &TavixWWWReceivedResponse, &TavixWWWReportError, &TavixWWWReceivedData, &TavixWWWSentBody, &TavixWWWFinished,
};
// Never null, so it is called without a check. Transfer threads read this plain pointer without a
// lock, so it should be swapped only while no transfer runs.
const WWWConnectionCallbacks* s_WWWCallbacks = &kTransportCallbacks;

// Accepts only visible ASCII without separators, so a method cannot bring a space or line break
// into the request line: "PATCH" passes, "GET /x" fails at the space.
bool IsMethodToken(const char* method)
{
    if (method == nullptr || method[0] == '\0')
        return false;
    for (const char* c = method; *c != '\0'; ++c)
    {
        const unsigned char u = static_cast<unsigned char>(*c);
        // strchr also finds the terminating zero of its string, but the loop condition stops
        // before a '\0' can get here.
        if (u <= 32 || u >= 127 || std::strchr("\"(),/:;<=>?@[\\]{}", *c) != nullptr)
            return false;
    }
    return true;
}

// Never returns null. The text comes from the number alone, so the server's own wording is not
// used and a response without a reason phrase still gets one.
const char* StatusText(long status)
{
    switch (status)
    {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non-Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 305: return "Use Proxy";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        // Unlisted codes fall back by range: 418 gives "Client Error", 599 gives "Server Error",
        // 299 and 0 give an empty text.
        default: return status >= 500 ? "Server Error" : status >= 400 ? "Client Error" : "";
    }
}

// True when libcurl reads a user (an empty one too) in the URL's authority.
bool HasUserPart(const std::string& url)
{
    // Saves the parse for URLs that cannot have a user. An '@' in the path gets past this test,
    // and the parser then decides.
    if (url.find('@') == std::string::npos)
        return false;
    CURLU* parsed = Curl().curl_url();
    char* user = nullptr;
    // curl_url_get fails with its own code when there is no user, so success means one is present
    // even if it is empty.
    const bool has = parsed != nullptr && Curl().curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                     Curl().curl_url_get(parsed, CURLUPART_USER, &user, 0) == CURLUE_OK;
    // Both clean-up calls accept null, so every failure path above can end here.
    Curl().curl_free(user);
    Curl().curl_url_cleanup(parsed);
    return has;
}

bool IsPlainHttp(const std::string& url)
{
    // The colon is part of the comparison, which keeps "https:" out; "HTTP:" matches.
    return url.size() >= 5 && strncasecmp(url.c_str(), "http:", 5) == 0;
}

// The header lines of one response as they arrive: the status line starts
// a response ("Status: HTTP/1.1 <code> <text>" first), the blank line ends
// it; lines after that end (trailers of a chunked body) belong to no response.
struct WWWHeaderText
{
    // Stays 0 until a status line arrives, which is how a transfer that never got a response
    // shows.
    long status = 0;
    std::string text;
    // Set at the blank line and cleared by the next status line, so one object can serve a chain
    // of responses.
    bool complete = false;

    // True at the blank line that ends a response's headers.
    bool Line(const char* data, size_t length)
    {
        // libcurl's header bytes are not zero-terminated, so they are copied before any string
        // function sees them.
        std::string line(data, length);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        // Each status line starts over, so after an interim response or a redirect only the latest
        // response's headers are held.
        if (line.compare(0, 5, "HTTP/") == 0)
        {
            const size_t space = line.find(' ');
            // Parses what follows the first space: "HTTP/2 404" gives 404. A status line without a
            // space gives 0.
            status = space != std::string::npos ? std::strtol(line.c_str() + space + 1, nullptr, 10) : 0;
            text = FormatString("Status: HTTP/1.1 %ld %s\n", status, StatusText(status));
            complete = false;
            return false;
        }
        // Also keeps a second blank line, the one after trailers, from being taken for another end
        // of headers.
        if (complete)
            return false;
        if (line.empty())
        {
            complete = true;
            return true;
        }
        // Line ends are reduced to a single '\n', which FindHeaderValue and WithLocation rely on
        // to split the text.
        text += line;
        text += '\n';
        return false;
    }
};

// The value of the first header line of that name (any letter case) in a
// header text; false when there is none.
bool FindHeaderValue(const std::string& headerText, const char* name, std::string& value)
{
    const size_t nameLength = std::strlen(name);
    for (size_t start = 0; start < headerText.size();)
    {
        size_t end = headerText.find('\n', start);
        if (end == std::string::npos)
            end = headerText.size();
        // The length test keeps the index of the colon inside the line, and the colon right after
        // the name stops "Location" from matching "Location-Extra: x".
        if (end - start > nameLength && headerText[start + nameLength] == ':' &&
            strncasecmp(headerText.c_str() + start, name, nameLength) == 0)
        {
            size_t first = start + nameLength + 1;
            while (first < end && (headerText[first] == ' ' || headerText[first] == '\t'))
                ++first;
            // Leading blanks are dropped, so "Location:  /a" gives "/a". A header with nothing
            // after the colon still counts as found, with an empty value.
            value = headerText.substr(first, end - first);
            return true;
        }
        // This may step one past the size when the last line has no newline; the loop condition
        // then ends the search.
        start = end + 1;
    }
    return false;
}

bool IsFollowedRedirectStatus(long status)
{
    // 300, 304 and 305 are left out, so when redirects are not handled by hand OnHeader passes
    // them to the engine even with a Location.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The Location target made absolute against the URL it answered.
std::string AbsoluteLocation(const std::string& base, const std::string& location)
{
    CURLU* url = Curl().curl_url();
    // The fallback: when either URL does not parse, the target is returned just as the server sent
    // it.
    std::string absolute = location;
    char* text = nullptr;
    // Setting a relative URL on a handle that already holds one resolves it against that one: "c"
    // against the path /a/b becomes /a/c. The order of the two calls therefore matters.
    if (url != nullptr && Curl().curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        Curl().curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
        Curl().curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK)
        absolute = text;
    Curl().curl_free(text);
    Curl().curl_url_cleanup(url);
    return absolute;
}

// The header text with its Location line (any letter case) replaced.
std::string WithLocation(const std::string& headerText, const std::string& location)
{
    std::string result;
    bool replaced = false;
    size_t start = 0;
    while (start < headerText.size())
    {
        size_t end = headerText.find('\n', start);
        if (end == std::string::npos)
            end = headerText.size();
        const std::string line = headerText.substr(start, end - start);
        // Repeated Location lines are each replaced, so no relative target is left in the text.
        if (line.size() >= 9 && strncasecmp(line.c_str(), "location:", 9) == 0)
        {
            result += "Location: " + location + "\n";
            replaced = true;
        }
        else
            result += line + "\n";
        start = end + 1;
    }
    // Guarantees a Location line in the result even if the text had none.
    if (!replaced)
        result += "Location: " + location + "\n";
    return result;
}
} // namespace

WWWConnectionSettings& GetWWWConnectionSettings()
{
    return s_WWWConnectionSettings;
}

void SetWWWConnectionCallbacksForTests(const WWWConnectionCallbacks* callbacks)
{
    // Only the pointer is kept, so a table given here must outlive its use. Null puts the engine's
    // own callbacks back.
    s_WWWCallbacks = callbacks != nullptr ? callbacks : &kTransportCallbacks;
}

// Results are negative, so they cannot be confused with the HTTP status codes that go through the
// same reportError callback.
int64_t MapWWWConnectionError(int32_t curlCode, std::string& message)
{
    switch (curlCode)
    {
        case CURLE_OPERATION_TIMEDOUT: message = "The request timed out."; return -1001;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: message = "unsupported URL"; return -1002;
        case CURLE_COULDNT_RESOLVE_HOST: message = "A server with the specified hostname could not be found."; return -1003;
        case CURLE_COULDNT_CONNECT: message = "Could not connect to the server."; return -1004;
        case CURLE_TOO_MANY_REDIRECTS: message = "too many HTTP redirects"; return -1007;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH: message = "The certificate for this server is invalid."; return -1202;
        // -1 marks an error without a fixed text of ours. Run relies on that to prefer libcurl's
        // more detailed error buffer.
        default:
            // Callers may get here without libcurl loaded, and Curl() would then dereference null.
            message = LoadCurlLibrary() != nullptr ? Curl().curl_easy_strerror(static_cast<CURLcode>(curlCode))
                                                   : kCurlNotLoaded;
            return -1;
    }
}

TavixWWWRequest TavixWWWRequestDefaultProvider::allocRequestForHTTPMethod(const std::string& method,
                                                                         const std::string& url,
                                                                         const HeaderMap* headers)
{
    TavixWWWRequest request;
    request.method = method;
    request.url = url;
    if (headers != nullptr)
        for (const HeaderMap::value_type& header : *headers)
        {
            // A refused header is logged and left out while the request goes on with the others. A
            // line break in a value would otherwise start a header line of its own.
            if (!IsValidRequestHeader(header.first, header.second))
            {
                ErrorString(FormatString("The request header '%s' was not sent: a header name must be a token and its "
                                         "value must not break lines.",
                                         header.first.c_str()));
                continue;
            }
            request.headerLines.push_back(header.first + ": " + header.second);
        }
    return request;
}

// One HTTP transfer. Start sets up the handles and launches a thread in Run, which drives libcurl;
// libcurl calls OnHeader, OnBody and OnProgress on that thread, and they pass results to
// s_WWWCallbacks under m_DeliverMutex. Abort cuts deliveries off from another thread, and Wait
// joins the thread and frees the handles.
class TavixWWWConnectionDelegate
{
public:
    TavixWWWConnectionDelegate(WWWTransport* transport, const char* method, const HeaderMap* headers, const char* url);
    virtual ~TavixWWWConnectionDelegate();

    // To be called once per object. Results arrive through the callbacks, also when the transfer
    // could not be started.
    void Start(const void* body, uint64_t length, bool manualRedirect);
    // Must not be called from within a delivery: the transfer thread already holds m_DeliverMutex
    // there, and the mutex is not recursive.
    void Abort();
    void Wait();
    // True means that nothing more will be delivered, not that the thread has exited: Abort and a
    // redirect handled by hand set it earlier. Wait is still needed before the handles go.
    bool IsFinished() const { return m_Ended.load(std::memory_order_acquire); }

protected:
    // A challenge the delegate answers itself (true); the server's
    // certificate is left to libcurl's own verification.
    virtual bool handleAuthenticationChallenge(long status) { (void)status; return false; }

private:
    // Lets that function run OnHeader on given lines without a transfer.
    friend size_t FeedWWWConnectionHeaderLines(const std::vector<std::string>&, bool, bool);

    // Takes user and password out of the URL (kept: everything else).
    std::string extractUserPassFromUrl(const std::string& url);
    static void* ThreadEntry(void* connection);
    void Run();
    static size_t OnHeader(char* data, size_t size, size_t count, void* connection);
    static size_t OnBody(char* data, size_t size, size_t count, void* connection);
    static int OnProgress(void* connection, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);
    // 0 stands for unknown as well as for empty.
    uint64_t EstimatedLength();
    // Both parts are needed: a URL with a user but an empty password counts as having none, and
    // its first challenge is cancelled.
    bool HasCredentials() const { return !m_User.empty() && !m_Password.empty(); }

    // Not used here except to hand it back as the first argument of every callback.
    WWWTransport* m_Transport;
    // Both handles exist from Start to Wait and are null outside that span, which the other
    // methods test.
    CURL* m_Easy = nullptr;
    CURLM* m_Multi = nullptr;
    curl_slist* m_Headers = nullptr;
    TavixWWWRequest m_Request;
    std::string m_User;
    std::string m_Password;
    // libcurl reads the body straight from this buffer, so it must not change or move while the
    // transfer runs.
    std::vector<uint8_t> m_Body;
    WWWHeaderText m_Response;
    // Counts the challenges the delegate did not answer itself; only the first may be met with the
    // credentials.
    int32_t m_RetryCount = 0;
    bool m_ManuallyHandleRedirect = false;
    bool m_Redirected = false;      // a 3xx was reported by hand: the transfer ends there
    bool m_ChallengeAnswered = false;  // the body of the challenged response is not the engine's
    bool m_AuthenticationCancelled = false;
    uint64_t m_LastUploaded = 0;
    // libcurl writes here for as long as the easy handle lives, so the buffer has to be a member.
    char m_ErrorBuffer[CURL_ERROR_SIZE];
    // Held by every delivery to the engine and by Abort.
    std::mutex m_DeliverMutex;
    Thread m_Thread;
    // Tells Abort whether there may be a thread in curl_multi_poll to wake.
    std::atomic<bool> m_Started{false};
    std::atomic<bool> m_ShouldAbort{false};
    std::atomic<bool> m_Ended{false};
};

// Leaves the server's certificate to the default verification and every
// other challenge to the delegate.
class TavixWWWConnectionSelfSignedCertDelegate : public TavixWWWConnectionDelegate
{
public:
    using TavixWWWConnectionDelegate::TavixWWWConnectionDelegate;

protected:
    bool handleAuthenticationChallenge(long status) override
    {
        // The base returns false, so OnHeader goes on to the URL's credentials. This is asked
        // about 401 and 407 responses only, never about certificates.
        return TavixWWWConnectionDelegate::handleAuthenticationChallenge(status);
    }
};

TavixWWWConnectionDelegate::TavixWWWConnectionDelegate(WWWTransport* transport, const char* method,
                                                       const HeaderMap* headers, const char* url)
    : m_Transport(transport)
{
    // Run takes an empty buffer to mean that libcurl left no detail.
    m_ErrorBuffer[0] = '\0';
    m_Thread.SetName("TavixWWW");
    // Without libcurl the request is made but cannot start (Start says so).
    const bool haveCurl = LoadCurlLibrary() != nullptr;
    std::string target = url != nullptr ? url : "";
    // Done before the request is built, so that m_Request.url holds no password and the
    // credentials go to libcurl as options instead.
    if (haveCurl && HasUserPart(target))
        target = extractUserPassFromUrl(target);
    if (IsPlainHttp(target))
        PrintConsoleMessage("%s\n", kHttpWarning);
    TavixWWWRequestDefaultProvider provider;
    // The method becomes a std::string here and must not be null; TavixWWWCreateRequest has
    // checked it.
    m_Request = provider.allocRequestForHTTPMethod(method, target, headers);
    if (!haveCurl)
        return;
    // Each append copies its string and returns the head of the list, which is new on the first
    // call.
    for (const std::string& line : m_Request.headerLines)
        m_Headers = Curl().curl_slist_append(m_Headers, line.c_str());
    // No "Expect: 100-continue" round trip before a body.
    m_Headers = Curl().curl_slist_append(m_Headers, "Expect:");
}

TavixWWWConnectionDelegate::~TavixWWWConnectionDelegate()
{
    // Without the abort, the wait below would last until the transfer ended by itself.
    Abort();
    Wait();
    // Only after Wait, because the easy handle refers to the list until it is cleaned up.
    if (m_Headers != nullptr)
        Curl().curl_slist_free_all(m_Headers);
    // The credentials do not outlive the request in freed memory.
    explicit_bzero(m_User.data(), m_User.size());
    explicit_bzero(m_Password.data(), m_Password.size());
}

std::string TavixWWWConnectionDelegate::extractUserPassFromUrl(const std::string& url)
{
    CURLU* parsed = Curl().curl_url();
    std::string result = url;
    if (parsed != nullptr && Curl().curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK)
    {
        char* part = nullptr;
        // Decoded, because libcurl expects plain text in its user and password options: "p%40ss"
        // in the URL becomes "p@ss".
        if (Curl().curl_url_get(parsed, CURLUPART_USER, &part, CURLU_URLDECODE) == CURLUE_OK && part != nullptr)
            m_User = part;
        Curl().curl_free(part);
        part = nullptr;
        if (Curl().curl_url_get(parsed, CURLUPART_PASSWORD, &part, CURLU_URLDECODE) == CURLUE_OK && part != nullptr)
            m_Password = part;
        Curl().curl_free(part);
        part = nullptr;
        // Setting a part to null removes it, so "u:p@host/a" is left as "host/a" behind the
        // scheme.
        Curl().curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
        Curl().curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
        // If the URL cannot be put together again, the result stays the URL as given.
        if (Curl().curl_url_get(parsed, CURLUPART_URL, &part, 0) == CURLUE_OK && part != nullptr)
            result = part;
        Curl().curl_free(part);
    }
    Curl().curl_url_cleanup(parsed);
    return result;
}

void TavixWWWConnectionDelegate::Start(const void* body, uint64_t length, bool manualRedirect)
{
    // Copied, so the caller's buffer need not outlive this call. A null pointer or a zero length
    // leaves the body empty.
    if (body != nullptr && length != 0)
        m_Body.assign(static_cast<const uint8_t*>(body), static_cast<const uint8_t*>(body) + length);
    m_ManuallyHandleRedirect = manualRedirect;
    if (LoadCurlLibrary() != nullptr)
    {
        m_Easy = Curl().curl_easy_init();
        m_Multi = Curl().curl_multi_init();
    }
    // Error, then finished, then m_Ended is the same order as in Run. If only one handle was made,
    // Wait still frees it.
    if (m_Easy == nullptr || m_Multi == nullptr)
    {
        s_WWWCallbacks->reportError(m_Transport, -1, "The web request could not be created.");
        s_WWWCallbacks->finished(m_Transport);
        m_Ended.store(true, std::memory_order_release);
        return;
    }
    SetRequestOptions(m_Easy, m_Request.url.c_str(), !manualRedirect, m_Headers);
    Curl().curl_easy_setopt(m_Easy, CURLOPT_ERRORBUFFER, m_ErrorBuffer);
    Curl().curl_easy_setopt(m_Easy, CURLOPT_HEADERFUNCTION, &TavixWWWConnectionDelegate::OnHeader);
    Curl().curl_easy_setopt(m_Easy, CURLOPT_HEADERDATA, this);
    Curl().curl_easy_setopt(m_Easy, CURLOPT_WRITEFUNCTION, &TavixWWWConnectionDelegate::OnBody);
    Curl().curl_easy_setopt(m_Easy, CURLOPT_WRITEDATA, this);
    // libcurl calls the progress function only with this set to 0. OnProgress also gives an abort
    // a chance to stop the transfer while no data arrives.
    Curl().curl_easy_setopt(m_Easy, CURLOPT_NOPROGRESS, 0L);
    Curl().curl_easy_setopt(m_Easy, CURLOPT_XFERINFOFUNCTION, &TavixWWWConnectionDelegate::OnProgress);
    Curl().curl_easy_setopt(m_Easy, CURLOPT_XFERINFODATA, this);
    if (HasCredentials())
    {
        // Every method: nothing is sent before the server asks.
        Curl().curl_easy_setopt(m_Easy, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
        Curl().curl_easy_setopt(m_Easy, CURLOPT_USERNAME, m_User.c_str());
        Curl().curl_easy_setopt(m_Easy, CURLOPT_PASSWORD, m_Password.c_str());
    }
    const std::string& method = m_Request.method;
    // NOBODY is needed because libcurl would otherwise wait for a body that a HEAD response does
    // not have. A body given to Start is not sent.
    if (method == "HEAD")
        Curl().curl_easy_setopt(m_Easy, CURLOPT_NOBODY, 1L);
    else if (method != "GET" || !m_Body.empty())
    {
        // POST is left to POSTFIELDS below. A custom method name would also be repeated on the
        // requests that follow a redirect.
        if (method != "POST")
            Curl().curl_easy_setopt(m_Easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        // A POST without a body still gets in here and sends a length of 0, while a DELETE without
        // one sends only its method.
        if (!m_Body.empty() || method == "POST")
        {
            // Given explicitly because the body may contain zero bytes, at which libcurl would
            // otherwise stop counting.
            Curl().curl_easy_setopt(m_Easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Body.size()));
            Curl().curl_easy_setopt(m_Easy, CURLOPT_POSTFIELDS,
                                    m_Body.empty() ? "" : reinterpret_cast<const char*>(m_Body.data()));
        }
    }
    Curl().curl_multi_add_handle(m_Multi, m_Easy);
    // Set before the thread runs, so that an Abort right after the launch already wakes it.
    m_Started.store(true, std::memory_order_release);
    if (!m_Thread.Run(&TavixWWWConnectionDelegate::ThreadEntry, this))
    {
        m_Started.store(false, std::memory_order_release);
        s_WWWCallbacks->reportError(m_Transport, -1, "The web request could not be started.");
        s_WWWCallbacks->finished(m_Transport);
        m_Ended.store(true, std::memory_order_release);
        return;
    }
    // With manual redirects the call blocks until the thread has ended, so the response or
    // redirect has been delivered, on the transfer thread, before Start returns.
    if (manualRedirect)
        m_Thread.WaitForExit(false);
}

void TavixWWWConnectionDelegate::Abort()
{
    {
        // Waits for a delivery under way: nothing reaches the engine after this.
        std::lock_guard<std::mutex> deliver(m_DeliverMutex);
        // Set under the lock: each callback tests the flag after taking the same lock, so none can
        // slip a delivery in afterwards. An aborted request gets no finished callback.
        m_ShouldAbort.store(true, std::memory_order_release);
        m_Ended.store(true, std::memory_order_release);
    }
    // Otherwise the thread could sleep out the rest of its 1000 ms poll. After Wait the handle is
    // null and there is nothing to wake.
    if (m_Multi != nullptr && m_Started.load(std::memory_order_acquire))
        Curl().curl_multi_wakeup(m_Multi);
}

void TavixWWWConnectionDelegate::Wait()
{
    // First of all, since the thread uses both handles until it exits.
    m_Thread.WaitForExit(false);
    // libcurl wants this order: take the easy handle out, clean it up, then clean up the multi
    // handle.
    if (m_Multi != nullptr && m_Easy != nullptr)
        Curl().curl_multi_remove_handle(m_Multi, m_Easy);
    if (m_Easy != nullptr)
        Curl().curl_easy_cleanup(m_Easy);
    // Cleared so that a second Wait, such as the destructor's after an explicit one, finds nothing
    // left to free.
    m_Easy = nullptr;
    if (m_Multi != nullptr)
        Curl().curl_multi_cleanup(m_Multi);
    m_Multi = nullptr;
}

void* TavixWWWConnectionDelegate::ThreadEntry(void* connection)
{
    static_cast<TavixWWWConnectionDelegate*>(connection)->Run();
    return nullptr;
}

void TavixWWWConnectionDelegate::Run()
{
    int running = 1;
    while (!m_ShouldAbort.load(std::memory_order_acquire))
    {
        // Does what can be done without blocking and runs the callbacks from inside this call.
        // running falls to 0 once the only transfer has ended, well or badly.
        if (Curl().curl_multi_perform(m_Multi, &running) != CURLM_OK || running == 0)
            break;
        // Returns early on network activity or a wake-up, so the time-out only bounds the wait.
        Curl().curl_multi_poll(m_Multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    // Held to the end, so an Abort comes either before these reports and suppresses them, or after
    // all of them.
    std::lock_guard<std::mutex> deliver(m_DeliverMutex);
    // An aborted transfer, or one that ended at a redirect handled by hand,
    // reports nothing more.
    if (m_ShouldAbort.load(std::memory_order_acquire) || m_Redirected)
    {
        // A redirect handled by hand therefore ends without a finished callback; the engine has
        // only its receivedResponse.
        m_Ended.store(true, std::memory_order_release);
        return;
    }
    // A transfer the multi handle gave up on without a result failed too.
    CURLcode result = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* message = Curl().curl_multi_info_read(m_Multi, &left))
    {
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    }
    // A challenge answered with credentials that led nowhere ends as cancelled too.
    if (m_AuthenticationCancelled || (result == CURLE_OK && m_ChallengeAnswered))
        s_WWWCallbacks->reportError(m_Transport, kAuthenticationCancelledCode, kAuthenticationCancelled);
    else if (result != CURLE_OK)
    {
        std::string text;
        const int64_t code = MapWWWConnectionError(int32_t(result), text);
        // The buffer names the actual cause, but only for unmapped errors; the mapped ones keep
        // their fixed texts.
        if (code == -1 && m_ErrorBuffer[0] != '\0')
            text = m_ErrorBuffer;
        s_WWWCallbacks->reportError(m_Transport, code, text.c_str());
    }
    s_WWWCallbacks->finished(m_Transport);
    // Last, so that whoever sees IsFinished return true also sees everything delivered before it.
    m_Ended.store(true, std::memory_order_release);
}

uint64_t TavixWWWConnectionDelegate::EstimatedLength()
{
    // The length of a redirect's own body says nothing about the content the engine is waiting
    // for.
    if (m_Response.status >= 300 && m_Response.status <= 399)
        return 0;
    // libcurl reports -1 for an unknown length, so that and a length of 0 both end up as 0.
    curl_off_t length = -1;
    if (m_Easy == nullptr ||
        Curl().curl_easy_getinfo(m_Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 1)
        return 0;
    return static_cast<uint64_t>(length);
}

size_t TavixWWWConnectionDelegate::OnHeader(char* data, size_t size, size_t count, void* userData)
{
    TavixWWWConnectionDelegate* self = static_cast<TavixWWWConnectionDelegate*>(userData);
    // Held while the engine's callback runs, which is what makes Abort wait for it.
    std::lock_guard<std::mutex> deliver(self->m_DeliverMutex);
    // Returning any count other than the one passed in makes libcurl stop the transfer.
    if (self->m_ShouldAbort.load(std::memory_order_acquire))
        return 0;
    const size_t length = size * count;
    // A new response has begun, so its body counts again. If the transfer ends with the flag still
    // set, no further answer came and Run reports a cancelled authentication.
    if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0)
        self->m_ChallengeAnswered = false;
    // Everything below runs once per response, at the blank line that completes its headers.
    if (!self->m_Response.Line(data, length))
        return length;
    const long status = self->m_Response.status;
    const std::string& text = self->m_Response.text;
    // Interim responses report nothing.
    if (status >= 100 && status < 200)
        return length;
    // Only whether the header exists matters, not its value. A 401 without WWW-Authenticate is no
    // challenge and is reported like any other error status.
    std::string value;
    if ((status == 401 && FindHeaderValue(text, "WWW-Authenticate", value)) ||
        (status == 407 && FindHeaderValue(text, "Proxy-Authenticate", value)))
    {
        if (self->handleAuthenticationChallenge(status))
            return length;
        // With credentials, the first challenge sees 0 and lets libcurl retry; a second sees 1 and
        // is cancelled. Without credentials the first is cancelled at once.
        const int32_t before = self->m_RetryCount++;
        if (before < 1 && self->HasCredentials())
        {
            // libcurl asks again with the credentials; this response is not the engine's.
            self->m_ChallengeAnswered = true;
            return length;
        }
        // Set before stopping, so that Run can tell this from a real write error.
        self->m_AuthenticationCancelled = true;
        return 0;
    }
    std::string location;
    const bool hasLocation = status >= 300 && status <= 399 && FindHeaderValue(text, "Location", location);
    if (self->m_ManuallyHandleRedirect && hasLocation)
    {
        // The string belongs to the easy handle and must not be freed here.
        char* target = nullptr;
        std::string absolute;
        if (Curl().curl_easy_getinfo(self->m_Easy, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target != nullptr)
            absolute = target;
        else
            absolute = AbsoluteLocation(self->m_Request.url, location);
        const std::string withLocation = WithLocation(text, absolute);
        s_WWWCallbacks->receivedResponse(self->m_Transport, status, 0, withLocation.c_str());
        // Makes Run leave out the error that libcurl returns for the stop below.
        self->m_Redirected = true;
        self->m_Ended.store(true, std::memory_order_release);
        return 0;
    }
    // A redirect libcurl follows: the engine sees the response it leads to.
    if (hasLocation && IsFollowedRedirectStatus(status))
        return length;
    // The error comes first and the response still follows: a 404 gives reportError with 404 and
    // "Not Found", then receivedResponse, then its body through OnBody.
    if (status > 399)
        s_WWWCallbacks->reportError(self->m_Transport, status, StatusText(status));
    s_WWWCallbacks->receivedResponse(self->m_Transport, status, self->EstimatedLength(), text.c_str());
    return length;
}

size_t TavixWWWConnectionDelegate::OnBody(char* data, size_t size, size_t count, void* userData)
{
    TavixWWWConnectionDelegate* self = static_cast<TavixWWWConnectionDelegate*>(userData);
    std::lock_guard<std::mutex> deliver(self->m_DeliverMutex);
    if (self->m_ShouldAbort.load(std::memory_order_acquire))
        return 0;  // stops the transfer
    const size_t length = size * count;
    // The bytes are claimed as taken though they are dropped; a smaller count would stop the
    // transfer before the retry.
    if (self->m_ChallengeAnswered)
        return length;
    s_WWWCallbacks->receivedData(self->m_Transport, data, length, uint32_t(self->EstimatedLength()));
    return length;
}

int TavixWWWConnectionDelegate::OnProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    TavixWWWConnectionDelegate* self = static_cast<TavixWWWConnectionDelegate*>(userData);
    std::lock_guard<std::mutex> deliver(self->m_DeliverMutex);
    // A non-zero result makes libcurl stop the transfer.
    if (self->m_ShouldAbort.load(std::memory_order_acquire))
        return 1;
    // libcurl calls this repeatedly with the running total, so only changes are passed on: 0, 100,
    // 100, 250 gives two reports, 100 and 250.
    if (uploaded > 0 && static_cast<uint64_t>(uploaded) != self->m_LastUploaded)
    {
        self->m_LastUploaded = static_cast<uint64_t>(uploaded);
        s_WWWCallbacks->sentBody(self->m_Transport, self->m_LastUploaded);
    }
    return 0;
}

// ---------------------------------------------------------------------------

TavixWWWConnectionDelegate* TavixWWWCreateRequest(WWWTransport* transport, const char* method, const HeaderMap* headers,
                                                  const char* url)
{
    // The null method is caught here too, before the constructor would build a string from it.
    if (!IsMethodToken(method))
    {
        ErrorString(FormatString("The web request method '%s' is not a valid method name.", method != nullptr ? method : ""));
        return nullptr;
    }
    // The caller owns the result and gives it back through TavixWWWDestroy. Nothing is sent until
    // TavixWWWStartRequest.
    return TAVIX_NEW(TavixWWWConnectionSelfSignedCertDelegate, kMemWebRequest)(transport, method, headers, url);
}

void TavixWWWStartRequest(TavixWWWConnectionDelegate* connection, const void* body, uint64_t length, bool manualRedirect)
{
    connection->Start(body, length, manualRedirect);
}

void TavixWWWAbort(TavixWWWConnectionDelegate* connection)
{
    connection->Abort();
}

// Blocks until the transfer thread has exited and then frees the libcurl handles. It does not stop
// the transfer, so it may last as long as the transfer does.
void TavixWWWWaitForCompletion(TavixWWWConnectionDelegate* connection)
{
    connection->Wait();
}

bool TavixWWWRequestFinished(TavixWWWConnectionDelegate* connection)
{
    return connection->IsFinished();
}

void TavixWWWDestroy(TavixWWWConnectionDelegate* connection)
{
    // May be called during a transfer: the destructor aborts it and joins the thread first. Like
    // Abort, it must not be called from a callback.
    TAVIX_DELETE(connection, kMemWebRequest);
}

namespace
{
size_t CollectAsynchronousBody(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::vector<uint8_t>*>(body)->insert(static_cast<std::vector<uint8_t>*>(body)->end(), data,
                                                     data + size * count);
    return size * count;
}

size_t CollectAsynchronousHeader(char* data, size_t size, size_t count, void* header)
{
    // The result is ignored because nothing is delivered on the way; after redirects the object
    // holds the last response's headers.
    static_cast<WWWHeaderText*>(header)->Line(data, size * count);
    return size * count;
}
}

// Runs one blocking transfer on a detached thread and calls completion once on that thread,
// whether it worked or not. Redirects are followed, and there is no way to abort it.
void CustomSendAsynchronousRequest(
    const TavixWWWRequest& request,
    std::function<void(const TavixWWWResponse&, const std::vector<uint8_t>&, const TavixWWWError&)> completion)
{
    // The request and the handler live with the thread until it has run.
    std::thread([request, completion] {
        CURL* easy = LoadCurlLibrary() != nullptr ? Curl().curl_easy_init() : nullptr;
        WWWHeaderText header;
        std::vector<uint8_t> body;
        TavixWWWError error;
        if (easy == nullptr)
        {
            error.code = -1;
            error.message = "The web request could not be created.";
        }
        else
        {
            curl_slist* lines = nullptr;
            for (const std::string& line : request.headerLines)
                lines = Curl().curl_slist_append(lines, line.c_str());
            SetRequestOptions(easy, request.url.c_str(), true, lines);
            if (request.method != "GET")
                Curl().curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
            Curl().curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CollectAsynchronousHeader);
            Curl().curl_easy_setopt(easy, CURLOPT_HEADERDATA, &header);
            Curl().curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CollectAsynchronousBody);
            Curl().curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
            const CURLcode result = Curl().curl_easy_perform(easy);
            // Only transfer failures count as errors. A 404 leaves the error untouched and shows
            // in response.status.
            if (result != CURLE_OK)
                error.code = MapWWWConnectionError(int32_t(result), error.message);
            // Before the list is freed, since the handle still points to it.
            Curl().curl_easy_cleanup(easy);
            Curl().curl_slist_free_all(lines);
        }
        TavixWWWResponse response;
        // 0 with an empty header text when no response arrived.
        response.status = header.status;
        response.headerText = header.text;
        // An exception that leaves completion would end the process, as nothing on this thread
        // catches it.
        completion(response, body, error);
    }).detach();
}

// Returns how many lines OnHeader took before it stopped the transfer. With manual redirects, a
// 302 status line, a Location line and "\r\n" give 2, as the blank line triggers the stop.
size_t FeedWWWConnectionHeaderLines(const std::vector<std::string>& lines, bool manualRedirect, bool credentials)
{
    if (LoadCurlLibrary() == nullptr)
        return 0;
    // Never started, so there is no thread, and the callbacks receive a null transport. The
    // destructor frees the easy handle made below.
    TavixWWWConnectionDelegate connection(nullptr, "GET", nullptr,
                                          credentials ? "https://u:p@127.0.0.1/" : "https://127.0.0.1/");
    // OnHeader asks this handle for the content length and the redirect target.
    connection.m_Easy = Curl().curl_easy_init();
    connection.m_ManuallyHandleRedirect = manualRedirect;
    size_t taken = 0;
    for (const std::string& line : lines)
    {
        std::string bytes = line;
        // The end of the headers has to be passed as "\r\n": a refusal returns 0, which for an
        // empty string would look like a line taken.
        if (TavixWWWConnectionDelegate::OnHeader(&bytes[0], 1, bytes.size(), &connection) != bytes.size())
            break;
        ++taken;
    }
    return taken;
}
