/*
 * Makes short-lived renderers for canvas geometry from a fixed-block pool and draws their batches.
 * Create builds a renderer on shared vertex and index buffers and links it into a camera's list or
 * the scene's, AddBatch then appends draw ranges, and Render issues one draw per range. Deleting a
 * renderer drops its property references and returns its block to the pool.
 * IntermediateUsers::Notify separately tells linked renderers about changes to the mesh they use.
 */
#include "Runtime/RenderLoops/IntermediateRenderer.h"

#include <cmath>
#include <new>

#include "Runtime/Allocator/FixedBlockPool.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Both kinds' pools; the mesh kind is never made in this engine but keeps
// its pool so that adding it needs no start-up change.
struct IntermediateRendererPools
{
    IntermediateRendererPools()
        : mesh("MeshIntermediateRenderer", int32_t(sizeof(CanvasBatchIntermediateRenderer)), 16 * 1024, kMemPoolAlloc),
          canvas("CanvasBatchIntermediateRenderer", int32_t(sizeof(CanvasBatchIntermediateRenderer)), 16 * 1024,
                 kMemPoolAlloc)
    {
    }
    FixedBlockPool mesh;
    FixedBlockPool canvas;
};

RuntimeStatic<IntermediateRendererPools> s_Pools(kMemPoolAlloc, 16, "IntermediateRendererPools", "Camera",
                                                 kRuntimeStaticCreateAtInitialize);

// An absolute tolerance on axis lengths: 1.000005 still counts as unscaled, 1.0001 doesn't.
const float kTransformTypeTolerance = 0.00001f;

// The scale kind of a world matrix: uniform / non-uniform scale bits and the
// mirror bit for an odd number of negative axes.
uint32_t ComputeMatrixTransformType(const Matrix4x4f& m)
{
    const float x = Magnitude(m.GetAxisX());
    const float y = Magnitude(m.GetAxisY());
    const float z = Magnitude(m.GetAxisZ());
    uint32_t type = kNoScaleTransform;
    const bool unit = std::fabs(x - 1.0f) <= kTransformTypeTolerance &&
                      std::fabs(y - 1.0f) <= kTransformTypeTolerance &&
                      std::fabs(z - 1.0f) <= kTransformTypeTolerance;
    if (!unit)
    {
        const bool uniform = std::fabs(x - y) <= kTransformTypeTolerance && std::fabs(x - z) <= kTransformTypeTolerance;
        type = uniform ? kUniformScaleTransform : kNonUniformScaleTransform;
    }
    // Axis lengths are never negative, so mirroring shows only in the determinant's sign. Scale
    // (-1, 1, 1) has unit lengths and determinant -1 and gets just the mirror bit; (-1, -1, 1) has
    // determinant +1, being a plain rotation, and gets none.
    const float determinant = Dot(Cross(m.GetAxisX(), m.GetAxisY()), m.GetAxisZ());
    if (determinant < 0.0f)
        type |= kOddNegativeScaleTransform;
    return type;
}
}

IntermediateRenderer::IntermediateRenderer()
    : BaseRenderer(kRendererIntermediate), m_MeshUserNode(this), m_Material(), m_Layer(0),
      m_Properties(ShaderPropertySheet::Create(kMemRenderer))
{
}

IntermediateRenderer::~IntermediateRenderer()
{
    m_MeshUserNode.RemoveFromList();
    if (m_Properties != nullptr)
        m_Properties->Release();
}

void IntermediateRenderer::Initialize(const Matrix4x4f& worldMatrix, const AABB& localBounds, PPtr<Material> material,
                                      int32_t layer, uint8_t castShadows, bool receiveShadows)
{
    m_Material = material;
    // Layers outside 0 to 31 fall back to layer 0, so 32 and -1 both become 0.
    m_Layer = layer >= 0 && layer < 32 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows ? 1 : 0;
    m_TransformInfo.worldMatrix = worldMatrix;
    m_TransformInfo.transformType = ComputeMatrixTransformType(worldMatrix);
    m_TransformInfo.localAABB = localBounds;
    m_TransformInfo.worldAABB = TransformAABB(localBounds, worldMatrix);
    BecameVisible();
    // Transform type and world bounds were computed above from the same matrix, so nothing is left
    // to update. Clearing comes last, so the flags end at zero whatever BecameVisible does.
    m_TransformDirty = 0;
    m_BoundsDirty = 0;
}

