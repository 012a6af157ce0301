/*
 * Provides a screen manager without a real display: size and DPI are stored numbers, and a
 * resolution change just replaces the size and the fullscreen flag. The constructor copies the
 * defaults, so SetHeadlessScreen affects managers made afterwards, while SetScreenSize changes an
 * existing one.
 */
#include "Classes/Tavix/ScreenManagerHeadless.h"
#include "Classes/Tavix/ScreenManagerEntries.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PlatformQueries.h"

namespace
{
int32_t s_DefaultWidth = 1024;
int32_t s_DefaultHeight = 768;
float s_DefaultDPI = 96.0f;

ScreenManager* CreateHeadlessScreenManager()
{
    return TAVIX_NEW(ScreenManagerHeadless, kMemManager)();
}
} // namespace

ScreenManagerHeadless::ScreenManagerHeadless()
    : m_Width(s_DefaultWidth), m_Height(s_DefaultHeight), m_DPI(s_DefaultDPI)
{
    // The host's screen is all the application has.
    SetIsFullscreenFlag(true);
}

void ScreenManagerHeadless::SetScreenSize(int32_t width, int32_t height)
{
    // One bad side rejects the whole change: 800 by 0 keeps both old values.
    if (width <= 0 || height <= 0)
        return;
    m_Width = width;
    m_Height = height;
}

bool ScreenManagerHeadless::SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t)
{
    SetScreenSize(width, height);
    SetIsFullscreenFlag(fullscreen);
    return true;
}

ScreenResolution ScreenManagerHeadless::GetCurrentResolution() const
{
    ScreenResolution resolution;
    resolution.width = m_Width;
    resolution.height = m_Height;
    resolution.refreshRate = kRefreshRate;
    return resolution;
}

int32_t ScreenManagerHeadless::GetScreenTimeout() const
{
    return IsIdleTimerEnabled() ? kSleepTimeout : -1;
}

void ScreenManagerHeadless::SetScreenTimeout(int32_t timeout)
{
    // Only -1 is told apart; other values are not stored. After a timeout of 30, the getter gives
    // kSleepTimeout while the idle timer is on.
    SetIdleTimerEnabled(timeout != -1);
}

int32_t ScreenManagerHeadless::GetScreenOrientation() const
{
    // Derived from the shape: 1024 by 768 is landscape, while a square screen counts as portrait.
    return m_Width > m_Height ? kLandscapeLeft : kPortrait;
}

void ScreenManagerHeadless::SetScreenOrientation(int32_t)
{
    PrintConsoleMessage("DO NOT CALL ScreenManagerHeadless::SetScreenOrientation\n");
}

void SetHeadlessScreen(int32_t width, int32_t height, float dpi)
{
    if (width > 0 && height > 0)
    {
        s_DefaultWidth = width;
        s_DefaultHeight = height;
    }
    s_DefaultDPI = dpi;
}

void InstallHeadlessScreenManager()
{
    InstallScreenManagerEntries(&CreateHeadlessScreenManager);
}

void UninstallHeadlessScreenManager()
{
    UninstallScreenManagerEntries();
}
