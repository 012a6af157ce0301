#include "Runtime/ScreenManager/ScreenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// A screen of 800 x 600 at 75 Hz, full screen, recording what the base calls.
class RecordingScreen : public ScreenManager
{
public:
    // An unrequested mode falls back to this flag, so a request of -1 for full screen is applied
    // as 1.
    RecordingScreen() { SetIsFullscreenFlag(true); }

    // Keeps the arguments and reports success. The size getters stay at 800 x 600 whatever was
    // asked, so fallback values remain predictable.
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate) override
    {
        applied.push_back({width, height, fullscreen ? 1 : 0, refreshRate});
        return true;
    }
    ScreenResolution GetCurrentResolution() const override { return {GetWidth(), GetHeight(), 75}; }
    int32_t GetWidth() const override { return 800; }
    int32_t GetHeight() const override { return 600; }
    int32_t GetLockCursor() const override { return locked; }
    // Updates locked as well as the call list, so that GetLockCursor gives the base the new state
    // on its next question.
    void SetLockCursor(bool lock) override
    {
        locked = lock ? 1 : 0;
        calls.push_back(lock ? "lock" : "unlock");
    }
    bool GetShowCursor() const override { return true; }
    void SetShowCursor(bool show) override { calls.push_back(show ? "show" : "hide"); }

    struct Applied
    {
        int32_t width, height, fullscreen, refreshRate;
        bool operator==(const Applied&) const = default;
    };
    std::vector<Applied> applied;
    std::vector<std::string> calls;
    int32_t locked = 0;
};

int s_OrientationNotices = 0;
void CountOrientationNotice() { ++s_OrientationNotices; }

// The instance is allocated rather than static because the global manager holds it until
// ReleaseScreenManager.
ScreenManager* CreateRecordingScreen() { return TAVIX_NEW(RecordingScreen, kMemManager)(); }
} // namespace

TEST(ScreenManager, AppliesARequestOnceWithUnrequestedValuesFromTheCurrentState)
{
    RecordingScreen screen;
    EXPECT_FALSE(screen.ApplyRequestedResolution());

    // Here -1 means "not requested". Only the height is given, so the width comes from GetWidth
    // (800), the mode from the flag (1) and the rate from GetCurrentResolution (75), which makes
    // {800, 480, 1, 75}.
    screen.RequestResolution(-1, 480, -1, -1);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    // Applying uses up the request: the second call finds nothing to do, and the requested height
    // reads -1 again.
    EXPECT_FALSE(screen.ApplyRequestedResolution());
    ASSERT_EQ(screen.applied.size(), 1u);
    EXPECT_EQ(screen.applied[0], (RecordingScreen::Applied{800, 480, 1, 75}));
    EXPECT_EQ(screen.GetRequestedHeight(), -1);
}

TEST(ScreenManager, OnlyFullScreenValueOneMeansFullScreen)
{
    struct Case
    {
        int32_t requested, applied;
    };
    // 2 and -5 are the telling cases, as a plain non-zero test would take them for full screen.
    // Size and rate are given in full, so only the mode varies.
    for (Case c : {Case{0, 0}, Case{2, 0}, Case{1, 1}, Case{-5, 0}})
    {
        RecordingScreen screen;
        screen.RequestResolution(1024, 768, c.requested, 30);
        screen.ApplyRequestedResolution();
        ASSERT_EQ(screen.applied.size(), 1u);
        EXPECT_EQ(screen.applied[0], (RecordingScreen::Applied{1024, 768, c.applied, 30})) << c.requested;
    }
}

TEST(ScreenManager, OrientationMaskBitsAndDefaultOrientationSetting)
{
    RecordingScreen screen;
    s_OrientationNotices = 0;
    Seam<ScreenManagerSeams>().enabledOrientationsChanged = &CountOrientationNotice;
    // Three calls give three notices, the disabling one included. Portrait is set and cleared
    // again, which leaves the landscape-left bit alone: mask 4.
    screen.SetIsOrientationEnabled(kAutorotateToLandscapeLeft, true);
    screen.SetIsOrientationEnabled(kAutorotateToPortrait, true);
    screen.SetIsOrientationEnabled(kAutorotateToPortrait, false);
    Seam<ScreenManagerSeams>().enabledOrientationsChanged = nullptr;
    EXPECT_EQ(s_OrientationNotices, 3);
    EXPECT_EQ(screen.GetEnabledOrientations(), 4);
    EXPECT_TRUE(screen.IsOrientationEnabled(kLandscapeLeft)); // orientation 3 through bit 4
    EXPECT_FALSE(screen.IsOrientationEnabled(kLandscapeRight));
    EXPECT_FALSE(screen.IsOrientationEnabled(kAutoRotation));

    // Indexed by the setting, whose order differs from the orientation values: setting 2 gives
    // landscape right (orientation 4) and setting 3 gives landscape left (orientation 3).
    const int32_t expected[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    for (int32_t setting = 0; setting < 4; ++setting)
    {
        screen.RequestOrientationFromSetting(setting);
        EXPECT_EQ(screen.GetRequestedOrientation(), expected[setting]) << setting;
    }
    // Setting 4 lies past the table; the request still reads landscape left, as the last pass of
    // the loop left it.
    screen.RequestOrientationFromSetting(4);
    EXPECT_EQ(screen.GetRequestedOrientation(), kLandscapeLeft);
}

TEST(ScreenManager, OrientationsFollowThePlayerSettings)
{
    ManagerHandle<PlayerSettings> settings(ManagerContext::kPlayerSettings);
    settings->allowedAutorotateToPortrait = true;
    settings->allowedAutorotateToPortraitUpsideDown = false;
    settings->allowedAutorotateToLandscapeRight = true;
    settings->allowedAutorotateToLandscapeLeft = false;
    RecordingScreen screen;
    // Enabled beforehand to show that the settings replace the mask instead of adding to it: this
    // bit must be gone afterwards.
    screen.SetIsOrientationEnabled(kAutorotateToLandscapeLeft, true);
    screen.EnableOrientationsFromPlayerSettings();
    EXPECT_EQ(screen.GetEnabledOrientations(), kAutorotateToPortrait | kAutorotateToLandscapeRight);
    EXPECT_TRUE(screen.IsOrientationEnabled(kLandscapeRight)); // orientation 4 through bit 8
}

TEST(ScreenManager, FocusLossUnlocksAndTheCursorIsHiddenWhileLocked)
{
    RecordingScreen screen;
    // Set directly, not through SetLockCursor, so no "lock" entry gets into the expected calls.
    screen.locked = 1;
    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    screen.SetHasFocus(false);
    EXPECT_FALSE(screen.GetHasFocus());
    screen.SetCursorInsideWindow(false);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"hide", "unlock", "show"}));
}

TEST(ScreenManager, GlobalInstanceComesFromTheInstalledFactory)
{
    SetScreenManagerFactory(nullptr);
    {
        LogCapture log;
        InitScreenManager();
        EXPECT_EQ(GetScreenManagerPtr(), nullptr);
        EXPECT_EQ(log.CountMessages("No screen manager for this platform was installed."), 1);
    }
    SetScreenManagerFactory(&CreateRecordingScreen);
    InitScreenManager();
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(GetScreenManager().GetWidth(), 800);
    ReleaseScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    SetScreenManagerFactory(nullptr);
}
