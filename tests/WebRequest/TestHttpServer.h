#pragma once
// An HTTP server inside the test process (libmicrohttpd on 127.0.0.1, an
// ephemeral port): routes by path answer a status, headers and a body, in
// chunks without a content length unless asked otherwise; every request is
// recorded (method, path, headers, body). A route may stall after some bytes
// until the server is released or stopped, or ask for Basic credentials.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct MHD_Daemon;

struct TestHttpRoute
{
    int status = 200;
    std::vector<uint8_t> body;
    bool chunked = true;            // no Content-Length: chunked transfer coding
    size_t chunkSize = 4096;
    std::map<std::string, std::string> headers;
    size_t stallAfter = SIZE_MAX;   // bytes sent before the response waits for Release
    // "user:password": a request without them in its Basic "Authorization"
    // header is answered 401 with a Basic challenge (and an empty body).
    std::string credentials;
};

struct TestHttpRequest
{
    std::string method;
    std::string path;
    std::string target;  // the request line's target as sent: path and query
    std::map<std::string, std::string> headers;  // names as sent
    std::string body;
};

class TestHttpServer
{
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    void SetRoute(const std::string& path, const TestHttpRoute& route);
    // "http://127.0.0.1:<port><path>".
    std::string Url(const std::string& path) const;
    std::vector<TestHttpRequest> Requests() const;
    // Lets the responses that started so far go on past their stall; a
    // response started later stalls until the next release.
    void Release() { m_Releases.fetch_add(1); }

private:
    friend struct TestHttpServerCallbacks;

    MHD_Daemon* m_Daemon;
    uint16_t m_Port;
    mutable std::mutex m_Mutex;
    std::map<std::string, TestHttpRoute> m_Routes;
    std::vector<TestHttpRequest> m_Requests;
    std::atomic<uint32_t> m_Releases;
    std::atomic<bool> m_Stopping;
};
