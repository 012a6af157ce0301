/*
 * Exercises the device screen from both of its sides. The Tavix functions report view sizes and
 * orientations and ask what to render, while GetScreenManager takes the engine's requests and
 * answers its queries. Both work on one screen record, so a call on one side must show up on the
 * other. The fixture resets that record and the idle timer around each test, because they are
 * changed through free functions as well as through the manager.
 */
#include "Classes/Tavix/ScreenManagerIPhone.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Player/EngineServices.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Utilities/DeviceInfo.h"
#include "Runtime/Utilities/PlatformQueries.h"

namespace
{
// The device screen installed and created the way the engine's start-up
// does it, on a fresh screen record.
class DeviceScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScreenState();
        SetIdleTimerEnabled(true);
        InstallIPhoneScreenManager();
        Seam<EngineServices>().createScreenManager();
        // A fatal failure here makes GoogleTest skip the test body, so no test dereferences a null
        // manager. TearDown still runs.
        ASSERT_NE(GetScreenManagerPtr(), nullptr);
    }
    void TearDown() override
    {
        // The manager is released while its installation is still in place, the reverse of the
        // order in SetUp.
        Seam<EngineServices>().releaseScreenManager();
        UninstallIPhoneScreenManager();
        ResetScreenState();
        SetIdleTimerEnabled(true);
    }
};

struct SizeUpdate
{
    const char* what;
    int32_t requestWidth, requestHeight;  // -1: no request
    int32_t width, height, orientation;   // the view's report
    // The orientation expected back from the update, then the size expected after any request has
    // been applied and turned.
    int32_t corrected, screenWidth, screenHeight;
};
} // namespace

TEST_F(DeviceScreen, SizeUpdatesCorrectTheOrientationToTheShapeAndTurnRequests)
{
    // The shape wins over the reported orientation: 1536x2048 is taller than wide, so landscape
    // left becomes upside down and landscape right becomes portrait. Requests are turned to match
    // the result, so 1280x720 in portrait gives 720x1280. With only a height of 1500 requested,
    // the width comes from the view and nothing is swapped, giving 2048x1500. A square has no
    // shape to correct against, so its report stands.
    const SizeUpdate cases[] = {
        {"portrait view, no request", -1, -1, 1536, 2048, kPortrait, kPortrait, 1536, 2048},
        {"landscape left on a portrait shape", -1, -1, 1536, 2048, kLandscapeLeft, kPortraitUpsideDown, 1536, 2048},
        {"landscape right on a portrait shape", -1, -1, 1536, 2048, kLandscapeRight, kPortrait, 1536, 2048},
        {"upside down on a landscape shape", -1, -1, 2048, 1536, kPortraitUpsideDown, kLandscapeRight, 2048, 1536},
        {"portrait on a landscape shape", -1, -1, 2048, 1536, kPortrait, kLandscapeLeft, 2048, 1536},
        {"landscape request in portrait", 1280, 720, 1536, 2048, kPortrait, kPortrait, 720, 1280},
        {"portrait request in landscape", 720, 1280, 2048, 1536, kLandscapeRight, kLandscapeRight, 1280, 720},
        {"height alone is not turned", -1, 1500, 2048, 1536, kLandscapeLeft, kLandscapeLeft, 2048, 1500},
        {"a square view keeps its report", -1, -1, 1024, 1024, kLandscapeLeft, kLandscapeLeft, 1024, 1024},
    };
    for (const SizeUpdate& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears the previous row's request and orientation, which would otherwise carry into this
        // row's result.
        ResetScreenState();
        // The request comes before the view's report, so the update has to keep it instead of
        // overwriting it with the view's size.
        if (c.requestWidth != -1 || c.requestHeight != -1)
            GetScreenManager().RequestResolution(c.requestWidth, c.requestHeight, -1, -1);
        EXPECT_EQ(TavixUpdateScreenSize(c.width, c.height, c.orientation), c.corrected);
        const ScreenManager& screen = GetScreenManager();
        EXPECT_EQ(screen.GetScreenOrientation(), c.corrected);
        EXPECT_EQ(screen.GetWidth(), c.screenWidth);
        EXPECT_EQ(screen.GetHeight(), c.screenHeight);
        EXPECT_EQ(screen.GetCurrentResolution().width, c.screenWidth);
        EXPECT_EQ(screen.GetCurrentResolution().height, c.screenHeight);
        // With no automatic rotation requested, the corrected orientation also becomes the
        // requested one, so the shell is not asked to turn away from what is shown.
        EXPECT_EQ(TavixGetRequestedOrientation(), c.corrected);
        int32_t width = 0, height = 0;
        TavixGetRenderingResolution(&width, &height);
        EXPECT_EQ(width, c.screenWidth);
        EXPECT_EQ(height, c.screenHeight);
    }
}

TEST_F(DeviceScreen, AnUnreportedOrientationKeepsTheScreen)
{
    TavixUpdateScreenSize(1536, 2048, kPortrait);
    // The unknown orientation is returned and stored, but the 2048x1536 that came with it is
    // dropped and the earlier 1536x2048 stays.
    EXPECT_EQ(TavixUpdateScreenSize(2048, 1536, kScreenOrientationUnknown), kScreenOrientationUnknown);
    EXPECT_EQ(GetScreenManager().GetWidth(), 1536);
    EXPECT_EQ(GetScreenManager().GetHeight(), 2048);
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), kScreenOrientationUnknown);
}

