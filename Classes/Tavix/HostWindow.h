#pragma once
// The host's windows. Headless, presenting a frame only counts it and keeps
// the screen renderbuffers for read-back. Given a display (DISPLAY or
// WAYLAND_DISPLAY set), the host opens an SDL2 window at the main screen's
// size, and external screens get windows of their own when the engine first
// asks for their surface; each present copies the display's screen
// renderbuffer (read back from GL) into its window. The engine renders on
// its own EGL context either way: windows are only where frames are shown.
//
// Its events are the run loop's input: HostWindowPumpEvents hands quit and
// focus changes to the caller as life-cycle events; a resize by the user
// goes to the application controller (the game's view follows it).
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

// The main window (null when none is open).
void* GetHostMainWindow();
// Draws an image (RGBA, top row first) scaled over the whole main window
// (the splash before the first frame); nothing without a window.
void DrawHostWindowImage(const uint8_t* rgba, int32_t width, int32_t height);
// Gives the main window the size in pixels (the game's view turned or
// resized); nothing without a window.
void ResizeHostMainWindow(int32_t width, int32_t height);
// An external screen's window of the pixel size (null, logged, when SDL
// cannot make one), shown or hidden, closed.
void* OpenHostScreenWindow(int32_t width, int32_t height);
void ShowHostScreenWindow(void* window, bool show);
void CloseHostScreenWindow(void* window);

// Presents the frame on every display with a surface (DisplayManager.h) and
// counts it; a frame no display presented (no graphics yet) still tells
// the render plug-ins it is resolved. Frames copied into the main window
// so far.
void PresentHostDisplays();
uint32_t GetHostWindowFrameCount();

struct TavixDisplaySurfaceGLES;
class DeviceServicesGLES;
// The display's screen renderbuffer into its layer's window when the layer
// has a shown one (the present of the display's surface).
void PresentHostLayer(DeviceServicesGLES& device, TavixDisplaySurfaceGLES& surface);
