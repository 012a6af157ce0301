// The web request connection over libcurl (WWWConnection.h).
#include "Runtime/WebRequest/WWWConnection.h"

#include <curl/curl.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/WebRequest/WWWTransport.h"

namespace
{
constexpr long kMaxRedirects = 16;
// How long the transfer thread sleeps at most between checks of the abort
// request when nothing arrives (an abort also wakes it at once).
constexpr int kPollMilliseconds = 1000;

bool IsMethodToken(const char* method)
{
    if (method == nullptr || method[0] == '\0')
        return false;
    for (const char* c = method; *c != '\0'; ++c)
    {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u <= 32 || u >= 127 || std::strchr("\"(),/:;<=>?@[\\]{}", *c) != nullptr)
            return false;
    }
    return true;
}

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
        default: return status >= 500 ? "Server Error" : status >= 400 ? "Client Error" : "";
    }
}

void InitializeCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

class WWWConnection
{
public:
    WWWConnection(WWWTransport* transport, const char* method, const HeaderMap* headers, const char* url);
    ~WWWConnection();

    void Start(const void* body, uint64_t length, bool manualRedirect);
    void Abort();
    void Wait();
    bool IsFinished() const { return m_Finished.load(std::memory_order_acquire); }

private:
    static void* ThreadEntry(void* connection);
    void Run();
    static size_t OnHeader(char* data, size_t size, size_t count, void* connection);
    static size_t OnBody(char* data, size_t size, size_t count, void* connection);
    static int OnProgress(void* connection, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);
    uint64_t CurrentContentLength();

    WWWTransport* m_Transport;
    CURL* m_Easy;
    CURLM* m_Multi;
    curl_slist* m_Headers;
    std::string m_Url;
    std::string m_Method;
    std::vector<uint8_t> m_Body;
    std::string m_HeaderText;
    long m_Status;
    uint64_t m_LastUploaded;
    char m_ErrorBuffer[CURL_ERROR_SIZE];
    Thread m_Thread;
    std::atomic<bool> m_Started;
    std::atomic<bool> m_AbortRequested;
    std::atomic<bool> m_Finished;
};

WWWConnection::WWWConnection(WWWTransport* transport, const char* method, const HeaderMap* headers, const char* url)
    : m_Transport(transport)
    , m_Easy(nullptr)
    , m_Multi(nullptr)
    , m_Headers(nullptr)
    , m_Url(url != nullptr ? url : "")
    , m_Method(method)
    , m_Status(0)
    , m_LastUploaded(0)
    , m_Started(false)
    , m_AbortRequested(false)
    , m_Finished(false)
{
    m_ErrorBuffer[0] = '\0';
    m_Thread.SetName("TavixWWW");
    if (headers != nullptr)
    {
        for (const HeaderMap::value_type& header : *headers)
        {
            if (!IsValidRequestHeader(header.first, header.second))
            {
                ErrorString(FormatString("The request header '%s' was not sent: a header name must be a token and its "
                                         "value must not break lines.",
                                         header.first.c_str()));
                continue;
            }
            const std::string line = header.first + ": " + header.second;
            m_Headers = curl_slist_append(m_Headers, line.c_str());
        }
    }
    // No "Expect: 100-continue" round trip before a body.
    m_Headers = curl_slist_append(m_Headers, "Expect:");
}

WWWConnection::~WWWConnection()
{
    Abort();
    Wait();
    curl_slist_free_all(m_Headers);
}

