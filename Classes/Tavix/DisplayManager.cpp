/*
 * Tracks the host's screens and keeps, for each, a connection with its layer, window and OpenGL ES
 * surface. A screen is registered first, gets a view that fixes its pixel size, and then a surface
 * through recreateSurface, which rebuilds buffers according to what changed. Presenting walks the
 * connections that have a surface and applies a requested resolution once the frame is out.
 * Screens are held by raw pointer and serve as keys, so a HostScreen must outlive its connection.
 * When a screen disconnects or is registered again, cameras are detached before the old connection
 * goes.
 */
#include "Classes/Tavix/DisplayManager.h"

#include <cmath>

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/EngineEntries.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/HostWindow.h"
#include "Classes/Tavix/RenderSurfaceEntries.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTargetsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/PlayerSettingsEntries.h"
#include "Runtime/Player/ShellEvents.h"
#include "Runtime/Utilities/PlatformQueries.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
DeviceServicesGLES* s_DisplayDevice = nullptr;
std::unique_ptr<DisplayManager> s_Manager;
HostScreen s_HostMainScreen;

// Cameras rendering into the connection's surface go back to the back
// buffer before it goes.
void DetachCameras(DisplayConnection& connection)
{
    // recreateSurface sets the device only once the surface exists, and destroySurface clears
    // both, so a device here means there are buffers to detach from. A connection that never had a
    // surface is skipped.
    if (DeviceServicesGLES* device = connection.device())
        TavixDisplaySurfaceGone(*device, connection.surfaceGLES()->engineColorBuffer,
                                connection.surfaceGLES()->engineDepthBuffer);
}

// The input file's external screens; screen 0 is the main one.
HostScreen s_ExternalScreens[8];

// The framebuffer the engine renders into.
GLuint EngineFramebuffer(const TavixDisplaySurfaceGLES& s)
{
    // The first buffer that exists wins: the multisampled one, then the separate render target,
    // then the screen itself. With multisampled 0, target 5 and screen 3 the answer is 5.
    return s.msaaFramebuffer != 0 ? s.msaaFramebuffer : s.targetFramebuffer != 0 ? s.targetFramebuffer : s.screenFramebuffer;
}
}

void SetDisplayDeviceGLES(DeviceServicesGLES* device) { s_DisplayDevice = device; }

DeviceServicesGLES* GetDisplayDeviceGLES()
{
    if (s_DisplayDevice != nullptr)
        return s_DisplayDevice;
    return GetRealGfxDeviceGLES();
}

float ScreenScaleFactor(const HostScreen& screen)
{
    // A NaN would spread into the pixel sizes, and converting it to an integer is undefined; a
    // factor of 1 keeps the size in points.
    return std::isnan(screen.nativeScale) ? 1.0f : screen.nativeScale;
}

DisplayConnection::DisplayConnection(HostScreen* screen) : m_Screen(screen)
{
    // Pixels from points: 1024 x 768 at scale 2 gives 2048 x 1536, with fractions cut off.
    // createWithView replaces these values.
    m_ScreenWidth = int32_t(screen->boundsWidth * screen->scale);
    m_ScreenHeight = int32_t(screen->boundsHeight * screen->scale);
}

DisplayConnection::~DisplayConnection()
{
    // The surface holds a pointer to m_Layer, so it goes first, while the layer is still whole.
    destroySurface();
    // The main window is not this connection's to close; RegisterHostMainScreen only lent it.
    if (m_Layer.window != nullptr && m_Layer.window != GetHostMainWindow())
        CloseHostScreenWindow(m_Layer.window);
    m_Layer.window = nullptr;
}

