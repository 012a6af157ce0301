/*
 * Drives the canvases through the frame from a list of raw pointers and a map of renderers waiting
 * per canvas. The player loop holds plain functions, so each hook reaches the one manager through
 * a file-wide pointer and does nothing while that is null. Within a frame the managed will-render
 * callback runs before the batch updates, so that changes made by scripts are in the same frame's
 * batches. A renderer's queued flag has to match its place in the map, which is why the removals
 * here also reset that flag.
 */
#include "Runtime/UI/CanvasManager.h"

#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace UI
{
namespace
{
CanvasManager* s_CanvasManager = nullptr;

// The order of two listed canvases. It is not a strict weak order (canvases
// of different modes are unordered, yet two of them can each be ordered
// against a third), so only a sort that tolerates that may use it.
bool DrawsBefore(const Canvas& a, const Canvas& b)
{
    // Examples: camera canvases at distances 100 and 10 put the 100 first, so the nearer one is
    // drawn over it; overlay canvases with orders 1 and 5 put the 1 first. World canvases get no
    // order among themselves.
    const RenderMode mode = a.GetRenderMode();
    if (mode != b.GetRenderMode())
        return false;
    if (mode == kRenderModeCamera)
        return a.GetPlaneDistance() > b.GetPlaneDistance();
    if (mode == kRenderModeOverlay)
        return a.GetSortingOrder() < b.GetSortingOrder();
    return false;
}

// ---- Player-loop hooks ----
void FitCanvasesHook()
{
    if (s_CanvasManager != nullptr)
        s_CanvasManager->FitAll();
}

void PlaceCameraCanvasesHook()
{
    if (s_CanvasManager != nullptr)
        s_CanvasManager->PlaceCameraCanvases();
}

void WillRenderCanvasesHook()
{
    if (s_CanvasManager != nullptr)
        s_CanvasManager->WillRenderCanvases();
}

void EmitWorldCanvasesHook()
{
    if (s_CanvasManager != nullptr)
        s_CanvasManager->EmitWorldCanvases();
}

void EmitCameraCanvasesHook()
{
    if (s_CanvasManager != nullptr)
        s_CanvasManager->EmitCameraCanvases();
}

void DrawOverlaysHook(int32_t displayIndex)
{
    if (s_CanvasManager != nullptr)
        s_CanvasManager->DrawOverlays(displayIndex);
}

// ---- Will-render method cache ----
struct WillRenderMethodCache
{
    ScriptingMethod* method;
};
// Null means the method was not looked up yet. A cache with a null method means the lookup failed,
// so the search is not repeated each frame.
WillRenderMethodCache* s_WillRenderCache = nullptr;
// Stays true after the cache is dropped, because the cache can be built many times but its
// callbacks must be registered once.
bool s_WillRenderCallbacksRegistered = false;

void BuildWillRenderCache()
{
    // Also runs as a registered callback, when a cache may still exist; that one is then reused
    // and only its method is looked up again.
    if (s_WillRenderCache == nullptr)
        s_WillRenderCache = TAVIX_NEW(WillRenderMethodCache, kMemScriptManager)();
    s_WillRenderCache->method = FindScriptingMethodOrError("TavixEngine.dll", "TavixEngine", "Canvas",
                                                           "SendWillRenderCanvases");
}

void CleanupWillRenderCache()
{
    if (s_WillRenderCache != nullptr)
        TAVIX_DELETE(s_WillRenderCache, kMemScriptManager);
    s_WillRenderCache = nullptr;
}
}

// ---------------------------------------------------------------------------
// Creation

CanvasManager::CanvasManager() : m_Canvases(kMemRenderer)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.CanvasUpdate = &FitCanvasesHook;
    hooks.CanvasCameraSpaceUpdate = &PlaceCameraCanvasesHook;
    hooks.CanvasWillRender = &WillRenderCanvasesHook;
    hooks.CanvasPrepareWorldSpace = &EmitWorldCanvasesHook;
    hooks.CanvasPrepareCameraSpace = &EmitCameraCanvasesHook;
    hooks.CanvasRenderOverlay = &DrawOverlaysHook;
    // A callback list shared with other code, unlike the single-slot hooks above, so it needs a
    // matching Unregister in the destructor.
    GlobalCallbacks::Get().beforeStandaloneCameraRender.Register(&CanvasManager::EmitCanvasesForCamera);
}

CanvasManager::~CanvasManager()
{
    // Emptied with the manager: a frame after the UI's clean-up must find
    // no hook pointing into it.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.CanvasUpdate = nullptr;
    hooks.CanvasCameraSpaceUpdate = nullptr;
    hooks.CanvasWillRender = nullptr;
    hooks.CanvasPrepareWorldSpace = nullptr;
    hooks.CanvasPrepareCameraSpace = nullptr;
    hooks.CanvasRenderOverlay = nullptr;
    GlobalCallbacks::Get().beforeStandaloneCameraRender.Unregister(&CanvasManager::EmitCanvasesForCamera);
}

CanvasManager* GetCanvasManagerPtr()
{
    return s_CanvasManager;
}

CanvasManager& GetCanvasManager()
{
    // The caller must know that the manager exists; code that may run before creation or after
    // destruction uses GetCanvasManagerPtr and tests it.
    return *s_CanvasManager;
}

void CreateCanvasManager()
{
    if (s_CanvasManager == nullptr)
        s_CanvasManager = TAVIX_NEW(CanvasManager, kMemRenderer)();
}

