/*
 * Checks how the launch splash is chosen from a device description and the bundle's declared
 * orientations and storyboard, without showing a view. Most cases declare an info file, let
 * ReadSplashState turn it and the device into a SplashState, and then ask for an image name, an
 * orientation mask or a fixed orientation. The declaration must come before ReadSplashState,
 * because the state is taken from the bundle info, which is shared by the process. Orientations
 * use UIKit's numbers, 1 for portrait to 4 for landscape left, and a mask has the bit 1 <<
 * orientation for each.
 */
#include "Classes/UI/SplashScreen.h"

#include <gtest/gtest.h>

#include "Runtime/Utilities/BundleInfo.h"

namespace
{
// Each case declares its own info file; none is left behind.
class SplashChoice : public ::testing::Test
{
protected:
    void SetUp() override { SetBundleInfo(BundleInfoEntries()); }
    void TearDown() override { SetBundleInfo(BundleInfoEntries()); }

    // Replaces the whole info file, so a storyboard declared by an earlier call is gone unless it
    // is passed again. With a null storyboard the key is left out rather than set to an empty
    // text.
    static void Declare(const char* orientations, const char* storyboard = nullptr)
    {
        BundleInfoEntries entries;
        entries["UISupportedInterfaceOrientations"] = orientations;
        if (storyboard != nullptr)
            entries["UILaunchStoryboardName"] = storyboard;
        SetBundleInfo(entries);
    }
};

SplashDevice Device(bool isPad, float width, float height, float scale, int32_t systemMajor)
{
    SplashDevice device;
    device.isPad = isPad;
    device.screenWidth = width;
    device.screenHeight = height;
    device.scale = scale;
    device.systemMajor = systemMajor;
    return device;
}

const char* const kPortraitOnly = "UIInterfaceOrientationPortrait";
// The separators are mixed on purpose of the check: some commas have a blank after them and some
// do not, and both forms must be read.
const char* const kAll = "UIInterfaceOrientationPortrait, UIInterfaceOrientationPortraitUpsideDown,"
                         "UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationLandscapeLeft";
const char* const kLandscapeOnly = "UIInterfaceOrientationLandscapeRight,UIInterfaceOrientationLandscapeLeft";
} // namespace

TEST_F(SplashChoice, ImageNamesFollowDeviceScreenScaleAndOrientation)
{
    struct Case
    {
        SplashDevice device;
        const char* orientations;
        int32_t orientation;
        const char* name;
    };
    // The screen's size limits the scale: 375x667 at scale 3 still gets @2x, and so does a pad,
    // while 736 points gets @3x. The orientation shows in the name only for pads and 736-point
    // phones, and only if it is declared: a portrait-only phone asked for 4 gets Portrait. Before
    // system 7 the "-700" part is missing.
    const Case cases[] = {
        {Device(false, 320, 568, 2, 9), kPortraitOnly, 1, "LaunchImage-700-568h@2x"},
        {Device(false, 375, 667, 2, 9), kPortraitOnly, 1, "LaunchImage-800-667h@2x"},
        {Device(false, 375, 667, 3, 9), kPortraitOnly, 1, "LaunchImage-800-667h@2x"},
        {Device(false, 414, 736, 3, 9), kAll, 3, "LaunchImage-800-Landscape-736h@3x"},
        {Device(false, 414, 736, 3, 9), kAll, 1, "LaunchImage-800-Portrait-736h@3x"},
        {Device(false, 414, 736, 3, 9), kPortraitOnly, 4, "LaunchImage-800-Portrait-736h@3x"},
        {Device(false, 320, 480, 1, 6), kPortraitOnly, 1, "LaunchImage"},
        {Device(false, 320, 480, 2, 7), kAll, 3, "LaunchImage-700@2x"},
        {Device(true, 768, 1024, 2, 9), kAll, 1, "LaunchImage-700-Portrait@2x~ipad"},
        {Device(true, 1024, 768, 3, 9), kLandscapeOnly, 1, "LaunchImage-700-Landscape@2x~ipad"},
        {Device(true, 768, 1024, 1, 6), kAll, 2, "LaunchImage-Portrait~ipad"},
    };
    for (const Case& c : cases)
    {
        // Adds the expected name to a failure message, since all rows share the same check.
        SCOPED_TRACE(c.name);
        Declare(c.orientations);
        const SplashState state = ReadSplashState(c.device);
        EXPECT_EQ(SplashImageFileName(c.device, state, c.orientation), c.name);
    }
}