void DisplayConnection::destroySurface()
{
    if (m_Surface == nullptr)
        return;
    if (m_Device != nullptr)
    {
        // The render targets forget the framebuffers before they go; the
        // main display stops being the default target.
        RenderTargetsGLES& targets = m_Device->GetTargets();
        const GLuint engine = EngineFramebuffer(*m_Surface);
        const bool wasDefault = engine != 0 && targets.GetDefaultFramebuffer() == engine;
        for (GLuint framebuffer : {m_Surface->screenFramebuffer, m_Surface->targetFramebuffer, m_Surface->msaaFramebuffer})
            if (framebuffer != 0)
                targets.UnregisterFramebuffer(framebuffer);
        // Without this the engine's default target would still name a framebuffer that is about to
        // be deleted. It gets a plain back buffer on framebuffer 0 instead.
        if (wasDefault)
        {
            RenderSurfaceGLES color = {};
            color.colorSurface = 1;
            color.backBuffer = 1;
            RenderSurfaceGLES depth = {};
            depth.backBuffer = 1;
            targets.SetDefaultTarget(color, depth, 0);
            targets.ResetApplied();
        }
        DestroyScreenBuffersGLES(*m_Device, m_Surface);
        DestroyTargetBuffersGLES(*m_Device, m_Surface);
        DestroyDepthBufferGLES(*m_Device, m_Surface);
        DestroyEngineSurfacesGLES(*m_Device, m_Surface);
    }
    TAVIX_DELETE(m_Surface, kMemDefault);
    // With both pointers cleared a second call does nothing, and a later recreateSurface builds
    // from scratch.
    m_Surface = nullptr;
    m_Device = nullptr;
}

// Only records the size; the GL buffers follow at the next recreateSurface, which compares the
// layer's size with the surface's. It may be called again with a new size.
void DisplayConnection::createWithView(int32_t pixelWidth, int32_t pixelHeight)
{
    m_HasView = true;
    m_Layer.drawableWidth = pixelWidth;
    m_Layer.drawableHeight = pixelHeight;
    m_ScreenWidth = pixelWidth;
    m_ScreenHeight = pixelHeight;
}

void DisplayConnection::createView(bool)
{
    if (m_Screen->isMain)
    {
        ErrorString("DisplayConnection for mainScreen should be created with createWithWindow:andView:");
        return;
    }
    if (m_HasView)
        return;
    const float scale = ScreenScaleFactor(*m_Screen);
    // Points are rounded before scaling and the product is cut to a whole number: a width of 375.6
    // at scale 2 becomes 376 * 2 = 752, not 751.
    createWithView(int32_t(std::round(m_Screen->boundsWidth) * scale),
                   int32_t(std::round(m_Screen->boundsHeight) * scale));
    // The screen's own window, where the host has a display to open it on.
    if (IsHostWindowOpen())
        m_Layer.window = OpenHostScreenWindow(m_Layer.drawableWidth, m_Layer.drawableHeight);
    shouldShowWindow(true);
}

void DisplayConnection::shouldShowWindow(bool show)
{
    m_Layer.shown = show;
    if (m_Layer.window != nullptr)
        ShowHostScreenWindow(m_Layer.window, show);
}

// Makes the surface record and its context but no buffers, which come from recreateSurface. Later
// calls keep the existing record.
void DisplayConnection::initRendering()
{
    if (m_Surface != nullptr)
        return;
    m_Surface = TAVIX_NEW(TavixDisplaySurfaceGLES, kMemDefault)();
    *m_Surface = TavixDisplaySurfaceGLES{};
    m_Surface->layer = &m_Layer;
    m_Surface->context = CreateSharedEAGLContext(TavixGetEngineEAGLContext());
    // Processes that did not launch through the controller (tests, tools)
    // have no selected API: the capabilities tell the level apart.
    m_Surface->api = IsRenderingAPISelected()          ? TavixSelectedRenderingAPI()
                     : IsMultisamplingSupportedGLES() ? int32_t(apiOpenGLES3)
                                                      : int32_t(apiOpenGLES2);
}

void DisplayConnection::recreateSurface(const RenderingSurfaceParams& p)
{
    // On Metal the display is the Metal display's (DisplaySurfaceMetal.h).
    if (IsRenderingAPISelected() && TavixSelectedRenderingAPI() == apiMetal)
        return;
    // A surface stays with the device that built it; only a connection without one takes the
    // current display device.
    DeviceServicesGLES* device = m_Surface != nullptr && m_Device != nullptr ? m_Device : GetDisplayDeviceGLES();
    if (device == nullptr)
    {
        ErrorString("Display: no OpenGL ES device to make the display's surface with");
        return;
    }
    recreateSurface(*device, p);
}

