#pragma once
// Displays: one connection per connected screen (the main one and each
// external screen), owning the screen's view and its OpenGL ES display
// surface, and the process-wide manager of connections. An external screen
// is registered when it connects; it gets its view and surface only when
// the engine first asks for its surface (TavixGetDisplaySurface). A screen
// that disconnects first detaches the engine's cameras from its surface.
//
// The GL work goes through the display device (the real OpenGL ES device
// unless a test sets another).
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes/Tavix/GlesHelper.h"

class DeviceServicesGLES;

// A screen as the host sees it: its bounds in points and its scales.
struct HostScreen
{
    float boundsWidth = 0.0f;
    float boundsHeight = 0.0f;
    float scale = 1.0f;
    float nativeScale = 1.0f;  // not a number: 1
    bool isMain = false;
};

struct RenderingSurfaceParams
{
    int32_t sampleCount;
    int32_t renderWidth;   // 0 or less: the screen's
    int32_t renderHeight;
    int32_t srgbFormat;
    int32_t noDepthAndStencil;
    int32_t useTextureCache;
};

// The screen's scale: its native scale (1 when that is not a number).
float ScreenScaleFactor(const HostScreen& screen);

class DisplayConnection
{
public:
    explicit DisplayConnection(HostScreen* screen);
    // Destroys the surface's GL objects and records (through the display
    // device) and the view.
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The main screen's view is the host's window; other screens get a view
    // of their bounds times their scale here. Refused (logged) for the main
    // screen; nothing for a connection that has a view.
    void createView(bool forRendering);
    void createWithView(int32_t pixelWidth, int32_t pixelHeight);
    bool hasView() const { return m_HasView; }

    void initRendering();
    // Through the display device; logged and nothing made without one.
    void recreateSurface(const RenderingSurfaceParams& params);
    // Through the given device, which then owns the surface's GL objects
    // and records (they are destroyed and presented through it).
    void recreateSurface(DeviceServicesGLES& device, const RenderingSurfaceParams& params);
    // Resolves, copies and presents into the screen's layer; true when
    // there was a surface to present.
    bool present();
    void requestRenderingResolution(float width, float height);
    // Destroys the surface's GL objects and records (the main display's
    // framebuffer stops being the device's default target first).
    void destroySurface();
    // Shows or hides the screen's window (an external screen's).
    void shouldShowWindow(bool show);
    bool windowShown() const { return m_Layer.window != nullptr; }

    HostScreen* screen() const { return m_Screen; }
    TavixDisplaySurfaceGLES* surfaceGLES() const { return m_Surface; }
    // The device the surface was made with (null without a surface).
    DeviceServicesGLES* device() const { return m_Surface != nullptr ? m_Device : nullptr; }
    HostLayerGLES& layer() { return m_Layer; }
    int32_t screenWidth() const { return m_ScreenWidth; }
    int32_t screenHeight() const { return m_ScreenHeight; }

private:
    bool m_NeedRecreateSurface = false;
    float m_RequestedWidth = -1.0f;
    float m_RequestedHeight = -1.0f;
    HostScreen* m_Screen;
    bool m_HasView = false;
    HostLayerGLES m_Layer;
    int32_t m_ScreenWidth = 0;
    int32_t m_ScreenHeight = 0;
    TavixDisplaySurfaceGLES* m_Surface = nullptr;
    DeviceServicesGLES* m_Device = nullptr;
};

class DisplayManager
{
public:
    static DisplayManager& Instance();
    // Tests: every connection goes (surfaces included).
    static void Destroy();

    void registerScreen(HostScreen* screen);
    DisplayConnection* display(const HostScreen* screen) const;
    bool displayAvailable(const HostScreen* screen) const { return display(screen) != nullptr; }
    int32_t displayCount() const { return int32_t(m_Connections.size()); }
    DisplayConnection* mainDisplay() const;
    DisplayConnection* displayAt(int32_t index) const;

    // The screen is registered (or goes), then the engine's display list
    // is rebuilt.
    void screenDidConnect(HostScreen* screen);
    void screenDidDisconnect(HostScreen* screen);
    // The engine rebuilds the scripts' list of displays from the screens.
    void updateDisplayListInTavix();
    void startFrameRendering() {}
    void endFrameRendering() {}
    // Presents every display that has a surface; how many did.
    int32_t present();
    // The device is going: every display's surface made with it goes first.
    void destroySurfacesOf(DeviceServicesGLES& device);

private:
    std::vector<std::unique_ptr<DisplayConnection>> m_Connections;  // connection order, main first
};

// The device the displays' GL work goes through (null: the real OpenGL ES
// device).
void SetDisplayDeviceGLES(DeviceServicesGLES* device);
DeviceServicesGLES* GetDisplayDeviceGLES();

int32_t TavixGetDisplayCount();
bool TavixIsDisplayAvailable(const HostScreen* screen);
// Prepares the screen's surface and writes its rendering size; a screen
// without connection leaves both unchanged.
void TavixGetDisplaySurface(const HostScreen* screen, int32_t* width, int32_t* height);
void PrepareDisplaySurface(DisplayConnection& connection);

// The host's main screen (the window, or the device profile's headless
// screen), registered with its view at the pixel size; a registered main
// screen takes the new size.
void RegisterHostMainScreen(int32_t width, int32_t height);

// External screens 1-7 of the input file (HostOptions.h) connect with their
// bounds in points and scale (a screen connected again is registered anew)
// and disconnect; others are refused, logged. The screen's host object
// (null outside 1-7).
void HostConnectExternalScreen(int32_t screen, float width, float height, float scale);
void HostDisconnectExternalScreen(int32_t screen);
HostScreen* HostGetExternalScreen(int32_t screen);

// Fills the player loop's display count, the display table's entries and
// the size of a display a camera targets and the engine's view of the
// screens (ShellDisplaySeams: the connections in order, main first); entries
// already set are kept.
void InstallDisplayManager();
