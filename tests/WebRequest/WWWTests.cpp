// Downloads over real HTTP from a server in this process: bodies without a
// content length, errors, uploads and redirects, cancelling, the request
// headers a download carries.
#include "tests/WebRequest/WebRequestTestSupport.h"

#include <random>

#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/WebRequest/iPhoneWWW.h"
#include "tests/Support/LogCapture.h"

namespace
{
std::vector<uint8_t> Noise(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

class WWWTest : public ::testing::Test
{
protected:
    void TearDown() override { ReleasePreloadManager(); }

    WWW* Get(const std::string& path, const WWW::Headers& headers = {})
    {
        return WWW::Create(server.Url(path).c_str(), nullptr, 0, headers, false, 0, 0, 0);
    }

    TestHttpServer server;
};

TEST_F(WWWTest, BodyWithoutContentLengthArrivesWholeWithTheVersionHeaderSent)
{
    TestHttpRoute route;
    route.body = Noise(300000, 1);
    route.chunkSize = 3000;
    route.headers["X-Answer"] = "42";
    server.SetRoute("/data.bin", route);

    WWW* download = Get("/data.bin");
    ASSERT_TRUE(RunUntilDone(*download));
    EXPECT_EQ(route.body, DataOf(*download));
    EXPECT_EQ("", download->GetError());
    EXPECT_EQ(nullptr, download->GetStreamLoader());
    EXPECT_FALSE(download->IsCached());
    EXPECT_EQ(1.0f, download->GetProgress());
    EXPECT_EQ(0.0, download->GetETA());
    EXPECT_EQ(200, static_cast<iPhoneWWW*>(download)->GetStatusCode());
    const std::string headers = download->GetResponseHeaders();
    EXPECT_NE(std::string::npos, headers.find("X-Answer: 42\r\n")) << headers;
    EXPECT_NE(std::string::npos, headers.find("Status: HTTP/1.1 200 OK\r\n")) << headers;
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ("5.3.2p4", HeaderOf(server.Requests()[0], "X-Tavix-Version"));
    download->Release();
}

TEST_F(WWWTest, ErrorStatusKeepsTheBodyAndAFailedConnectionIsDoneWithItsError)
{
    TestHttpRoute missing;
    missing.status = 404;
    missing.body = {'g', 'o', 'n', 'e'};
    server.SetRoute("/missing", missing);
    WWW* notFound = Get("/missing");
    ASSERT_TRUE(RunUntilDone(*notFound));
    EXPECT_EQ("Not Found", notFound->GetError());
    EXPECT_EQ(missing.body, DataOf(*notFound));
    notFound->Release();

    std::string closedUrl;
    {
        TestHttpServer closed;
        closedUrl = closed.Url("/x");
    }
    WWW* refused = WWW::Create(closedUrl.c_str(), nullptr, 0, {}, false, 0, 0, 0);
    ASSERT_TRUE(RunUntilDone(*refused));
    EXPECT_NE("", refused->GetError());
    EXPECT_TRUE(refused->IsDownloadComplete());
    refused->Release();
}

TEST_F(WWWTest, PostSendsItsBodyAndRedirectsAreFollowed)
{
    TestHttpRoute redirect;
    redirect.status = 302;
    redirect.chunked = false;
    redirect.headers["Location"] = "/final";
    redirect.body = {'m', 'o', 'v', 'e', 'd'};
    server.SetRoute("/post", redirect);
    TestHttpRoute final;
    final.body = {'o', 'k'};
    server.SetRoute("/final", final);

    const char body[] = "0123456789";
    WWW* download = WWW::Create(server.Url("/post").c_str(), body, 10, {}, false, 0, 0, 0);
    ASSERT_TRUE(RunUntilDone(*download));
    EXPECT_EQ(final.body, DataOf(*download));
    EXPECT_EQ(1.0f, download->GetUploadProgress());
    const std::vector<TestHttpRequest> requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("0123456789", requests[0].body);
    EXPECT_EQ("/final", requests[1].path);
    download->Release();
}

TEST_F(WWWTest, CancelledDownloadIsDoneAtOnce)
{
    TestHttpRoute stalling;
    stalling.body = Noise(100000, 2);
    stalling.stallAfter = 1000;
    server.SetRoute("/stall", stalling);
    WWW* download = Get("/stall");
    for (int i = 0; i < 5000 && download->GetPartialSize() == 0; ++i)
        ThreadSleep(0.001);
    EXPECT_FALSE(download->IsDone());
    download->Cancel();
    EXPECT_TRUE(download->IsDone());
    // Destruction stops the transfer thread first.
    download->Release();
    server.Release();
}

TEST(WWWRequestHeaders, VersionHeaderOnlyForUrlsBeginningWithHttp)
{
    struct Case
    {
        const char* url;
        bool versioned;
    };
    for (const Case& c : {Case{"http://a/b", true}, Case{"https://a/b", true}, Case{"HTTP://a/b", false},
                          Case{"ftp://a/b", false}, Case{"htt", false}, Case{"http", true}})
    {
        WWW::Headers headers = WWW::MakeRequestHeaders(c.url, {{"Accept", "x"}});
        EXPECT_EQ(c.versioned ? 2u : 1u, headers.size()) << c.url;
        EXPECT_EQ(c.versioned, headers.count("X-Tavix-Version") == 1) << c.url;
    }
    EXPECT_EQ("5.3.2p4", WWW::MakeRequestHeaders("http://a", {{"X-Tavix-Version", "0.0"}}).at("X-Tavix-Version"));
}

TEST_F(WWWTest, HeaderThatWouldBreakTheRequestIsNotSent)
{
    TestHttpRoute route;
    route.body = {'1'};
    server.SetRoute("/h", route);
    LogCapture log;
    WWW* download = Get("/h", {{"X-Evil", "1\r\nX-Injected: 1"}, {"X-Fine", "2"}});
    ASSERT_TRUE(RunUntilDone(*download));
    EXPECT_EQ(1, log.CountMessages("The request header 'X-Evil' was not sent: a header name must be a token and its "
                                   "value must not break lines."));
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ("", HeaderOf(server.Requests()[0], "X-Injected"));
    EXPECT_EQ("", HeaderOf(server.Requests()[0], "X-Evil"));
    EXPECT_EQ("2", HeaderOf(server.Requests()[0], "X-Fine"));
    download->Release();
}
} // namespace
