#include "Classes/Tavix/HostWindow.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/DisplaySurfaceGLES.h"
#include "Classes/Tavix/HostInput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
SDL_Window* s_Window = nullptr;
uint32_t s_WindowFrames = 0;
// The read-back frame, kept between presents so that a steady display size
// reads into the same block.
ScreenshotImage s_Frame;

void CopyFrameIntoWindow()
{
    if (!TavixGrabMainDisplayGLES(1, s_Frame) || s_Frame.width <= 0 || s_Frame.height <= 0)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(s_Window);
    if (target == nullptr)
        return;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(s_Frame.rgba.data(), s_Frame.width, s_Frame.height, 32,
                                                            s_Frame.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (frame == nullptr)
        return;
    SDL_BlitScaled(frame, nullptr, target, nullptr);
    SDL_FreeSurface(frame);
    if (SDL_UpdateWindowSurface(s_Window) == 0)
        ++s_WindowFrames;
}
}

bool HostHasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

bool OpenHostWindow(const char* title, int32_t width, int32_t height)
{
    if (s_Window != nullptr)
        return true;
    // The engine's EGL context is current on this thread; SDL's X11 driver
    // must go through EGL too, or it leaves the thread's EGL state in a form
    // in which eglGetCurrentContext no longer finds the engine's context.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // The mouse is a finger here (the game is played with touches), and
    // fingers make no second, synthetic mouse.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        ErrorString(FormatString("The host window cannot open: %s", SDL_GetError()));
        return false;
    }
    s_Window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
    if (s_Window == nullptr)
    {
        ErrorString(FormatString("The host window cannot open: %s", SDL_GetError()));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    s_WindowFrames = 0;
    return true;
}

void CloseHostWindow()
{
    if (s_Window == nullptr)
        return;
    SDL_DestroyWindow(s_Window);
    s_Window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s_Frame = ScreenshotImage();
}

bool IsHostWindowOpen()
{
    return s_Window != nullptr;
}

HostWindowEvent HostWindowPumpEvents(int32_t timeoutMs)
{
    if (s_Window == nullptr)
        return kHostWindowNoEvent;
    SDL_Event event;
    int32_t wait = timeoutMs;
    while (wait > 0 ? SDL_WaitEventTimeout(&event, wait) : SDL_PollEvent(&event))
    {
        wait = 0;
        if (event.type == SDL_QUIT)
            return kHostWindowQuit;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            return kHostWindowFocusLost;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            return kHostWindowFocusGained;
        HandleHostWindowInputEvent(&event);
    }
    return kHostWindowNoEvent;
}

void PresentHostDisplays()
{
    CountHostPresentedFrame();
    if (s_Window != nullptr)
        CopyFrameIntoWindow();
}

uint32_t GetHostWindowFrameCount()
{
    return s_WindowFrames;
}
