/*
 * Keeps canvases nested under the right parent, fits root canvases to the screen or a camera, and
 * marks what the next batch update has to redo. Work enters through life-cycle calls, transform
 * messages and property setters. The parent link and the lists are the shared state: a change
 * edits the lists first, then the link, and then refreshes the root-space matrix, which is found
 * by walking the links. Fitting writes pose changes while gathering change bits, and sends them as
 * one notification at the end.
 */
#include "Runtime/UI/Canvas.h"

#include <cmath>

#include "Runtime/BaseClasses/ConsistencyCheckBatch.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace UI
{
IMPLEMENT_OBJECT_CLASS(Canvas, false)

namespace
{
// SetScaleFactor clamps to this limit, while CheckConsistency applies the higher one below. A
// scale of 0.0005 passes the setter and becomes 0.001 at the next check.
const float kMinScaleFactor = 0.0001f;
const float kMinCheckedScaleFactor = 0.001f;
const float kMinReferencePixelsPerUnit = 0.0001f;
const int32_t kDefaultCanvasMaterialHideFlags = 61;

// The change bits "OnTransformChanged" carries.
const uint32_t kPositionBit = 0x1;
const uint32_t kRotationBit = 0x2;
const uint32_t kScaleBit = 0x8;
const uint32_t kParentBit = 0x20;
const uint32_t kSiblingOrderBit = 0x80;

// The default material lives for the program, but tests and tools restart
// the object world: the instance ID finds it again only while it lives.
InstanceID s_DefaultCanvasMaterial = kInstanceIDNone;

// Closes the gap by shifting the tail down, so the remaining canvases keep their order. Returns
// false and leaves the list alone when the canvas is not in it.
bool RemoveFirst(dynamic_array<Canvas*>& list, const Canvas* canvas)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] != canvas)
            continue;
        // Removing index 1 of 4 moves 4 - 1 - 1 = 2 pointers; removing the last moves none. The
        // ranges overlap, which memmove allows.
        std::memmove(list.data() + i, list.data() + i + 1, (list.size() - i - 1) * sizeof(Canvas*));
        list.resize_uninitialized(list.size() - 1);
        return true;
    }
    return false;
}

bool Contains(const dynamic_array<Canvas*>& list, const Canvas* canvas)
{
    for (Canvas* listed : list)
        if (listed == canvas)
            return true;
    return false;
}

// Compares without tolerance. (0, 0, 0, -1) turns nothing either, yet it does not count as
// identity here.
bool IsExactlyIdentity(const Quaternionf& q)
{
    return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f;
}

// Also true when a component is NaN, since NaN differs from everything, itself included.
bool DiffersExactly(const Quaternionf& a, const Quaternionf& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}
}

Canvas::Canvas(int32_t memoryLabel, int32_t creationMode)
    : Super(memoryLabel, creationMode)
    , m_RenderMode(kRenderModeWorld)
    , m_PlaneDistance(100.0f)
    , m_PixelPerfect(false)
    , m_ReceivesEvents(true)
    , m_OverrideSorting(false)
    , m_OverridePixelPerfect(false)
    , m_SortingLayerID(0)
    , m_SortingOrder(0)
    , m_TargetDisplay(0)
    , m_ScaleFactor(1.0f)
    , m_ReferencePixelsPerUnit(100.0f)
    , m_ParentCanvas(nullptr)
    , m_ChildCanvases(kMemRenderer)
    , m_OrderIndex(0.0f)
    , m_SortingLayerValue(0)
    , m_BoundsDirty(true)
    , m_RectNeedsUpdate(false)
    , m_InheritedAlpha(1.0f)
    , m_CanvasData(this)
{
}

Canvas::~Canvas() = default;

// ---------------------------------------------------------------------------
// Derived values

