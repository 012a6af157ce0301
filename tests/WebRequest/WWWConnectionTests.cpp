// The connection delegate against the in-process server, its engine entries
// recorded: credentials from the URL, redirects handed over by hand, error
// statuses, the expected length, the http warning, the time-outs, an abort in
// the middle of a body, the failure codes and the asynchronous request.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Threads/Thread.h"
#include "Runtime/WebRequest/WWWConnection.h"
#include "Runtime/WebRequest/WWWTransport.h"
#include "tests/Support/LogCapture.h"
#include "tests/WebRequest/TestHttpServer.h"

namespace
{
// One engine entry as the delegate called it: 'R' response (number: status,
// length: expected, text: header text), 'E' error (number: code, text:
// message), 'D' data (text: the bytes, length: expected), 'S' sent body
// (length: bytes), 'F' finished.
struct ConnectionEvent
{
    char kind;
    int64_t number;
    uint64_t length;
    std::string text;
};

std::mutex s_ConnectionEventsMutex;
std::vector<ConnectionEvent> s_ConnectionEvents;

void RecordConnectionEvent(const ConnectionEvent& event)
{
    std::lock_guard<std::mutex> lock(s_ConnectionEventsMutex);
    s_ConnectionEvents.push_back(event);
}

std::vector<ConnectionEvent> ConnectionEvents()
{
    std::lock_guard<std::mutex> lock(s_ConnectionEventsMutex);
    return s_ConnectionEvents;
}

// The kinds in order, data blocks joined: "EDF", "RDF".
std::string ConnectionEventKinds()
{
    std::string kinds;
    for (const ConnectionEvent& event : ConnectionEvents())
        if (event.kind != 'D' || kinds.empty() || kinds.back() != 'D')
            kinds += event.kind;
    return kinds;
}

std::string ConnectionBody()
{
    std::string body;
    for (const ConnectionEvent& event : ConnectionEvents())
        if (event.kind == 'D')
            body += event.text;
    return body;
}

const WWWConnectionCallbacks kRecordingConnectionCallbacks = {
    [](WWWTransport*, int64_t status, uint64_t expected, const char* text) {
        RecordConnectionEvent({'R', status, expected, text != nullptr ? text : ""});
    },
    [](WWWTransport*, int64_t code, const char* message) { RecordConnectionEvent({'E', code, 0, message}); },
    [](WWWTransport*, const void* bytes, uint64_t length, uint64_t expected) {
        RecordConnectionEvent({'D', 0, expected, std::string(static_cast<const char*>(bytes), length)});
    },
    [](WWWTransport*, uint64_t written) { RecordConnectionEvent({'S', 0, written, ""}); },
    [](WWWTransport*) { RecordConnectionEvent({'F', 0, 0, ""}); },
};

const char kConnectionHttpWarning[] = "You are using download over http.";

class WWWConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(s_ConnectionEventsMutex);
            s_ConnectionEvents.clear();
        }
        GetWWWConnectionSettings() = WWWConnectionSettings();
        SetWWWConnectionCallbacksForTests(&kRecordingConnectionCallbacks);
    }
    void TearDown() override
    {
        SetWWWConnectionCallbacksForTests(nullptr);
        GetWWWConnectionSettings() = WWWConnectionSettings();
    }

    // Starts a request and waits for its end (returned, not yet destroyed).
    TavixWWWConnectionDelegate* Run(const std::string& url, bool manualRedirect = false, const char* method = "GET")
    {
        TavixWWWConnectionDelegate* connection = TavixWWWCreateRequest(&transport, method, nullptr, url.c_str());
        EXPECT_NE(nullptr, connection);
        TavixWWWStartRequest(connection, nullptr, 0, manualRedirect);
        TavixWWWWaitForCompletion(connection);
        return connection;
    }

    // The url with "user-info@" after the scheme.
    std::string WithUserInfo(const std::string& path, const std::string& userInfo) const
    {
        std::string url = server.Url(path);
        return url.insert(std::string("http://").size(), userInfo + "@");
    }

    WWWTransport transport;
    TestHttpServer server;
};