void DisplayConnection::recreateSurface(DeviceServicesGLES& target, const RenderingSurfaceParams& p)
{
    // Objects of another device are not this one's to rebuild.
    if (m_Surface != nullptr && m_Device != nullptr && m_Device != &target)
        destroySurface();
    initRendering();
    m_Device = &target;
    DeviceServicesGLES* device = &target;
    TavixDisplaySurfaceGLES& s = *m_Surface;
    const uint32_t screenWidth = uint32_t(m_Layer.drawableWidth);
    const uint32_t screenHeight = uint32_t(m_Layer.drawableHeight);
    // The comparisons read the old values in s, so they must come before the assignments below.
    const bool screenChanged = s.screenWidth != screenWidth || s.screenHeight != screenHeight;
    const bool samplesChanged = IsMultisamplingSupportedGLES() && s.sampleCount != p.sampleCount;
    // A size of zero or less asks for the screen's size. When rendering at 1024 on a 2048 screen,
    // a request of -1 finds 1024 != 2048 and counts as a change. Comparing with the old screen
    // width is enough, because screenChanged covers a new one.
    const bool widthChanged = p.renderWidth > 0 ? s.renderWidth != uint32_t(p.renderWidth) : s.renderWidth != s.screenWidth;
    const bool heightChanged =
        p.renderHeight > 0 ? s.renderHeight != uint32_t(p.renderHeight) : s.renderHeight != s.screenHeight;
    const bool sizeChanged = screenChanged || widthChanged || heightChanged;
    const bool targetChanged = sizeChanged || samplesChanged || s.useTextureCache != p.useTextureCache;
    const bool depthChanged = sizeChanged || samplesChanged || s.noDepthAndStencil != p.noDepthAndStencil;

    s.noDepthAndStencil = p.noDepthAndStencil;
    s.useTextureCache = p.useTextureCache;
    s.srgbFormat = p.srgbFormat;
    s.screenWidth = screenWidth;
    s.screenHeight = screenHeight;
    s.renderWidth = p.renderWidth > 0 ? uint32_t(p.renderWidth) : screenWidth;
    s.renderHeight = p.renderHeight > 0 ? uint32_t(p.renderHeight) : screenHeight;
    s.sampleCount = IsMultisamplingSupportedGLES() ? p.sampleCount : 0;

    const bool screenRebuilt = screenChanged || s.screenFramebuffer == 0;
    if (screenRebuilt)
        CreateScreenBuffersGLES(*device, &s);
    if (targetChanged)
        CreateTargetBuffersGLES(*device, &s);
    if (depthChanged)
        CreateDepthBufferGLES(*device, &s);
    // The engine's surfaces stand for the buffers above, so they are made last, and again whenever
    // one of those was rebuilt.
    if (targetChanged || depthChanged || screenRebuilt)
        CreateEngineSurfacesGLES(*device, &s);
}

bool DisplayConnection::present()
{
    DeviceServicesGLES* device = this->device();
    if (device == nullptr)
        return false;
    PreparePresentGLES(*device, m_Surface);
    PresentGLES(*device, m_Surface);
    // A new resolution waits until the frame is presented, so buffers are not replaced between
    // drawing and presenting.
    if (m_NeedRecreateSurface)
    {
        const RenderingSurfaceParams params{m_Surface->sampleCount,      int32_t(m_RequestedWidth),
                                            int32_t(m_RequestedHeight),  0,
                                            m_Surface->noDepthAndStencil, m_Surface->cvTextureCache != nullptr};
        recreateSurface(params);
        m_NeedRecreateSurface = false;
        // The request is replaced by the size really in use, which differs when zero or less was
        // asked: -1 on a 2048 wide screen becomes 2048.
        m_RequestedWidth = float(m_Surface->renderWidth);
        m_RequestedHeight = float(m_Surface->renderHeight);
    }
    return true;
}

// Only notes the request; the next present with a device carries it out, and of several requests
// made before it the last one wins.
void DisplayConnection::requestRenderingResolution(float width, float height)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_NeedRecreateSurface = true;
}

// Created on first use, and again if asked for after Destroy, which ends every connection and with
// it their surfaces and external windows.
DisplayManager& DisplayManager::Instance()
{
    if (s_Manager == nullptr)
        s_Manager = std::make_unique<DisplayManager>();
    return *s_Manager;
}

