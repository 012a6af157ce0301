#pragma once
// RendererScene: the one table of every renderer that can be culled and
// drawn. Each renderer in the scene owns one node, addressed by the handle
// it stores (BaseRenderer::SetSceneHandle). Nodes, their world bounds and
// their visibility bytes live in parallel flat arrays so that culling jobs
// stream over contiguous memory; removal swaps the last node into the hole.
//
// Culling jobs read the node and bounds arrays between scheduling and their
// fence, so no node may be added or removed meanwhile: while the removal
// lock is held (camera rendering holds it around per-renderer script
// messages, the notification passes hold it around their calls) additions
// are refused and removals are queued, their nodes marked pending removal
// (culling and notifications skip them) until ApplyPendingRemovals.
//
// The static part (nodes ordered as occlusion data) is always empty: the
// engine has no occlusion module, so the dynamic accessors cover all nodes.
//
// Visibility byte of a node: bit 0 visible this frame, bit 1 visible last
// frame, bit 2 became-visible sent this frame.
//
// Threads: main thread, except the arrays read by culling jobs as above.

#include <cstdint>

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"

class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // Appends a node with the renderer's world bounds and layer and returns
    // its handle; -1 (no node) while the removal lock is held.
    int32_t AddRenderer(BaseRenderer* renderer);
    // Removes the node (see the class comment for the locked case) and
    // returns its renderer; an invalid handle logs "Invalid SceneHandle"
    // and returns null. The renderer moved into the hole learns its handle,
    // unless its node waits for removal (that renderer left already).
    BaseRenderer* RemoveRenderer(int32_t handle);

    // The renderer's bounds must be recomputed before the next culling.
    void SetRendererDirty(int32_t handle);
    void SetRendererLayer(int32_t handle, int32_t layer);
    // The renderer's refreshed world bounds (its update after a drain).
    void SetRendererBounds(int32_t handle, const AABB& bounds);
    void FlushDirtyBounds();

    SceneNode* GetNodes() { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    const uint8_t* GetVisibility() const { return m_Visibility.data(); }
    int32_t GetNodeCount() const { return int32_t(m_Nodes.size()); }
    int32_t GetStaticNodeCount() const { return m_StaticNodeCount; }
    const SceneNode* GetDynamicNodes() const { return m_Nodes.data() + m_StaticNodeCount; }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + m_StaticNodeCount; }
    int32_t GetDynamicNodeCount() const { return GetNodeCount() - m_StaticNodeCount; }
    // The static and dynamic node lists of culling parameters.
    void FillNodeLists(SceneCullingParameters& parameters) const;

    // true raises the lock count by one, false lowers it.
    void SetRemovalLock(bool lock);
    bool IsLocked() const { return m_RemovalLock > 0; }
    // Removes the queued handles, highest first.
    void ApplyPendingRemovals();
    int32_t GetPendingRemovalCount() const { return int32_t(m_PendingRemovals.size()); }

    // Marks the output's visible static and dynamic nodes and tells the
    // renderers that became visible this frame. Registered in the culling-
    // finished callbacks.
    void NotifyBecameVisible(const CullingOutput& output);
    // The same for index lists of the five node lists (a shadow map's
    // casters count as seen by the camera).
    void NotifyBecameVisible(const CullingIndexList* lists);
    // Tells the renderers visible last frame and not this frame, then turns
    // this frame's visibility into last frame's. Once per rendered frame.
    void NotifyBecameInvisible();

    // The static part would be rebuilt here; without occlusion data there
    // is none, so only the request is cleared.
    void RebuildIfRequested() { m_RebuildRequested = false; }

    // Renderers that are not components, for the current frame.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

private:
    void RemoveDynamicNode(int32_t handle);

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<int32_t> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<int32_t> m_DirtyBounds;
    int32_t m_StaticNodeCount = 0;
    int32_t m_RemovalLock = 0;
    bool m_RebuildRequested = false;
};

// The scene (created at run-time initialisation, or on first use).
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();
