#include "tests/WebRequest/TestHttpServer.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <cstring>
#include <thread>

struct TestHttpServerCallbacks
{
    struct Stream
    {
        TestHttpServer* server;
        TestHttpRoute route;
        // Releases made before the response started.
        uint32_t releasesBefore;
    };
    static MHD_Result OnRequest(void* server, MHD_Connection* connection, const char* url, const char* method,
                                const char* version, const char* uploadData, size_t* uploadSize, void** state);
    static void* OnUri(void* server, const char* uri, MHD_Connection* connection);
    static void OnCompleted(void* server, MHD_Connection* connection, void** state, MHD_RequestTerminationCode code);
    static ssize_t ReadBody(void* stream, uint64_t position, char* buffer, size_t max);
    static void FreeStream(void* stream);
};

namespace
{
// Collects the request while its body arrives.
struct PendingRequest
{
    TestHttpRequest request;
    bool started = false;
};

std::string TestHttpBase64(const std::string& text)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string result;
    for (size_t at = 0; at < text.size(); at += 3)
    {
        uint32_t group = uint32_t(uint8_t(text[at])) << 16;
        if (at + 1 < text.size())
            group |= uint32_t(uint8_t(text[at + 1])) << 8;
        if (at + 2 < text.size())
            group |= uint32_t(uint8_t(text[at + 2]));
        result += kDigits[(group >> 18) & 63];
        result += kDigits[(group >> 12) & 63];
        result += at + 1 < text.size() ? kDigits[(group >> 6) & 63] : '=';
        result += at + 2 < text.size() ? kDigits[group & 63] : '=';
    }
    return result;
}

enum MHD_Result CollectHeader(void* request, enum MHD_ValueKind, const char* key, const char* value)
{
    static_cast<PendingRequest*>(request)->request.headers[key] = value != nullptr ? value : "";
    return MHD_YES;
}
} // namespace

TestHttpServer::TestHttpServer()
    : m_Daemon(nullptr)
    , m_Port(0)
    , m_Releases(0)
    , m_Stopping(false)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_Daemon = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION, 0, nullptr, nullptr,
                                &TestHttpServerCallbacks::OnRequest, this,
                                MHD_OPTION_SOCK_ADDR, &address,
                                MHD_OPTION_URI_LOG_CALLBACK, &TestHttpServerCallbacks::OnUri, this,
                                MHD_OPTION_NOTIFY_COMPLETED, &TestHttpServerCallbacks::OnCompleted, this,
                                MHD_OPTION_END);
    if (m_Daemon != nullptr)
        m_Port = MHD_get_daemon_info(m_Daemon, MHD_DAEMON_INFO_BIND_PORT)->port;
}

TestHttpServer::~TestHttpServer()
{
    m_Stopping.store(true);
    if (m_Daemon != nullptr)
        MHD_stop_daemon(m_Daemon);
}

void TestHttpServer::SetRoute(const std::string& path, const TestHttpRoute& route)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Routes[path] = route;
}

std::string TestHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

std::vector<TestHttpRequest> TestHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

void* TestHttpServerCallbacks::OnUri(void*, const char* uri, MHD_Connection*)
{
    PendingRequest* pending = new PendingRequest();
    pending->request.target = uri != nullptr ? uri : "";
    return pending;
}

// A request that ended before it was answered (the client went away).
void TestHttpServerCallbacks::OnCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode)
{
    delete static_cast<PendingRequest*>(*state);
    *state = nullptr;
}

MHD_Result TestHttpServerCallbacks::OnRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                                              const char*, const char* uploadData, size_t* uploadSize, void** state)
{
    TestHttpServer* server = static_cast<TestHttpServer*>(self);
    PendingRequest* pending = static_cast<PendingRequest*>(*state);
    if (pending == nullptr)
        *state = pending = new PendingRequest();
    if (!pending->started)
    {
        pending->started = true;
        pending->request.method = method;
        pending->request.path = url;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectHeader, pending);
        *state = pending;
        return MHD_YES;
    }
    if (*uploadSize != 0)
    {
        pending->request.body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }

    TestHttpRoute route;
    {
        std::lock_guard<std::mutex> lock(server->m_Mutex);
        server->m_Requests.push_back(pending->request);
        std::map<std::string, TestHttpRoute>::const_iterator found = server->m_Routes.find(pending->request.path);
        if (found != server->m_Routes.end())
            route = found->second;
        else
            route.status = 404;
    }
    if (!route.credentials.empty())
    {
        std::map<std::string, std::string>::const_iterator sent = pending->request.headers.find("Authorization");
        if (sent == pending->request.headers.end() || sent->second != "Basic " + TestHttpBase64(route.credentials))
        {
            route.status = 401;
            route.body.clear();
            route.chunked = false;
            route.stallAfter = SIZE_MAX;
            route.headers["WWW-Authenticate"] = "Basic realm=\"tavix\"";
        }
    }
    delete pending;
    *state = nullptr;

    MHD_Response* response;
    if (route.chunked || route.stallAfter != SIZE_MAX)
    {
        Stream* stream = new Stream{server, route, server->m_Releases.load()};
        response = MHD_create_response_from_callback(route.chunked ? MHD_SIZE_UNKNOWN : route.body.size(),
                                                     route.chunkSize, &TestHttpServerCallbacks::ReadBody, stream,
                                                     &TestHttpServerCallbacks::FreeStream);
    }
    else
    {
        response = MHD_create_response_from_buffer(route.body.size(), route.body.data(), MHD_RESPMEM_MUST_COPY);
    }
    for (const auto& header : route.headers)
        MHD_add_response_header(response, header.first.c_str(), header.second.c_str());
    const MHD_Result result = MHD_queue_response(connection, static_cast<unsigned int>(route.status), response);
    MHD_destroy_response(response);
    return result;
}

ssize_t TestHttpServerCallbacks::ReadBody(void* self, uint64_t position, char* buffer, size_t max)
{
    Stream* stream = static_cast<Stream*>(self);
    const TestHttpRoute& route = stream->route;
    if (position >= route.stallAfter)
    {
        while (stream->server->m_Releases.load() == stream->releasesBefore && !stream->server->m_Stopping.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (stream->server->m_Stopping.load())
            return MHD_CONTENT_READER_END_WITH_ERROR;
    }
    if (position >= route.body.size())
        return MHD_CONTENT_READER_END_OF_STREAM;
    size_t count = std::min<size_t>(std::min(max, route.chunkSize), route.body.size() - size_t(position));
    if (position < route.stallAfter)
        count = std::min<size_t>(count, route.stallAfter - size_t(position));
    std::memcpy(buffer, route.body.data() + position, count);
    return ssize_t(count);
}

void TestHttpServerCallbacks::FreeStream(void* stream)
{
    delete static_cast<Stream*>(stream);
}
