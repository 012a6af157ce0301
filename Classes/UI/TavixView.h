#pragma once
// The view the engine draws into: the main display's layer is its surface.
// It tracks its bounds (points) and content scale, reports its size in
// pixels and its content orientation to the screen manager on every size
// update, forwards touches to the touch table, and decides when the main
// display's surface must be rebuilt: after its bounds changed size, or when
// scripts changed the rendering resolution, anti-aliasing, colour space or
// depth setting. A rebuild once the engine runs renders one frame into the
// new surface without presenting it, so the next presented frame is never
// an empty one.
//
// Orientations are the engine's screen orientations (1 portrait, 2 upside
// down, 3 landscape left, 4 landscape right); 0 until the first is known.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Input/TouchInput.h"

struct RenderingSurfaceParams;

class TavixView
{
public:
    // A view of the frame's size in points at the content scale.
    TavixView(float width, float height, float scale);
    // The main screen's bounds and scale (none registered: an empty view).
    static TavixView* CreateFromMainScreen();

    float boundsWidth() const { return m_BoundsWidth; }
    float boundsHeight() const { return m_BoundsHeight; }
    float contentScaleFactor() const { return m_Scale; }
    void setContentScaleFactor(float scale) { m_Scale = scale; }
    // What the system does when it resizes the view; layoutSubviews follows.
    void setBounds(float width, float height);

    void onUpdateSurfaceSize(float width, float height);
    void layoutSubviews();
    // Interface orientations (1-4; above 4 counts as 1, 0 as unknown).
    void willRotateToOrientation(int32_t to, int32_t from);
    void didRotate();

    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();

    void touchesBegan(HostTouchSet touches, HostTouchSet allTouches);
    void touchesMoved(HostTouchSet touches, HostTouchSet allTouches);
    void touchesEnded(HostTouchSet touches, HostTouchSet allTouches);
    void touchesCancelled(HostTouchSet touches, HostTouchSet allTouches);

    int32_t contentOrientation() const { return m_CurOrientation; }
    bool needsRecreation() const { return m_RecreateView; }

    // Subviews that lay themselves out when the view does (a subview that
    // answers onTavixUpdateViewLayout); at most kMaxLayoutSubviews.
    enum { kMaxLayoutSubviews = 8 };
    typedef void (*LayoutCallback)(void* subview);
    bool addLayoutSubview(LayoutCallback onTavixUpdateViewLayout, void* subview);
    void removeLayoutSubview(void* subview);

private:
    struct LayoutSubview
    {
        LayoutCallback callback;
        void* subview;
    };

    float m_BoundsWidth;
    float m_BoundsHeight;
    float m_Scale;
    float m_SurfaceWidth = 0.0f;
    float m_SurfaceHeight = 0.0f;
    int32_t m_CurOrientation = 0;
    bool m_RecreateView = false;
    LayoutSubview m_LayoutSubviews[kMaxLayoutSubviews] = {};
    int32_t m_LayoutSubviewCount = 0;
};

// The application controller's view (null before launch made it).
TavixView* TavixGetMainView();
void TavixSetMainView(TavixView* view);
