#pragma once
// Renderer (class 25, abstract): the component every drawable derives from.
// It ties a BaseRenderer to a game object: the stored settings (materials
// and subset indices, lightmap placement, shadows, probes, sorting), the
// renderer scene's node while it is enabled, renderable and active, the
// visibility messages, and the renderer's own shader property overrides.
//
// Changes never touch the scene at once: they set dirty flags and queue the
// renderer (one intrusive link, no allocation); UpdateQueuedRenderers, run
// before culling, refreshes each queued renderer's node once.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/BaseRenderer.h"

class Transform;

class Renderer : public Component, public BaseRenderer
{
    DECLARE_OBJECT_CLASS(Renderer, Component, kClassRenderer)
public:
    typedef std::vector<PPtr<Material>, StlAllocator<PPtr<Material>, kMemRenderer>> MaterialArray;
    typedef std::vector<uint32_t, StlAllocator<uint32_t, kMemRenderer>> SubsetIndices;

    Renderer(uint8_t rendererKind, int32_t memoryLabel, int32_t creationMode);
    ~Renderer() override;

    // ---- Object ----
    void AwakeFromLoad(int32_t awakeMode) override;
    // The subset list follows the material count (stored data may disagree).
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;
    void Deactivate(int32_t operation) override;
    // Defined beside the class for the six transfer kinds (the stored
    // transform references need the transform hierarchy's header, which
    // the property sheet's users cannot include).
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- BaseRenderer ----
    void BecameVisible() override;
    void BecameInvisible() override;
    int32_t GetLayer() const override;
    int32_t GetMaterialCount() const override { return int32_t(m_Materials.size()); }
    PPtr<Material> GetMaterial(int32_t index) const override { return m_Materials[size_t(index)]; }
    int32_t GetSubsetIndex(int32_t index) const override
    {
        return m_SubsetIndices.empty() ? index : int32_t(m_SubsetIndices[size_t(index)]);
    }
    void UpdateTransformInfo() override;

    // ---- Enabling and scene membership ----
    bool GetEnabled() const { return m_Enabled != 0; }
    void SetEnabled(bool enabled);
    bool GetRenderable() const { return m_Renderable; }
    // Stores the flag and brings the scene membership in line with it.
    void SetRenderable(bool renderable);
    bool ShouldBeInScene() const;
    // Links (true) or unlinks (false) the update node of the pending list.
    void SetQueuedForUpdate(bool queued);
    bool IsQueuedForUpdate() const { return m_UpdateNode.IsInList(); }
    // Bounds must be recomputed; the scene's node is marked for culling.
    void SetDirty();
    // Refreshes the scene entry of a renderer taken off the update queue.
    // Concrete renderers may wrap it.
    virtual void UpdateRenderer();
    void AddToScene();
    void RemoveFromScene();
    // Recomputes the local bounds (concrete renderers know their geometry).
    virtual void UpdateLocalAABB() = 0;
    // Whether the local bounds change with the transform (bounds gathered in
    // world space); when not, a move recomputes only the world bounds.
    virtual bool LocalBoundsFollowTransform() const { return true; }

    // ---- Materials ----
    void SetMaterialCount(int32_t count);
    // index must be below the material count.
    void SetMaterial(PPtr<Material> material, int32_t index) { m_Materials[size_t(index)] = material; }
    const MaterialArray& GetMaterialArray() const { return m_Materials; }
    // The renderer's own copy of material index (growing the list when index
    // is past its end); null when no copy can be made.
    Material* GetInstantiatedMaterial(int32_t index, bool allowInEditMode);
    // Scripts' "sharedMaterial": the first entry (none on an empty list);
    // setting it keeps the other entries of a list of two or more.
    PPtr<Material> GetSharedMaterial() const { return m_Materials.empty() ? PPtr<Material>() : m_Materials[0]; }
    void SetSharedMaterial(PPtr<Material> material)
    {
        if (GetMaterialCount() < 2)
            SetMaterialCount(1);
        SetMaterial(material, 0);
    }
    const SubsetIndices& GetSubsetIndices() const { return m_SubsetIndices; }
    void ResizeSubsetIndices();
    void SetSubsetIndex(int32_t index, int32_t value);
    void ClearSubsetIndices();

    // ---- Transforms ----
    // The game object's transform, or for a statically batched renderer
    // (subset indices present) its batch root, the identity when that is gone.
    Transform& GetEffectiveTransform() const;
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
    // Transform changed: the world matrix and bounds must be recomputed.
    void OnTransformChanged();
    // The game object's layer changed: the scene node follows.
    void OnLayersChanged();

    // ---- Custom properties ----
    // The renderer's own sheet, made for it or copied off a shared one.
    ShaderPropertySheet& GetOrCreateCustomProperties();
    void ClearCustomProperties();

    // ---- Sorting ----
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(int32_t id) { m_SortingLayerID = id; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingLayer() const { return m_SortingLayer; }
    // ((layer value + 0x8000) << 16) | (order + 0x8000): ascending keys order
    // by layer value, then by order.
    static uint32_t ComputeSortingKey(int16_t layerValue, int16_t order)
    {
        return uint32_t(uint16_t(int32_t(layerValue) + 0x8000)) << 16 | uint32_t(uint16_t(int32_t(order) + 0x8000));
    }

    // ---- Class set-up ----
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
    // The hidden transform renderers whose batch root is gone draw with.
    static Transform* GetIdentityTransform();

private:
    friend void UpdateQueuedRenderers(bool mergeDeferred);
    void UpdateSortingKey() { m_SortingKey = ComputeSortingKey(m_SortingLayer, m_SortingOrder); }
    // Node update after AddToScene: bounds, flags, layer, no groups.
    void UpdateSceneNode();
    // The scene's node is marked for a bounds refresh before culling.
    void MarkSceneBoundsDirty();

    ListNode<Renderer> m_UpdateNode;
    MaterialArray m_Materials;
    SubsetIndices m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int16_t m_SortingLayer;
    // Transferred in place: animation binds the switch by its stored offset.
    bool m_Enabled;
    bool m_Renderable;
};

// Refreshes every queued renderer once. mergeDeferred: renderers queued
// during the previous drain are taken too; renderers queued during this one
// wait for the next drain that merges.
void UpdateQueuedRenderers(bool mergeDeferred);
