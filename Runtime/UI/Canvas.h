#pragma once
// UI::Canvas (class 223, base Behaviour): the root of a user-interface
// hierarchy. Every canvas renderer below it draws into the nearest active
// canvas above it; the canvas draws in one of three render modes: over the
// screen (overlay), in front of one camera, or in the world.
//
// A canvas inside another canvas's hierarchy is nested: it shares its root's
// space, render mode, scale factor, pixels per unit, camera and display, and
// may take its own sorting order and pixel-perfect setting. Nested canvases
// that do not override sorting live in their parent's child list; every
// other active canvas (roots and overriding nested ones) is listed by the
// CanvasManager. A canvas is in exactly one of: the manager's list, its
// parent's child list, or neither (inactive).
//
// Derived values (root, effective render mode, sorting root, pixel-perfect
// canvas) are computed on every use and never cached: nesting changes with
// messages, and a cache would go stale with them.
//
// Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/UI/CanvasBatchData.h"
#include "Runtime/UI/CanvasData.h"

class Camera;
class Material;
class RectTransform;
class Transform;

namespace UI
{
enum RenderMode : int32_t
{
    kRenderModeOverlay = 0,
    kRenderModeCamera = 1,
    kRenderModeWorld = 2,
};

// Meta flag of the stored settings that are kept but not edited in place
// (the camera reference, the canvas group's switches).
constexpr uint32_t kStoredSettingFlag = 0x800;

class Canvas : public Behaviour
{
    DECLARE_OBJECT_CLASS(Canvas, Behaviour, kClassCanvas)
public:
    Canvas(int32_t memoryLabel, int32_t creationMode);
    ~Canvas() override;

    void AwakeFromLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- Nesting and derived values ----
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    Canvas& GetRootCanvas();
    const Canvas& GetRootCanvas() const;
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    // The stored mode; one outside 0-2 (stored data is untrusted) counts as
    // world space, the default.
    RenderMode GetStoredRenderMode() const;
    // The root's stored mode, except that a camera canvas whose camera does
    // not resolve counts as overlay.
    RenderMode GetRenderMode() const;
    Canvas& GetSortingRoot();
    const Canvas& GetSortingRoot() const;
    // The root's camera, null when it does not resolve.
    Camera* GetWorldCamera() const;
    int32_t GetTargetDisplay() const { return GetRootCanvas().m_TargetDisplay; }
    dynamic_array<Canvas*>& GetChildCanvases() { return m_ChildCanvases; }
    float GetOrderIndex() const { return m_OrderIndex; }
    void SetOrderIndex(float index) { m_OrderIndex = index; }

    // ---- Properties of the script API ----
    float GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value);
    bool GetPixelPerfect() const;
    // Index in the manager's list; the list's length when not listed.
    int32_t GetRenderOrder() const;
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    int32_t GetSortingOrder() const { return GetSortingRoot().m_SortingOrder; }
    void SetSortingOrder(int32_t value);
    int32_t GetSortingLayerID() const { return GetSortingRoot().m_SortingLayerID; }
    void SetSortingLayerID(int32_t value);
    int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    float GetPlaneDistance() const { return m_PlaneDistance; }

    // ---- Stored settings without script setters (tests, tools, loading) ----
    void SetRenderMode(int32_t mode) { m_RenderMode = mode; }
    void SetCamera(Camera* camera);
    void SetPlaneDistance(float distance) { m_PlaneDistance = distance; }
    void SetPixelPerfect(bool on) { m_PixelPerfect = on; }
    void SetOverridePixelPerfect(bool on) { m_OverridePixelPerfect = on; }
    void SetTargetDisplay(int32_t display) { m_TargetDisplay = int8_t(display); }

    // ---- Fitting to the screen or camera ----
    // A root canvas in overlay or camera mode takes the size of the screen
    // (or of its camera's viewport); positionInFrontOfCamera also places a
    // camera canvas. Recurses into the child list.
    void FitToScreen(bool positionInFrontOfCamera);
    // Places a root camera canvas in front of its camera and sends the
    // transform-changed notification when anything moved.
    void PlaceInFrontOfCamera();

