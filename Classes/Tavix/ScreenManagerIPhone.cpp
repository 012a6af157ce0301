/*
 * Keeps one file-wide screen record that two sides share. The manager's overrides store what
 * scripts request and read back what is shown; the free functions let the shell report its view
 * and fetch the size and orientation to use. Requests and reports can come in either order, so
 * both paths turn the stored request to fit the orientation known at that moment. The record
 * belongs to no manager instance: its contents stay when a manager is created or released, and
 * ResetScreenState is what clears them.
 */
#include "Classes/Tavix/ScreenManagerIPhone.h"
#include "Classes/Tavix/ScreenManagerEntries.h"
#include "Classes/TavixAppController.h"

#include <utility>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Utilities/DeviceInfo.h"
#include "Runtime/Utilities/PlatformQueries.h"

namespace
{
// What the shell last reported and what scripts asked for. Requested sizes
// of 0 or below mean no request; a requested orientation of 5 means
// automatic rotation.
struct ScreenState
{
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    // The size scripts are told: the requested one where there is a request, else the view's own.
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t requestedWidth = -1;
    int32_t requestedHeight = -1;
    int32_t currentOrientation = kScreenOrientationUnknown;
    int32_t requestedOrientation = kScreenOrientationUnknown;
};

ScreenState s_Screen;

bool IsPortrait(int32_t orientation)
{
    return orientation == kPortrait || orientation == kPortraitUpsideDown;
}

bool IsLandscape(int32_t orientation)
{
    return orientation == kLandscapeLeft || orientation == kLandscapeRight;
}

// Gives the requested resolution the aspect of the orientation.
void MatchRequestToOrientation(int32_t orientation)
{
    // References into the record, so the swap below changes the stored request itself.
    int32_t& w = s_Screen.requestedWidth;
    int32_t& h = s_Screen.requestedHeight;
    if (w < 1 || h < 1)
        return;
    // A request of 1920 x 1080 shown in portrait becomes 1080 x 1920. A square request, or an
    // orientation that is neither portrait nor landscape, is left alone.
    if ((IsPortrait(orientation) && h < w) || (IsLandscape(orientation) && w < h))
        std::swap(w, h);
}

void MatchRequestToShownOrientation()
{
    // A fixed orientation counts from the moment it is requested, before the shell has turned to
    // it. Under automatic rotation only the shown one can decide.
    const int32_t requested = s_Screen.requestedOrientation;
    MatchRequestToOrientation(requested == kAutoRotation ? s_Screen.currentOrientation : requested);
}

ScreenManager* CreateIPhoneScreenManager()
{
    return TAVIX_NEW(ScreenManagerIPhone, kMemManager)();
}

} // namespace

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate)
{
    // The base class receives the size exactly as asked; only the copy in the record is turned.
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    s_Screen.requestedWidth = width;
    s_Screen.requestedHeight = height;
    MatchRequestToShownOrientation();
}

ScreenResolution ScreenManagerIPhone::GetCurrentResolution() const
{
    ScreenResolution resolution;
    resolution.width = s_Screen.screenWidth;
    resolution.height = s_Screen.screenHeight;
    resolution.refreshRate = kRefreshRate;
    return resolution;
}

int32_t ScreenManagerIPhone::GetScreenTimeout() const
{
    return IsIdleTimerEnabled() ? kSleepTimeout : -1;
}

void ScreenManagerIPhone::SetScreenTimeout(int32_t timeout)
{
    SetIdleTimerEnabled(timeout != -1);
}

int32_t ScreenManagerIPhone::GetWidth() const { return s_Screen.screenWidth; }
int32_t ScreenManagerIPhone::GetHeight() const { return s_Screen.screenHeight; }
float ScreenManagerIPhone::GetDPI() const { return TavixGetDeviceDPI(); }

void ScreenManagerIPhone::RequestOrientation(int32_t orientation)
{
    ScreenManager::RequestOrientation(orientation);
    s_Screen.requestedOrientation = orientation;
    MatchRequestToShownOrientation();
}