Canvas& Canvas::GetRootCanvas()
{
    // Follows the parent links, so the cost grows with nesting depth and the walk ends only
    // because the links form no loop.
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetRootCanvas() const
{
    // The cast only borrows the walk above, which writes nothing.
    return const_cast<Canvas*>(this)->GetRootCanvas();
}

RenderMode Canvas::GetStoredRenderMode() const
{
    return m_RenderMode >= kRenderModeOverlay && m_RenderMode <= kRenderModeWorld ? RenderMode(m_RenderMode)
                                                                                   : kRenderModeWorld;
}

RenderMode Canvas::GetRenderMode() const
{
    // The mode is the root's, so a nested canvas's own stored mode has no effect here.
    const Canvas& root = GetRootCanvas();
    const RenderMode mode = root.GetStoredRenderMode();
    if (mode == kRenderModeCamera && root.GetWorldCamera() == nullptr)
        return kRenderModeOverlay;
    return mode;
}

Canvas& Canvas::GetSortingRoot()
{
    Canvas* canvas = this;
    // Stops at the nearest canvas that overrides sorting, which may be this one. A root ends the
    // walk whatever its flag says.
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverrideSorting)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetSortingRoot() const
{
    return const_cast<Canvas*>(this)->GetSortingRoot();
}

Camera* Canvas::GetWorldCamera() const
{
    return GetRootCanvas().m_Camera;
}

void Canvas::SetCamera(Camera* camera)
{
    m_Camera = camera;
}

bool Canvas::GetPixelPerfect() const
{
    const Canvas* canvas = this;
    // The same walk as for sorting, but steered by its own flag, so the two settings can come from
    // different ancestors.
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

int32_t Canvas::GetRenderOrder() const
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager == nullptr)
        return 0;
    // A canvas kept in its parent's child list is not found here: with 3 canvases in the manager's
    // list it reports 3.
    const int32_t index = manager->IndexOf(this);
    return index >= 0 ? index : int32_t(manager->GetCanvases().size());
}

// ---------------------------------------------------------------------------
// Setters

void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    // Must come before the clamp: std::max with NaN as first argument returns the NaN.
    if (std::isnan(value))
        return;
    value = std::max(value, kMinScaleFactor);
    // Compared after clamping, so setting 0 twice stores 0.0001 once and does nothing the second
    // time.
    if (value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    // Refit first, so that whoever receives the broadcast already finds the new size.
    root.FitToScreen(true);
    root.BroadcastDimensionsChanged();
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    // A NaN would never compare equal and be stored as the pixel density of
    // every sprite on the canvas; it is ignored like a NaN scale factor.
    if (std::isnan(value))
        return;
    value = std::max(value, kMinReferencePixelsPerUnit);
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    root.BroadcastDimensionsChanged();
}

void Canvas::SetOverrideSorting(bool value)
{
    // The setter has no effect on a root, which has no parent child list to leave or return to.
    if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
        return;
    CanvasManager* managerPtr = GetCanvasManagerPtr();
    // Leaving before the flag is written keeps flag and list membership in step when there is no
    // manager.
    if (managerPtr == nullptr)
        return;
    m_OverrideSorting = value;
    CanvasManager& manager = *managerPtr;
    // Only the list changes. The parent link stays in both cases, so an overriding canvas still
    // finds its root, camera and scale through it.
    if (value)
    {
        RemoveFromParentChildList();
        manager.AddCanvas(this);
    }
    else
    {
        m_ParentCanvas->m_ChildCanvases.push_back(this);
        m_ParentCanvas->SetHierarchyDirty();
        manager.RemoveCanvas(this);
    }
    BroadcastToHierarchy(kOnCanvasHierarchyChanged);
    UpdateRootSpaceMatrix();
}

void Canvas::SetSortingOrder(int32_t value)
{
    // Such a canvas reports its sorting root's order, so an own value would not show.
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    // Only 16 bits are kept: 70000 is stored as 70000 - 65536 = 4464.
    m_SortingOrder = int16_t(value);
    if (GetRenderMode() == kRenderModeOverlay && GetCanvasManagerPtr() != nullptr)
        GetCanvasManager().SortCanvases();
}

