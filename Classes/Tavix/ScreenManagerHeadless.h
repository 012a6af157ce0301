#pragma once
// The screen manager of the headless Linux host: a screen without a display,
// whose size and DPI the host sets (1024 x 768 at 96 DPI unless told
// otherwise). A resolution request resizes it at the next frame, as a
// window would; its refresh rate is 60. Orientation comes from its shape
// (landscape left when wider than tall, else portrait) and cannot be forced.
//
// InstallHeadlessScreenManager makes it the platform's screen manager and
// fills the engine's screen-manager entries: creation and release at
// start-up and clean-up, the cursor reset at quit, and the player loop's
// pending-resolution step, screen size and mouse-in-window notice.
//
// Main thread only.

#include "Runtime/ScreenManager/ScreenManager.h"

class ScreenManagerHeadless : public ScreenManager
{
public:
    enum { kRefreshRate = 60, kSleepTimeout = 15 };

    ScreenManagerHeadless();

    // The host's screen: size in pixels (ignored unless both are above 0)
    // and dots per inch.
    void SetScreenSize(int32_t width, int32_t height);
    void SetDPI(float dpi) { m_DPI = dpi; }

    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate) override;
    ScreenResolution GetCurrentResolution() const override;
    int32_t GetWidth() const override { return m_Width; }
    int32_t GetHeight() const override { return m_Height; }
    float GetDPI() const override { return m_DPI; }
    // 15 while the idle timer runs, -1 when it is off (set with -1): the
    // platform's idle timer (PlatformQueries.h).
    int32_t GetScreenTimeout() const override;
    void SetScreenTimeout(int32_t timeout) override;
    int32_t GetScreenOrientation() const override;
    // The host decides the orientation: logged and ignored.
    void SetScreenOrientation(int32_t orientation) override;

private:
    int32_t m_Width;
    int32_t m_Height;
    float m_DPI;
};

// The default screen of the headless host.
void SetHeadlessScreen(int32_t width, int32_t height, float dpi);
void InstallHeadlessScreenManager();
void UninstallHeadlessScreenManager();
