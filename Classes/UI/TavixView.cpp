/*
 * Keeps a view's size, scale and orientation in step with the main display's GLES surface. New
 * bounds are only stored at first. The layout pass that follows compares them with the size last
 * reported, marks the surface stale if they differ, then reports the new size. The rebuild itself
 * waits for didRotate or recreateGLESSurfaceIfNeeded, and both end in recreateGLESSurface. One
 * view at a time is the main one, held in s_MainView, and that view alone updates the host's main
 * view size and screen.
 */
#include "Classes/UI/TavixView.h"

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/EngineEntries.h"
#include "Classes/Tavix/GlesHelper.h"
#include "Classes/Tavix/RenderPluginDelegate.h"
#include "Classes/Tavix/RenderSurfaceEntries.h"
#include "Classes/Tavix/ScreenManagerIPhone.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/Tavix/HostTouches.h"
#include "Classes/TavixAppController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/iPhone_Sensors.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/PlayerSettingsEntries.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
TavixView* s_MainView = nullptr;

// Answers 1 (portrait) when there is no main view; a main view whose orientation is still unknown
// answers 0.
int32_t MainViewOrientation()
{
    return s_MainView != nullptr ? s_MainView->contentOrientation() : 1;
}

// Above 4 (face up, face down) counts as portrait.
int32_t ToEngineOrientation(int32_t orientation)
{
    return orientation > 4 ? 1 : ConvertToScreenOrientation(orientation);
}

// Read both when checking whether the surface is out of date and when rebuilding it, so the two go
// by the same settings.
RenderingSurfaceParams RequestedSurface()
{
    RenderingSurfaceParams params{};
    params.sampleCount = TavixGetAntiAliasing(0);
    TavixGetRenderingResolution(&params.renderWidth, &params.renderHeight);
    params.srgbFormat = TavixIsLinearColorSpace() ? 1 : 0;
    params.noDepthAndStencil = TavixDisableDepthAndStencilBuffers() ? 1 : 0;
    params.useTextureCache = 0;
    return params;
}
}  // namespace

TavixView::TavixView(float width, float height, float scale)
    : m_BoundsWidth(width), m_BoundsHeight(height), m_Scale(scale)
{
    // The view is not the main one during construction, so this reports the pixel size and picks
    // up an orientation but leaves the host's main view alone. TavixSetMainView repeats the call
    // for that part.
    onUpdateSurfaceSize(width, height);
}

TavixView* TavixView::CreateFromMainScreen()
{
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const HostScreen* screen = main != nullptr ? main->screen() : nullptr;
    if (screen == nullptr)
        return TAVIX_NEW(TavixView, kMemDefault)(0.0f, 0.0f, 1.0f);
    return TAVIX_NEW(TavixView, kMemDefault)(screen->boundsWidth, screen->boundsHeight, ScreenScaleFactor(*screen));
}

// Leaves m_SurfaceWidth and m_SurfaceHeight at the old size: layoutSubviews needs the difference
// to notice the resize.
void TavixView::setBounds(float width, float height)
{
    m_BoundsWidth = width;
    m_BoundsHeight = height;
}

void TavixView::onUpdateSurfaceSize(float width, float height)
{
    m_SurfaceWidth = width;
    m_SurfaceHeight = height;
    // Points become pixels by dropping the fraction: 375 points at scale 2 give 750, and 100.5 at
    // scale 1.5 (150.75) give 150.
    const int32_t pixelWidth = int32_t(uint32_t(width * m_Scale));
    const int32_t pixelHeight = int32_t(uint32_t(height * m_Scale));
    m_CurOrientation = TavixUpdateScreenSize(pixelWidth, pixelHeight, m_CurOrientation);
    if (s_MainView != this)
        return;
    // The main display's layer is the view's: it takes the view's size, and
    // fingers are placed in its points.
    SetHostMainViewSize(width, height);
    if (DisplayManager::Instance().mainDisplay() != nullptr)
        RegisterHostMainScreen(pixelWidth, pixelHeight);
}

void TavixView::layoutSubviews()
{
    // This must come before onUpdateSurfaceSize, which overwrites the stored surface size and
    // would make the two always equal.
    if (m_SurfaceWidth != m_BoundsWidth || m_SurfaceHeight != m_BoundsHeight)
        m_RecreateView = true;
    onUpdateSurfaceSize(m_BoundsWidth, m_BoundsHeight);
    // Subviews are called last, so they lay themselves out against the size already reported.
    for (int32_t i = 0; i < m_LayoutSubviewCount; ++i)
        m_LayoutSubviews[i].callback(m_LayoutSubviews[i].subview);
}

void TavixView::willRotateToOrientation(int32_t to, int32_t from)
{
    const int32_t engineTo = ToEngineOrientation(to);
    const int32_t engineFrom = ToEngineOrientation(from);
    // With a known start, the turn from one orientation to the other is applied to the content's
    // present orientation. A from of 0 gives no turn to work out, so the target is taken as it is:
    // to 5, from 0 gives 1.
    if (from != 0)
        m_CurOrientation = OrientationAfterTransform(m_CurOrientation, TransformBetweenOrientations(engineFrom, engineTo));
    else
        m_CurOrientation = engineTo;
}