void Canvas::SetSortingLayerID(int32_t value)
{
    // Sorting layers cannot be set in overlay mode, including that of a camera canvas whose camera
    // does not resolve.
    if (GetRenderMode() == kRenderModeOverlay)
        return;
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    TagManager* tags = GetTagManagerPtr();
    // An unknown layer falls back to 0, as does any layer when there is no tag manager to ask.
    // This runs before the comparison, so an unknown ID on a canvas already at 0 changes nothing.
    if (value != 0 && (tags == nullptr || !tags->IsSortingLayerIDValid(uint32_t(value))))
        value = 0;
    if (value == m_SortingLayerID)
        return;
    m_SortingLayerID = value;
    UpdateSortingLayerValue();
}

// Caches the layer's index for the stored ID, so it has to run again whenever the ID changes.
void Canvas::UpdateSortingLayerValue()
{
    TagManager* tags = GetTagManagerPtr();
    m_SortingLayerValue = tags != nullptr ? int16_t(tags->GetSortingLayerIndexFromID(uint32_t(m_SortingLayerID))) : 0;
}

// ---------------------------------------------------------------------------
// Nesting

Canvas* Canvas::FindParentCanvas() const
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || go->GetTransformPtr() == nullptr)
        return nullptr;
    // Starting at the parent keeps the canvas from finding itself.
    Transform* parent = go->GetTransformPtr()->GetParent();
    while (parent != nullptr)
    {
        GameObject* parentObject = parent->GetGameObjectPtr();
        if (parentObject == nullptr)
            return nullptr;
        Canvas* found = static_cast<Canvas*>(parentObject->QueryComponentInParentsExactClassID(kClassCanvas));
        if (found == nullptr)
            return nullptr;
        // Inactive canvases are passed over. With active A above inactive B above this canvas, B
        // is skipped and A is returned.
        if (found->IsAddedToManager())
            return found;
        // Resume above the skipped canvas; asking its own object again could return it forever.
        parent = found->GetGameObject().GetTransformPtr()->GetParent();
    }
    return nullptr;
}

void Canvas::UpdateParentCanvas()
{
    CanvasManager* managerPtr = GetCanvasManagerPtr();
    Canvas* newParent = FindParentCanvas();
    if (newParent == m_ParentCanvas || managerPtr == nullptr)
        return;
    Canvas* oldParent = m_ParentCanvas;
    // Both ancestor chains need new bounds: the old one loses this canvas's content, the new one
    // gains it.
    if (oldParent != nullptr)
    {
        m_BoundsDirty = true;
        oldParent->SetBoundsDirtyUpwards();
    }
    if (newParent != nullptr)
        newParent->SetBoundsDirtyUpwards();

    CanvasManager& manager = *managerPtr;
    // Leaves the list that matches the old link. RemoveFromParentChildList reads m_ParentCanvas,
    // so the link must not be replaced until this is done.
    if (oldParent == nullptr || m_OverrideSorting)
        manager.RemoveCanvas(this);
    else
        RemoveFromParentChildList();

    // Joins the list that matches the new parent. A canvas that overrides sorting leaves the
    // manager's list above and joins it again here, even when it moves from one parent to another.
    if (newParent == nullptr || m_OverrideSorting)
        manager.AddCanvas(this);
    else
    {
        newParent->m_ChildCanvases.push_back(this);
        newParent->SetHierarchyDirty();
    }
    m_ParentCanvas = newParent;
    // Needs the new link, because the root is found through it.
    UpdateRootSpaceMatrix();
}