// Returns null when the pool has no block to give. The new renderer has no batches and draws
// nothing until AddBatch is called.
CanvasBatchIntermediateRenderer* CanvasBatchIntermediateRenderer::Create(
    GfxBuffer* vertexBuffer, VertexDeclaration* declaration, int32_t stride, GfxBuffer* indexBuffer,
    const Matrix4x4f& worldMatrix, int32_t batchValue, const AABB& localBounds, PPtr<Material> material,
    int32_t layer, uint8_t castShadows, bool receiveShadows, Camera* camera)
{
    IntermediateRendererPools* pools = s_Pools.GetOrCreate();
    void* block = pools->canvas.AllocateBlock();
    if (block == nullptr)
        return nullptr;
    // Constructed in the pool's block, which is why the class has its own operator delete: the
    // global one must not get this memory.
    CanvasBatchIntermediateRenderer* renderer = new (block) CanvasBatchIntermediateRenderer();
    renderer->m_BatchValue = batchValue;
    renderer->m_VertexBuffer = vertexBuffer;
    renderer->m_IndexBuffer = indexBuffer;
    renderer->m_Declaration = declaration;
    renderer->m_Stride = stride;
    renderer->Initialize(worldMatrix, localBounds, material, layer, castShadows, receiveShadows);
    // Without a camera the renderer goes into the scene's list instead of one camera's.
    if (camera != nullptr)
        camera->GetIntermediateRenderers().Add(renderer);
    else
        GetRendererScene().GetIntermediateRenderers().Add(renderer);
    return renderer;
}

void CanvasBatchIntermediateRenderer::AddBatch(CanvasBatchIntermediateRenderer* renderer,
                                               const DrawBuffersRange& range, ShaderPropertySheet* properties)
{
    // A null renderer is ignored, so the result of Create can be passed on unchecked. The return
    // comes before AddRef, so no reference is left behind.
    if (renderer == nullptr)
        return;
    // Each batch holds its own reference, which ReleaseBatches gives back. Null means the batch
    // has no properties of its own.
    if (properties != nullptr)
        properties->AddRef();
    renderer->m_Batches.push_back(CanvasBatch{range, properties});
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    // The base destructor unlinks the node too, but runs only after this body. Without this line
    // the renderer would still be a listed user while its batches are released.
    m_MeshUserNode.RemoveFromList();
    ReleaseBatches();
}

void CanvasBatchIntermediateRenderer::operator delete(void* block)
{
    // Uses Get and not GetOrCreate, so deleting a renderer never creates the pools anew. If they
    // don't exist, there is nothing to return the block to.
    if (IntermediateRendererPools* pools = s_Pools.Get())
        pools->canvas.Deallocate(block);
}

void CanvasBatchIntermediateRenderer::ReleaseBatches()
{
    for (CanvasBatch& batch : m_Batches)
        if (batch.properties != nullptr)
            batch.properties->Release();
    m_Batches.clear_dealloc();
}

void CanvasBatchIntermediateRenderer::Render(int32_t, const VertexChannelBindings& bindings)
{
    GfxDevice& device = GetGfxDevice();
    VertexStreamSource stream;
    stream.buffer = m_VertexBuffer;
    stream.stride = uint32_t(m_Stride);
    // Batches are drawn in the order they were added, all from the same buffers and declaration.
    // One without properties sets nothing here and draws with the parameters already on the
    // device.
    for (const CanvasBatch& batch : m_Batches)
    {
        if (batch.properties != nullptr)
            device.SetShaderParameters(*batch.properties);
        device.DrawBuffers(m_IndexBuffer, &stream, 1, &batch.range, 1, m_Declaration, bindings);
    }
}

// Passes on mesh deletion and bounds changes and ignores other kinds. The next node is read before
// the call, so a renderer may unlink itself in its handler but must not unlink the one after it.
void IntermediateUsers::Notify(List<IntermediateRenderer>& users, int32_t kind)
{
    if (kind != kIntermediateUserMeshDeleted && kind != kIntermediateUserMeshBoundsChanged)
        return;
    for (ListNode<IntermediateRenderer>* node = users.begin(); node != users.end();)
    {
        // A user may unlink itself while told.
        ListNode<IntermediateRenderer>* next = node->GetNext();
        IntermediateRenderer* renderer = node->GetOwner();
        if (kind == kIntermediateUserMeshDeleted)
            renderer->OnMeshDeleted();
        else
            renderer->OnMeshBoundsChanged();
        node = next;
    }
}
