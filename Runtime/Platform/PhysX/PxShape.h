#pragma once
// A shape: one geometry at a local pose on one actor, with its material,
// flags, filter data and offsets. Shapes are made by their actor
// (PxRigidActor::createShape) and belong to it: detaching one releases it,
// and so does releasing the actor.
//
// How a shape takes part: a simulation shape is a child of its actor's
// Bullet compound (posed relative to the body's centre of mass); a trigger
// or query-only shape is a collision object of its own that follows its
// actor and never responds to contacts (a query-only one never pairs). A
// triangle-mesh or height-field simulation shape is also an object of its
// own, one that responds. A shape holds a reference on its mesh.
// Changing the flags or the simulation filter data has the scene's filter
// shader decide the shape's pairs again.

#include <cstdint>

#include "Runtime/Platform/PhysX/PxGeometry.h"
#include "Runtime/Platform/PhysX/PxTypes.h"

class PxMaterial;
class PxRigidActor;
class btCollisionShape;
class btCollisionObject;

struct PxShapeFlag
{
    enum Enum : uint8_t
    {
        eSIMULATION_SHAPE = 1 << 0,
        eSCENE_QUERY_SHAPE = 1 << 1,
        eTRIGGER_SHAPE = 1 << 2,
        eVISUALIZATION = 1 << 3,
        ePARTICLE_DRAIN = 1 << 4,
    };
};
typedef PxFlags<PxShapeFlag::Enum, uint8_t> PxShapeFlags;

class PxShape
{
public:
    PxGeometryType::Enum getGeometryType() const { return m_Geometry.getType(); }
    // False (out untouched) when the shape holds another kind.
    bool getBoxGeometry(PxBoxGeometry& geometry) const;
    bool getSphereGeometry(PxSphereGeometry& geometry) const;
    bool getCapsuleGeometry(PxCapsuleGeometry& geometry) const;
    bool getTriangleMeshGeometry(PxTriangleMeshGeometry& geometry) const;
    bool getConvexMeshGeometry(PxConvexMeshGeometry& geometry) const;
    bool getHeightFieldGeometry(PxHeightFieldGeometry& geometry) const;
    const PxGeometryHolder& getGeometry() const { return m_Geometry; }
    // Same kind only, and valid; else reported and ignored.
    void setGeometry(const PxGeometry& geometry);

    PxRigidActor* getActor() const { return m_Actor; }
    void setLocalPose(const PxTransform& pose);
    PxTransform getLocalPose() const { return m_LocalPose; }

    void setSimulationFilterData(const PxFilterData& data);
    PxFilterData getSimulationFilterData() const { return m_SimulationFilterData; }
    void setQueryFilterData(const PxFilterData& data) { m_QueryFilterData = data; }
    PxFilterData getQueryFilterData() const { return m_QueryFilterData; }

    // The first material is the one contacts use.
    void setMaterials(PxMaterial* const* materials, uint16_t count);
    uint16_t getNbMaterials() const { return m_Material != nullptr ? 1 : 0; }
    uint32_t getMaterials(PxMaterial** buffer, uint32_t bufferSize) const;
    PxMaterial* getMaterial() const { return m_Material; }

    void setFlag(PxShapeFlag::Enum flag, bool value);
    // A trigger that is also a simulation shape is refused.
    void setFlags(PxShapeFlags flags);
    PxShapeFlags getFlags() const { return m_Flags; }

    // The contact offset becomes the collision margin (at most the smallest
    // half extent of a box); rest offsets are kept but not simulated.
    void setContactOffset(float offset);
    float getContactOffset() const { return m_ContactOffset; }
    void setRestOffset(float offset);
    float getRestOffset() const { return m_RestOffset; }

    void* userData = nullptr;

private:
    friend class PxRigidActor;
    friend struct PxLayerAccess;
    PxShape(PxRigidActor& actor, const PxGeometry& geometry, PxMaterial* material, PxShapeFlags flags);
    ~PxShape();

    PxRigidActor* m_Actor;
    PxGeometryHolder m_Geometry;
    PxMaterial* m_Material;
    PxTransform m_LocalPose;
    PxFilterData m_SimulationFilterData;
    PxFilterData m_QueryFilterData;
    PxShapeFlags m_Flags;
    float m_ContactOffset;
    float m_RestOffset;

    // Bullet's side: the shape's own collision shape, its place among the
    // actor's compound children (-1: none) or its own collision object.
    btCollisionShape* m_BtShape;
    btCollisionObject* m_BtObject;
    int32_t m_ChildIndex;
};
