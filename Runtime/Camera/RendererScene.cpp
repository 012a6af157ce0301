/*
 * Stores renderer nodes, bounds and visibility bytes under a common index, and turns culling
 * results into became-visible and became-invisible messages. Changed bounds are collected as
 * handles and recomputed by FlushDirtyBounds, which has to run before FillNodeLists hands the
 * arrays to culling. Finished culls come back through a global callback that marks nodes and sends
 * messages under the removal lock. Removals requested under that lock stay queued until
 * ApplyPendingRemovals is called with the lock released.
 */
#include "Runtime/Camera/RendererScene.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/RenderLoops/BaseRenderer.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<RendererScene> s_RendererScene(kMemRenderer, 16, "RendererScene", "Camera",
                                             kRuntimeStaticCreateAtInitialize, 0);

void NotifyBecameVisibleCallback(const void* cullingOutput, const void*)
{
    // Uses Get rather than GetOrCreate, so a notification does not bring a scene into being.
    if (RendererScene* scene = s_RendererScene.Get())
        scene->NotifyBecameVisible(*static_cast<const CullingOutput*>(cullingOutput));
}
}

RendererScene& GetRendererScene()
{
    return *s_RendererScene.GetOrCreate();
}

RendererScene* GetRendererScenePtr()
{
    return s_RendererScene.Get();
}

RendererScene::RendererScene()
    : m_IntermediateRenderers(kMemRenderer), m_PendingRemovals(kMemRenderer), m_Nodes(kMemRenderer),
      m_Bounds(kMemRenderer), m_Visibility(kMemRenderer), m_DirtyBounds(kMemRenderer)
{
    // The callback is a free function that looks the scene up again, so the destructor has to
    // unregister the same function.
    GlobalCallbacks::Get().afterSceneCulling.Register(&NotifyBecameVisibleCallback);
}

RendererScene::~RendererScene()
{
    m_IntermediateRenderers.Clear(0);
    GlobalCallbacks::Get().afterSceneCulling.Unregister(&NotifyBecameVisibleCallback);
}

// The three arrays grow together, which keeps one handle valid in all of them. Visibility starts
// at 0, meaning not seen last frame, so the first cull that finds the node triggers BecameVisible.
int32_t RendererScene::AddRenderer(BaseRenderer* renderer)
{
    if (m_RemovalLock > 0 || renderer == nullptr)
        return -1;
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    node.rendererKind = renderer->GetRendererKind();
    AABB bounds;
    renderer->GetTransformInfo(bounds);
    const int32_t handle = GetNodeCount();
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    return handle;
}

// Under the lock the renderer is returned at once although its node remains, so the caller cannot
// tell from the result whether the node is already gone.
BaseRenderer* RendererScene::RemoveRenderer(int32_t handle)
{
    if (handle < 0 || handle >= GetNodeCount())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_Nodes[handle];
    BaseRenderer* renderer = node.renderer;
    if (m_RemovalLock > 0)
    {
        // Queued once: a second request for the same node would remove the
        // node swapped into its place.
        if (node.pendingRemoval == 0)
            m_PendingRemovals.push_back(handle);
        SetNodePendingRemoval(node, 1);
        return renderer;
    }
    // A static slot is emptied instead of filled from the end, so the other static nodes keep
    // their indices.
    if (handle < m_StaticNodeCount)
    {
        node.renderer = nullptr;
        node.boundsDirty = 0;
        m_Visibility[handle] = 0;
        return renderer;
    }
    RemoveDynamicNode(handle);
    return renderer;
}

// Fills the hole with the last node and shortens the arrays. With five nodes, removing handle 1
// moves node 4 there, tells its renderer the new handle 1, and leaves four nodes. A dirty node is
// listed again under its new handle, because its old entry now points past the end.
void RendererScene::RemoveDynamicNode(int32_t handle)
{
    const int32_t last = GetNodeCount() - 1;
    if (handle != last && m_Nodes[last].renderer != nullptr)
    {
        // The whole visibility byte moves: "visible last frame" decides the
        // renderer's next became-visible and became-invisible calls.
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        m_Visibility[handle] = m_Visibility[last];
        if (m_Nodes[handle].boundsDirty != 0)
            m_DirtyBounds.push_back(handle);
        // A node waiting for removal belongs to a renderer that already left
        // (it may be destroyed since, or back in the scene with a node of its
        // own): only its queued removal follows it.
        if (IsNodePendingRemoval(m_Nodes[handle]))
            std::replace(m_PendingRemovals.begin(), m_PendingRemovals.end(), last, handle);
        else
            m_Nodes[handle].renderer->SetSceneHandle(handle);
    }
    m_Nodes.resize_uninitialized(size_t(last));
    m_Bounds.resize_uninitialized(size_t(last));
    m_Visibility.resize_uninitialized(size_t(last));
}

void RendererScene::SetRendererDirty(int32_t handle)
{
    // The flag doubles as a test for being listed already, so repeated calls between two flushes
    // add one entry.
    if (handle < 0 || handle >= GetNodeCount() || m_Nodes[handle].boundsDirty != 0)
        return;
    m_Nodes[handle].boundsDirty = 1;
    m_DirtyBounds.push_back(handle);
}

