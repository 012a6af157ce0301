#pragma once
// ShapeModule: where new particles are born and which way they start (15
// shapes, among them the triangles of a mesh). Enabled by default as a cone.
// Mesh shapes (6 mesh, 13 mesh renderer, 14 skinned mesh renderer) keep a
// triangle table, built on the main thread from the resolved mesh (largest
// area first, triangles with an index at or past the vertex count left
// out), and sample the mesh data pinned for the update only.
//
// Threads: resolution, the table and pinning on the main thread; Start runs
// in the system's job, reads only the pinned data and the skinning record,
// and allocates nothing.
//
// Stored version 2. Version-1 data of type 4 (cone) turns "randomDirection"
// on, as those cones emitted in random directions.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/TransferPPtr.h"

struct ParticleSystemMainSettings;
struct ParticleSystemState;
class ParticleSystem;
class ParticleSystemParticles;

enum ParticleShapeType : int32_t
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9,
    kShapeCircle = 10,
    kShapeCircleEdge = 11,
    kShapeSingleSidedEdge = 12,
    kShapeMeshRenderer = 13,
    kShapeSkinnedMeshRenderer = 14,
    kShapeTypeCount = 15,
};

// A reference to a skinned mesh renderer, stored as "PPtr<SkinnedMeshRenderer>"
// (the renderer has no object class of its own in this build).
struct SkinnedMeshRendererReference
{
    InstanceID instanceID = kInstanceIDNone;
    static const char* GetTypeString() { return "PPtr<SkinnedMeshRenderer>"; }
    static constexpr size_t kMinimumStoredSize = 12;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID, this);
    }
};

// What a skinned mesh renderer prepares for one update: per-vertex bone
// influences (1: one 32-bit bone index; 2: two float weights, then two
// indices; 4: four weights, then four indices) and the bone matrices,
// premultiplied by the world-to-local matrix of the emitter. The record is
// its preparer's; the module only reads it between pinning and release.
struct ParticleSkinningData
{
    int32_t bonesPerVertex = 0;   // 1, 2 or 4
    const void* influences = nullptr;
    uint32_t influenceCount = 0;  // vertices the influences cover
    const Matrix4x4f* boneMatrices = nullptr;
    uint32_t boneCount = 0;
};

class SharedMeshData;

// One candidate triangle of the mesh table.
struct ParticleMeshTriangle
{
    uint32_t color; // RGBA32 tint of its submesh
    float area;
    uint16_t indices[3];
};

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule();
    ~ShapeModule() override;
    // Every setting and the triangle table; never "enabled", the mesh link,
    // the owner or the generator.
    ShapeModule& operator=(const ShapeModule& other);

    void ResetSeed(const ParticleSystemMainSettings& settings);
    // Leaves the mesh's user list, stores the owner, resolves the mesh and
    // re-seeds.
    void AwakeFromLoad(ParticleSystem* owner, const ParticleSystemMainSettings& settings);
    // Leaves the mesh's user list (deactivation, destruction).
    // Also forgets the mesh: unlinked, it would not hear of its deletion, so
    // the next update resolves it again.
    void DetachFromMesh()
    {
        meshLink.RemoveFromList();
        resolvedMesh = nullptr;
    }
    // The mesh and its bounds for the type, the link into its user list, the
    // material index clamped, the triangle table built.
    void ResolveMesh();
    void BuildTriangleTable();
    // The mesh messages the system forwards: a deleted mesh only clears the
    // pointer (the next update re-resolves); a modified one rebuilds.
    void DidDeleteMesh();
    void DidModifyMesh();
    // The renderer of types 13 and 14 when its reference resolves, else null.
    Renderer* GetSourceRenderer() const;
    bool IsMeshType() const { return type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer; }

    // Places the new particles [first, count) and sets their directions.
    void Start(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
               ParticleSystemParticles& particles, const Matrix4x4f& frame, size_t first, bool rotationAxis);
    // The box of emission positions and direction reach (minimum and
    // maximum of the reach) for the bounds estimate; replaces box.
    void CalculateBounds(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& scale, float reachMin, float reachMax) const;
    // Pins the mesh data for one update, and releases it after.
    void AcquireMeshData(const Matrix4x4f& worldToLocal);
    void ReleaseMeshData();

    // Type within 0-14, placement within 0-2, angle within 0-90, radius above
    // 0.01, length and box sizes at least 0, arc within 0-360.
    void CheckConsistency();

    static const char* GetTypeString() { return "ShapeModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(arc, "arc");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_MeshRenderer, "m_MeshRenderer");
        transfer.Transfer(m_SkinnedMeshRenderer, "m_SkinnedMeshRenderer");
        transfer.Transfer(m_MeshMaterialIndex, "m_MeshMaterialIndex");
        transfer.Transfer(m_MeshNormalOffset, "m_MeshNormalOffset");
        transfer.Transfer(m_UseMeshMaterialIndex, "m_UseMeshMaterialIndex");
        transfer.Transfer(m_UseMeshColors, "m_UseMeshColors");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
        if (transfer.IsStoredVersion(1) && type == kShapeCone)
            randomDirection = true;
    }

    int32_t type = kShapeCone;
    float radius = 1.0f;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f;
    float boxY = 1.0f;
    float boxZ = 1.0f;
    float arc = 360.0f;
    int32_t placementMode = 0;
    PPtr<Mesh> m_Mesh;
    PPtr<MeshRenderer> m_MeshRenderer;
    SkinnedMeshRendererReference m_SkinnedMeshRenderer;
    int32_t m_MeshMaterialIndex = 0;
    float m_MeshNormalOffset = 0.0f;
    bool m_UseMeshMaterialIndex = false;
    bool m_UseMeshColors = true;
    bool randomDirection = false;

    // ---- Run time (not stored) ----
    Mesh* resolvedMesh = nullptr;
    Vector3f meshBoundsCenter;
    Vector3f meshBoundsExtent;
    dynamic_array<ParticleMeshTriangle> triangles;
    float totalArea = 0.0f;
    ListNode<Object> meshLink;
    ParticleSystem* owner = nullptr;
    ParticleRandom random;
    // The vertex count the table was built for.
    uint32_t tableVertexCount = 0;
    // Between AcquireMeshData and ReleaseMeshData.
    SharedMeshData* meshData = nullptr;
    const ParticleSkinningData* skinning = nullptr;
};
