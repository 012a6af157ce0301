#pragma once
// ScreenManager: the engine's view of the screen. It holds what every
// platform shares (pending resolution request, focus, cursor flags,
// orientation and the orientations automatic rotation may use), defers
// resolution requests to the next frame (ApplyRequestedResolution) and gives
// every operation a default. A platform subclass answers the size, DPI and
// the rest; one global instance is made by InitScreenManager through the
// factory the platform installs.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Seam.h"

// Screen orientations; 5 is only ever requested (automatic rotation).
enum ScreenOrientation : int32_t
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Bits of the enabled-orientations mask: bit (1 << (o - 1)) for orientation o.
enum EnabledOrientation : int32_t
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

struct ScreenResolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};
typedef std::vector<ScreenResolution, StlAllocator<ScreenResolution, kMemManager>> ScreenResolutionList;

class LowerResBlitTexture;

class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // ---- Resolution ----
    // Stores the request; -1 leaves a value as it is. Full screen is 1 only
    // when it is 1: any other requested value means windowed.
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate);
    // Applies a pending request (values not requested come from the current
    // state) through SetResolutionImmediate and forgets it; false when none
    // was pending. Once per frame from the player loop.
    virtual bool ApplyRequestedResolution();
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate);
    // Before rendering, each frame.
    virtual void OnRenderStep() {}
    virtual ScreenResolutionList GetResolutions() const { return ScreenResolutionList(); }
    virtual ScreenResolution GetCurrentResolutionOfDisplay() const { return GetCurrentResolution(); }
    // {width, height, 0} here.
    virtual ScreenResolution GetCurrentResolution() const;

    // ---- Cursor ----
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    // 1 when locked (the immediate-mode GUI then reports the mouse far away).
    virtual int32_t GetLockCursor() const { return 0; }
    virtual void SetLockCursor(bool) {}
    virtual bool GetAllowCursorLock() const { return true; }
    virtual void SetAllowCursorLock(bool) {}
    // Sleep timeout in seconds; -1: the screen never sleeps.
    virtual int32_t GetScreenTimeout() const { return -1; }
    virtual void SetScreenTimeout(int32_t) {}
    // Whether the cursor settings are applied to the system cursor.
    virtual bool GetCursorStateApplied() const { return true; }
    virtual void SetCursorStateApplied(bool) {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInside; }
    // Stores the flag, then re-applies the cursor's visibility.
    virtual void SetCursorInsideWindow(bool inside);

    // ---- Screen ----
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual float GetDPI() const { return 0.0f; }
    virtual bool GetIsFullscreen() const { return m_IsFullscreen; }
    virtual bool IsStereoscopic() const { return false; }

    // ---- Orientation ----
    virtual void RequestOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    virtual int32_t GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    // Sets or clears one EnabledOrientation bit, then tells the application
    // shell (ScreenManagerSeams).
    virtual void SetIsOrientationEnabled(int32_t maskBit, bool enabled);

    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }
    int32_t GetEnabledOrientations() const { return m_EnabledOrientations; }
    // Whether automatic rotation may use orientation 1-4.
    bool IsOrientationEnabled(int32_t orientation) const;
    // The four autorotation flags of the player settings (none without them).
    void EnableOrientationsFromPlayerSettings();
    // Default-orientation setting 0-3 requests orientation 1, 2, 4, 3;
    // other values request nothing.
    void RequestOrientationFromSetting(int32_t setting);

    // ---- Focus ----
    bool GetHasFocus() const { return m_HasFocus; }
    // Losing focus unlocks the cursor.
    void SetHasFocus(bool focus);

    // The pending request (-1 where nothing was requested).
    int32_t GetRequestedWidth() const { return m_RequestedWidth; }
    int32_t GetRequestedHeight() const { return m_RequestedHeight; }
    int32_t GetRequestedFullscreen() const { return m_RequestedFullscreen; }
    int32_t GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }

    // ---- Final copy to a display ----
    // The texture that stands for the engine's image when it is copied to a
    // display, made on first use by the texture code (ScreenManagerSeams);
    // null while that entry is empty. The engine's object clean-up destroys
    // it; the manager destroys it when it is still alive then.
    LowerResBlitTexture* GetLowerResBlitTexture();

protected:
    void SetIsFullscreenFlag(bool fullscreen) { m_IsFullscreen = fullscreen; }

private:
    int32_t m_RequestedWidth;
    int32_t m_RequestedHeight;
    int32_t m_RequestedFullscreen;
    int32_t m_RequestedRefreshRate;
    bool m_HasFocus;
    bool m_CursorInside;
    bool m_IsFullscreen;
    int32_t m_EnabledOrientations;
    int32_t m_ScreenOrientation;
    int32_t m_RequestedOrientation;
    LowerResBlitTexture* m_LowerResBlitTexture = nullptr;
    int32_t m_LowerResBlitTextureID = 0;
};

// The platform's screen manager, made under kMemManager (ReleaseScreenManager
// frees it under that label).
typedef ScreenManager* (*ScreenManagerFactory)();
void SetScreenManagerFactory(ScreenManagerFactory factory);

// Makes the global instance with the installed factory (an error without
// one); destroys it and clears it.
void InitScreenManager();
void ReleaseScreenManager();
// The global instance; null before InitScreenManager (the reference form
// must not be used then).
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();

TAVIX_SEAMS(ScreenManagerSeams,
    // The application shell re-reads the allowed orientations when they change.
    void (*enabledOrientationsChanged)();
    // The texture code makes the lower-resolution blit texture (instance ID
    // out), and destroys it by instance ID when it is still alive.
    LowerResBlitTexture* (*createLowerResBlitTexture)(int32_t* instanceID);
    void (*destroyLowerResBlitTexture)(int32_t instanceID);
)