TEST_F(WWWConnectionTest, UrlCredentialsAnswerOneChallengeAndNeverLeaveOtherwise)
{
    struct Case
    {
        const char* userInfo;        // in the URL
        const char* serverWants;     // "user:password" the route asks for
        size_t requests;
        bool secondCarriesThem;
        bool succeeds;
    };
    const Case cases[] = {
        {"u:p", "u:p", 2, true, true},     // the challenge answered once
        {"u:p", "u:q", 2, true, false},    // the second challenge is cancelled
        {"u:", "u:", 1, false, false},     // an empty password offers nothing
        {nullptr, "u:p", 1, false, false}, // no credentials: cancelled at once
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.userInfo != nullptr ? c.userInfo : "none");
        SetUp();
        TestHttpServer guarded;
        TestHttpRoute route;
        route.body = {'s', 'e', 'c', 'r', 'e', 't'};
        route.credentials = c.serverWants;
        guarded.SetRoute("/a", route);
        std::string url = guarded.Url("/a?x=1#f");
        if (c.userInfo != nullptr)
            url.insert(std::string("http://").size(), std::string(c.userInfo) + "@");

        LogCapture log;
        TavixWWWConnectionDelegate* connection = Run(url);
        EXPECT_TRUE(TavixWWWRequestFinished(connection));
        TavixWWWDestroy(connection);

        const std::vector<TestHttpRequest> requests = guarded.Requests();
        ASSERT_EQ(c.requests, requests.size());
        EXPECT_EQ("/a?x=1", requests[0].target);
        EXPECT_EQ(0u, requests[0].headers.count("Authorization"));
        if (c.requests > 1)
        {
            EXPECT_EQ("/a?x=1", requests[1].target);
            EXPECT_EQ(c.secondCarriesThem, requests[1].headers.count("Authorization") == 1);
        }
        if (c.succeeds)
        {
            EXPECT_EQ("RDF", ConnectionEventKinds());
            EXPECT_EQ(200, ConnectionEvents()[0].number);
            EXPECT_EQ("secret", ConnectionBody());
        }
        else
        {
            // No response for the 401: the cancelled challenge and the end.
            ASSERT_EQ("EF", ConnectionEventKinds());
            EXPECT_EQ(-1012, ConnectionEvents()[0].number);
            EXPECT_EQ("The user canceled authentication.", ConnectionEvents()[0].text);
        }
        // The password appears nowhere in the log.
        EXPECT_EQ(std::string::npos, log.Text().find(":p@")) << log.Text();
        EXPECT_EQ(1, log.Count(kConnectionHttpWarning));
    }
}

TEST_F(WWWConnectionTest, ManualRedirectHandsOverTheAbsoluteTargetOnceAndFollowingSeesTheFinalResponse)
{
    TestHttpRoute redirect;
    redirect.status = 302;
    redirect.chunked = false;
    redirect.body = {'m', 'o', 'v', 'e', 'd'};
    redirect.headers["Location"] = "/to?y=2";
    server.SetRoute("/from", redirect);
    TestHttpRoute final;
    final.body = {'o', 'k'};
    server.SetRoute("/to", final);

    TavixWWWConnectionDelegate* manual = TavixWWWCreateRequest(&transport, "GET", nullptr, server.Url("/from").c_str());
    TavixWWWStartRequest(manual, nullptr, 0, true);
    // The start returned only once the transfer had ended.
    EXPECT_TRUE(TavixWWWRequestFinished(manual));
    TavixWWWWaitForCompletion(manual);
    TavixWWWDestroy(manual);
    const std::vector<ConnectionEvent> handed = ConnectionEvents();
    ASSERT_EQ(1u, handed.size());
    EXPECT_EQ('R', handed[0].kind);
    EXPECT_EQ(302, handed[0].number);
    EXPECT_EQ(0u, handed[0].length);
    EXPECT_NE(std::string::npos, handed[0].text.find("Status: HTTP/1.1 302 Found\n")) << handed[0].text;
    EXPECT_NE(std::string::npos, handed[0].text.find("Location: " + server.Url("/to?y=2") + "\n")) << handed[0].text;
    EXPECT_EQ(1u, server.Requests().size());

    SetUp();
    TavixWWWDestroy(Run(server.Url("/from")));
    EXPECT_EQ("RDF", ConnectionEventKinds());
    EXPECT_EQ(200, ConnectionEvents()[0].number);
    EXPECT_EQ("ok", ConnectionBody());
    ASSERT_EQ(3u, server.Requests().size());
    EXPECT_EQ("/to?y=2", server.Requests()[2].target);
}

