#pragma once
// BaseRenderer: the part every drawable shares, component renderers
// (Renderer and its kinds) and renderers that live for one frame alike. It
// holds what culling and the render loops read without knowing the concrete
// class: the cached world transform and bounds, lightmap placement, shadow
// flags, the sorting key, the renderer scene's handle, the probe anchor and
// the renderer kind, and a small virtual interface the concrete class fills.
//
// Threads: main thread. Culling refreshes dirty renderers (GetTransformInfo)
// on the main thread before its jobs read the transform data; jobs read
// copies and never call the virtual interface.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Material;
class RenderNodeQueue;
class SharedMaterialData;
class ShaderPropertySheet;
class Transform;
struct VertexChannelBindings;
struct BatchDrawDescriptor;

// The transform data culling copies into its visible list as one block.
// The material a run of AddAsRenderNode calls looked up last: renderers that
// share it (most casters of a scene do) skip the object lookup, the build
// check and the tag search. Their references on its data are taken
// together, when the material changes and when the cache goes: let it go
// before anything may release the nodes. For one run on one thread that
// changes no material.
struct RenderNodeMaterialCache
{
    RenderNodeMaterialCache() = default;
    RenderNodeMaterialCache(const RenderNodeMaterialCache&) = delete;
    RenderNodeMaterialCache& operator=(const RenderNodeMaterialCache&) = delete;
    ~RenderNodeMaterialCache() { Flush(); }
    // Takes the references owed and forgets the material.
    void Flush();

    InstanceID instanceID = kInstanceIDNone;
    int32_t tagID = -1;
    int32_t tagValue = -1;
    int32_t owedReferences = 0;
    SharedMaterialData* sharedData = nullptr;
};

struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    uint32_t transformType;
};

enum : uint16_t
{
    kNoLightmapIndex = 0xFFFF,
};

enum : uint8_t
{
    // The kind of the renderers made for one frame by engine code.
    kRendererIntermediate = 10,
};

enum : uint32_t
{
    // Sorting layer value 0, order 0: ((0 + 0x8000) << 16) + (0 + 0x8000).
    kDefaultSortingKey = 0x80008000u,
};

class BaseRenderer
{
public:
    explicit BaseRenderer(uint8_t rendererKind);
    virtual ~BaseRenderer() {}
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // ---- Operations, in slot order (adding a render node to a render node
    // queue joins them with the queue) ----
    // Draws the geometry of one material slot with the pass's channel bindings.
    virtual void Render(int32_t subsetIndex, const VertexChannelBindings& bindings) = 0;
    // Appends one render node for the renderer to the queue (refreshing the
    // transform data first): the caller's two values, the transform, the
    // material table (each slot's shared data, one reference held, and its
    // value for the tag; the hidden default material and -1 for an empty
    // slot), the subset table, the flags and one reference on the custom
    // property sheet. The queue's Clear gives the references back.
    virtual void AddAsRenderNode(RenderNodeQueue& queue, uint32_t value1, uint32_t value2, int32_t tagID,
                                 RenderNodeMaterialCache* cache = nullptr);
    // Whether the draw batcher may draw this renderer with others of its kind.
    virtual bool CanBatch() const { return false; }
    // Draws several batched instances at once (renderers that can batch).
    virtual void RenderMultiple(const BatchDrawDescriptor& batch, const VertexChannelBindings& bindings)
    {
        (void)batch, (void)bindings;
    }
    virtual void BecameVisible() { m_IsVisible = 1; }
    virtual void BecameInvisible() { m_IsVisible = 0; }
    virtual int32_t GetLayer() const = 0;
    virtual float GetSortingBias() const { return 0.0f; }
    virtual int32_t GetMaterialCount() const = 0;
    virtual PPtr<Material> GetMaterial(int32_t index) const = 0;
    // The subset a material slot draws.
    virtual int32_t GetSubsetIndex(int32_t index) const { return index; }
    // Values the render loop copies into its items (sort value, a renderer-
    // specific value, batch value); 0 for renderers that have none.
    virtual int32_t GetRendererSortValue() const { return 0; }
    virtual int32_t GetRendererExtraValue() const { return 0; }
    virtual int32_t GetRendererBatchValue() const { return 0; }
    // Recomputes the transform data (world matrix and type, local and world
    // bounds); called while a dirty flag is set.
    virtual void UpdateTransformInfo() = 0;

