/*
 * Keeps the state that particle drawing relies on: settings in range, the world box, the cached
 * meshes with their index lists, and the particle order. SetWorldBounds stores a box and marks it
 * dirty, and UpdateTransformInfo later passes it to the base class's transform data.
 * RebuildMeshCache fills the cache from m_Mesh and links a node to each mesh, so that a deletion
 * message comes back through OnMeshDeleted and clears the entries. SortParticles is static and
 * works on the storage it is given, without touching a renderer.
 */
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/TriangleStrip.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_OBJECT_CLASS(ParticleSystemRenderer, false)

namespace
{
// InitializeClass registers this for kDidDeleteMesh. The mesh pointer is used for comparison in
// OnMeshDeleted and is not dereferenced.
void OnParticleRendererMeshDeleted(void* receiver, int32_t, MessageData& data)
{
    Mesh* mesh = reinterpret_cast<Mesh*>(data.value);
    static_cast<ParticleSystemRenderer*>(receiver)->OnMeshDeleted(mesh);
}

// {index, key} of one particle; the key compares as an unsigned integer.
struct ParticleSortPair
{
    uint32_t index;
    // Holds the sort key first; after the sort SortParticles reuses it for the slot the particle
    // must move to.
    uint32_t key;
};

// For floats of one sign, the unsigned order of the bits follows magnitude: -5 (0xC0A00000) ranks
// above -1 (0xBF800000), and 90 above 20. Negative values rank above all positive ones.
uint32_t ParticleSortKeyBits(float key)
{
    uint32_t bits;
    std::memcpy(&bits, &key, sizeof(bits));
    return bits;
}

// The stack holds the pairs of small systems; larger ones take job memory.
constexpr size_t kParticleSortStackBytes = 1999;
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(int32_t memoryLabel, int32_t creationMode)
    : Super(kRendererKindParticles, memoryLabel, creationMode)
    , m_RenderMode(kParticleRenderBillboard)
    , m_SortMode(kParticleSortNone)
    , m_MinParticleSize(0.0f)
    , m_MaxParticleSize(0.5f)
    , m_CameraVelocityScale(0.0f)
    , m_VelocityScale(0.0f)
    , m_LengthScale(2.0f)
    , m_SortingFudge(0.0f)
    , m_NormalDirection(1.0f)
    , m_RenderAlignment(0)
    , m_LargestMeshExtent(0.0f)
    , m_WorldBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
    , m_DrawRecord(NewParticleDrawRecord())
{
    for (int32_t i = 0; i < kMaxMeshes; ++i)
    {
        m_CachedMeshes[i] = nullptr;
        m_MeshNodes[i].SetOwner(this);
        m_IndexLists[i] = dynamic_array<uint16_t>(kMemParticles);
    }
    // No content until a ParticleSystem is found beside it.
    SetRenderable(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    // A node still linked when its memory goes would leave a mesh's user list pointing at freed
    // storage.
    for (ListNode<Object>& node : m_MeshNodes)
        node.RemoveFromList();
    DeleteParticleDrawRecord(m_DrawRecord);
}

void ParticleSystemRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassParticleSystemRenderer, kDidDeleteMesh, &OnParticleRendererMeshDeleted, kClassMesh);
}

void ParticleSystemRenderer::CleanupClass() {}

// ---- Object ----

void ParticleSystemRenderer::CleanupBeforeDestroy()
{
    for (int32_t i = 0; i < kMaxMeshes; ++i)
        ClearCacheEntry(i);
    Super::CleanupBeforeDestroy();
}

void ParticleSystemRenderer::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // SetMesh changes m_Mesh alone, so meshes set later reach the cache at the next
    // RebuildMeshCache.
    RebuildMeshCache();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The negated comparisons are true for NaN, which a plain < would let through. The minimum is
    // settled first because the maximum is raised to it: 0.3 and 0.1 become 0.3 and 0.3.
    if (!(m_MinParticleSize > 0.0f))
        m_MinParticleSize = 0.0f;
    if (!(m_MaxParticleSize >= m_MinParticleSize))
        m_MaxParticleSize = m_MinParticleSize;
    if (!(m_NormalDirection >= 0.0f))
        m_NormalDirection = 0.0f;
    else if (m_NormalDirection > 1.0f)
        m_NormalDirection = 1.0f;
}

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    // These defaults repeat the constructor's; a change to one belongs in both.
    m_RenderMode = kParticleRenderBillboard;
    m_SortMode = kParticleSortNone;
    m_MinParticleSize = 0.0f;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_RenderAlignment = 0;
    m_Pivot = Vector3f(0, 0, 0);
    for (PPtr<Mesh>& mesh : m_Mesh)
        mesh = PPtr<Mesh>();
    m_WorldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    m_LargestMeshExtent = 0.0f;
}