void DestroyCanvasManager()
{
    if (s_CanvasManager == nullptr)
        return;
    CanvasManager* manager = s_CanvasManager;
    // Cleared before the delete, so that code reached during destruction finds no manager instead
    // of a half-destroyed one.
    s_CanvasManager = nullptr;
    TAVIX_DELETE(manager, kMemRenderer);
}

// ---------------------------------------------------------------------------
// The list

int32_t CanvasManager::IndexOf(const Canvas* canvas) const
{
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (m_Canvases[i] == canvas)
            return int32_t(i);
    return -1;
}

void CanvasManager::AddCanvas(Canvas* canvas)
{
    if (canvas->GetRenderMode() != kRenderModeOverlay)
    {
        m_Canvases.push_back(canvas);
        return;
    }
    const int32_t order = canvas->GetSortingOrder();
    for (size_t i = 0; i < m_Canvases.size(); ++i)
    {
        // With listed orders 0, 5, 5, a new 3 goes to index 1, while a new 5 finds nothing greater
        // and is appended after its equals.
        if (m_Canvases[i]->GetSortingOrder() > order)
        {
            m_Canvases.insert(i, canvas);
            return;
        }
    }
    m_Canvases.push_back(canvas);
}

void CanvasManager::RemoveCanvas(Canvas* canvas)
{
    const int32_t index = IndexOf(canvas);
    if (index >= 0)
    {
        // Closes the gap and keeps the order: with five canvases and index 1, three pointers move
        // down one slot and the last slot is dropped. For the last index nothing moves.
        const size_t later = m_Canvases.size() - size_t(index) - 1;
        std::memmove(m_Canvases.data() + index, m_Canvases.data() + index + 1, later * sizeof(Canvas*));
        m_Canvases.resize_uninitialized(m_Canvases.size() - 1);
    }
    // Done even for a canvas that was not listed. Without the reset of the flags, the renderers
    // would count as queued for good and Queue would ignore them from then on.
    PendingRenderers::iterator found = m_PendingRenderers.find(canvas);
    if (found == m_PendingRenderers.end())
        return;
    for (CanvasRenderer* renderer : found->second)
        renderer->SetQueued(false);
    m_PendingRenderers.erase(found);
}

void CanvasManager::SortCanvases()
{
    // Insertion sort: stable, stays inside the list and ends whatever the
    // relation answers, which std::sort does not promise for this relation.
    // Lists hold a handful of canvases.
    Canvas** canvases = m_Canvases.data();
    for (size_t i = 1; i < m_Canvases.size(); ++i)
    {
        // Camera distances 10, 100, 50 become 100, 50, 10. An unordered neighbour stops the move:
        // in camera 10, world, camera 100 the last one stays behind the world canvas.
        Canvas* moving = canvases[i];
        size_t j = i;
        while (j > 0 && DrawsBefore(*moving, *canvases[j - 1]))
        {
            canvases[j] = canvases[j - 1];
            --j;
        }
        canvases[j] = moving;
    }
}

void CanvasManager::SetAllHierarchiesDirty()
{
    for (Canvas* canvas : m_Canvases)
        canvas->SetHierarchyDirtyRecursive();
}

// ---------------------------------------------------------------------------
// Renderers waiting for their canvas's next batch update

void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas == nullptr)
        return;
    // Creates the canvas's set on first use; adding a renderer twice has no effect.
    m_PendingRenderers[canvas].insert(renderer);
}

void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    // A null canvas finds nothing here, since AddDirtyRenderer never stores a null key.
    PendingRenderers::iterator found = m_PendingRenderers.find(canvas);
    if (found != m_PendingRenderers.end() && found->second.erase(renderer) != 0)
        renderer->SetQueued(false);
}

CanvasManager::RendererSet* CanvasManager::GetDirtyRenderers(Canvas* canvas)
{
    PendingRenderers::iterator found = m_PendingRenderers.find(canvas);
    // The pointer goes into the map and is dead once RemoveCanvas erases the entry.
    return found != m_PendingRenderers.end() ? &found->second : nullptr;
}

// ---------------------------------------------------------------------------
// The frame. Fitting sends messages whose handlers may move canvases in and
// out of the list, so the loops read the size again at every step.

void CanvasManager::FitAll()
{
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        m_Canvases[i]->FitToScreen(false);
}

void CanvasManager::PlaceCameraCanvases()
{
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (m_Canvases[i]->GetRenderMode() == kRenderModeCamera)
            m_Canvases[i]->PlaceInFrontOfCamera();
}

void CanvasManager::WillRenderCanvases()
{
    InvokeWillRenderCanvases();
    // Each listed canvas then takes in what the managed rebuilds changed.
    // The size is read at every step: updates may move canvases.
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        m_Canvases[i]->UpdateBatches(false);
}

void InvokeWillRenderCanvases()
{
    if (!IsScriptRuntimeRunning())
        return;
    if (s_WillRenderCache == nullptr)
    {
        BuildWillRenderCache();
        if (!s_WillRenderCallbacksRegistered)
        {
            s_WillRenderCallbacksRegistered = true;
            RegisterScriptingCacheCallbacks(&BuildWillRenderCache, &CleanupWillRenderCache);
        }
    }
    if (s_WillRenderCache->method == nullptr)
        return;
    ScriptingInvocation invocation(s_WillRenderCache->method);
    invocation.Invoke();
}
}  // namespace UI
