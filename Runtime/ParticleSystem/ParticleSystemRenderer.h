#pragma once
// ParticleSystemRenderer (class 199, base Renderer, renderer kind 8): draws
// the particles of the ParticleSystem on its game object. It keeps the
// system's world bounds for culling (the system sets them after each
// update; the renderer's world box is exactly that box, whatever its own
// transform), caches up to four meshes with their triangle index lists for
// mesh particles, sorts particles before their geometry is built, and draws
// the geometry the particle geometry jobs wrote into the device's dynamic
// vertex buffer, as the per-frame draw record describes it.
//
// Without a ParticleSystem beside it the renderer has no content and never
// enters the renderer scene.
//
// Mesh index lists are copied from the meshes as given (triangle lists as
// stored, strips converted without their degenerate triangles): an index may
// name a vertex the mesh no longer has. Whoever reads vertices through them
// (the geometry job) checks every index against the mesh's vertex count
// first.
//
// Drawing (Render, RenderMultiple) is ParticleSystemRendererDraw.cpp.
//
// Threads: settings, caches and bounds on the main thread; SortParticles on
// the geometry job's worker (it permutes that system's storage in place,
// which the job owns while it runs).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Renderer/Renderer.h"

class Camera;
class ParticleSystem;
class ParticleSystemParticles;
struct ParticleRendererDrawRecord;

// The draw record's allocation (beside the drawing code, which knows the
// device's types).
ParticleRendererDrawRecord* NewParticleDrawRecord();
void DeleteParticleDrawRecord(ParticleRendererDrawRecord* record);

enum ParticleRenderMode : uint16_t
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontal = 2,
    kParticleRenderVertical = 3,
    kParticleRenderMesh = 4,
};

enum ParticleSortMode : uint16_t
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    kParticleSortYoungestFirst = 2,
    kParticleSortOldestFirst = 3,
};

class ParticleSystemRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer, kClassParticleSystemRenderer)
public:
    enum { kMaxMeshes = 4, kMaxParticlesPerDraw = 16384, kBillboardStride = 52 };
    static constexpr uint8_t kRendererKindParticles = 8;

    ParticleSystemRenderer(int32_t memoryLabel, int32_t creationMode);
    ~ParticleSystemRenderer() override;

    // ---- Object ----
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    // Minimum size at least 0 (NaN too), maximum at least the minimum,
    // normal direction within [0, 1].
    void CheckConsistency() override;
    void Reset() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();

    // ---- BaseRenderer ----
    void Render(int32_t subsetIndex, const VertexChannelBindings& bindings) override;
    bool CanBatch() const override { return true; }
    void RenderMultiple(const BatchDrawDescriptor& batch, const VertexChannelBindings& bindings) override;
    void BecameVisible() override;
    void BecameInvisible() override;
    float GetSortingBias() const override { return m_SortingFudge; }
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void UpdateRenderer() override;

    // ---- Bounds ----
    // Stores the world box and queues the renderer for the renderer update.
    void SetWorldBounds(const AABB& bounds);
    const AABB& GetWorldBounds() const { return m_WorldBounds; }
    // The world box of simulation-space bounds: centre and half-size of
    // [min, max], through the emitter matrix for a local-space system.
    static AABB ComputeWorldBounds(const Vector3f& boundsMin, const Vector3f& boundsMax, bool localSpace,
                                   const Matrix4x4f& emitterMatrix);
    // The world box through the world-to-local matrix of the effective
    // transform, corner by corner.
    AABB GetLocalBounds() const;

    // ---- Meshes ----
    void RebuildMeshCache();
    void OnMeshDeleted(Mesh* mesh);
    Mesh* GetCachedMesh(int32_t index) const { return m_CachedMeshes[index]; }
    const dynamic_array<uint16_t>& GetIndexList(int32_t index) const { return m_IndexLists[index]; }
    float GetLargestMeshExtent() const { return m_LargestMeshExtent; }

    // Sorts the storage in place by the sort mode (1 by distance, farthest
    // first; 2 youngest first; 3 oldest first), every present array moving
    // with its particle. worldToCamera is the camera's; localToWorld the
    // system's emitter matrix when it simulates in local space, else null.
    static void SortParticles(ParticleSystemParticles& particles, const Matrix4x4f& worldToCamera,
                              const Matrix4x4f* localToWorld, int32_t sortMode);

    // ---- Settings ----
    uint16_t GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(uint16_t mode) { m_RenderMode = mode; }
    uint16_t GetSortMode() const { return m_SortMode; }
    void SetSortMode(uint16_t mode) { m_SortMode = mode; }
    float GetMinParticleSize() const { return m_MinParticleSize; }
    void SetMinParticleSize(float size) { m_MinParticleSize = size; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetMaxParticleSize(float size) { m_MaxParticleSize = size; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float scale) { m_VelocityScale = scale; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float scale) { m_LengthScale = scale; }
    float GetNormalDirection() const { return m_NormalDirection; }
    void SetNormalDirection(float direction) { m_NormalDirection = direction; }
    int32_t GetRenderAlignment() const { return m_RenderAlignment; }
    const Vector3f& GetPivot() const { return m_Pivot; }
    void SetPivot(const Vector3f& pivot) { m_Pivot = pivot; }
    void SetMesh(int32_t index, PPtr<Mesh> mesh) { m_Mesh[index] = mesh; }
    PPtr<Mesh> GetMesh(int32_t index) const { return m_Mesh[index]; }

    // The pre-render callback of particle renderers (the render loop's list
    // of renderer kind 8): finishes the particle simulation, then prepares
    // and runs one geometry job per renderer not yet built for this camera
    // this frame (ParticleGeometryJob.h) and fills their draw records.
    static void PrepareGeometryJobs(const void* renderers, int32_t count, Camera& camera);

    // The record (ParticleRendererDrawRecord.h) lives as long as the renderer.
    ParticleRendererDrawRecord& GetDrawRecord() { return *m_DrawRecord; }

private:
    void ClearCacheEntry(int32_t index);
    ParticleSystem* GetSystem() const;

    uint16_t m_RenderMode;
    uint16_t m_SortMode;
    float m_MinParticleSize;
    float m_MaxParticleSize;
    float m_CameraVelocityScale;
    float m_VelocityScale;
    float m_LengthScale;
    float m_SortingFudge;
    float m_NormalDirection;
    int32_t m_RenderAlignment;
    Vector3f m_Pivot;
    PPtr<Mesh> m_Mesh[kMaxMeshes];

    float m_LargestMeshExtent;
    Mesh* m_CachedMeshes[kMaxMeshes];
    ListNode<Object> m_MeshNodes[kMaxMeshes];
    dynamic_array<uint16_t> m_IndexLists[kMaxMeshes];
    AABB m_WorldBounds;
    ParticleRendererDrawRecord* m_DrawRecord;
};

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_MinParticleSize, "m_MinParticleSize");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_RenderAlignment, "m_RenderAlignment");
    transfer.Transfer(m_Pivot, "m_Pivot", kVectorNodeFlag);
    transfer.Transfer(m_Mesh[0], "m_Mesh");
    transfer.Transfer(m_Mesh[1], "m_Mesh1");
    transfer.Transfer(m_Mesh[2], "m_Mesh2");
    transfer.Transfer(m_Mesh[3], "m_Mesh3");
}