void WWWConnection::Start(const void* body, uint64_t length, bool manualRedirect)
{
    if (body != nullptr && length != 0)
        m_Body.assign(static_cast<const uint8_t*>(body), static_cast<const uint8_t*>(body) + length);
    InitializeCurlOnce();
    m_Easy = curl_easy_init();
    m_Multi = curl_multi_init();
    if (m_Easy == nullptr || m_Multi == nullptr)
    {
        TavixWWWReportError(m_Transport, CURLE_FAILED_INIT, "The web request could not be created.");
        TavixWWWFinished(m_Transport);
        m_Finished.store(true, std::memory_order_release);
        return;
    }
    curl_easy_setopt(m_Easy, CURLOPT_URL, m_Url.c_str());
    curl_easy_setopt(m_Easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_Easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_Easy, CURLOPT_FOLLOWLOCATION, manualRedirect ? 0L : 1L);
    curl_easy_setopt(m_Easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(m_Easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_Easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(m_Easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_Easy, CURLOPT_HTTPHEADER, m_Headers);
    curl_easy_setopt(m_Easy, CURLOPT_ERRORBUFFER, m_ErrorBuffer);
    curl_easy_setopt(m_Easy, CURLOPT_HEADERFUNCTION, &WWWConnection::OnHeader);
    curl_easy_setopt(m_Easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_Easy, CURLOPT_WRITEFUNCTION, &WWWConnection::OnBody);
    curl_easy_setopt(m_Easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_Easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_Easy, CURLOPT_XFERINFOFUNCTION, &WWWConnection::OnProgress);
    curl_easy_setopt(m_Easy, CURLOPT_XFERINFODATA, this);
    if (m_Method == "HEAD")
        curl_easy_setopt(m_Easy, CURLOPT_NOBODY, 1L);
    else if (m_Method != "GET" || !m_Body.empty())
    {
        if (m_Method != "POST")
            curl_easy_setopt(m_Easy, CURLOPT_CUSTOMREQUEST, m_Method.c_str());
        if (!m_Body.empty() || m_Method == "POST")
        {
            curl_easy_setopt(m_Easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Body.size()));
            curl_easy_setopt(m_Easy, CURLOPT_POSTFIELDS, m_Body.empty() ? "" : reinterpret_cast<const char*>(m_Body.data()));
        }
    }
    curl_multi_add_handle(m_Multi, m_Easy);
    m_Started.store(true, std::memory_order_release);
    if (!m_Thread.Run(&WWWConnection::ThreadEntry, this))
    {
        m_Started.store(false, std::memory_order_release);
        TavixWWWReportError(m_Transport, CURLE_FAILED_INIT, "The web request could not be started.");
        TavixWWWFinished(m_Transport);
        m_Finished.store(true, std::memory_order_release);
    }
}

void WWWConnection::Abort()
{
    m_AbortRequested.store(true, std::memory_order_release);
    if (m_Multi != nullptr && m_Started.load(std::memory_order_acquire))
        curl_multi_wakeup(m_Multi);
}

void WWWConnection::Wait()
{
    m_Thread.WaitForExit(false);
    if (m_Multi != nullptr)
    {
        if (m_Easy != nullptr)
        {
            curl_multi_remove_handle(m_Multi, m_Easy);
            curl_easy_cleanup(m_Easy);
            m_Easy = nullptr;
        }
        curl_multi_cleanup(m_Multi);
        m_Multi = nullptr;
    }
}

void* WWWConnection::ThreadEntry(void* connection)
{
    static_cast<WWWConnection*>(connection)->Run();
    return nullptr;
}

void WWWConnection::Run()
{
    int running = 1;
    while (!m_AbortRequested.load(std::memory_order_acquire))
    {
        if (curl_multi_perform(m_Multi, &running) != CURLM_OK || running == 0)
            break;
        curl_multi_poll(m_Multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    if (m_AbortRequested.load(std::memory_order_acquire))
        return; // an aborted transfer reports nothing more

    CURLcode result = CURLE_OK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_Multi, &left))
    {
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    }
    if (result != CURLE_OK)
    {
        const char* text = m_ErrorBuffer[0] != '\0' ? m_ErrorBuffer : curl_easy_strerror(result);
        TavixWWWReportError(m_Transport, result, text);
    }
    TavixWWWFinished(m_Transport);
    m_Finished.store(true, std::memory_order_release);
}

uint64_t WWWConnection::CurrentContentLength()
{
    curl_off_t length = -1;
    if (curl_easy_getinfo(m_Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        return 0;
    return static_cast<uint64_t>(length);
}

size_t WWWConnection::OnHeader(char* data, size_t size, size_t count, void* userData)
{
    WWWConnection* self = static_cast<WWWConnection*>(userData);
    const size_t length = size * count;
    std::string line(data, length);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        // A new response (after a redirect or an interim 1xx one).
        const size_t space = line.find(' ');
        self->m_Status = space != std::string::npos ? std::strtol(line.c_str() + space + 1, nullptr, 10) : 0;
        const char* reason = StatusText(self->m_Status);
        self->m_HeaderText = FormatString("Status: HTTP/1.1 %ld %s\n", self->m_Status, reason);
        return length;
    }
    if (!line.empty())
    {
        self->m_HeaderText += line;
        self->m_HeaderText += "\n";
        return length;
    }
    // The blank line ends a response's headers; interim responses report nothing.
    if (self->m_Status >= 100 && self->m_Status < 200)
        return length;
    if (self->m_Status > 399)
        TavixWWWReportError(self->m_Transport, self->m_Status, StatusText(self->m_Status));
    TavixWWWReceivedResponse(self->m_Transport, self->m_Status, self->CurrentContentLength(), self->m_HeaderText.c_str());
    return length;
}

size_t WWWConnection::OnBody(char* data, size_t size, size_t count, void* userData)
{
    WWWConnection* self = static_cast<WWWConnection*>(userData);
    if (self->m_AbortRequested.load(std::memory_order_acquire))
        return 0; // stops the transfer
    const size_t length = size * count;
    TavixWWWReceivedData(self->m_Transport, data, length, self->CurrentContentLength());
    return length;
}

int WWWConnection::OnProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    WWWConnection* self = static_cast<WWWConnection*>(userData);
    if (self->m_AbortRequested.load(std::memory_order_acquire))
        return 1;
    if (uploaded > 0 && static_cast<uint64_t>(uploaded) != self->m_LastUploaded)
    {
        self->m_LastUploaded = static_cast<uint64_t>(uploaded);
        TavixWWWSentBody(self->m_Transport, self->m_LastUploaded);
    }
    return 0;
}

// ---------------------------------------------------------------------------

WWWConnection* TavixWWWCreateRequest(WWWTransport* transport, const char* method, const HeaderMap* headers, const char* url)
{
    if (!IsMethodToken(method))
    {
        ErrorString(FormatString("The web request method '%s' is not a valid method name.", method != nullptr ? method : ""));
        return nullptr;
    }
    return TAVIX_NEW(WWWConnection, kMemWebRequest)(transport, method, headers, url);
}

void TavixWWWStartRequest(WWWConnection* connection, const void* body, uint64_t length, bool manualRedirect)
{
    connection->Start(body, length, manualRedirect);
}

void TavixWWWAbort(WWWConnection* connection)
{
    connection->Abort();
}

void TavixWWWWaitForCompletion(WWWConnection* connection)
{
    connection->Wait();
}

bool TavixWWWRequestFinished(WWWConnection* connection)
{
    return connection->IsFinished();
}

void TavixWWWDestroy(WWWConnection* connection)
{
    TAVIX_DELETE(connection, kMemWebRequest);
}
