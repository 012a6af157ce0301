/*
 * Works out which launch screen fits a device, from its screen size, scale and system version and
 * from the orientations the bundle declares. ReadSplashState condenses the bundle's entries into
 * flags, and the orientation, mask and image file name are derived from those; the asset name
 * needs the device alone.
 */
#include "Classes/UI/SplashScreen.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/BundleInfo.h"

namespace
{
// Either side may match, so the answer is the same whichever way round the screen is given. The
// comparison is exact, in points.
bool HasSide(const SplashDevice& device, float points)
{
    return device.screenWidth == points || device.screenHeight == points;
}

const char* OrientationSuffix(const SplashState& state, int32_t orientation)
{
    if (!state.rotatesWithDevice)
        return "";
    const bool portraitDeclared = state.portrait || state.upsideDown;
    const bool landscapeDeclared = state.landscapeRight || state.landscapeLeft;
    if ((orientation == 1 || orientation == 2) && portraitDeclared)
        return "-Portrait";
    if ((orientation == 3 || orientation == 4) && landscapeDeclared)
        return "-Landscape";
    // Reached when the orientation is unknown or its kind is not declared: portrait wins if
    // declared, and landscape is the answer even when nothing is.
    return portraitDeclared ? "-Portrait" : "-Landscape";
}
} // namespace

const char* SplashStoryboardName(bool isPad)
{
    return isPad ? "LaunchScreen-iPad" : "LaunchScreen-iPhone";
}

SplashState ReadSplashState(const SplashDevice& device)
{
    SplashState state;
    for (const std::string& item : GetBundleInfoList("UISupportedInterfaceOrientations"))
    {
        state.portrait |= item == "UIInterfaceOrientationPortrait";
        state.upsideDown |= item == "UIInterfaceOrientationPortraitUpsideDown";
        state.landscapeRight |= item == "UIInterfaceOrientationLandscapeRight";
        state.landscapeLeft |= item == "UIInterfaceOrientationLandscapeLeft";
    }
    state.rotatesWithDevice = device.isPad || HasSide(device, 736.0f);
    const char* storyboard = TavixGetLaunchStoryboardName();
    // The null test must precede strcmp. A storyboard under any name other than the one for this
    // kind of device does not count.
    state.useStoryboard = device.systemMajor >= 8 && storyboard != nullptr &&
                          std::strcmp(storyboard, SplashStoryboardName(device.isPad)) == 0;
    state.landscapeStoryboard = state.useStoryboard && !state.portrait && !state.upsideDown;

    // A screen that does not rotate is narrowed down: any portrait entry drops both landscapes,
    // and with a storyboard landscape right wins over left. A 667-point phone declaring portrait
    // and both landscapes ends with mask 2 instead of 26.
    if (!state.rotatesWithDevice)
    {
        if (state.portrait || state.upsideDown)
            state.landscapeRight = state.landscapeLeft = false;
        if (state.landscapeRight && state.useStoryboard)
            state.landscapeLeft = false;
    }
    return state;
}

int32_t SplashFixedOrientation(const SplashState& state)
{
    return state.landscapeStoryboard ? 3 : 1;
}

int32_t SplashSupportedOrientationMask(const SplashState& state)
{
    // Bit o stands for orientation o, so all four together give 30.
    return (state.portrait ? 2 : 0) | (state.upsideDown ? 4 : 0) | (state.landscapeRight ? 8 : 0) |
           (state.landscapeLeft ? 16 : 0);
}

std::string SplashAssetName(const SplashDevice& device)
{
    if (device.systemMajor < 7)
        return std::string();
    if (device.isPad)
        return "LaunchImage~iPad";
    if (HasSide(device, 568.0f))
        return "LaunchImage~568h";
    if (HasSide(device, 667.0f))
        return "LaunchImage~667h";
    if (HasSide(device, 736.0f))
        return "LaunchImage~736h";
    return "LaunchImage";
}

// The order of the parts is fixed. A system 7 pad at scale 2, portrait declared and orientation 1,
// gives LaunchImage-700-Portrait@2x~ipad; a 736-point phone at scale 3 gives
// LaunchImage-800-Portrait-736h@3x.
std::string SplashImageFileName(const SplashDevice& device, const SplashState& state, int32_t orientation)
{
    const char* version = device.systemMajor >= 7 ? "-700" : "";
    const char* sideways = OrientationSuffix(state, orientation);
    std::string name = "LaunchImage";
    if (device.isPad)
    {
        name.append(version).append(sideways);
        if (std::min(device.scale, 2.0f) > 1.0f)
            name.append("@2x");
        return name.append("~ipad");
    }

    const float scale = std::min(device.scale, 3.0f);
    // Scales between the steps round up: 1.5 takes @2x and 2.5 takes @3x.
    const char* scaleSuffix = scale <= 1.0f ? "" : scale > 2.0f ? "@3x" : "@2x";
    const char* size = "";
    if (HasSide(device, 568.0f))
        size = "-568h";
    else if (HasSide(device, 667.0f))
    {
        // A 667-point screen above scale 2 is a larger phone in its zoomed
        // mode: it uses the 667-point image.
        size = "-667h";
        // Replaces the version part chosen above, whatever the system version is.
        version = "-800";
        if (device.scale > 2.0f)
            scaleSuffix = "@2x";
    }
    else if (HasSide(device, 736.0f))
    {
        size = "-736h";
        version = "-800";
    }
    return name.append(version).append(sideways).append(size).append(scaleSuffix);
}
