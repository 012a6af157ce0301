#pragma once
// The physics object: scenes, materials and actors are made here. One per
// foundation.

#include <cstdint>

#include "Runtime/Platform/PhysX/PxActor.h"
#include "Runtime/Platform/PhysX/PxFoundation.h"
#include "Runtime/Platform/PhysX/PxMaterial.h"
#include "Runtime/Platform/PhysX/PxMeshes.h"
#include "Runtime/Platform/PhysX/PxScene.h"

class PxProfileZoneManager;

class PxPhysics
{
public:
    const PxTolerancesScale& getTolerancesScale() const { return m_Scale; }
    PxFoundation& getFoundation() const { return m_Foundation; }

    // Null (reported) for an invalid descriptor.
    PxScene* createScene(const PxSceneDesc& desc);
    uint32_t getNbScenes() const { return m_SceneCount; }

    // Frictions at least 0, restitution in [0, 1]; null (reported) else.
    PxMaterial* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    uint32_t getNbMaterials() const { return m_MaterialCount; }
    // Materials in creation order from startIndex; the count written.
    uint32_t getMaterials(PxMaterial** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;

    // Null (reported) for a pose that is not finite and nearly unit.
    PxRigidStatic* createRigidStatic(const PxTransform& pose);
    PxRigidDynamic* createRigidDynamic(const PxTransform& pose);

    // Meshes read from the cooked format (PxMeshes.h); null (reported) for
    // data that is short, of the other kind, over the limits or corrupt.
    PxTriangleMesh* createTriangleMesh(PxInputStream& stream);
    PxConvexMesh* createConvexMesh(PxInputStream& stream);
    uint32_t getNbTriangleMeshes() const { return m_TriangleMeshCount; }
    uint32_t getNbConvexMeshes() const { return m_ConvexMeshCount; }
    // The samples are copied; null (reported) for an invalid descriptor.
    PxHeightField* createHeightField(const PxHeightFieldDesc& desc);
    uint32_t getNbHeightFields() const { return m_HeightFieldCount; }

    // Only once every scene, actor and material was released (materials
    // still present are released here).
    void release();

private:
    friend PxPhysics* PxCreatePhysics(uint32_t, PxFoundation&, const PxTolerancesScale&, bool,
                                      PxProfileZoneManager*);
    friend class PxMaterial;
    friend class PxTriangleMesh;
    friend class PxConvexMesh;
    friend class PxHeightField;
    friend struct PxMeshReferences;
    friend class PxScene;
    PxPhysics(PxFoundation& foundation, const PxTolerancesScale& scale);
    ~PxPhysics() = default;
    void removeMaterial(PxMaterial& material);

    PxFoundation& m_Foundation;
    PxTolerancesScale m_Scale;
    PxMaterial** m_Materials = nullptr;
    uint32_t m_MaterialCount = 0;
    uint32_t m_MaterialCapacity = 0;
    uint32_t m_SceneCount = 0;
    uint32_t m_TriangleMeshCount = 0;
    uint32_t m_ConvexMeshCount = 0;
    uint32_t m_HeightFieldCount = 0;
};

// Null for another version, an invalid scale, when a physics exists already
// or when the foundation's test switch asks for a failure.
PxPhysics* PxCreatePhysics(uint32_t version, PxFoundation& foundation, const PxTolerancesScale& scale,
                           bool trackOutstandingAllocations = false, PxProfileZoneManager* profileZoneManager = nullptr);
// The extensions (mass properties, default shader) need nothing started;
// they only check the physics they are given.
bool PxInitExtensions(PxPhysics& physics);
void PxCloseExtensions();