TEST_F(SplashChoice, AssetNamesFromSystem7)
{
    EXPECT_EQ(SplashAssetName(Device(false, 320, 568, 2, 6)), "");
    EXPECT_EQ(SplashAssetName(Device(false, 320, 568, 2, 7)), "LaunchImage~568h");
    // The longer side decides, whichever way round the size is given: 667x375 counts as a
    // 667-point phone.
    EXPECT_EQ(SplashAssetName(Device(false, 667, 375, 2, 9)), "LaunchImage~667h");
    EXPECT_EQ(SplashAssetName(Device(false, 414, 736, 3, 9)), "LaunchImage~736h");
    EXPECT_EQ(SplashAssetName(Device(false, 320, 480, 2, 9)), "LaunchImage");
    EXPECT_EQ(SplashAssetName(Device(true, 768, 1024, 2, 9)), "LaunchImage~iPad");
}

TEST_F(SplashChoice, OnlyPadsAnd736PointPhonesRotateWithTheDevice)
{
    Declare(kAll);
    EXPECT_TRUE(ReadSplashState(Device(true, 768, 1024, 2, 9)).rotatesWithDevice);
    EXPECT_TRUE(ReadSplashState(Device(false, 736, 414, 3, 9)).rotatesWithDevice);

    // A fixed splash keeps portrait when it is declared.
    const SplashState phone = ReadSplashState(Device(false, 375, 667, 2, 9));
    EXPECT_FALSE(phone.rotatesWithDevice);
    // Portrait is 1 << 1 and upside down is 1 << 2. The two landscape bits, 8 and 16, are dropped
    // although kAll declares them, because this phone's splash does not rotate.
    EXPECT_EQ(SplashSupportedOrientationMask(phone), 2 | 4);
    EXPECT_EQ(SplashFixedOrientation(phone), 1);
    EXPECT_EQ(SplashImageFileName(Device(false, 375, 667, 2, 9), phone, 3), "LaunchImage-800-667h@2x");
}

TEST_F(SplashChoice, TheStoryboardIsUsedFromSystem8UnderItsDevicesName)
{
    const SplashDevice phone = Device(false, 320, 568, 2, 9);
    Declare(kPortraitOnly, "LaunchScreen-iPhone");
    EXPECT_TRUE(ReadSplashState(phone).useStoryboard);
    // Same info file, but system 7 is too old for a storyboard.
    EXPECT_FALSE(ReadSplashState(Device(false, 320, 568, 2, 7)).useStoryboard);
    // The declared name ends in "-iPhone", so it does not count for a pad; a name without a device
    // ending, as below, does not count for the phone either.
    EXPECT_FALSE(ReadSplashState(Device(true, 768, 1024, 2, 9)).useStoryboard);
    Declare(kPortraitOnly, "Launch");
    EXPECT_FALSE(ReadSplashState(phone).useStoryboard);
    Declare(kPortraitOnly);
    EXPECT_FALSE(ReadSplashState(phone).useStoryboard);
}

TEST_F(SplashChoice, ALandscapeOnlyStoryboardFixesTheSplashInLandscapeRight)
{
    Declare(kLandscapeOnly, "LaunchScreen-iPhone");
    const SplashState state = ReadSplashState(Device(false, 320, 568, 2, 9));
    EXPECT_TRUE(state.landscapeStoryboard);
    EXPECT_EQ(SplashFixedOrientation(state), 3);
    // Only landscape right is left, 1 << 3, to match the fixed orientation 3.
    EXPECT_EQ(SplashSupportedOrientationMask(state), 8);

    // Without the storyboard both landscape sides stay supported.
    Declare(kLandscapeOnly);
    const SplashState image = ReadSplashState(Device(false, 320, 568, 2, 9));
    EXPECT_FALSE(image.landscapeStoryboard);
    // The fixed orientation stays 1 here even though portrait is not declared; only the storyboard
    // case turns it to 3.
    EXPECT_EQ(SplashFixedOrientation(image), 1);
    EXPECT_EQ(SplashSupportedOrientationMask(image), 8 | 16);
}

TEST_F(SplashChoice, NoDeclaredOrientationsLeaveEveryFlagOff)
{
    // SetUp has emptied the bundle info and nothing is declared here, so no orientation bit is
    // set. The pad's image then falls to the Landscape name although orientation 1 is asked for.
    const SplashState state = ReadSplashState(Device(true, 768, 1024, 2, 9));
    EXPECT_EQ(SplashSupportedOrientationMask(state), 0);
    EXPECT_EQ(SplashImageFileName(Device(true, 768, 1024, 2, 9), state, 1), "LaunchImage-700-Landscape@2x~ipad");
}