// Leaves m_ParentCanvas set; callers that end the nesting clear or replace it themselves. A canvas
// not in the list is no error, and the parent is marked dirty all the same.
void Canvas::RemoveFromParentChildList()
{
    if (m_ParentCanvas == nullptr)
        return;
    RemoveFirst(m_ParentCanvas->m_ChildCanvases, this);
    m_ParentCanvas->SetHierarchyDirty();
}

Matrix4x4f Canvas::GetRootLocalToWorldMatrix() const
{
    const GameObject* go = GetRootCanvas().GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity();
}

void Canvas::UpdateRootSpaceMatrix()
{
    const Canvas& root = GetRootCanvas();
    GameObject* go = root.GetGameObjectPtr();
    // Without a transform the previous matrix stays in place.
    if (go == nullptr || go->GetTransformPtr() == nullptr)
        return;
    m_CanvasData.m_RootSpaceMatrix = go->GetTransformPtr()->GetWorldToLocalMatrix();
    // A nested canvas is marked for rebuilding because its space belongs to another object, the
    // root. A root takes the new matrix without being marked here.
    if (m_ParentCanvas != nullptr)
        SetBatchesAndHierarchyDirty();
}

void Canvas::SetHierarchyDirtyRecursive()
{
    SetHierarchyDirty();
    // Follows child lists, so nested canvases that override sorting, which the manager lists
    // instead, are not reached.
    for (Canvas* child : m_ChildCanvases)
        child->SetHierarchyDirtyRecursive();
}

void Canvas::SetBoundsDirtyUpwards()
{
    // Follows parent links rather than lists, so it climbs past canvases that override sorting
    // too.
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsDirty = true;
}

void Canvas::BroadcastToHierarchy(const MessageIdentifier& message)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || go->GetTransformPtr() == nullptr)
        return;
    MessageData data;
    go->GetTransformPtr()->BroadcastMessage(message, data);
}

void Canvas::BroadcastDimensionsChanged()
{
    BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

// ---------------------------------------------------------------------------
// Life cycle

void Canvas::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    SetBatchesAndHierarchyDirty();
    // True when no bit outside the instantiate-or-create set is present, which includes a mode of
    // 0.
    if ((awakeMode & ~kInstantiateOrCreateFromCodeAwakeFromLoad) == 0 && IsAddedToManager())
    {
        m_RectNeedsUpdate = true;
        BroadcastDimensionsChanged();
    }
    // 0xD is 0x1 + 0x4 + 0x8, so a mode of 0x2 alone does not refresh the layer value.
    if ((awakeMode & 0xD) != 0)
        UpdateSortingLayerValue();
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that NaN, which fails every comparison, is replaced as
    // well.
    if (!(m_ScaleFactor >= kMinCheckedScaleFactor))
        m_ScaleFactor = kMinCheckedScaleFactor;
    // Stored data is untrusted: the mode and layer the rest of the engine
    // reads are repaired here once, so that nothing acts on a value that
    // names no mode or layer.
    m_RenderMode = GetStoredRenderMode();
    TagManager* tags = GetTagManagerPtr();
    if (m_SortingLayerID != 0 && (tags == nullptr || !tags->IsSortingLayerIDValid(uint32_t(m_SortingLayerID))))
        m_SortingLayerID = 0;

    CanvasManager* manager = GetCanvasManagerPtr();
    // Loading can change the override flag without going through SetOverrideSorting. This moves
    // the canvas to the list the flag now calls for; when flag and list already agree, neither
    // branch runs.
    if (m_ParentCanvas != nullptr && manager != nullptr)
    {
        const bool inChildList = Contains(m_ParentCanvas->m_ChildCanvases, this);
        if (inChildList && m_OverrideSorting)
        {
            RemoveFromParentChildList();
            manager->AddCanvas(this);
        }
        else if (!inChildList && !m_OverrideSorting)
        {
            m_ParentCanvas->m_ChildCanvases.push_back(this);
            m_ParentCanvas->SetHierarchyDirty();
            manager->RemoveCanvas(this);
        }
    }
    // Comes after the list moves, so a canvas that just joined is sorted with the rest.
    if (manager != nullptr && GetRenderMode() == kRenderModeOverlay)
        manager->SortCanvases();
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    // FitRoot can do nothing without a RectTransform, so one is added when missing.
    if (go->QueryComponentExactClassID(kClassRectTransform) == nullptr)
        AddSingleComponent(*go, kClassRectTransform);
    // While a load's checks run, child lists may still name transforms that
    // name another parent, even each other: a walk could loop. The load
    // awakens the canvas afterwards, and joining the manager tells the
    // hierarchy then.
    if (!IsConsistencyCheckBatchOpen())
        BroadcastToHierarchy(kOnCanvasHierarchyChanged);
    SetBatchesAndHierarchyDirty();
}

