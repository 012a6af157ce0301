/*
 * Implements the platform-independent half of the screen manager and owns the single global
 * instance. Resolution requests are only stored, and ApplyRequestedResolution later merges them
 * with the current state and hands them to the virtual SetResolutionImmediate. Cursor, focus and
 * orientation changes go through virtual setters in the same way, so a platform subclass can act
 * on them. The factory must be installed before InitScreenManager runs.
 */
#include "Runtime/ScreenManager/ScreenManager.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
ScreenManager* s_ScreenManager = nullptr;
ScreenManagerFactory s_Factory = nullptr;
} // namespace

// -1 marks a request field as empty; 0 would count as a real request.
ScreenManager::ScreenManager()
    : m_RequestedWidth(-1), m_RequestedHeight(-1), m_RequestedFullscreen(-1), m_RequestedRefreshRate(-1),
      m_HasFocus(true), m_CursorInside(false), m_IsFullscreen(false), m_EnabledOrientations(0),
      m_ScreenOrientation(kPortrait), m_RequestedOrientation(kScreenOrientationUnknown)
{
}

ScreenManager::~ScreenManager()
{
    // Destroys by instance ID rather than through the cached pointer, since the engine's object
    // clean-up may have destroyed the texture already.
    const ScreenManagerSeams& seams = Seam<ScreenManagerSeams>();
    if (m_LowerResBlitTextureID != 0 && seams.destroyLowerResBlitTexture != nullptr)
        seams.destroyLowerResBlitTexture(m_LowerResBlitTextureID);
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    const ScreenManagerSeams& seams = Seam<ScreenManagerSeams>();
    // A null result is not remembered as a failure: the next call tries to create the texture
    // again.
    if (m_LowerResBlitTexture == nullptr && seams.createLowerResBlitTexture != nullptr)
        m_LowerResBlitTexture = seams.createLowerResBlitTexture(&m_LowerResBlitTextureID);
    return m_LowerResBlitTexture;
}

void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::ApplyRequestedResolution()
{
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullscreen == -1 && m_RequestedRefreshRate == -1)
        return false;
    // With 1920x1080 windowed as the current state, a request of (1280, -1, -1, -1) becomes
    // 1280x1080, windowed, at the current refresh rate.
    const int32_t width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int32_t height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    const bool fullscreen = m_RequestedFullscreen != -1 ? m_RequestedFullscreen == 1 : GetIsFullscreen();
    const int32_t refreshRate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    SetResolutionImmediate(width, height, fullscreen, refreshRate);
    // The result of SetResolutionImmediate is not consulted, so returning true means a request was
    // pending, not that the platform accepted it.
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullscreen = m_RequestedRefreshRate = -1;
    return true;
}

// The base class changes nothing and reports false; a platform that can resize overrides this.
bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    return false;
}

ScreenResolution ScreenManager::GetCurrentResolution() const
{
    ScreenResolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    resolution.refreshRate = 0;
    return resolution;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInside = inside;
    // A locked cursor (state 1) is kept hidden, whichever way the pointer crossed the window edge.
    SetShowCursor(GetShowCursor() && GetLockCursor() != 1);
}

void ScreenManager::SetIsOrientationEnabled(int32_t maskBit, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= maskBit;
    else
        m_EnabledOrientations &= ~maskBit;
    if (Seam<ScreenManagerSeams>().enabledOrientationsChanged != nullptr)
        Seam<ScreenManagerSeams>().enabledOrientationsChanged();
}

bool ScreenManager::IsOrientationEnabled(int32_t orientation) const
{
    if (orientation < kPortrait || orientation > kLandscapeRight)
        return false;
    // Orientation 3 tests 1 << 2 = 4, the landscape-left bit. The range check above keeps 0 and 5
    // (automatic rotation) out of the shift.
    return (m_EnabledOrientations & (1 << (orientation - 1))) != 0;
}

void ScreenManager::EnableOrientationsFromPlayerSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    // The settings number landscape right as 2 and landscape left as 3, the reverse of the enum
    // order. Each call notifies the shell separately, even when its bit did not change.
    SetIsOrientationEnabled(kAutorotateToPortrait, settings->GetAutoRotationAllowed(0));
    SetIsOrientationEnabled(kAutorotateToPortraitUpsideDown, settings->GetAutoRotationAllowed(1));
    SetIsOrientationEnabled(kAutorotateToLandscapeRight, settings->GetAutoRotationAllowed(2));
    SetIsOrientationEnabled(kAutorotateToLandscapeLeft, settings->GetAutoRotationAllowed(3));
}

void ScreenManager::RequestOrientationFromSetting(int32_t setting)
{
    static const int32_t kOrientations[4] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    if (setting >= 0 && setting < 4)
        RequestOrientation(kOrientations[setting]);
}

void ScreenManager::SetHasFocus(bool focus)
{
    m_HasFocus = focus;
    // Regaining focus does not lock the cursor again.
    if (!focus)
        SetLockCursor(false);
}

void SetScreenManagerFactory(ScreenManagerFactory factory)
{
    s_Factory = factory;
}

void InitScreenManager()
{
    // A repeated call keeps the existing instance.
    if (s_ScreenManager != nullptr)
        return;
    if (s_Factory == nullptr)
    {
        ErrorString("No screen manager for this platform was installed.");
        return;
    }
    s_ScreenManager = s_Factory();
}

void ReleaseScreenManager()
{
    TAVIX_DELETE(s_ScreenManager, kMemManager);
    // Clearing the pointer lets InitScreenManager make a new instance later.
    s_ScreenManager = nullptr;
}

ScreenManager& GetScreenManager()
{
    return *s_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}
