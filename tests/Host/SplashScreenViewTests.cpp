// The splash view over a bundle folder of launch images: which resource it
// shows, the storyboard's stand-in, a damaged image, the fixed orientation's
// turn, and removal.
#include "Classes/UI/SplashScreenController.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/Tavix/ShellGlobals.h"
#include "Runtime/Image/ImageEncoding.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/BundleInfo.h"
#include "tests/Support/LogCapture.h"

namespace
{
class SplashView : public ::testing::Test
{
protected:
    // Gives each test an empty bundle folder and clears the state shared by the process, so that
    // neither an earlier splash nor an earlier info file can influence the choice.
    void SetUp() override
    {
        char pattern[] = "/tmp/tavix_splash_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        bundle = pattern;
        SetBundleInfo(BundleInfoEntries());
        RemoveSplashScreen();
        GetShellOSVersionFlags().ios80orNewer = true;
    }
    // The splash goes first, while its folder still exists. The controllers outlive this step and
    // are deleted by the fixture's destructor, which gtest runs after TearDown.
    void TearDown() override
    {
        RemoveSplashScreen();
        SetBundleInfo(BundleInfoEntries());
        std::filesystem::remove_all(bundle);
    }

    // A png of one colour (its red channel tells the files apart).
    void WriteImage(const std::string& name, int32_t width, int32_t height, uint8_t red)
    {
        // Four bytes a pixel, all 255; the loop below then sets only the first byte of each pixel,
        // leaving alpha opaque.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 255);
        for (size_t i = 0; i < pixels.size(); i += 4)
            pixels[i] = red;
        // The row length is width * 4 with no padding, which matches the buffer: a 4 by 8 image
        // has 16 bytes a row and 128 in all.
        ImageReference image(width, height, width * 4, kTexFormatRGBA32, pixels.data());
        dynamic_array<uint8_t> png(kMemTempAlloc);
        ASSERT_TRUE(EncodeImageToPNG(image, png));
        // The string is built from a range and not from a C string, because PNG data contains zero
        // bytes that would cut it short.
        WriteFile(name + ".png", std::string(png.begin(), png.end()));
    }
    void WriteFile(const std::string& name, const std::string& text)
    {
        FILE* file = std::fopen((bundle + "/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    // Shows a splash for the device and returns the current instance. The tests finish reading one
    // result before they present or remove again, since that changes which splash is current.
    const SplashScreen& Present(const SplashDevice& device)
    {
        // The controller is kept in the list so that it can be deleted with the same memory label,
        // kMemDefault, that it was allocated with.
        SplashScreenController* controller = TAVIX_NEW(SplashScreenController, kMemDefault)();
        controllers.push_back(controller);
        controller->create(device, device.screenWidth, device.screenHeight, device.scale, bundle);
        return *SplashScreen::Instance();
    }

    std::string bundle;
    std::vector<SplashScreenController*> controllers;

public:
    ~SplashView() override
    {
        for (SplashScreenController* controller : controllers)
            TAVIX_DELETE(controller, kMemDefault);
    }
};

SplashDevice Phone(float width, float height, float scale, int32_t systemMajor)
{
    SplashDevice device;
    device.screenWidth = width;
    device.screenHeight = height;
    device.scale = scale;
    device.systemMajor = systemMajor;
    return device;
}

void Declare(const char* orientations, const char* storyboard)
{
    BundleInfoEntries entries;
    entries["UISupportedInterfaceOrientations"] = orientations;
    if (storyboard != nullptr)
        entries["UILaunchStoryboardName"] = storyboard;
    SetBundleInfo(entries);
}
} // namespace

TEST_F(SplashView, TheAssetWinsOverTheFileNameAndTheImageIsDecoded)
{
    // Only the file name form exists so far, so the splash has to fall back to it from the missing
    // asset "LaunchImage~568h".
    WriteImage("LaunchImage-700-568h@2x", 4, 8, 10);
    const SplashScreen& splash = Present(Phone(320.0f, 568.0f, 2.0f, 9));
    EXPECT_TRUE(splash.hasImageView());
    EXPECT_EQ(splash.imageName(), "LaunchImage-700-568h@2x");
    EXPECT_EQ(splash.imageWidth(), 4);
    EXPECT_EQ(splash.imageHeight(), 8);
    ASSERT_EQ(splash.imagePixels().size(), 4u * 8u * 4u);
    // The first byte is the red value given to WriteImage, which shows that the pixels come from
    // this file after decoding.
    EXPECT_EQ(splash.imagePixels()[0], 10);

    // The same device now finds the asset too, and it is preferred over the file that was used a
    // moment ago.
    WriteImage("LaunchImage~568h", 2, 2, 20);
    EXPECT_EQ(Present(Phone(320.0f, 568.0f, 2.0f, 9)).imageName(), "LaunchImage~568h");
    EXPECT_FALSE(Present(Phone(320.0f, 568.0f, 2.0f, 6)).hasImageView())
        << "before 7.0 there is no asset, and no file without \"-700\" here";
}

TEST_F(SplashView, TheStoryboardStandInReplacesImagesFromSystemEight)
{
    WriteImage("LaunchImage-800-667h@2x", 2, 2, 30);
    WriteImage("LaunchImage-667h@2x", 2, 2, 40);
    // An empty file is enough: its presence under the declared name stands for the storyboard.
    WriteFile("LaunchScreen-iPhone.nib", "");
    Declare("UIInterfaceOrientationPortrait", "LaunchScreen-iPhone");
    const SplashScreen& splash = Present(Phone(375.0f, 667.0f, 2.0f, 9));
    EXPECT_TRUE(splash.hasXibView());
    EXPECT_FALSE(splash.hasImageView());
    // The device's systemMajor alone makes the difference here, as folder and info file are
    // unchanged.
    const SplashScreen& old = Present(Phone(375.0f, 667.0f, 2.0f, 7));
    EXPECT_FALSE(old.hasXibView()) << "7.x has no storyboards: the image path is used";
    EXPECT_EQ(old.imageName(), "LaunchImage-800-667h@2x");
}

TEST_F(SplashView, AMissingOrDamagedImageLeavesTheViewEmpty)
{
    LogCapture log;
    EXPECT_FALSE(Present(Phone(320.0f, 480.0f, 1.0f, 9)).hasImageView());
    // Stopping this capture before the next one starts keeps the two logs apart.
    EXPECT_EQ(log.Stop(), "") << "a missing image is not reported";
    LogCapture damaged;
    // "LaunchImage-700" is the name a 320x480 screen at scale 1 looks for on system 9, so this
    // file is found and then fails to decode. It must be reported exactly once and leave the view
    // without an image.
    WriteFile("LaunchImage-700.png", "not a png");
    const SplashScreen& splash = Present(Phone(320.0f, 480.0f, 1.0f, 9));
    EXPECT_FALSE(splash.hasImageView());
    EXPECT_EQ(CountOccurrences(damaged.Stop(), "is not a readable PNG"), 1);
}

TEST_F(SplashView, AStoryboardAppDeclaringOnlyLandscapeTurnsTheSplashAQuarter)
{
    // No nib is written, so the turn follows from the declaration alone.
    Declare("UIInterfaceOrientationLandscapeRight,UIInterfaceOrientationLandscapeLeft", "LaunchScreen-iPhone");
    const SplashScreen& splash = Present(Phone(320.0f, 568.0f, 2.0f, 9));
    EXPECT_EQ(SplashFixedOrientation(GetSplashState()), 3);
    // Fixed orientation 3 is a quarter turn, so the sides swap: 320x568 becomes 568x320.
    EXPECT_FLOAT_EQ(splash.boundsWidth(), 568.0f);
    EXPECT_FLOAT_EQ(splash.boundsHeight(), 320.0f);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr) << "create() alone does not make it the current one";

    RemoveSplashScreen();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    // Removing again with no splash present must do nothing; SetUp and TearDown rely on that as
    // well.
    RemoveSplashScreen();
}
