// The canvas's side of its renderers: collection from the transform
// hierarchy, child order, absolute depth, the frame's batch update and the
// cumulative bounds of what it draws.
#include <cstring>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatchJobs.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace UI
{
namespace
{
// Null when the object carries no renderer, which each caller tests for. The cast relies on the
// query matching the exact class ID.
CanvasRenderer* RendererOf(const GameObject& go)
{
    return static_cast<CanvasRenderer*>(go.QueryComponentExactClassID(kClassCanvasRenderer));
}

bool InList(const dynamic_array<Canvas*>& list, const Canvas* canvas)
{
    for (const Canvas* listed : list)
        if (listed == canvas)
            return true;
    return false;
}
}

// Recurses to the topmost parent canvas first, then multiplies in the groups between this canvas
// and its parent. With a parent alpha of 0.5 and one group of 0.5 on this canvas's object the
// result is 0.25.
float Canvas::GetInheritedAlpha() const
{
    GameObject* go = GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    const float parentAlpha = m_ParentCanvas != nullptr ? m_ParentCanvas->GetInheritedAlpha() : 1.0f;
    if (transform == nullptr)
        return parentAlpha;
    const GameObject* parentObject = m_ParentCanvas != nullptr ? m_ParentCanvas->GetGameObjectPtr() : nullptr;
    // The walk ends before the parent canvas's own object. Groups there are already part of
    // parentAlpha and would otherwise count twice.
    const Transform* stop = parentObject != nullptr ? parentObject->GetTransformPtr() : nullptr;
    return UI::GetInheritedAlpha(*transform, stop, parentAlpha);
}

// Strict order for siblings: sorting layer (not compared for overlays), then sorting order, then
// the position the collection found them in. Equal canvases answer false both ways, which
// SortChildCanvases needs to keep them in place.
bool Canvas::ChildDrawsBefore(RenderMode mode, const Canvas& a, const Canvas& b)
{
    if (mode != kRenderModeOverlay && a.m_SortingLayerValue != b.m_SortingLayerValue)
        return a.m_SortingLayerValue < b.m_SortingLayerValue;
    // Compared as 16-bit values, the same width ComputeCanvasSortKey keeps of the sorting order,
    // so both rank canvases alike.
    const int16_t orderA = int16_t(a.GetSortingRoot().m_SortingOrder);
    const int16_t orderB = int16_t(b.GetSortingRoot().m_SortingOrder);
    if (orderA != orderB)
        return orderA < orderB;
    // An index of -1 means the walk left no marker for this canvas. Such canvases go behind the
    // indexed ones and keep their order among themselves.
    if (a.m_OrderIndex == -1.0f)
        return false;
    return a.m_OrderIndex < b.m_OrderIndex || b.m_OrderIndex == -1.0f;
}

void Canvas::SortChildCanvases()
{
    // Insertion sort: stable and in bounds whatever the relation answers;
    // child lists hold a handful of canvases.
    const RenderMode mode = GetRenderMode();
    Canvas** children = m_ChildCanvases.data();
    for (size_t i = 1; i < m_ChildCanvases.size(); ++i)
    {
        Canvas* moving = children[i];
        size_t j = i;
        // Moves only past siblings it strictly precedes. With equal layers and orders, indices 2,
        // -1, 0 end as 0, 2, -1.
        while (j > 0 && ChildDrawsBefore(mode, *moving, *children[j - 1]))
        {
            children[j] = children[j - 1];
            --j;
        }
        children[j] = moving;
    }
}

// Gives the nested canvas a rectangle in the entry list, so that what is drawn around it can be
// ordered against it. Without a RectTransform the rectangle shrinks to a point, placed by the
// root-space matrix alone.
void Canvas::AppendNestedCanvasEntry(Canvas& nested)
{
    GameObject* go = nested.GetGameObjectPtr();
    RectTransform* rectTransform =
        go != nullptr ? static_cast<RectTransform*>(go->QueryComponentExactClassID(kClassRectTransform)) : nullptr;
    Matrix4x4f matrix = nested.GetRootSpaceMatrix();
    MinMaxAABB bounds(Vector3f::zero, Vector3f::zero);
    if (rectTransform != nullptr)
    {
        MultiplyMatrices3x4(nested.GetRootSpaceMatrix(), rectTransform->GetLocalToWorldMatrix(), matrix);
        // Width and height may be negative, so the corners are put in order first: x = 10 with
        // width -4 gives 6 to 10.
        const Rectf& rect = rectTransform->GetRect();
        bounds = MinMaxAABB(Vector3f(std::min(rect.x, rect.x + rect.width), std::min(rect.y, rect.y + rect.height), 0),
                            Vector3f(std::max(rect.x, rect.x + rect.width), std::max(rect.y, rect.y + rect.height), 0));
    }
    m_CanvasData.AppendNestedCanvasEntry(matrix, bounds);
}

// Depth-first walk in drawing order: an object's renderer, then its children from first to last. A
// renderer that belongs to another canvas ends the walk of that branch, after leaving at most one
// marker for the child canvas it lies under.
void Canvas::CollectRenderers(Transform& transform, Canvas* nearest, int32_t& nestedCount)
{
    GameObject* go = transform.GetGameObjectPtr();
    if (go == nullptr)
        return;
    // The nearest canvas on or above each object is carried down the walk
    // instead of being looked up the parents again for every renderer.
    if (Canvas* here = static_cast<Canvas*>(go->QueryComponentExactClassID(kClassCanvas)))
        nearest = here;
    if (CanvasRenderer* renderer = RendererOf(*go))
    {
        Canvas* found = nearest;
        if (found == this)
        {
            // Linked before the children are walked, so its entry index is lower than theirs and
            // it draws beneath them.
            renderer->Link(*this, false);
            for (int32_t i = 0; i < transform.GetChildrenCount(); ++i)
                CollectRenderers(transform.GetChild(i), nearest, nestedCount);
            // The second entry has to come after the whole subtree, because it closes what the
            // first one opened for the children.
            if (renderer->GetHasPopInstruction())
                renderer->Link(*this, true);
            return;
        }
        Canvas* nested = found;
        // Climbs from the renderer's canvas to the one directly below this canvas. If A holds B
        // and B holds C, a renderer of C met while collecting A leads to B. A chain that never
        // reaches this canvas ends at a canvas without a parent and fails the test below.
        while (nested != nullptr && nested->m_ParentCanvas != this && nested->m_ParentCanvas != nullptr)
            nested = nested->m_ParentCanvas;
        // Only a canvas of the child list has a place in this canvas's
        // drawing order: one that sorts on its own, or a disabled one still
        // carrying an earlier collection's index, would take a child's place.
        if (nested != nullptr && nested->m_ParentCanvas == this && nested->m_OrderIndex == -1.0f &&
            InList(m_ChildCanvases, nested))
        {
            // Setting the index right after the marker keeps later renderers of the same nested
            // canvas from adding a second one.
            AppendNestedCanvasEntry(*nested);
            nested->m_OrderIndex = float(nestedCount++);
        }
        return;
    }
    for (int32_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(transform.GetChild(i), nearest, nestedCount);
}

// Rebuilds the entry list from nothing. The indices must be back at -1 before the walk, which uses
// that value to tell which children still lack a marker, and the children are sorted only once the
// walk has numbered them.
void Canvas::CollectRenderers()
{
    m_CanvasData.Clear();
    for (Canvas* child : m_ChildCanvases)
        child->m_OrderIndex = -1.0f;
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->GetTransformPtr() != nullptr)
    {
        int32_t nestedCount = 0;
        CollectRenderers(*go->GetTransformPtr(), this, nestedCount);
    }
    SortChildCanvases();
    int32_t depth = 0;
    // Numbering restarts at the sorting root, since one renderer more or less here shifts the
    // depth of those drawn after it, in other canvases too.
    GetSortingRoot().AssignAbsoluteDepths(depth);
    // Cleared last, because CanvasData::Link raises the hierarchy flag again for each entry it
    // adds. The batches flag stays up so that UpdateBatches starts a build.
    m_CanvasData.m_DirtyFlags = uint16_t((m_CanvasData.m_DirtyFlags & ~kCanvasHierarchyDirty) | kCanvasBatchesDirty);
}

// Walks the handles and finds nested canvases by the gaps in their entry indices. With handles at
// entries 0 and 2 and a marker at 1, the first handle gets depth 0, a child canvas with three
// renderers takes 1 to 3, and the second handle gets 4.
void Canvas::AssignAbsoluteDepths(int32_t& depth)
{
    size_t child = 0;
    int32_t expected = 0;
    for (CanvasRenderEntryHandle* handle : m_CanvasData.m_Handles)
    {
        // An unlinked renderer leaves an empty slot here while its entry stays in the list, so the
        // slot still counts as one entry. Otherwise it would pass for a nested canvas.
        if (handle == nullptr)
        {
            ++expected;
            continue;
        }
        // Entries without a handle before this one are nested canvases'.
        while (handle->entryIndex > expected && child < m_ChildCanvases.size())
        {
            m_ChildCanvases[child++]->AssignAbsoluteDepths(depth);
            ++expected;
        }
        handle->absoluteDepth = depth++;
        ++expected;
    }
    // Children whose markers follow the last handle, and those without a marker, take the
    // remaining depths.
    while (child < m_ChildCanvases.size())
        m_ChildCanvases[child++]->AssignAbsoluteDepths(depth);
}

void Canvas::WaitForBatchBuild()
{
    WaitForCanvasBatchBuild(m_BatchData);
}

// Merges this canvas's batch bounds with those of its children, recursively, and keeps the result
// until the bounds are marked dirty again. A call on dirty bounds can block on running build jobs.
const MinMaxAABB& Canvas::GetCumulativeBounds()
{
    if (m_BoundsDirty)
    {
        WaitForBatchBuild();
        MinMaxAABB bounds = m_BatchData.m_Bounds;
        for (Canvas* child : m_ChildCanvases)
            bounds.Encapsulate(child->GetCumulativeBounds());
        m_CumulativeBounds = bounds;
        m_BoundsDirty = false;
    }
    return m_CumulativeBounds;
}

// Runs one canvas's frame in a fixed order: fit, alpha, wait, collect, sync, build, then the
// children. Once a canvas refits, the canvases below it are told to refit as well.
void Canvas::UpdateBatches(bool refit)
{
    if (refit || m_RectNeedsUpdate)
    {
        const RenderMode stored = GetStoredRenderMode();
        // Only a root canvas is fitted to its screen or camera; nested and world canvases keep
        // their own rectangle.
        if (m_ParentCanvas == nullptr && (stored == kRenderModeOverlay || stored == kRenderModeCamera))
            FitRoot(true);
        m_RectNeedsUpdate = false;
        refit = true;
    }
    m_InheritedAlpha = GetInheritedAlpha();
    // The last build's jobs read the entries the collection and the sync
    // below rewrite.
    WaitForBatchBuild();
    // Collection comes before the sync because it empties the entries and links new ones, which
    // the renderers then fill.
    if (GetHierarchyDirty())
        CollectRenderers();
    if (CanvasManager* manager = GetCanvasManagerPtr())
    {
        if (CanvasManager::RendererSet* pending = manager->GetDirtyRenderers(this))
        {
            // A sync queues nothing, so the set does not change under the
            // walk.
            for (CanvasRenderer* renderer : *pending)
            {
                renderer->SetQueued(false);
                renderer->SyncDirtyElements();
            }
            pending->clear();
        }
    }
    if (GetBatchesDirty())
    {
        CanvasBuildSettings settings;
        // A fully transparent canvas still starts a build, but with no entries, so the batches of
        // an earlier, visible state do not linger.
        settings.entryCount = m_InheritedAlpha > 0.0f ? int32_t(m_CanvasData.m_Entries.size()) : 0;
        settings.vertexTotal = m_CanvasData.m_VertexTotal;
        settings.indexTotal = m_CanvasData.m_IndexTotal;
        settings.screenSpace = GetRenderMode() != kRenderModeWorld;
        settings.inheritedAlpha = m_InheritedAlpha;
        StartCanvasBatchBuild(m_BatchData, m_CanvasData.m_Entries.data(), settings);
        m_CanvasData.m_DirtyFlags &= uint16_t(~kCanvasBatchesDirty);
        // The cached bounds of the canvases above include this one's, so they go stale with it.
        SetBoundsDirtyUpwards();
    }
    for (size_t i = 0; i < m_ChildCanvases.size(); ++i)
        m_ChildCanvases[i]->UpdateBatches(refit);
}

// Visits the whole subtree without stopping at nested canvases, so a renderer below one of them is
// told as well.
void Canvas::ForgetInRenderers(Transform& transform)
{
    if (GameObject* go = transform.GetGameObjectPtr())
        if (CanvasRenderer* renderer = RendererOf(*go))
            renderer->ForgetCanvas(*this);
    for (int32_t i = 0; i < transform.GetChildrenCount(); ++i)
        ForgetInRenderers(transform.GetChild(i));
}

void Canvas::MarkRenderersCanvasTransformChanged(Transform& transform)
{
    GameObject* go = transform.GetGameObjectPtr();
    if (go == nullptr)
        return;
    Canvas* canvas = static_cast<Canvas*>(go->QueryComponentExactClassID(kClassCanvas));
    // Another canvas ends the branch, since the renderers below it are placed by that canvas. The
    // walk may start on this canvas's own object, hence the second test.
    if (canvas != nullptr && canvas != this)
        return;
    if (CanvasRenderer* renderer = RendererOf(*go))
        renderer->SetCanvasTransformChanged();
    for (int32_t i = 0; i < transform.GetChildrenCount(); ++i)
        MarkRenderersCanvasTransformChanged(transform.GetChild(i));
}
}  // namespace UI
