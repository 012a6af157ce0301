#include "Classes/Tavix/HostWindow.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/DisplaySurfaceGLES.h"
#include "Classes/Tavix/HostInput.h"
#include "Classes/Tavix/HostMovieLayers.h"
#include "Classes/Tavix/RenderPluginDelegate.h"
#include "Classes/TavixAppController.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
SDL_Window* s_Window = nullptr;
uint32_t s_WindowFrames = 0;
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
    // A window surface backed by a renderer of SDL's own would make SDL's GL
    // context current behind the engine's back (the engine's next calls
    // would go to it): frames go to the window by the system's own image
    // copy.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The mouse is a finger here (the game is played with touches), and
    // fingers make no second, synthetic mouse.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        ErrorString(FormatString("The host window cannot open: %s", SDL_GetError()));
        return false;
    }
    s_Window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                SDL_WINDOW_RESIZABLE);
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
    // External screens' windows go with the video subsystem.
    DisplayManager::Destroy();
    SDL_DestroyWindow(s_Window);
    s_Window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_RESIZED &&
            event.window.windowID == SDL_GetWindowID(s_Window))
        {
            if (TavixAppController* controller = GetAppController())
                controller->windowDidResize(event.window.data1, event.window.data2);
            continue;
        }
        HandleHostWindowInputEvent(&event);
    }
    return kHostWindowNoEvent;
}

void* GetHostMainWindow()
{
    return s_Window;
}

void DrawHostWindowImage(const uint8_t* rgba, int32_t width, int32_t height)
{
    if (s_Window == nullptr || rgba == nullptr || width <= 0 || height <= 0)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(s_Window);
    if (target == nullptr)
        return;
    // The pixels are only read: SDL takes a mutable pointer for any surface.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_ABGR8888);
    if (image == nullptr)
        return;
    SDL_BlitScaled(image, nullptr, target, nullptr);
    SDL_FreeSurface(image);
    SDL_UpdateWindowSurface(s_Window);
}

void ResizeHostMainWindow(int32_t width, int32_t height)
{
    if (s_Window == nullptr || width <= 0 || height <= 0)
        return;
    int32_t shownWidth = 0, shownHeight = 0;
    SDL_GetWindowSize(s_Window, &shownWidth, &shownHeight);
    if (shownWidth != width || shownHeight != height)
        SDL_SetWindowSize(s_Window, width, height);
}

void* OpenHostScreenWindow(int32_t width, int32_t height)
{
    SDL_Window* window = SDL_CreateWindow("Tavix Arcade (external screen)", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_HIDDEN);
    if (window == nullptr)
        ErrorString(FormatString("The external screen's window cannot open: %s", SDL_GetError()));
    return window;
}

void ShowHostScreenWindow(void* window, bool show)
{
    if (show)
        SDL_ShowWindow(static_cast<SDL_Window*>(window));
    else
        SDL_HideWindow(static_cast<SDL_Window*>(window));
}

void CloseHostScreenWindow(void* window)
{
    if (window != nullptr)
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

void PresentHostLayer(DeviceServicesGLES& device, TavixDisplaySurfaceGLES& surface)
{
    HostLayerGLES* layer = surface.layer;
    if (layer == nullptr || layer->window == nullptr || !layer->shown)
        return;
    const int32_t width = int32_t(surface.screenWidth);
    const int32_t height = int32_t(surface.screenHeight);
    if (!ReadDisplayFramebufferGLES(device, surface.screenFramebuffer, width, height, layer->frame))
        return;
    SDL_Window* window = static_cast<SDL_Window*>(layer->window);
    // Full-screen movies lie over the game's view in the main window.
    if (window == s_Window)
        ComposeHostMovieLayers(layer->frame.data(), width, height);
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr)
        return;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(layer->frame.data(), width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_ABGR8888);
    if (frame == nullptr)
        return;
    SDL_BlitScaled(frame, nullptr, target, nullptr);
    SDL_FreeSurface(frame);
    if (SDL_UpdateWindowSurface(window) == 0 && window == s_Window)
        ++s_WindowFrames;
}

void PresentHostDisplays()
{
    CountHostPresentedFrame();
    if (DisplayManager::Instance().present() == 0)
        TavixSendFrameResolved();
}

uint32_t GetHostWindowFrameCount()
{
    return s_WindowFrames;
}