void RendererScene::SetRendererLayer(int32_t handle, int32_t layer)
{
    if (handle >= 0 && handle < GetNodeCount())
        m_Nodes[handle].layer = layer;
}

// Leaves the dirty flag alone, so a node that is still dirty has these bounds recomputed by the
// next flush.
void RendererScene::SetRendererBounds(int32_t handle, const AABB& bounds)
{
    if (handle >= 0 && handle < GetNodeCount())
        m_Bounds[handle] = bounds;
}

void RendererScene::FlushDirtyBounds()
{
    const int32_t count = GetNodeCount();
    for (int32_t handle : m_DirtyBounds)
    {
        // Entries can be stale: the array may have shrunk below the handle, or the handle may now
        // name another node, whose own flag then decides.
        if (handle >= count)
            continue;
        SceneNode& node = m_Nodes[handle];
        if (node.boundsDirty == 0)
            continue;
        node.boundsDirty = 0;
        // A node waiting for removal may hold a destroyed renderer.
        if (node.renderer != nullptr && node.pendingRemoval == 0)
            node.renderer->GetTransformInfo(m_Bounds[handle]);
    }
    m_DirtyBounds.clear();
}

// Hands out pointers into the arrays, not copies, so they hold only until nodes are added or
// removed.
void RendererScene::FillNodeLists(SceneCullingParameters& parameters) const
{
    parameters.nodeLists[kStaticNodeList] = SceneNodeList{m_Bounds.data(), m_Nodes.data(), m_StaticNodeCount};
    parameters.nodeLists[kDynamicNodeList] =
        SceneNodeList{GetDynamicBounds(), GetDynamicNodes(), GetDynamicNodeCount()};
}

// The lock nests: two raises need two releases, and a surplus release stops at zero. Releasing it
// does not carry out the queued removals.
void RendererScene::SetRemovalLock(bool lock)
{
    m_RemovalLock += lock ? 1 : -1;
    if (m_RemovalLock < 0)
        m_RemovalLock = 0;
}

void RendererScene::ApplyPendingRemovals()
{
    if (m_PendingRemovals.empty() || m_RemovalLock > 0)
        return;
    // Working from the highest handle down, the node moved into a hole is never one still queued.
    // With six nodes and handles 2 and 5 queued, 5 drops off the end first, then node 4 moves to
    // 2.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    for (size_t i = m_PendingRemovals.size(); i-- > 0;)
    {
        const int32_t handle = m_PendingRemovals[i];
        if (handle >= GetNodeCount())
            continue;
        SetNodePendingRemoval(m_Nodes[handle], 0);
        RemoveRenderer(handle);
    }
    m_PendingRemovals.clear();
}

void RendererScene::NotifyBecameVisible(const CullingOutput& output)
{
    NotifyBecameVisible(output.visible);
}

void RendererScene::NotifyBecameVisible(const CullingIndexList* lists)
{
    const int32_t count = GetNodeCount();
    const CullingIndexList& visibleStatic = lists[kStaticNodeList];
    for (int32_t i = 0; i < visibleStatic.size; ++i)
        if (visibleStatic.indices[i] < count)
            m_Visibility[visibleStatic.indices[i]] |= 1;
    const CullingIndexList& visibleDynamic = lists[kDynamicNodeList];
    for (int32_t i = 0; i < visibleDynamic.size; ++i)
    {
        // Dynamic indices count from the start of the dynamic part, so the static count turns them
        // into handles.
        const int32_t handle = m_StaticNodeCount + visibleDynamic.indices[i];
        if (handle < count)
            m_Visibility[handle] |= 1;
    }

    // Under the lock, additions are refused and removals only queued, so count and the indices
    // hold while the renderers run their code.
    SetRemovalLock(true);
    for (int32_t handle = 0; handle < count; ++handle)
    {
        // Exactly 1 means seen now, not last frame and not yet told. A node seen in both frames
        // has 3 and gets no message.
        if (m_Visibility[handle] != 1 || m_Nodes[handle].pendingRemoval != 0 || m_Nodes[handle].renderer == nullptr)
            continue;
        // Set before the call, making the byte 5, so another cull in the same frame, even one
        // started by the call, does not send the message twice.
        m_Visibility[handle] |= 4;
        m_Nodes[handle].renderer->BecameVisible();
    }
    SetRemovalLock(false);
}

void RendererScene::NotifyBecameInvisible()
{
    SetRemovalLock(true);
    const int32_t count = GetNodeCount();
    for (int32_t handle = 0; handle < count; ++handle)
    {
        // Exactly 2 means seen last frame and by no cull since.
        if (m_Visibility[handle] != 2 || m_Nodes[handle].pendingRemoval != 0 || m_Nodes[handle].renderer == nullptr)
            continue;
        m_Nodes[handle].renderer->BecameInvisible();
    }
    // Bit 0 moves to bit 1 and the rest is dropped: 5 and 3 become 2, while 2 becomes 0, so the
    // became-invisible message is sent once.
    for (uint8_t& visibility : m_Visibility)
        visibility = uint8_t((visibility & 1) << 1);
    SetRemovalLock(false);
}