ParticleSystem* ParticleSystemRenderer::GetSystem() const
{
    // Looked up on each call instead of being stored, so no pointer can outlive a removed system.
    // Callers must handle null.
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem)) : nullptr;
}

// ---- Visibility and scene membership ----

void ParticleSystemRenderer::BecameVisible()
{
    Super::BecameVisible();
    if (ParticleSystem* system = GetSystem())
        system->ResumeFromCull();
}

void ParticleSystemRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    if (ParticleSystem* system = GetSystem())
        system->OnBecameInvisible();
}

void ParticleSystemRenderer::UpdateRenderer()
{
    // The renderable state is settled before the base update runs, and it is set just when it
    // differs from the present one.
    if (GetSystem() != nullptr)
    {
        if (!GetRenderable())
            SetRenderable(true);
        SetDirty();
    }
    else if (GetRenderable())
        SetRenderable(false);
    Super::UpdateRenderer();
}

// ---- Bounds ----

AABB ParticleSystemRenderer::ComputeWorldBounds(const Vector3f& boundsMin, const Vector3f& boundsMax, bool localSpace,
                                                const Matrix4x4f& emitterMatrix)
{
    // AABB takes centre and half-size: min (0, 0, 0) and max (4, 2, 2) give (2, 1, 1) for both.
    const AABB box((boundsMin + boundsMax) * 0.5f, (boundsMax - boundsMin) * 0.5f);
    return localSpace ? TransformAABB(box, emitterMatrix) : box;
}

void ParticleSystemRenderer::SetWorldBounds(const AABB& bounds)
{
    m_WorldBounds = bounds;
    SetBoundsDirty();
    SetQueuedForUpdate(true);
}

AABB ParticleSystemRenderer::GetLocalBounds() const
{
    return TransformAABBByCorners(m_WorldBounds, GetEffectiveTransform().GetWorldToLocalMatrix());
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = GetLocalBounds();
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
        m_TransformInfo.transformType = GetEffectiveTransform().CalculateTransformMatrix(m_TransformInfo.worldMatrix);
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Assigned directly, since transforming the local box back would enlarge it under rotation.
    m_TransformInfo.worldAABB = m_WorldBounds;
}

// ---- Meshes ----

void ParticleSystemRenderer::ClearCacheEntry(int32_t index)
{
    // The entry's index list and m_LargestMeshExtent stay as they are; the null mesh marks the
    // entry as unused.
    m_CachedMeshes[index] = nullptr;
    m_MeshNodes[index].RemoveFromList();
}

void ParticleSystemRenderer::RebuildMeshCache()
{
    m_LargestMeshExtent = 0.0f;
    // Filled entries are packed at the front: {null, A, null, B} in m_Mesh gives A in entry 0 and
    // B in entry 1, so a cache index is not an m_Mesh index. next is at most i, so clearing entry
    // i cannot wipe one already filled.
    int32_t next = 0;
    for (int32_t i = 0; i < kMaxMeshes; ++i)
    {
        ClearCacheEntry(i);
        Mesh* mesh = m_Mesh[i];
        if (mesh == nullptr)
            continue;
        if (mesh->GetSubMeshCount() != 1)
        {
            m_IndexLists[i].clear();
            continue;
        }
        m_CachedMeshes[next] = mesh;
        dynamic_array<uint16_t>& indices = m_IndexLists[next];
        indices.clear();
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        const uint16_t* source = mesh->GetSubMeshIndexData(0);
        // A mesh with another topology or no index data is still cached, with an empty list.
        if (source != nullptr && subMesh.topology == kSubMeshTriangles)
            indices.assign(source, source + subMesh.indexCount);
        else if (source != nullptr && subMesh.topology == kSubMeshTriangleStrip)
        {
            const int32_t count = int32_t(subMesh.indexCount);
            // Sized from the triangle count to give the conversion room, then set to the length it
            // returns. A strip of 4 different indices makes 2 triangles, so 6 indices.
            indices.resize_uninitialized(size_t(CountTrianglesInStrip(source, count)) * 3);
            indices.resize_uninitialized(size_t(ConvertStripToTriangleList(source, count, indices.data())));
        }
        // One node per distinct mesh: the mesh's deletion notice then
        // reaches the renderer once, and clearing every entry of that mesh
        // never unlinks a node the mesh's walk is about to visit.
        bool linked = false;
        // With the same mesh in two slots, the second entry finds the first one's node linked and
        // adds none.
        for (int32_t j = 0; j < next; ++j)
            linked = linked || (m_CachedMeshes[j] == mesh && m_MeshNodes[j].IsInList());
        if (!linked && !m_MeshNodes[next].IsInList())
            mesh->AddObjectUser(m_MeshNodes[next]);
        m_LargestMeshExtent = std::max(m_LargestMeshExtent, Magnitude(mesh->GetBounds().GetExtent()));
        ++next;
    }
}