    // ---- Batching state ----
    // The renderers' space: world-to-local of the root canvas's transform.
    const Matrix4x4f& GetRootSpaceMatrix() const { return m_CanvasData.m_RootSpaceMatrix; }
    // Local-to-world of the root canvas's transform: where canvas space
    // lies in the world (identity without a transform).
    Matrix4x4f GetRootLocalToWorldMatrix() const;
    void UpdateRootSpaceMatrix();
    CanvasData& GetCanvasData() { return m_CanvasData; }
    const CanvasData& GetCanvasData() const { return m_CanvasData; }
    void SetBatchesDirty() { m_CanvasData.m_DirtyFlags |= kCanvasBatchesDirty; }
    bool GetBatchesDirty() const { return (m_CanvasData.m_DirtyFlags & kCanvasBatchesDirty) != 0; }
    void SetHierarchyDirty() { m_CanvasData.m_DirtyFlags |= kCanvasHierarchyDirty; }
    bool GetHierarchyDirty() const { return (m_CanvasData.m_DirtyFlags & kCanvasHierarchyDirty) != 0; }
    void ClearDirty() { m_CanvasData.m_DirtyFlags = 0; }
    void SetBatchesAndHierarchyDirty() { m_CanvasData.m_DirtyFlags |= kCanvasBatchesDirty | kCanvasHierarchyDirty; }
    // This canvas and its nested child canvases, all the way down.
    void SetHierarchyDirtyRecursive();
    // This canvas and every ancestor canvas.
    void SetBoundsDirtyUpwards();
    bool GetBoundsDirty() const { return m_BoundsDirty; }
    bool GetRectNeedsUpdate() const { return m_RectNeedsUpdate; }
    void SetRectNeedsUpdate(bool value) { m_RectNeedsUpdate = value; }
    // The alpha the canvas groups give this canvas: its own transform up
    // to the parent canvas's, times the parent's inherited alpha.
    float GetInheritedAlpha() const;
    // The frame's update: refit when asked, collect the renderers when the
    // hierarchy changed, let the queued renderers copy their changes into
    // the entries, then the child canvases in child order.
    void UpdateBatches(bool refit);
    // Links every renderer that draws into this canvas and a marker entry
    // per nested canvas, sorts the child list and numbers the depths of
    // the sorting root's tree. Run by the batch update when the hierarchy
    // is dirty.
    void CollectRenderers();
    // Whether child canvas a draws before child canvas b of a canvas whose
    // effective mode is mode.
    static bool ChildDrawsBefore(RenderMode mode, const Canvas& a, const Canvas& b);
    // Drops the batch data and its device buffers; the next batch update
    // rebuilds everything.
    void ReleaseBatchResources();
    // Waits for the last build's jobs and ends its buffer fill: before the
    // canvas is drawn, rebuilt or released, and before its render entries
    // change, since the jobs read them.
    void WaitForBatchBuild();
    // The batches and buffers of the last build (wait first).
    CanvasBatchData& GetBatchData() { return m_BatchData; }
    // Everything this canvas and its nested canvases draw, canvas space;
    // recomputed only after a build or a nesting change.
    const MinMaxAABB& GetCumulativeBounds();

    // ---- Messages ----
    void OnTransformChanged(int32_t mask);
    void OnCanvasHierarchyChanged();
    // Finds the nearest active canvas above and moves there when it changed.
    void UpdateParentCanvas();

    // The one "Default UI Material" (shader "UI/Default", hide flags 61),
    // made on first request; null (logged) when that shader is missing.
    static Material* GetDefaultCanvasMaterial();

    static void InitializeClass();
    static void CleanupClass();

private:
    Canvas* FindParentCanvas() const;
    void BroadcastToHierarchy(const class MessageIdentifier& message);
    void BroadcastDimensionsChanged();
    void RemoveFromParentChildList();
    void FitRoot(bool positionInFrontOfCamera);
    uint32_t PlaceInFrontOfCameraNoNotify(Camera& camera);
    void UpdateSortingLayerValue();
    void CollectRenderers(Transform& transform, Canvas* nearest, int32_t& nestedCount);
    void AppendNestedCanvasEntry(Canvas& nested);
    void SortChildCanvases();
    void AssignAbsoluteDepths(int32_t& depth);
    // Every renderer below that names this canvas forgets it.
    void ForgetInRenderers(Transform& transform);
    void MarkRenderersCanvasTransformChanged(Transform& transform);

    // Stored settings (transfer version 2), in stored order.
    int32_t m_RenderMode;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance;
    bool m_PixelPerfect;
    bool m_ReceivesEvents;
    bool m_OverrideSorting;
    bool m_OverridePixelPerfect;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int8_t m_TargetDisplay;

    // Run-time state.
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    Canvas* m_ParentCanvas;
    dynamic_array<Canvas*> m_ChildCanvases;
    float m_OrderIndex;
    int16_t m_SortingLayerValue;
    bool m_BoundsDirty;
    bool m_RectNeedsUpdate;
    float m_InheritedAlpha;
    MinMaxAABB m_CumulativeBounds;
    CanvasData m_CanvasData;
    // Declared after the canvas data: destroyed first, so its jobs are
    // waited for while the entries they read still exist.
    CanvasBatchData m_BatchData;
};

template<class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", kStoredSettingFlag);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kHideInEditorMask);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHideInEditorMask);
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", kHideInEditorMask);
}
}  // namespace UI
