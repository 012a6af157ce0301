#pragma once
// An intermediate-renderer list: renderers made for one frame, as scene
// nodes (renderer, layer, no scene handle, no LOD) with their world bounds
// in a parallel array, so culling reads a list exactly like the renderer
// scene's own nodes. The scene keeps one list drawn by every camera, each
// camera one of its own. The list owns its renderers.
//
// Threads: main thread; culling jobs read the arrays between the start of
// a frame's culling and its fence.

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"

class BaseRenderer;

class IntermediateRenderers
{
public:
    explicit IntermediateRenderers(int32_t memoryLabel) : m_Nodes(memoryLabel), m_Bounds(memoryLabel) {}
    ~IntermediateRenderers() { ClearFrom(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    size_t size() const { return m_Nodes.size(); }
    // Takes ownership; the node takes the renderer's layer and its world
    // bounds (refreshed when dirty).
    void Add(BaseRenderer* renderer);
    // Deletes the renderers from index first on (through their own
    // deleting destructor) and shortens both arrays to first.
    void ClearFrom(size_t first);
    void Clear(size_t first) { ClearFrom(first); }

    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    BaseRenderer* GetRenderer(size_t index) const { return m_Nodes[index].renderer; }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
};