void ParticleSystemRenderer::OnMeshDeleted(Mesh* mesh)
{
    // No early exit, because several entries may hold the mesh. The rest are not moved up, so a
    // null entry can precede a filled one.
    for (int32_t i = 0; i < kMaxMeshes; ++i)
        if (m_CachedMeshes[i] == mesh)
            ClearCacheEntry(i);
}

// ---- Sorting ----

void ParticleSystemRenderer::SortParticles(ParticleSystemParticles& particles, const Matrix4x4f& worldToCamera,
                                           const Matrix4x4f* localToWorld, int32_t sortMode)
{
    const size_t n = particles.GetParticleCount();
    if (n < 2 || sortMode < kParticleSortByDistance || sortMode > kParticleSortOldestFirst)
        return;
    // A pair takes 8 bytes, so 248 particles need exactly 1999 bytes and fit the stack buffer; 249
    // need 2007 and are allocated.
    const size_t bytes = n * sizeof(ParticleSortPair) + 15;
    alignas(16) uint8_t stack[kParticleSortStackBytes];
    ParticleSortPair* pairs = bytes <= kParticleSortStackBytes
                                  ? reinterpret_cast<ParticleSortPair*>(stack)
                                  : static_cast<ParticleSortPair*>(TAVIX_MALLOC(kMemTempJobAlloc, bytes));

    if (sortMode == kParticleSortByDistance)
    {
        const Matrix4x4f modelView = localToWorld != nullptr ? worldToCamera * *localToWorld : worldToCamera;
        // The third row of the matrix gives depth along the camera's axis for a point in the
        // particles' space. Normalising takes out the emitter's scale, and the length test avoids
        // dividing by zero.
        Vector3f view(modelView.Get(2, 0), modelView.Get(2, 1), modelView.Get(2, 2));
        const float length = Magnitude(view);
        if (length > 0.0f)
            view /= length;
        // The camera's position, in the particles' space so that the plane
        // through it splits the particles in front from those behind.
        Matrix4x4f cameraToWorld;
        InvertMatrix4x4Full(worldToCamera, cameraToWorld);
        Vector3f camera = cameraToWorld.GetPosition();
        if (localToWorld != nullptr)
        {
            Matrix4x4f worldToLocal;
            if (InvertMatrix4x4General3D(*localToWorld, worldToLocal))
                camera = worldToLocal.MultiplyPoint3(camera);
        }
        const float cameraDepth = Dot(view, camera);
        const float nearest = -1.1920929e-7f; // bits 0xB4000000
        for (size_t i = 0; i < n; ++i)
        {
            const float depth = Dot(view, particles.position[i]) - cameraDepth;
            // Depths in front are negative. For -5, -1 and 3 the keys are 0xC0A00000, 0xBF800000
            // and 0xB4000000, so the descending sort puts the farthest first. Particles behind the
            // camera share the last key, as does a NaN depth, which fails the comparison.
            pairs[i] = {uint32_t(i), ParticleSortKeyBits(depth < nearest ? depth : nearest)};
        }
    }
    else
    {
        const bool youngestFirst = sortMode == kParticleSortYoungestFirst;
        for (size_t i = 0; i < n; ++i)
        {
            const float age = particles.agePercent[i];
            // Ages 10 and 80 give keys from 90 and 20, so the younger comes first. This order
            // relies on ages from 0 to 100, because a negative value would set the sign bit and
            // rank highest.
            pairs[i] = {uint32_t(i), ParticleSortKeyBits(youngestFirst ? 100.0f - age : age)};
        }
    }
    // Unsigned keys give std::sort the strict ordering it requires, which float comparison would
    // lose with NaN. Particles with equal keys end up in no particular order.
    std::sort(pairs, pairs + n, [](const ParticleSortPair& a, const ParticleSortPair& b) { return a.key > b.key; });

    // The target of each particle, then the permutation applied cycle by
    // cycle: integer keys make it a bijection whatever the floats held.
    for (size_t j = 0; j < n; ++j)
        pairs[pairs[j].index].key = uint32_t(j);
    for (size_t i = 0; i < n; ++i)
    {
        // Each swap puts one particle in its final slot, so the loop ends after fewer than n
        // swaps. For sorted indices {2, 0, 1} the keys are {1, 2, 0}: swapping slots 0 and 1, then
        // 0 and 2, turns P0 P1 P2 into P2 P0 P1.
        while (pairs[i].key != i)
        {
            const size_t target = pairs[i].key;
            std::swap(pairs[i], pairs[target]);
            particles.Swap(i, target);
        }
    }
    // The address tells which memory was used, so pairs must still point at the start of its
    // block.
    if (reinterpret_cast<uint8_t*>(pairs) != stack)
        TAVIX_FREE(kMemTempJobAlloc, pairs);
}