void Canvas::AddToManager()
{
    // Joins the manager's list like a root at first. UpdateParentCanvas, run from
    // OnCanvasHierarchyChanged, takes the canvas out again and into a child list if an active
    // canvas lies above and sorting is not overridden.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->AddCanvas(this);
    BroadcastToHierarchy(kOnCanvasHierarchyChanged);
    UpdateRootSpaceMatrix();
    SetBatchesAndHierarchyDirty();
    // Read only after the broadcast, which can set the parent.
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetBatchesAndHierarchyDirty();
}

void Canvas::RemoveFromManager()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    // Leaves the one list it can be in: the parent's child list when nested without override, else
    // the manager's.
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        RemoveFromParentChildList();
    else if (manager != nullptr)
        manager->RemoveCanvas(this);
    // Canvases below look for a parent again on this message, and FindParentCanvas passes over any
    // canvas that is not added.
    BroadcastToHierarchy(kOnCanvasHierarchyChanged);
    // With no link, the next activation starts out as a root, which is what UpdateParentCanvas
    // assumes when it picks the list to leave.
    m_ParentCanvas = nullptr;
    // An inactive canvas keeps no renderer linked and no mesh referenced.
    m_CanvasData.Release();
    SetBatchesAndHierarchyDirty();
}

void Canvas::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    // However the canvas goes (also without a game object to broadcast
    // to), no list may keep it and no nested canvas may keep it as parent.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveCanvas(this);
    // Has to run before the link is cleared, since it finds the list through it.
    RemoveFromParentChildList();
    m_ParentCanvas = nullptr;
    for (Canvas* child : m_ChildCanvases)
        child->m_ParentCanvas = nullptr;
    m_ChildCanvases.clear_dealloc();
    m_CanvasData.Clear();
    // Renderers that found this canvas without being linked (it was never
    // active) would otherwise keep its address.
    if (GameObject* go = GetGameObjectPtr())
        if (Transform* transform = go->GetTransformPtr())
            ForgetInRenderers(*transform);
    ReleaseBatchResources();
}

void Canvas::ReleaseBatchResources()
{
    // Marking everything dirty makes the next batch update rebuild it all.
    ReleaseCanvasBatchData(m_BatchData);
    SetBatchesAndHierarchyDirty();
}

// ---------------------------------------------------------------------------
// Messages

