#include "Classes/Tavix/HostDevice.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "Runtime/Utilities/DeviceInfo.h"
#include "Runtime/Utilities/PlatformQueries.h"

namespace
{
class HostDevice : public testing::Test
{
protected:
    void SetUp() override { HostSetIdleTimerEnabled(true); }
    void TearDown() override
    {
        UninstallHostDevice();
        HostSetIdleTimerEnabled(true);
        TavixSetSystemNameAndVersion(nullptr, nullptr);
    }
};
}

TEST_F(HostDevice, TheProfileNamesTheSystemAndTheModel)
{
    HostDeviceProfile profile;
    profile.systemVersion = "8.1";
    profile.model = "iPad6,7";
    InstallHostDevice(profile);
    EXPECT_EQ(GetOperatingSystemName(), "iPhone OS 8.1");
    EXPECT_EQ(GetDeviceModel(), "iPad6,7");
    EXPECT_EQ(GetDeviceGeneration(), 27);
    EXPECT_NE(Seam<PlatformQuerySeams>().getUniqueIdentifier, nullptr);

    // Without a model the one set before stays (at process start: the
    // machine's).
    profile.model.clear();
    profile.systemVersion = "9.3";
    InstallHostDevice(profile);
    EXPECT_EQ(GetSystemVersion(), "9.3");
    EXPECT_EQ(GetDeviceModel(), "iPad6,7");
}

TEST_F(HostDevice, TheIdleTimerIsTheScreenSaverOnceTheVideoRuns)
{
    InstallHostDevice(HostDeviceProfile());
    // Headless: a kept switch.
    SetIdleTimerEnabled(false);
    EXPECT_FALSE(IsIdleTimerEnabled());
    EXPECT_FALSE(HostIsIdleTimerEnabled());

    // Video started while the timer is off keeps the screen awake; switching
    // it on lets the screen saver run again.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    SetIdleTimerEnabled(true);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    EXPECT_TRUE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(false);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    // The video starts as the timer was last set.
    SetIdleTimerEnabled(true);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("SDL_VIDEODRIVER");
}
