/*
 * Runs the headless ScreenManager through the engine's own entry points. The fixture sets the host
 * size first, then installs and creates the manager through EngineServices. The tests read it with
 * GetScreenManager and drive it through PlayerLoopServices, so both views must agree.
 */
#include "Classes/Tavix/ScreenManagerHeadless.h"

#include <gtest/gtest.h>

#include "Runtime/Player/EngineServices.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Utilities/PlatformQueries.h"

namespace
{
// The headless screen installed and created the way the engine's start-up
// does it, then released and uninstalled.
class HeadlessScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetHeadlessScreen(1280, 720, 160.0f);
        // The timeout test leaves the idle timer off and TearDown does not turn it back on, so
        // each test starts by enabling it.
        SetIdleTimerEnabled(true);
        InstallHeadlessScreenManager();
        Seam<EngineServices>().createScreenManager();
        ASSERT_NE(GetScreenManagerPtr(), nullptr);
    }
    void TearDown() override
    {
        Seam<EngineServices>().releaseScreenManager();
        UninstallHeadlessScreenManager();
        SetHeadlessScreen(1024, 768, 96.0f);
    }
};
} // namespace

TEST_F(HeadlessScreen, AnswersTheHostScreen)
{
    ScreenManager& screen = GetScreenManager();
    EXPECT_EQ(screen.GetWidth(), 1280);
    EXPECT_EQ(screen.GetHeight(), 720);
    EXPECT_EQ(screen.GetDPI(), 160.0f);
    EXPECT_TRUE(screen.GetIsFullscreen());
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 60);
    EXPECT_EQ(screen.GetScreenOrientation(), kLandscapeLeft);
    EXPECT_EQ(screen.GetScreenTimeout(), 15);
    screen.SetScreenTimeout(-1);
    EXPECT_EQ(screen.GetScreenTimeout(), -1);
    EXPECT_FALSE(IsIdleTimerEnabled());
    // Setting an orientation has no effect here: the 1280x720 screen still reports landscape left.
    screen.SetScreenOrientation(kPortrait);
    EXPECT_EQ(screen.GetScreenOrientation(), kLandscapeLeft);
}

TEST_F(HeadlessScreen, TheLoopAppliesAHeightRequestAndReportsTheNewSize)
{
    PlayerLoopServices& loop = Seam<PlayerLoopServices>();
    // A width of -1 keeps the current 1280, and 0 asks for windowed mode. The request stays
    // pending until applyPendingResolution; then 1280x1500 is taller than wide, so the orientation
    // becomes portrait.
    GetScreenManager().RequestResolution(-1, 1500, 0, -1);
    float width = 0.0f, height = 0.0f;
    ASSERT_TRUE(loop.getScreenSize(width, height));
    EXPECT_EQ(height, 720.0f);

    loop.applyPendingResolution();
    ASSERT_TRUE(loop.getScreenSize(width, height));
    EXPECT_EQ(width, 1280.0f);
    EXPECT_EQ(height, 1500.0f);
    EXPECT_FALSE(GetScreenManager().GetIsFullscreen());
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), kPortrait);
    // The loop has already consumed the request, so nothing is left to apply.
    EXPECT_FALSE(GetScreenManager().ApplyRequestedResolution());

    loop.setMouseInWindow(true);
    EXPECT_TRUE(GetScreenManager().GetCursorInsideWindow());
}
