// Upload and download handlers, the status holder, the transport's entry
// points and the time-left estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/WebRequest/WWWTransport.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "Runtime/WebRequest/iPhoneWWW.h"

namespace
{
TEST(UploadHandlerRaw, ReadsFromItsPositionAndFailsWithoutBody)
{
    UploadHandlerRaw* body = NewWebRequestHandler<UploadHandlerRaw>("abcd", 4u);
    char buffer[16] = {};
    EXPECT_EQ(4u, body->Read(buffer, 1, 10));
    EXPECT_EQ(0, std::memcmp(buffer, "abcd", 4));
    EXPECT_EQ(0u, body->Read(buffer, 1, 10));
    EXPECT_EQ(1.0f, body->GetProgress());
    body->Reset();
    EXPECT_EQ(2u, body->Read(buffer, 2, 1));
    EXPECT_EQ(0.5f, body->GetProgress());
    EXPECT_EQ(2u, body->GetRemaining());
    body->Release();

    UploadHandlerRaw* none = NewWebRequestHandler<UploadHandlerRaw>(nullptr, 0u);
    EXPECT_EQ(UploadHandler::kReadFailed, none->Read(buffer, 1, 10));
    EXPECT_EQ(1.0f, none->GetProgress());
    none->Release();
}

TEST(DownloadHandlerBuffer, ProgressFromTheReservationAndAReservationCap)
{
    DownloadHandlerBuffer* buffer = NewWebRequestHandler<DownloadHandlerBuffer>();
    EXPECT_EQ(0.5f, buffer->GetProgress());
    buffer->ReceiveContentLength(1000);
    const std::vector<uint8_t> bytes(250, 7);
    EXPECT_EQ(250u, buffer->ReceiveData(bytes.data(), bytes.size()));
    EXPECT_EQ(0.25f, buffer->GetProgress());
    buffer->CompleteContent();
    EXPECT_EQ(1.0f, buffer->GetProgress());
    EXPECT_EQ(250u, buffer->GetDataLength());
    buffer->Release();

    // A stated length of 4 GiB reserves no more than the cap.
    DownloadHandlerBuffer* huge = NewWebRequestHandler<DownloadHandlerBuffer>();
    huge->ReceiveContentLength(0xFFFFFFFFu);
    EXPECT_LE(huge->GetExpectedLength(), DownloadHandlerBuffer::kMaxReservation);
    huge->Release();
}

TEST(StatusHelper, RedirectAndFinalStatuses)
{
    struct Case
    {
        int64_t code;
        bool redirect;
        bool final;
        bool error;
    };
    const Case cases[] = {{100, false, false, false}, {101, false, false, false}, {200, false, true, false},
                          {301, true, false, false},  {304, false, true, false},  {306, false, true, false},
                          {307, true, false, false},  {308, false, true, false},  {404, false, true, true}};
    StatusHelper status;
    for (const Case& c : cases)
    {
        status.SetStatusCode(c.code);
        EXPECT_EQ(c.redirect, status.IsRedirectStatus()) << c.code;
        EXPECT_EQ(c.final, status.IsFinalStatus()) << c.code;
        EXPECT_EQ(c.error, status.IsErrorStatus()) << c.code;
    }
}

class CountingUpload : public UploadHandlerRaw
{
public:
    CountingUpload() : UploadHandlerRaw("0123456789", 10) {}
    void OnBytesSent(uint64_t bytes) override { sent = bytes; }
    uint64_t sent = 0;
};

TEST(WWWTransport, EntriesFillTheResponseAndDropRedirectBodiesAndLateData)
{
    StatusHelper status;
    HeaderMap headers;
    ResponseInfo response{&status, &headers};
    DownloadHandlerBuffer* buffer = NewWebRequestHandler<DownloadHandlerBuffer>();
    CountingUpload* upload = NewWebRequestHandler<CountingUpload>();
    WWWTransport transport;
    transport.responseInfo = &response;
    transport.downloadHandler = buffer;
    transport.uploadHandler = upload;
    transport.completionNotice = true;

    TavixWWWReceivedResponse(&transport, 301, 0, "Status: HTTP/1.1 301 Moved\nLocation: /next\n");
    TavixWWWReceivedData(&transport, "moved", 5, 0);
    EXPECT_EQ(0u, buffer->GetDataLength());
    EXPECT_EQ("/next", headers.at("location"));
    for (int64_t code : {304, 306, 200})
    {
        TavixWWWReceivedResponse(&transport, code, 0, nullptr);
        TavixWWWReceivedData(&transport, "ab", 2, 0);
    }
    EXPECT_EQ(6u, buffer->GetDataLength());

    TavixWWWReportError(&transport, 404, "Not Found");
    EXPECT_EQ(404, status.GetStatusCode());
    EXPECT_EQ("Not Found", TransportErrorText(transport));
    TavixWWWSentBody(&transport, 5);
    EXPECT_EQ(5u, upload->sent);

    TavixWWWFinished(&transport);
    EXPECT_TRUE(buffer->IsDone());
    EXPECT_EQ(nullptr, transport.downloadHandler);
    TavixWWWReceivedData(&transport, "late", 4, 0);
    EXPECT_EQ(6u, buffer->GetDataLength());
    buffer->Release();
    upload->Release();
}

TEST(WWWTransport, AbortedBeforeStartMakesNoConnection)
{
    WWWTransport transport;
    AbortTransport(transport);
    EXPECT_EQ(kTransportNotStarted, StartTransport(transport, "http://127.0.0.1:1/", -1, kWWWMethodGet, "", nullptr,
                                                   nullptr, nullptr, nullptr, false));
    EXPECT_EQ(nullptr, transport.delegate);
    DestroyTransport(transport);
}

double s_HandlerNow = 0.0;
double TestClock()
{
    return s_HandlerNow;
}

TEST(ComputeETA, RemainingBytesAtTheRateSoFar)
{
    SetTimeSinceStartupSource(&TestClock);
    struct Case { uint64_t received, expected; double start, now, seconds; };
    const Case cases[] = {
        {500000, 1000000, 1.0, 3.0, 2.0},  // 250,000 bytes per second
        {1000, 2000, 10.0, 10.05, 0.1},    // elapsed counts as 0.1 s
        {100, 400, 10.0, 12.0, 6.0},
        {2000, 2000, 0.0, 5.0, 0.0},       // all received
        {500, 400, 10.0, 12.0, 0.0},       // more than expected
        {300, 0, 10.0, 12.0, 0.0},         // no length announced
    };
    for (const Case& c : cases)
    {
        s_HandlerNow = c.now;
        EXPECT_DOUBLE_EQ(c.seconds, ComputeETA(c.received, c.expected, c.start)) << c.received << " of " << c.expected;
    }
    // Nothing received yet.
    s_HandlerNow = 2.0;
    EXPECT_EQ(std::numeric_limits<double>::infinity(), ComputeETA(0, 100, 1.0));
    EXPECT_TRUE(std::isnan(ComputeETA(0, 0, 1.0)));
    SetTimeSinceStartupSource(nullptr);
}
} // namespace