TEST_F(WWWConnectionTest, ErrorStatusComesBeforeItsResponseAndTheExpectedLengthIsTheContentLengthOrZero)
{
    TestHttpRoute missing;
    missing.status = 404;
    missing.body = {'g', 'o', 'n', 'e'};
    server.SetRoute("/missing", missing);
    TestHttpRoute sized;
    sized.chunked = false;
    sized.body.assign(10, 'z');
    server.SetRoute("/sized", sized);
    TestHttpRoute unchallenging;  // a 401 without a challenge is an ordinary response
    unchallenging.status = 401;
    server.SetRoute("/unchallenging", unchallenging);

    TavixWWWConnectionDelegate* connection = Run(server.Url("/missing"));
    EXPECT_EQ("ERDF", ConnectionEventKinds());
    std::vector<ConnectionEvent> events = ConnectionEvents();
    EXPECT_EQ(404, events[0].number);
    EXPECT_EQ("Not Found", events[0].text);
    EXPECT_EQ(404, events[1].number);
    EXPECT_EQ(0u, events[1].length);  // chunked: no Content-Length
    EXPECT_EQ("gone", ConnectionBody());
    // Waiting again after the end returns at once.
    TavixWWWWaitForCompletion(connection);
    EXPECT_TRUE(TavixWWWRequestFinished(connection));
    TavixWWWDestroy(connection);

    SetUp();
    TavixWWWDestroy(Run(server.Url("/sized")));
    events = ConnectionEvents();
    ASSERT_EQ("RDF", ConnectionEventKinds());
    EXPECT_EQ(10u, events[0].length);
    EXPECT_EQ(10u, events[1].length);

    SetUp();
    TavixWWWDestroy(Run(server.Url("/unchallenging")));
    EXPECT_EQ("ERF", ConnectionEventKinds());
    EXPECT_EQ(401, ConnectionEvents()[0].number);
    EXPECT_EQ("Unauthorized", ConnectionEvents()[0].text);

    // Never started: not finished, and waiting returns at once.
    TavixWWWConnectionDelegate* idle = TavixWWWCreateRequest(&transport, "GET", nullptr, server.Url("/sized").c_str());
    EXPECT_FALSE(TavixWWWRequestFinished(idle));
    TavixWWWWaitForCompletion(idle);
    TavixWWWDestroy(idle);
}

TEST_F(WWWConnectionTest, PlainHttpInAnyLetterCaseWarnsOncePerRequest)
{
    TestHttpRoute route;
    route.body = {'x'};
    server.SetRoute("/x", route);
    const std::string port = server.Url("").substr(std::string("http://127.0.0.1").size());
    for (const std::string scheme : {"HTTP", "hTtP"})
    {
        SCOPED_TRACE(scheme);
        SetUp();
        LogCapture log;
        TavixWWWDestroy(Run(scheme + "://127.0.0.1" + port + "/x"));
        EXPECT_EQ(1, log.Count(kConnectionHttpWarning));
        EXPECT_EQ("x", ConnectionBody());
    }
    LogCapture log;
    TavixWWWDestroy(TavixWWWCreateRequest(&transport, "GET", nullptr, "https://127.0.0.1:9/x"));
    EXPECT_EQ(0, log.Count(kConnectionHttpWarning));
}

TEST_F(WWWConnectionTest, ServerStalledAfterItsHeadersEndsWithATimeOut)
{
    GetWWWConnectionSettings().lowSpeedSeconds = 1;
    TestHttpRoute stalled;
    stalled.body.assign(1000, 's');
    stalled.stallAfter = 0;
    server.SetRoute("/stalled", stalled);

    TavixWWWDestroy(Run(server.Url("/stalled")));
    server.Release();
    EXPECT_EQ("REF", ConnectionEventKinds());
    EXPECT_EQ(-1001, ConnectionEvents()[1].number);
    EXPECT_EQ("The request timed out.", ConnectionEvents()[1].text);
}

TEST_F(WWWConnectionTest, AbortInTheMiddleOfABodyEndsAtOnceAndDeliversNothingMore)
{
    TestHttpRoute stalling;
    stalling.chunked = false;
    stalling.body.assign(100000, 'b');
    stalling.chunkSize = 500;
    stalling.stallAfter = 1000;
    server.SetRoute("/stalling", stalling);

    TavixWWWConnectionDelegate* connection =
        TavixWWWCreateRequest(&transport, "GET", nullptr, server.Url("/stalling").c_str());
    TavixWWWStartRequest(connection, nullptr, 0, false);
    for (int i = 0; i < 10000 && ConnectionBody().size() < 1000; ++i)
        ThreadSleep(0.001);
    ASSERT_EQ(1000u, ConnectionBody().size());
    EXPECT_FALSE(TavixWWWRequestFinished(connection));

    TavixWWWAbort(connection);
    EXPECT_TRUE(TavixWWWRequestFinished(connection));
    const size_t delivered = ConnectionEvents().size();
    server.Release();
    ThreadSleep(0.05);
    TavixWWWWaitForCompletion(connection);
    TavixWWWDestroy(connection);
    EXPECT_EQ(delivered, ConnectionEvents().size());
    EXPECT_EQ("RD", ConnectionEventKinds());
}