void TavixView::didRotate()
{
    // A turn that left the bounds the same size keeps the old surface.
    if (!m_RecreateView)
        return;
    recreateGLESSurface();
    // The frame run inside recreateGLESSurface is not presented; this one runs after skipPresent
    // has been cleared.
    if (GetShellFrameFlags().engineReady && !GetHostEngineEntries().isPaused())
        TavixRunFrame();
}

// A pending resize or a missing surface rebuilds at once; otherwise the existing surface is
// compared with the current settings. If the sample count were compared without multisampling
// support, a request for 4 against a surface of 1 would never match, and every call would rebuild.
void TavixView::recreateGLESSurfaceIfNeeded()
{
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const TavixDisplaySurfaceGLES* surface = main != nullptr ? main->surfaceGLES() : nullptr;
    if (!m_RecreateView && surface != nullptr)
    {
        const RenderingSurfaceParams wanted = RequestedSurface();
        // A back end without multisampled surfaces makes single-sampled
        // ones whatever is asked: anti-aliasing alone changes nothing.
        const bool samplesDiffer = IsMultisamplingSupportedGLES() && surface->sampleCount != wanted.sampleCount;
        if (int32_t(surface->renderWidth) == wanted.renderWidth && int32_t(surface->renderHeight) == wanted.renderHeight &&
            surface->noDepthAndStencil == wanted.noDepthAndStencil && !samplesDiffer &&
            surface->srgbFormat == wanted.srgbFormat)
            return;
    }
    recreateGLESSurface();
}

void TavixView::recreateGLESSurface()
{
    ShellFrameFlags& flags = GetShellFrameFlags();
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (!flags.renderingInited || main == nullptr)
    {
        // The request is dropped although nothing was built, so didRotate does nothing more until
        // a layout sees another size change.
        m_RecreateView = false;
        return;
    }
    RenderingSurfaceParams params = RequestedSurface();
    RenderPluginDelegate* delegate = TavixGetRenderDelegate();
    // The delegate gets the parameters by pointer before they are used, so its changes decide what
    // is built.
    if (delegate != nullptr && delegate->Declares(LifeCycleListener::kOnBeforeMainDisplaySurfaceRecreate))
        delegate->onBeforeMainDisplaySurfaceRecreate(&params);

    // The surface's buffers are made with GL calls on this thread: with a
    // render thread the device (and its context) is borrowed for them,
    // else they would be made without a current context and the device
    // would keep drawing into the old framebuffer.
    GfxDevice* gfx = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    if (gfx != nullptr)
        gfx->AcquireThreadOwnership();
    if (void* context = TavixGetMainScreenContextGLES())
        TavixMakeContextCurrentGLES(context);
    main->recreateSurface(params);
    const TavixDisplaySurfaceGLES* surface = main->surfaceGLES();
    // The device must learn the new colour and depth buffers while its ownership is still held
    // here.
    if (DeviceServicesGLES* device = main->device())
        TavixOnDisplaySurfaceRecreated(*device, surface->engineColorBuffer, surface->engineDepthBuffer);
    if (gfx != nullptr)
        gfx->ReleaseThreadOwnership();

    // Called once the device has been given back and before the first frame is drawn into the new
    // surface.
    if (delegate != nullptr && delegate->Declares(LifeCycleListener::kOnAfterMainDisplaySurfaceRecreate))
        delegate->onAfterMainDisplaySurfaceRecreate();
    if (flags.engineReady)
    {
        flags.skipPresent = true;
        if (!GetHostEngineEntries().isPaused())
            TavixRunFrame();
        flags.skipPresent = false;
    }
    m_RecreateView = false;
}

void TavixView::touchesBegan(HostTouchSet touches, HostTouchSet allTouches) { TavixSendTouchesBegin(touches, allTouches); }
void TavixView::touchesMoved(HostTouchSet touches, HostTouchSet allTouches) { TavixSendTouchesMoved(touches, allTouches); }
void TavixView::touchesEnded(HostTouchSet touches, HostTouchSet allTouches) { TavixSendTouchesEnded(touches, allTouches); }
void TavixView::touchesCancelled(HostTouchSet touches, HostTouchSet allTouches)
{
    TavixSendTouchesCancelled(touches, allTouches);
}

bool TavixView::addLayoutSubview(LayoutCallback onTavixUpdateViewLayout, void* subview)
{
    // A null callback or a full table is refused. The same subview may be added twice and is then
    // called twice per layout.
    if (onTavixUpdateViewLayout == nullptr || m_LayoutSubviewCount == kMaxLayoutSubviews)
        return false;
    m_LayoutSubviews[m_LayoutSubviewCount++] = {onTavixUpdateViewLayout, subview};
    return true;
}

// Closes the gaps in place and keeps the order: removing A from A, B, A, C leaves B, C and a count
// of 2. Since kept never passes i, no entry is overwritten before it is read.
void TavixView::removeLayoutSubview(void* subview)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < m_LayoutSubviewCount; ++i)
        if (m_LayoutSubviews[i].subview != subview)
            m_LayoutSubviews[kept++] = m_LayoutSubviews[i];
    m_LayoutSubviewCount = kept;
}

TavixView* TavixGetMainView()
{
    return s_MainView;
}

void TavixSetMainView(TavixView* view)
{
    // Set before the size update below, which compares s_MainView with the view to decide whether
    // to update the host as well.
    s_MainView = view;
    SetContentOrientationSource(view != nullptr ? &MainViewOrientation : nullptr);
    if (view != nullptr)
        view->onUpdateSurfaceSize(view->boundsWidth(), view->boundsHeight());
}