void Canvas::OnTransformChanged(int32_t mask)
{
    // An inactive canvas can ignore moves: its parent and matrix are worked out when it is
    // activated.
    if (!IsAddedToManager())
        return;
    // The mask can carry several bits: 0x28 is a new parent (0x20) plus a scale change (0x8). The
    // parent goes first, so that the sibling-order step marks the new parent and the matrix comes
    // from the new root.
    if ((uint32_t(mask) & kParentBit) != 0)
        UpdateParentCanvas();
    if ((uint32_t(mask) & kSiblingOrderBit) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->SetHierarchyDirty();
    // The renderers below take the canvas's own move quietly (see
    // CanvasRenderer::OnTransformChanged).
    if (GameObject* go = GetGameObjectPtr())
        if (Transform* transform = go->GetTransformPtr())
            MarkRenderersCanvasTransformChanged(*transform);
    UpdateRootSpaceMatrix();
}

void Canvas::OnCanvasHierarchyChanged()
{
    // Done even for a canvas that is not added, unlike the parent search below.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->SetAllHierarchiesDirty();
    if (IsAddedToManager())
        UpdateParentCanvas();
}

// ---------------------------------------------------------------------------
// Fitting

void Canvas::FitToScreen(bool positionInFrontOfCamera)
{
    // Uses the stored mode, so a camera canvas without a camera is still fitted; FitRoot then
    // treats it as overlay. World-space roots keep their own size.
    const RenderMode stored = GetStoredRenderMode();
    if (m_ParentCanvas == nullptr && (stored == kRenderModeOverlay || stored == kRenderModeCamera))
        FitRoot(positionInFrontOfCamera);
    for (size_t i = 0; i < m_ChildCanvases.size(); ++i)
        m_ChildCanvases[i]->FitToScreen(positionInFrontOfCamera);
}

void Canvas::FitRoot(bool positionInFrontOfCamera)
{
    GameObject* go = GetGameObjectPtr();
    RectTransform* rect = go != nullptr ? IsRectTransform(go->GetTransformPtr()) : nullptr;
    if (rect == nullptr)
        return;
    // With both anchors in the same corner, the size delta is the full size, and the centred pivot
    // lets the position below be given as the middle of the screen.
    rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
    rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
    rect->SetPivot(Vector2f(0.5f, 0.5f));

    const RenderMode mode = GetRenderMode();
    Camera* camera = mode == kRenderModeCamera ? GetWorldCamera() : nullptr;
    float width = 0.0f;
    float height = 0.0f;
    // World units covered by one pixel; stays 1 when there is no camera.
    float pixelSize = 1.0f;
    if (camera != nullptr)
    {
        const Rectf viewport = camera->GetScreenViewportRect();
        width = viewport.width;
        height = viewport.height;
        // Guards the division below. A viewport of zero or NaN height leaves the pixel size at 1.
        if (height != 0.0f && !std::isnan(height))
        {
            // Height of the camera's view at the canvas plane. Orthographic size 5 gives 10 units,
            // so a 1000-pixel viewport has 0.01 units per pixel. In perspective, a 60 degree field
            // of view at distance 100 gives 2 * 100 * tan(30) = about 115.5 units.
            double visibleHeight;
            if (camera->GetOrthographic())
                visibleHeight = 2.0 * double(camera->GetOrthographicSize());
            else
                visibleHeight = 2.0 * double(m_PlaneDistance) * std::tan(double(camera->GetFov()) * 0.5 * M_PI / 180.0);
            pixelSize = float(visibleHeight / double(height));
            // A camera with a broken projection must not scale the canvas
            // to infinity or NaN: fall back as for a zero-height viewport.
            if (!std::isfinite(pixelSize))
                pixelSize = 1.0f;
        }
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        width = float(screen->GetWidth());
        height = float(screen->GetHeight());
    }

    // The scale factor shrinks the size here and enlarges the local scale below, so the covered
    // area stays the same. At 1920 x 1080 and factor 2 the canvas is 960 x 540 units, each drawn 2
    // pixels wide.
    const Vector2f sizeDelta(width / m_ScaleFactor, height / m_ScaleFactor);
    const Vector2f& storedSize = rect->GetSizeDelta();
    if (sizeDelta.x != storedSize.x || sizeDelta.y != storedSize.y)
        rect->SetSizeDelta(sizeDelta);

    // Collects what changed, so that scale, rotation and placement go out in a single
    // notification. Scale plus rotation gives 0x8 | 0x2 = 0xA.
    uint32_t mask = 0;
    const float scale = pixelSize * m_ScaleFactor;
    const Vector3f& localScale = rect->GetLocalScale();
    if (localScale.x != scale || localScale.y != scale || localScale.z != scale)
    {
        rect->SetLocalPoseInternal(rect->GetLocalPosition(), rect->GetLocalRotation(), Vector3f(scale, scale, scale));
        rect->SetHasChanged(true);
        rect->RecalculateScaleType();
        mask |= kScaleBit;
    }

    if (camera == nullptr)
    {
        // The pivot is the centre, so a 1920 x 1080 screen puts it at (960, 540) and the canvas
        // spans the screen from (0, 0).
        rect->SetAnchoredPosition(Vector2f(width * 0.5f, height * 0.5f));
        if (!IsExactlyIdentity(rect->GetRotation()))
        {
            rect->SetRotationWithoutNotification(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
            mask |= kRotationBit;
        }
    }
    else if (positionInFrontOfCamera)
        mask |= PlaceInFrontOfCameraNoNotify(*camera);

    // Sent last, when the whole pose is in place; a pose that already fits sends nothing.
    if (mask != 0)
        rect->SendTransformChanged(mask);
}

// Moves the canvas and returns the change bits instead of notifying. Both callers must pass a
// non-zero result to SendTransformChanged.
uint32_t Canvas::PlaceInFrontOfCameraNoNotify(Camera& camera)
{
    Transform& own = GetGameObject().GetTransform();
    Transform& cameraTransform = camera.GetGameObject().GetTransform();
    // A canvas carrying its own camera would chase it forever.
    if (cameraTransform.IsChildOf(own))
        return 0;
    uint32_t mask = 0;
    const Quaternionf cameraRotation = cameraTransform.GetRotation();
    // Plane distance along the camera's forward axis: an unrotated camera at (0, 1, -10) with
    // distance 100 puts the canvas at (0, 1, 90).
    const Vector3f target = cameraTransform.GetPosition() + m_PlaneDistance * (cameraRotation * Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f position = own.GetPosition();
    // Compared exactly, so a resting camera causes no write and no notification, while the
    // smallest move is still followed.
    if (target.x != position.x || target.y != position.y || target.z != position.z)
    {
        own.SetPositionWithoutNotification(target);
        mask |= kPositionBit;
    }
    if (DiffersExactly(cameraRotation, own.GetRotation()))
    {
        own.SetRotationWithoutNotification(cameraRotation);
        mask |= kRotationBit;
    }
    return mask;
}

void Canvas::PlaceInFrontOfCamera()
{
    // Nested canvases follow their root, and other modes have no camera to follow. The object
    // check comes first because the placement uses the game object unconditionally.
    if (m_ParentCanvas != nullptr || GetRenderMode() != kRenderModeCamera || GetGameObjectPtr() == nullptr)
        return;
    Camera* camera = GetWorldCamera();
    if (camera == nullptr || camera->GetGameObjectPtr() == nullptr)
        return;
    const uint32_t mask = PlaceInFrontOfCameraNoNotify(*camera);
    if (mask != 0)
        GetGameObject().GetTransform().SendTransformChanged(mask);
}

// ---------------------------------------------------------------------------
// Default material

Material* Canvas::GetDefaultCanvasMaterial()
{
    if (Material* material = dynamic_object_cast<Material>(InstanceIDToObject(s_DefaultCanvasMaterial)))
        return material;
    // A missing mapper takes the same path as a missing shader: the error is logged and null
    // returned.
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("UI/Default") : nullptr;
    if (shader == nullptr)
    {
        ErrorString("The default canvas material needs the shader \"UI/Default\", which is missing.");
        return nullptr;
    }
    Material* material = Material::CreateFromShader(shader, kDefaultCanvasMaterialHideFlags);
    if (material == nullptr)
        return nullptr;
    material->SetName("Default UI Material");
    // Stored only on success, so after a failure the next request tries again from the start.
    s_DefaultCanvasMaterial = material->GetInstanceID();
    return material;
}
}  // namespace UI
