#pragma once
// Renderers that are not components: engine code makes them for one frame
// (the canvas, one per group of its batches), adds them to an intermediate-
// renderer list (the scene's, drawn by every camera, or one camera's) and
// the list deletes them when it is cleared after rendering. They are culled
// and drawn like any other renderer.
//
// Threads: main thread. Lists are filled during the frame and read by
// culling jobs only once the frame's culling has started.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/RenderLoops/BaseRenderer.h"
#include "Runtime/RenderLoops/IntermediateUsers.h"

class Camera;
class GfxBuffer;
class ShaderPropertySheet;
class VertexDeclaration;

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    // Releases the own property sheet.
    ~IntermediateRenderer() override;

    // A layer of 32 or more is stored as 0. Computes the world bounds and
    // the transform type from the matrix and makes the renderer visible.
    void Initialize(const Matrix4x4f& worldMatrix, const AABB& localBounds, PPtr<Material> material, int32_t layer,
                    uint8_t castShadows, bool receiveShadows);

    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int32_t) const override { return m_Material; }
    // The transform is given, never derived.
    void UpdateTransformInfo() override {}
    uint32_t GetLayerMask() const { return 1u << (uint32_t(m_Layer) % 32u); }

    // What a mesh this renderer draws tells its users: it is being destroyed
    // (kind 0) / its bounds or geometry changed (kind 1).
    virtual void OnMeshDeleted() = 0;
    virtual void OnMeshBoundsChanged() {}

    ShaderPropertySheet& GetProperties() { return *m_Properties; }
    ListNode<IntermediateRenderer>& GetMeshUserNode() { return m_MeshUserNode; }

protected:
    ListNode<IntermediateRenderer> m_MeshUserNode;
    PPtr<Material> m_Material;
    int32_t m_Layer;
    ShaderPropertySheet* m_Properties;
};

// One draw of a canvas batch renderer: a range of the shared buffers and the
// batch's own properties (null: the material's alone).
struct CanvasBatch
{
    DrawBuffersRange range;
    ShaderPropertySheet* properties;  // one reference held
};

class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    // A renderer from the pool, in the camera's list when a camera is given,
    // else in the scene's; null (nothing added) when the pool has no block.
    static CanvasBatchIntermediateRenderer* Create(GfxBuffer* vertexBuffer, VertexDeclaration* declaration,
                                                   int32_t stride, GfxBuffer* indexBuffer,
                                                   const Matrix4x4f& worldMatrix, int32_t batchValue,
                                                   const AABB& localBounds, PPtr<Material> material, int32_t layer,
                                                   uint8_t castShadows, bool receiveShadows, Camera* camera);
    // Appends a batch; a sheet gains one reference until the renderer dies.
    static void AddBatch(CanvasBatchIntermediateRenderer* renderer, const DrawBuffersRange& range,
                         ShaderPropertySheet* properties);

    // Unlinks from a mesh's users, frees the batches.
    ~CanvasBatchIntermediateRenderer() override;
    // The block goes back to the pool.
    static void operator delete(void* block);

    // Every batch in order: its sheet as per-draw values, then one draw.
    void Render(int32_t subsetIndex, const VertexChannelBindings& bindings) override;
    int32_t GetRendererBatchValue() const override { return m_BatchValue; }
    void OnMeshDeleted() override { ReleaseBatches(); }

    int32_t GetBatchCount() const { return int32_t(m_Batches.size()); }
    const ::CanvasBatch& GetBatch(int32_t index) const { return m_Batches[size_t(index)]; }

private:
    CanvasBatchIntermediateRenderer() = default;
    static void* operator new(size_t size, void* block) { return ::operator new(size, block); }
    void ReleaseBatches();

    int32_t m_BatchValue = 0;
    GfxBuffer* m_VertexBuffer = nullptr;
    int32_t m_Stride = 0;
    GfxBuffer* m_IndexBuffer = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    dynamic_array<::CanvasBatch> m_Batches;
};