void DisplayManager::Destroy() { s_Manager.reset(); }

void DisplayManager::registerScreen(HostScreen* screen)
{
    for (std::unique_ptr<DisplayConnection>& connection : m_Connections)
        if (connection->screen() == screen)
        {
            // The earlier connection goes: no camera may keep rendering
            // into its surface.
            DetachCameras(*connection);
            // Replaced in place, so this display and the others keep their indices.
            connection = std::make_unique<DisplayConnection>(screen);
            return;
        }
    m_Connections.push_back(std::make_unique<DisplayConnection>(screen));
}

DisplayConnection* DisplayManager::display(const HostScreen* screen) const
{
    for (const std::unique_ptr<DisplayConnection>& connection : m_Connections)
        if (connection->screen() == screen)
            return connection.get();
    return nullptr;
}

DisplayConnection* DisplayManager::mainDisplay() const
{
    for (const std::unique_ptr<DisplayConnection>& connection : m_Connections)
        if (connection->screen()->isMain)
            return connection.get();
    return nullptr;
}

DisplayConnection* DisplayManager::displayAt(int32_t index) const
{
    return index >= 0 && index < displayCount() ? m_Connections[size_t(index)].get() : nullptr;
}

void DisplayManager::screenDidConnect(HostScreen* screen)
{
    registerScreen(screen);
    updateDisplayListInTavix();
}

void DisplayManager::screenDidDisconnect(HostScreen* screen)
{
    for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it)
    {
        if ((*it)->screen() != screen)
            continue;
        // Detaching needs the live surface, so it precedes the erase, and the engine is told last,
        // when the list no longer has the screen. Later displays move down: with main, A and B
        // connected, removing A takes B from index 2 to index 1.
        DetachCameras(**it);
        m_Connections.erase(it);
        updateDisplayListInTavix();
        return;
    }
}

void DisplayManager::updateDisplayListInTavix()
{
    if (GetHostEngineEntries().updateDisplayList != nullptr)
        GetHostEngineEntries().updateDisplayList(this);
}

int32_t DisplayManager::present()
{
    int32_t presented = 0;
    for (const std::unique_ptr<DisplayConnection>& connection : m_Connections)
        if (connection->surfaceGLES() != nullptr)
            presented += connection->present() ? 1 : 0;
    return presented;
}

// Must run while the device still works, as the buffers are freed through it. Connections and
// their views stay, so recreateSurface can build the surfaces again.
void DisplayManager::destroySurfacesOf(DeviceServicesGLES& device)
{
    for (const std::unique_ptr<DisplayConnection>& connection : m_Connections)
        if (connection->device() == &device)
            connection->destroySurface();
}

int32_t TavixGetDisplayCount() { return DisplayManager::Instance().displayCount(); }

bool TavixIsDisplayAvailable(const HostScreen* screen) { return DisplayManager::Instance().displayAvailable(screen); }

void PrepareDisplaySurface(DisplayConnection& connection)
{
    if (!connection.hasView())
        connection.createView(true);
    TavixDisplaySurfaceGLES* surface = connection.surfaceGLES();
    if (surface == nullptr || surface->screenFramebuffer == 0)
    {
        // The -1 sizes select the screen's own resolution, since recreateSurface treats only
        // positive sizes as a request.
        const RenderingSurfaceParams params{0, -1, -1, 0, TavixDisableDepthAndStencilBuffers() ? 1 : 0, 0};
        connection.recreateSurface(params);
        TavixMakeContextCurrentGLES(TavixGetMainScreenContextGLES());
    }
}

void TavixGetDisplaySurface(const HostScreen* screen, int32_t* width, int32_t* height)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (connection == nullptr)
        return;
    // Asking for the size makes the view and the surface if there are none, unlike
    // CameraDisplaySize. If the screen is not registered or no surface can be made, width and
    // height keep the caller's values, so callers should set them first.
    PrepareDisplaySurface(*connection);
    if (TavixDisplaySurfaceGLES* surface = connection->surfaceGLES())
    {
        *width = int32_t(surface->renderWidth);
        *height = int32_t(surface->renderHeight);
    }
}

