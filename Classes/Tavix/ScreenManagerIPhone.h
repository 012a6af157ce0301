#pragma once
// The screen manager of the device host. The real screen belongs to the
// shell: it reports the main view's size and orientation
// (TavixUpdateScreenSize) into one screen state record, and reads the
// scripts' requests back from it once per frame (rendering resolution,
// orientation). The manager answers scripts from that record.
//
// A requested resolution keeps the aspect of the orientation it is shown
// in: a landscape request made in portrait is turned a quarter, so the
// surface the shell builds from it fills the view.
//
// Main thread only.

#include "Runtime/ScreenManager/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    enum { kRefreshRate = 60, kSleepTimeout = 15 };

    void RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate) override;
    bool GetIsFullscreen() const override { return true; }
    ScreenResolution GetCurrentResolution() const override;
    // 15 while the idle timer runs, -1 when it is off; only -1 turns it off.
    int32_t GetScreenTimeout() const override;
    void SetScreenTimeout(int32_t timeout) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override;
    // The shell decides the orientation: logged and ignored.
    void SetScreenOrientation(int32_t orientation) override;
};

// The shell's view of the screen (engine entries, main thread).
// Records the main view's size in pixels and its content orientation and
// returns the orientation corrected to the view's shape (0 when none was
// reported, leaving the reported screen as it was).
int32_t TavixUpdateScreenSize(int32_t width, int32_t height, int32_t orientation);
// The size the shell renders at: the scripts' request where they made one.
void TavixGetRenderingResolution(int32_t* width, int32_t* height);
// Whether automatic rotation may use orientation 1-4.
bool TavixIsOrientationEnabled(int32_t orientation);
// The orientation the shell should show: the current one while scripts ask
// for automatic rotation.
int32_t TavixGetRequestedOrientation();
bool TavixIsAutorotationRequested();
// The interface is about to rotate: the graphics device is told (the shell
// calls it only once the engine runs).
void TavixOnOrientationChange();
// The reported screen size; cameras that follow the screen take its aspect.
void TavixSetScreenSize(int32_t width, int32_t height);

// Installs the manager as the platform's screen manager and fills the
// engine's start-up and player-loop screen entries; the uninstall empties
// them.
void InstallIPhoneScreenManager();
void UninstallIPhoneScreenManager();
// Back to the state a process starts with (the host's tests share one).
void ResetScreenState();
