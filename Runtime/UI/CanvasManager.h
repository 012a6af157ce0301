#pragma once
// The CanvasManager keeps the canvases that are drawn: every active root
// canvas and every active nested canvas that overrides sorting (the sorting
// roots), overlay canvases in sorting order. It also keeps, per canvas, the
// canvas renderers whose state changed since that canvas's last batch
// update, and owns the UI's player-loop hooks.
//
// One manager exists from the canvas class's initialisation to its
// clean-up: creating it fills the six canvas hooks of the player loop and
// registers the stand-alone camera callback; destroying it empties them
// again, so no hook points into the UI after its clean-up.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <set>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"

class Camera;

namespace UI
{
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    typedef std::set<CanvasRenderer*, std::less<CanvasRenderer*>, StlAllocator<CanvasRenderer*, kMemRenderer>>
        RendererSet;
    typedef std::map<Canvas*, RendererSet, std::less<Canvas*>,
                     StlAllocator<std::pair<Canvas* const, RendererSet>, kMemRenderer>>
        PendingRenderers;

    CanvasManager();
    ~CanvasManager();

    // An overlay canvas goes before the first listed canvas whose sorting
    // order is greater (equal orders keep the order they were added in);
    // any other canvas is appended.
    void AddCanvas(Canvas* canvas);
    // Removes the first occurrence and the canvas's pending renderers.
    void RemoveCanvas(Canvas* canvas);
    bool IsListed(const Canvas* canvas) const { return IndexOf(canvas) >= 0; }
    int32_t IndexOf(const Canvas* canvas) const;
    const dynamic_array<Canvas*>& GetCanvases() const { return m_Canvases; }
    // Stable re-sort: camera canvases farther first, overlay canvases by
    // sorting order; canvases of different modes keep their relative order.
    void SortCanvases();
    // Every listed canvas and its nested canvases must collect again.
    void SetAllHierarchiesDirty();

    // Renderers whose state changed, per canvas (a null canvas is ignored).
    void AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    RendererSet* GetDirtyRenderers(Canvas* canvas);

    // ---- The frame ----
    void FitAll();
    void PlaceCameraCanvases();
    void WillRenderCanvases();
    // Draws the overlay canvases whose root targets the display, in list
    // order, over what the display's cameras drew (CanvasDrawing.cpp).
    void DrawOverlays(int32_t displayIndex);
    // World canvases become intermediate renderers of the scene.
    void EmitWorldCanvases();
    // Camera canvases become intermediate renderers of their camera, unless
    // it is disabled.
    void EmitCameraCanvases();
    // Emits, for a camera rendered on its own, the world canvases and the
    // camera canvases of that camera, even when it is disabled.
    static void EmitCanvasesForCamera(Camera& camera);

private:
    dynamic_array<Canvas*> m_Canvases;
    PendingRenderers m_PendingRenderers;
};

// The manager while the canvas class is initialised, else null.
CanvasManager* GetCanvasManagerPtr();
CanvasManager& GetCanvasManager();
void CreateCanvasManager();
void DestroyCanvasManager();

// The managed "SendWillRenderCanvases" (cached on first use, forgotten when
// the script runtime drops its cached classes); invoked each frame before
// the canvases update. An exception it throws is logged by the invocation.
void InvokeWillRenderCanvases();
}  // namespace UI
