#pragma once
// The host's displays. Headless, presenting a frame only counts it. Given a
// display (DISPLAY or WAYLAND_DISPLAY set), the host opens an SDL2 window
// at the screen's size; each present copies the engine's display
// framebuffer (read back from GL) into the window. The engine renders on
// its own EGL context either way: the window is only where frames are shown.
//
// Its events are the run loop's input: HostWindowPumpEvents hands quit and
// focus changes to the caller as life-cycle events.
//
// Main thread only.

#include <cstdint>

// Whether the environment names a display a window could open on.
bool HostHasDisplay();

// Opens the window (title, size); false, logged, when SDL cannot.
bool OpenHostWindow(const char* title, int32_t width, int32_t height);
void CloseHostWindow();
bool IsHostWindowOpen();

enum HostWindowEvent : int32_t
{
    kHostWindowNoEvent = 0,
    kHostWindowQuit,
    kHostWindowFocusLost,
    kHostWindowFocusGained,
};
// Handles pending window events without waiting (timeoutMs 0) or waiting up
// to timeoutMs for one; answers the first life-cycle event met (the rest
// stay queued), else kHostWindowNoEvent.
HostWindowEvent HostWindowPumpEvents(int32_t timeoutMs);

// Presents the frame on every display: counts it, and copies it into the
// window when one is open. Frames copied into the window so far.
void PresentHostDisplays();
uint32_t GetHostWindowFrameCount();