void RegisterHostMainScreen(int32_t width, int32_t height)
{
    DisplayManager& manager = DisplayManager::Instance();
    DisplayConnection* main = manager.mainDisplay();
    if (main == nullptr)
    {
        // At scale 1 points equal pixels. Later calls keep the screen's scale and divide by it:
        // 2048 pixels at scale 2 give 1024 points.
        s_HostMainScreen = HostScreen{float(width), float(height), 1.0f, 1.0f, true};
        manager.registerScreen(&s_HostMainScreen);
        main = manager.mainDisplay();
    }
    else
    {
        main->screen()->boundsWidth = float(width) / main->screen()->scale;
        main->screen()->boundsHeight = float(height) / main->screen()->scale;
    }
    main->createWithView(width, height);
    main->layer().window = GetHostMainWindow();
}

void HostConnectExternalScreen(int32_t screen, float width, float height, float scale)
{
    if (screen < 1 || screen > 7)
    {
        ErrorString(FormatString("Display: there is no external screen %d (1-7)", screen));
        return;
    }
    // The slot is overwritten in place, so connecting the same number twice gives the same
    // pointer, and registerScreen replaces the earlier connection instead of adding one.
    s_ExternalScreens[screen] = HostScreen{width, height, scale, scale, false};
    DisplayManager::Instance().screenDidConnect(&s_ExternalScreens[screen]);
}

void HostDisconnectExternalScreen(int32_t screen)
{
    if (screen >= 1 && screen <= 7)
        DisplayManager::Instance().screenDidDisconnect(&s_ExternalScreens[screen]);
}

HostScreen* HostGetExternalScreen(int32_t screen)
{
    // Gives the slot's address even when nothing is connected there; null is only for numbers
    // outside 1 to 7.
    return screen >= 1 && screen <= 7 ? &s_ExternalScreens[screen] : nullptr;
}

namespace
{
// A connected display's size in pixels for the cameras that target it: its
// surface's rendering size once it has one, else the screen's native pixels
// (asking makes no surface).
bool CameraDisplaySize(int32_t displayIndex, int32_t& width, int32_t& height)
{
    const DisplayConnection* connection = DisplayManager::Instance().displayAt(displayIndex);
    if (connection == nullptr)
        return false;
    if (const TavixDisplaySurfaceGLES* surface = connection->surfaceGLES())
    {
        width = int32_t(surface->renderWidth);
        height = int32_t(surface->renderHeight);
        return true;
    }
    const HostScreen& screen = *connection->screen();
    width = int32_t(screen.boundsWidth * ScreenScaleFactor(screen));
    height = int32_t(screen.boundsHeight * ScreenScaleFactor(screen));
    return true;
}
}

// Fills only what is still empty, so entries installed earlier stay.
void InstallDisplayManager()
{
    if (Seam<CameraSeams>().getDisplaySize == nullptr)
        Seam<CameraSeams>().getDisplaySize = &CameraDisplaySize;
    PlayerLoopServices& loop = Seam<PlayerLoopServices>();
    if (loop.getDisplayCount == nullptr)
        loop.getDisplayCount = &TavixGetDisplayCount;
    ShellDisplaySeams& screens = Seam<ShellDisplaySeams>();
    if (screens.getScreenCount == nullptr)
    {
        // These three entries go in as a set, decided by getScreenCount alone, because the handle
        // getScreen returns is the HostScreen pointer that isDisplayAvailable casts back.
        screens.getScreenCount = &TavixGetDisplayCount;
        screens.getScreen = [](int32_t index) -> void* {
            DisplayConnection* connection = DisplayManager::Instance().displayAt(index);
            return connection != nullptr ? connection->screen() : nullptr;
        };
        screens.isDisplayAvailable = [](void* screen) {
            return screen != nullptr && TavixIsDisplayAvailable(static_cast<const HostScreen*>(screen));
        };
    }
    PlatformQuerySeams& queries = Seam<PlatformQuerySeams>();
    if (queries.getScreenCount == nullptr)
        queries.getScreenCount = &TavixGetDisplayCount;
    if (queries.fillDisplayInfo == nullptr)
        queries.fillDisplayInfo = [](int32_t index, DisplayInfo& info) {
            if (DisplayConnection* connection = DisplayManager::Instance().displayAt(index))
                TavixGetDisplaySurface(connection->screen(), &info.width, &info.height);
        };
}