TEST_F(DeviceScreen, ARequestIsTurnedToTheShownOrientationWhenMade)
{
    // Made while portrait is shown, a landscape request turns at once; the
    // shell renders at it before the next size update.
    TavixUpdateScreenSize(1536, 2048, kPortrait);
    GetScreenManager().RequestResolution(1280, 720, -1, -1);
    int32_t width = 0, height = 0;
    TavixGetRenderingResolution(&width, &height);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 1280);

    // A fixed landscape request turns it back.
    GetScreenManager().RequestOrientation(kLandscapeRight);
    // No size update comes between the request and this read, so the orientation request alone has
    // to turn 720x1280 back to 1280x720.
    TavixGetRenderingResolution(&width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_EQ(TavixGetRequestedOrientation(), kLandscapeRight);
    EXPECT_FALSE(TavixIsAutorotationRequested());
}

TEST_F(DeviceScreen, AutoRotationStaysRequestedThroughSizeUpdates)
{
    TavixUpdateScreenSize(1536, 2048, kPortrait);
    GetScreenManager().RequestOrientation(kAutoRotation);
    EXPECT_TRUE(TavixIsAutorotationRequested());
    // While rotation is automatic, the shell is given the orientation now shown, whereas the
    // manager's GetRequestedOrientation keeps answering kAutoRotation.
    EXPECT_EQ(TavixGetRequestedOrientation(), kPortrait);

    EXPECT_EQ(TavixUpdateScreenSize(2048, 1536, kLandscapeLeft), kLandscapeLeft);
    EXPECT_TRUE(TavixIsAutorotationRequested());
    EXPECT_EQ(TavixGetRequestedOrientation(), kLandscapeLeft);
    EXPECT_EQ(GetScreenManager().GetRequestedOrientation(), kAutoRotation);

    // Without automatic rotation the shown orientation becomes the request.
    GetScreenManager().RequestOrientation(kPortrait);
    // The fixed portrait request does not outlast a landscape report: the update replaces it with
    // landscape right.
    TavixUpdateScreenSize(2048, 1536, kLandscapeRight);
    EXPECT_FALSE(TavixIsAutorotationRequested());
    EXPECT_EQ(TavixGetRequestedOrientation(), kLandscapeRight);
}

TEST_F(DeviceScreen, OrientationsEnabledFollowTheMask)
{
    ScreenManager& screen = GetScreenManager();
    screen.SetIsOrientationEnabled(kAutorotateToPortrait, true);
    screen.SetIsOrientationEnabled(kAutorotateToLandscapeRight, true);
    // Indexed by orientation value, so it needs an entry for each value up to and including
    // kAutoRotation. Only the two orientations enabled above are true.
    const bool expected[] = {false, true, false, false, true, false};
    for (int32_t o = 0; o <= kAutoRotation; ++o)
        EXPECT_EQ(TavixIsOrientationEnabled(o), expected[o]) << "orientation " << o;
}

TEST_F(DeviceScreen, AnswersTheDeviceAndRefusesToSetTheOrientation)
{
    ScreenManager& screen = GetScreenManager();
    // Kept in a string of its own so the model can be put back after the DPI check. That check is
    // an EXPECT, so the restore runs even if it fails.
    const std::string model = TavixGetDeviceModel();
    TavixSetDeviceModel("iPad6,7");
    EXPECT_EQ(screen.GetDPI(), 264.0f);
    TavixSetDeviceModel(model.c_str());
    EXPECT_TRUE(screen.GetIsFullscreen());
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 60);

    TavixUpdateScreenSize(640, 1136, kPortrait);
    screen.SetScreenOrientation(kLandscapeLeft);
    EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);

    // Sets the size directly, with no orientation passed and no request involved.
    TavixSetScreenSize(320, 568);
    EXPECT_EQ(screen.GetWidth(), 320);
    EXPECT_EQ(screen.GetHeight(), 568);
}

TEST_F(DeviceScreen, OnlyMinusOneTurnsTheIdleTimerOff)
{
    ScreenManager& screen = GetScreenManager();
    EXPECT_EQ(screen.GetScreenTimeout(), 15);
    screen.SetScreenTimeout(-1);
    EXPECT_FALSE(IsIdleTimerEnabled());
    EXPECT_EQ(screen.GetScreenTimeout(), -1);
    for (int32_t value : {0, 30, -2})
    {
        // Turns the timer off before each value, so finding it on afterwards proves that the value
        // itself enabled it. The number is not kept: 30 reads back as 15, just as 0 and -2 do.
        screen.SetScreenTimeout(-1);
        screen.SetScreenTimeout(value);
        EXPECT_TRUE(IsIdleTimerEnabled()) << value;
        EXPECT_EQ(screen.GetScreenTimeout(), 15) << value;
    }
}

TEST_F(DeviceScreen, ThePlayerLoopReadsTheReportedScreen)
{
    TavixUpdateScreenSize(1136, 640, kLandscapeLeft);
    float width = 0.0f, height = 0.0f;
    // The loop hands out the size as floats through its own service, without the test touching the
    // manager.
    ASSERT_TRUE(Seam<PlayerLoopServices>().getScreenSize(width, height));
    EXPECT_EQ(width, 1136.0f);
    EXPECT_EQ(height, 640.0f);
}
