/*
 * Checks what the platform queries answer with and without a host attached. A host is simulated by
 * putting lambdas into the process-wide PlatformQuerySeams, and the fixture puts the defaults back
 * around each test. Where a seam is empty, the query falls back to a kept value, an empty string
 * or null.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <string>

#include "Runtime/Utilities/DeviceInfo.h"
#include "Runtime/Utilities/PlatformQueries.h"

namespace
{
// The platform's answers come from process-wide device information and the
// host's seams: each test starts without a host.
class PlatformQueries : public testing::Test
{
protected:
    // The seams are cleared before the idle timer is set, so that the call changes the kept value
    // and does not reach a lambda left by a test.
    void SetUp() override
    {
        Seam<PlatformQuerySeams>() = PlatformQuerySeams{};
        TavixSetSystemNameAndVersion(nullptr, nullptr);
        SetIdleTimerEnabled(true);
    }
    // The same reset runs afterwards, so no lambda stays installed for tests outside this fixture.
    void TearDown() override { SetUp(); }
};

// The lambdas capture nothing, so they share their state with the tests through these variables.
int32_t s_ScreenCount = 0;
int32_t s_Fills = 0;
bool s_HostTimer = true;
}

TEST_F(PlatformQueries, SystemAndDeviceAnswersFollowTheHostsProfile)
{
    EXPECT_EQ(TavixGetSystemName(), nullptr);
    EXPECT_EQ(TavixGetSystemVersion(), nullptr);
    // The name and version are joined by a space, which is all that remains when both are unset.
    EXPECT_EQ(GetOperatingSystemName(), " ");
    TavixSetSystemNameAndVersion("iPhone OS", "9.3");
    EXPECT_STREQ(TavixGetSystemName(), "iPhone OS");
    EXPECT_EQ(GetSystemName(), "iPhone OS");
    EXPECT_EQ(GetSystemVersion(), "9.3");
    EXPECT_EQ(GetOperatingSystemName(), "iPhone OS 9.3");
    TavixSetSystemNameAndVersion(std::string(100, 'n').c_str(), "10.0");
    EXPECT_EQ(GetSystemName(), std::string(63, 'n')) << "kept up to 63 bytes";

    TavixSetDeviceModel("iPhone7,1");
    EXPECT_EQ(GetDeviceModel(), "iPhone7,1");
    EXPECT_EQ(GetDeviceGeneration(), 22);

    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    // The expected value comes from uname at run time, so the test holds on any processor.
    EXPECT_EQ(GetProcessorArchitectureName(), names.machine);
    EXPECT_EQ(GetProcessorFrequencyMHz(), 0);
    EXPECT_EQ(GetFallbackFontNames(), TavixGetFallbackFontNames());

    EXPECT_EQ(GetDeviceUniqueIdentifier(), "");
    Seam<PlatformQuerySeams>().getUniqueIdentifier = [] { return "6F9619FF-8B86-D011-B42D-00C04FC964FF"; };
    EXPECT_EQ(GetDeviceUniqueIdentifier(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    // A host that answers null is treated like no host: the result is an empty string.
    Seam<PlatformQuerySeams>().getUniqueIdentifier = [] { return static_cast<const char*>(nullptr); };
    EXPECT_EQ(GetDeviceUniqueIdentifier(), "");
}

TEST_F(PlatformQueries, TheIdleTimerIsKeptWithoutAHostAndTheHostsWithOne)
{
    EXPECT_TRUE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(false);
    EXPECT_FALSE(IsIdleTimerEnabled());

    PlatformQuerySeams& seams = Seam<PlatformQuerySeams>();
    seams.isIdleTimerEnabled = [] { return s_HostTimer; };
    seams.setIdleTimerEnabled = [](bool enabled) { s_HostTimer = enabled; };
    // The kept value was just set to false, so true can only have come from the host.
    EXPECT_TRUE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(false);
    EXPECT_FALSE(s_HostTimer);
    SetIdleTimerEnabled(true);
    EXPECT_TRUE(s_HostTimer);
}

TEST_F(PlatformQueries, DisplayInfoExistsOnlyForScreensTheHostFills)
{
    EXPECT_TRUE(IsMainDisplay(0));
    EXPECT_FALSE(IsMainDisplay(1));
    EXPECT_FALSE(IsMainDisplay(-1));
    EXPECT_EQ(GetDisplayInfo(0), nullptr) << "no host display layer yet";

    PlatformQuerySeams& seams = Seam<PlatformQuerySeams>();
    seams.getScreenCount = [] { return s_ScreenCount; };
    seams.fillDisplayInfo = [](int32_t index, DisplayInfo& info) {
        ++s_Fills;
        info.width = 640 * (index + 1);
        info.height = 480;
    };
    // Index 8 is below the count of 9, so its null shows the table's own limit of eight screens,
    // not the host's count.
    s_ScreenCount = 9; // more screens than the table holds
    s_Fills = 0;
    for (int32_t index : {-1, 8, 100})
        EXPECT_EQ(GetDisplayInfo(index), nullptr) << index;
    EXPECT_EQ(s_Fills, 0);
    s_ScreenCount = 2;
    // The count is exclusive: with two screens, index 2 is already out of range.
    EXPECT_EQ(GetDisplayInfo(2), nullptr);
    const DisplayInfo* second = GetDisplayInfo(1);
    ASSERT_NE(second, nullptr);
    // The lambda gives index 1 a width of 640 * (1 + 1) = 1280.
    EXPECT_EQ(second->width, 1280);
    EXPECT_EQ(second->height, 480);
    EXPECT_EQ(GetDisplayInfo(0)->width, 640);
    // One fill for each of the two successful queries; the refused index 2 caused none.
    EXPECT_EQ(s_Fills, 2);
}