int32_t ScreenManagerIPhone::GetScreenOrientation() const
{
    return s_Screen.currentOrientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    PrintConsoleMessage("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

int32_t TavixUpdateScreenSize(int32_t width, int32_t height, int32_t orientation)
{
    s_Screen.surfaceWidth = width;
    s_Screen.surfaceHeight = height;
    // Stored before the check for an unknown orientation, so that such a report still replaces the
    // old orientation while the screen size and the requests stay as they were.
    s_Screen.currentOrientation = orientation;
    if (orientation == kScreenOrientationUnknown)
        return kScreenOrientationUnknown;

    // The view's shape wins over what it reports. The two corrections are
    // not each other's inverse (1 becomes 3 on a landscape shape, but 3
    // becomes 2 on a portrait one).
    if (height < width && IsPortrait(orientation))
        orientation = orientation == kPortrait ? kLandscapeLeft : kLandscapeRight;
    else if (width < height && IsLandscape(orientation))
        orientation = orientation == kLandscapeLeft ? kPortraitUpsideDown : kPortrait;

    // Replaces the raw value stored above with the corrected one. A 1024 x 768 view that reports
    // portrait is recorded as landscape left; a square view keeps what it reported.
    s_Screen.currentOrientation = orientation;
    // Has to run before the screen size is worked out below, which copies the turned request.
    MatchRequestToOrientation(orientation);
    // A fixed request gives way to what the view really shows, so the shell is next asked for that
    // same orientation. Automatic rotation stays in force.
    if (s_Screen.requestedOrientation != kAutoRotation)
        s_Screen.requestedOrientation = orientation;
    // Width and height are chosen separately. With a request of 1280 x 720 on a 2048 x 1536
    // landscape view the screen is 1280 x 720; with the initial -1 it is 2048 x 1536.
    s_Screen.screenWidth = s_Screen.requestedWidth > 0 ? s_Screen.requestedWidth : width;
    s_Screen.screenHeight = s_Screen.requestedHeight > 0 ? s_Screen.requestedHeight : height;
    return orientation;
}

void TavixGetRenderingResolution(int32_t* width, int32_t* height)
{
    // Either pointer may be null when the caller wants one side only. Without a request or a
    // report so far, the answer is 0.
    if (width != nullptr)
        *width = s_Screen.requestedWidth > 0 ? s_Screen.requestedWidth : s_Screen.screenWidth;
    if (height != nullptr)
        *height = s_Screen.requestedHeight > 0 ? s_Screen.requestedHeight : s_Screen.screenHeight;
}

bool TavixIsOrientationEnabled(int32_t orientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // Before a manager exists no orientation counts as enabled.
    return screen != nullptr && screen->IsOrientationEnabled(orientation);
}

int32_t TavixGetRequestedOrientation()
{
    return s_Screen.requestedOrientation == kAutoRotation ? s_Screen.currentOrientation : s_Screen.requestedOrientation;
}

bool TavixIsAutorotationRequested()
{
    return s_Screen.requestedOrientation == kAutoRotation;
}

void TavixOnOrientationChange()
{
    if (Seam<PlayerGfxDeviceHooks>().orientationChanged != nullptr)
        Seam<PlayerGfxDeviceHooks>().orientationChanged();
}

void TavixSetScreenSize(int32_t width, int32_t height)
{
    // Overrides the screen size without touching the request: scripts read this size until the
    // next TavixUpdateScreenSize, while TavixGetRenderingResolution still prefers a request. It is
    // stored before the cameras are reset, so the record already holds the new size by then.
    s_Screen.screenWidth = width;
    s_Screen.screenHeight = height;
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->ResetCameraAspects();
}

void InstallIPhoneScreenManager()
{
    InstallScreenManagerEntries(&CreateIPhoneScreenManager);
    // The interface follows the device into an orientation enabled anew.
    ScreenManagerSeams& seams = Seam<ScreenManagerSeams>();
    // A handler that is already installed is kept.
    if (seams.enabledOrientationsChanged == nullptr)
        seams.enabledOrientationsChanged = &TavixAttemptRotationToDeviceOrientation;
}

void UninstallIPhoneScreenManager()
{
    UninstallScreenManagerEntries();
    ScreenManagerSeams& seams = Seam<ScreenManagerSeams>();
    // Removes only the handler set by the install, never one that somebody else put there.
    if (seams.enabledOrientationsChanged == &TavixAttemptRotationToDeviceOrientation)
        seams.enabledOrientationsChanged = nullptr;
}

void ResetScreenState()
{
    s_Screen = ScreenState();
}
