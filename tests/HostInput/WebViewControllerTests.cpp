#include "Classes/UI/WebViewController.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerPause.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The player's pause needs the build settings to exist.
class WebView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetHostTouches();
        buildSettings = Object::Produce(kClassBuildSettings, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(buildSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, buildSettings);
        SetPlayerPause(kPlayerRunning, false);
    }
    void TearDown() override
    {
        SetPlayerPause(kPlayerRunning, false);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
        Object::DestroySingleObject(buildSettings);
    }
    Object* buildSettings = nullptr;
};
} // namespace

TEST_F(WebView, LoadingShowsTheViewsAndLogsTheAddress)
{
    LogCapture capture;
    WebViewController controller;
    EXPECT_TRUE(controller.GetWebView().hidden);
    controller.Load("https://example.com/news?page=2");
    EXPECT_FALSE(controller.GetWebView().hidden);
    EXPECT_FALSE(controller.GetCloseButton().hidden);
    EXPECT_EQ(controller.GetShownURL(), "https://example.com/news?page=2");
    EXPECT_TRUE(controller.GetShownHTML().empty());
    EXPECT_EQ(capture.CountMessages("WebViewController: loading https://example.com/news?page=2"), 1);
    EXPECT_EQ(controller.GetCloseButton().y, 448.0f);
    EXPECT_STREQ(controller.GetCloseButtonTitle(), "Close");
}

// The page loads with its credentials; the log never carries them.
TEST_F(WebView, TheLoggedAddressLeavesOutAUserAndPassword)
{
    LogCapture capture;
    WebViewController controller;
    controller.Load("https://player:s3cret@example.com/scores");
    EXPECT_EQ(controller.GetShownURL(), "https://player:s3cret@example.com/scores");
    EXPECT_EQ(capture.CountMessages("WebViewController: loading https://example.com/scores"), 1);
    EXPECT_EQ(capture.Count("s3cret"), 0);
}

TEST_F(WebView, AnUnparsableAddressEndsInTheErrorPage)
{
    for (const char* url : {"not a url", "", "http://exa mple.com/", static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(url != nullptr ? url : "null");
        WebViewController controller;
        controller.Load(url);
        EXPECT_TRUE(controller.GetShownURL().empty());
        EXPECT_EQ(controller.GetShownHTML().rfind("<html><center><font size=+5 color='red'>An error occurred:<br>", 0), 0u);
        EXPECT_NE(controller.GetShownHTML().find("</font></center></html>"), std::string::npos);
        EXPECT_FALSE(controller.GetWebView().hidden);
    }
}

TEST_F(WebView, ClosingHidesTheViewsAndResumesThePlayerPausedOrNot)
{
    for (int32_t before : {kPlayerRunning, kPlayerPaused})
    {
        SetPlayerPause(before, false);
        ASSERT_EQ(GetPlayerPause(), before);
        WebViewController controller;
        controller.Load("https://example.com/");
        controller.Action();
        EXPECT_EQ(GetPlayerPause(), kPlayerRunning) << before;
        EXPECT_TRUE(controller.GetWebView().hidden);
        EXPECT_TRUE(controller.GetCloseButton().hidden);
    }
}