    // ---- Transform data ----
    // Refreshes the transform data when a dirty flag is set (then clears
    // both), then gives the world bounds / the local bounds.
    void GetTransformInfo(AABB& worldBounds)
    {
        RefreshTransformInfo();
        worldBounds = m_TransformInfo.worldAABB;
    }
    void GetLocalAABB(AABB& localBounds)
    {
        RefreshTransformInfo();
        localBounds = m_TransformInfo.localAABB;
    }
    void RefreshTransformInfo()
    {
        if (m_TransformDirty || m_BoundsDirty)
        {
            UpdateTransformInfo();
            m_TransformDirty = 0;
            m_BoundsDirty = 0;
        }
    }
    // The block as it is, without a refresh.
    const TransformInfo& GetTransformInfoData() const { return m_TransformInfo; }
    void SetTransformDirty() { m_TransformDirty = 1; }
    void SetBoundsDirty() { m_BoundsDirty = 1; }
    bool IsTransformDirty() const { return m_TransformDirty != 0; }
    bool IsBoundsDirty() const { return m_BoundsDirty != 0; }

    // ---- Fields ----
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    const Vector4f& GetLightmapTilingOffsetDynamic() const { return m_LightmapTilingOffsetDynamic; }
    void SetLightmapTilingOffset(const Vector4f& value) { m_LightmapTilingOffset = value; }
    void SetLightmapTilingOffsetDynamic(const Vector4f& value) { m_LightmapTilingOffsetDynamic = value; }
    uint16_t GetLightmapIndex() const { return m_LightmapIndex; }
    uint16_t GetLightmapIndexDynamic() const { return m_LightmapIndexDynamic; }
    void SetLightmapIndex(uint16_t index) { m_LightmapIndex = index; }
    void SetLightmapIndexDynamic(uint16_t index) { m_LightmapIndexDynamic = index; }
    // Both indices as one word: static in the low half, dynamic in the high.
    uint32_t GetLightmapIndices() const { return uint32_t(m_LightmapIndex) | uint32_t(m_LightmapIndexDynamic) << 16; }

    uint8_t GetRendererKind() const { return m_RendererKind; }
    // 0 off, 1 on, 2 two-sided, 3 shadows only.
    uint8_t GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(uint8_t mode) { m_CastShadows = mode; }
    bool GetReceiveShadows() const { return m_ReceiveShadows != 0; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive ? 1 : 0; }
    bool IsVisibleInScene() const { return m_IsVisible != 0; }

    // The renderer word render nodes carry (the reflection-probe usage).
    int32_t GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    void SetReflectionProbeUsage(int32_t usage) { m_ReflectionProbeUsage = usage; }
    int32_t GetLightProbeUsage() const { return m_LightProbeUsage; }
    void SetLightProbeUsage(int32_t usage) { m_LightProbeUsage = usage; }
    // The render loops' value: the stored probe's index for probe usage 2,
    // the cell the last interpolation ended in (the next one's hint) for
    // usage 1; -1 at first.
    int32_t GetLightProbeIndex() const { return m_LightProbeIndex; }
    void SetLightProbeIndex(int32_t index) { m_LightProbeIndex = index; }

    // A shared, reference-counted sheet the renderer does not own alone;
    // null when the renderer overrides nothing.
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }

    uint32_t GetSortingKey() const { return m_SortingKey; }
    void SetSortingKey(uint32_t key) { m_SortingKey = key; }

    // The renderer's node in the renderer scene, -1 while it is not there.
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(int32_t handle) { m_SceneHandle = handle; }
    bool IsInScene() const { return m_SceneHandle != -1; }

    PPtr<Transform> GetProbeAnchor() const { return m_ProbeAnchor; }
    void SetProbeAnchor(PPtr<Transform> anchor) { m_ProbeAnchor = anchor; }

protected:
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;
    uint16_t m_LightmapIndex;
    uint16_t m_LightmapIndexDynamic;
    uint8_t m_RendererKind;
    uint8_t m_CastShadows;
    uint8_t m_ReceiveShadows;
    uint8_t m_IsVisible;
    int32_t m_ReflectionProbeUsage;
    uint8_t m_TransformDirty;
    uint8_t m_BoundsDirty;
    TransformInfo m_TransformInfo;
    ShaderPropertySheet* m_CustomProperties;
    uint32_t m_SortingKey;
    int32_t m_LightProbeUsage;
    int32_t m_LightProbeIndex;
    int32_t m_SceneHandle;
    PPtr<Transform> m_ProbeAnchor;
};
