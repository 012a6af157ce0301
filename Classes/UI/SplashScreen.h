#pragma once
// What the splash shows between launch and the first frame: the launch
// storyboard's view when the application ships one of the expected name
// (from system 8.0), else the launch image that fits the device, its screen
// size in points, its scale and, on devices where the splash rotates with
// the device, its orientation. Phones other than the 736-point ones keep
// the splash in one fixed orientation.
//
// These are the choices alone, made from a description of the device and
// the application's info file; the views that show them are built on them.
//
// Main thread only.

#include <cstdint>
#include <string>

struct SplashDevice
{
    bool isPad = false;
    // The main screen's bounds in points and its scale.
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    float scale = 1.0f;
    // The system version's major number ("9.3" is 9).
    int32_t systemMajor = 0;
};

struct SplashState
{
    // The orientations the info file declares ("UISupportedInterfaceOrientations").
    bool portrait = false;
    bool upsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    bool rotatesWithDevice = false;
    bool useStoryboard = false;
    bool landscapeStoryboard = false;
};

// The launch storyboard's name the splash looks for on this kind of device.
const char* SplashStoryboardName(bool isPad);
// The state from the device and the loaded info file, with the declared
// orientations narrowed for a splash that does not rotate: portrait wins
// over landscape, and a storyboard shown in landscape right stays there.
SplashState ReadSplashState(const SplashDevice& device);
// The orientation a splash that does not rotate is shown in: 3 for a
// storyboard declared only in landscape, else 1.
int32_t SplashFixedOrientation(const SplashState& state);
// The interface-orientation mask the splash's controller supports
// (2 portrait, 4 upside down, 8 landscape right, 16 landscape left).
int32_t SplashSupportedOrientationMask(const SplashState& state);
// The image asset tried first from system 7.0; empty before.
std::string SplashAssetName(const SplashDevice& device);
// The png resource's name (without its extension) for orientation 1-4.
std::string SplashImageFileName(const SplashDevice& device, const SplashState& state, int32_t orientation);