TEST(WWWConnectionErrors, LibcurlResultsTakeThePlatformCodesAndTexts)
{
    struct Case
    {
        CURLcode result;
        int64_t code;
        const char* text;
    };
    const Case cases[] = {
        {CURLE_OPERATION_TIMEDOUT, -1001, "The request timed out."},
        {CURLE_UNSUPPORTED_PROTOCOL, -1002, "unsupported URL"},
        {CURLE_URL_MALFORMAT, -1002, "unsupported URL"},
        {CURLE_COULDNT_RESOLVE_HOST, -1003, "A server with the specified hostname could not be found."},
        {CURLE_COULDNT_CONNECT, -1004, "Could not connect to the server."},
        {CURLE_TOO_MANY_REDIRECTS, -1007, "too many HTTP redirects"},
        {CURLE_PEER_FAILED_VERIFICATION, -1202, "The certificate for this server is invalid."},
        {CURLE_RECV_ERROR, -1, curl_easy_strerror(CURLE_RECV_ERROR)},
    };
    for (const Case& c : cases)
    {
        std::string text;
        EXPECT_EQ(c.code, MapWWWConnectionError(c.result, text)) << c.result;
        EXPECT_EQ(c.text, text) << c.result;
    }
}

TEST_F(WWWConnectionTest, RefusedConnectionAndUnsupportedSchemeFailWithTheirCodes)
{
    std::string closedUrl;
    {
        TestHttpServer closed;
        closedUrl = closed.Url("/x");
    }
    TavixWWWDestroy(Run(closedUrl));
    ASSERT_EQ("EF", ConnectionEventKinds());
    EXPECT_EQ(-1004, ConnectionEvents()[0].number);

    SetUp();
    TavixWWWDestroy(Run("ftp://127.0.0.1:9/x"));
    ASSERT_EQ("EF", ConnectionEventKinds());
    EXPECT_EQ(-1002, ConnectionEvents()[0].number);
}

TEST_F(WWWConnectionTest, AsynchronousRequestHandsResponseBodyAndErrorToItsCompletion)
{
    TestHttpRoute route;
    route.body = {'h', 'i'};
    route.headers["X-Kind"] = "async";
    server.SetRoute("/async", route);
    TestHttpRoute hop;  // followed, as a synchronous request follows it
    hop.status = 302;
    hop.headers["Location"] = "/async";
    server.SetRoute("/hop", hop);
    std::string closedUrl;
    {
        TestHttpServer closed;
        closedUrl = closed.Url("/x");
    }

    struct Outcome
    {
        bool done = false;
        TavixWWWResponse response;
        std::string body;
        TavixWWWError error;
    };
    std::mutex mutex;
    std::condition_variable changed;
    Outcome outcomes[2];
    const std::string urls[2] = {server.Url("/hop"), closedUrl};
    for (int i = 0; i < 2; ++i)
    {
        TavixWWWRequest request;
        request.method = "GET";
        request.url = urls[i];
        request.headerLines.push_back("X-Asked: yes");
        Outcome* outcome = &outcomes[i];
        CustomSendAsynchronousRequest(request, [&, outcome](const TavixWWWResponse& response,
                                                            const std::vector<uint8_t>& body,
                                                            const TavixWWWError& error) {
            std::lock_guard<std::mutex> lock(mutex);
            outcome->response = response;
            outcome->body.assign(body.begin(), body.end());
            outcome->error = error;
            outcome->done = true;
            changed.notify_all();
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20),
                                     [&] { return outcomes[0].done && outcomes[1].done; }));
    }
    EXPECT_EQ(200, outcomes[0].response.status);
    EXPECT_NE(std::string::npos, outcomes[0].response.headerText.find("X-Kind: async\n"));
    EXPECT_EQ("hi", outcomes[0].body);
    EXPECT_EQ(0, outcomes[0].error.code);
    ASSERT_EQ(2u, server.Requests().size());
    EXPECT_EQ("/async", server.Requests()[1].target);
    EXPECT_EQ("yes", server.Requests()[1].headers.at("X-Asked"));
    EXPECT_EQ(-1004, outcomes[1].error.code);
    EXPECT_EQ(0, outcomes[1].response.status);
    // Nothing went through the engine's entries.
    EXPECT_TRUE(ConnectionEvents().empty());
}
} // namespace
