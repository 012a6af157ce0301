#pragma once
// Geometry of shapes and queries: boxes (half extents), spheres, capsules
// (a radius around a segment of half height along the local x axis),
// triangle meshes, convex meshes and height fields (PxMeshes.h), and the
// holder that keeps any of them; the geometry queries on one shape.

#include <cstdint>

#include "Runtime/Platform/PhysX/PxTypes.h"

class PxShape;
class PxRigidActor;
class PxTriangleMesh;
class PxConvexMesh;
class PxHeightField;

struct PxGeometryType
{
    enum Enum : int32_t
    {
        eSPHERE = 0,
        ePLANE = 1,
        eCAPSULE = 2,
        eBOX = 3,
        eCONVEXMESH = 4,
        eTRIANGLEMESH = 5,
        eHEIGHTFIELD = 6,
        eGEOMETRY_COUNT = 7,
        eINVALID = -1,
    };
};

class PxGeometry
{
public:
    PxGeometryType::Enum getType() const { return mType; }

protected:
    explicit PxGeometry(PxGeometryType::Enum type) : mType(type) {}
    PxGeometryType::Enum mType;
};

class PxBoxGeometry : public PxGeometry
{
public:
    PxBoxGeometry() : PxGeometry(PxGeometryType::eBOX), halfExtents(0.0f) {}
    explicit PxBoxGeometry(const PxVec3& halfExtents_) : PxGeometry(PxGeometryType::eBOX), halfExtents(halfExtents_) {}
    PxBoxGeometry(float hx, float hy, float hz) : PxGeometry(PxGeometryType::eBOX), halfExtents(hx, hy, hz) {}
    // Finite and above 0 on every axis.
    bool isValid() const;

    PxVec3 halfExtents;
};

class PxSphereGeometry : public PxGeometry
{
public:
    PxSphereGeometry() : PxGeometry(PxGeometryType::eSPHERE), radius(0.0f) {}
    explicit PxSphereGeometry(float radius_) : PxGeometry(PxGeometryType::eSPHERE), radius(radius_) {}
    bool isValid() const;

    float radius;
};

// Along the local x axis: the segment from (-halfHeight, 0, 0) to
// (halfHeight, 0, 0), grown by the radius.
class PxCapsuleGeometry : public PxGeometry
{
public:
    PxCapsuleGeometry() : PxGeometry(PxGeometryType::eCAPSULE), radius(0.0f), halfHeight(0.0f) {}
    PxCapsuleGeometry(float radius_, float halfHeight_)
        : PxGeometry(PxGeometryType::eCAPSULE), radius(radius_), halfHeight(halfHeight_)
    {
    }
    // Finite, radius above 0, half height at least 0.
    bool isValid() const;

    float radius;
    float halfHeight;
};

// Meshes at unit scale.
class PxTriangleMeshGeometry : public PxGeometry
{
public:
    PxTriangleMeshGeometry() : PxGeometry(PxGeometryType::eTRIANGLEMESH) {}
    explicit PxTriangleMeshGeometry(PxTriangleMesh* mesh)
        : PxGeometry(PxGeometryType::eTRIANGLEMESH), triangleMesh(mesh)
    {
    }
    bool isValid() const { return triangleMesh != nullptr; }

    PxTriangleMesh* triangleMesh = nullptr;
};

class PxConvexMeshGeometry : public PxGeometry
{
public:
    PxConvexMeshGeometry() : PxGeometry(PxGeometryType::eCONVEXMESH) {}
    explicit PxConvexMeshGeometry(PxConvexMesh* mesh) : PxGeometry(PxGeometryType::eCONVEXMESH), convexMesh(mesh) {}
    bool isValid() const { return convexMesh != nullptr; }

    PxConvexMesh* convexMesh = nullptr;
};

// A height field in the local frame: sample (row, column) at
// (row x rowScale, height x heightScale, column x columnScale); each cell
// is two triangles.
class PxHeightFieldGeometry : public PxGeometry
{
public:
    PxHeightFieldGeometry() : PxGeometry(PxGeometryType::eHEIGHTFIELD) {}
    PxHeightFieldGeometry(PxHeightField* field, float heightScale_, float rowScale_, float columnScale_)
        : PxGeometry(PxGeometryType::eHEIGHTFIELD), heightField(field), heightScale(heightScale_),
          rowScale(rowScale_), columnScale(columnScale_)
    {
    }
    // A field, and scales finite and above 0.
    bool isValid() const;

    PxHeightField* heightField = nullptr;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
};

// Any one geometry, by value.
class PxGeometryHolder
{
public:
    PxGeometryHolder() : mType(PxGeometryType::eINVALID) {}
    explicit PxGeometryHolder(const PxGeometry& geometry) { storeAny(geometry); }
    // False (and nothing stored) for a kind this layer does not know.
    bool storeAny(const PxGeometry& geometry);
    PxGeometryType::Enum getType() const { return mType; }
    const PxGeometry& any() const { return *reinterpret_cast<const PxGeometry*>(&mStorage); }
    PxBoxGeometry& box() { return mStorage.box; }
    const PxBoxGeometry& box() const { return mStorage.box; }
    PxSphereGeometry& sphere() { return mStorage.sphere; }
    const PxSphereGeometry& sphere() const { return mStorage.sphere; }
    PxCapsuleGeometry& capsule() { return mStorage.capsule; }
    const PxCapsuleGeometry& capsule() const { return mStorage.capsule; }
    const PxTriangleMeshGeometry& triangleMesh() const { return mStorage.triangleMesh; }
    const PxConvexMeshGeometry& convexMesh() const { return mStorage.convexMesh; }
    const PxHeightFieldGeometry& heightField() const { return mStorage.heightField; }

private:
    union Storage
    {
        Storage() : box() {}
        PxBoxGeometry box;
        PxSphereGeometry sphere;
        PxCapsuleGeometry capsule;
        PxTriangleMeshGeometry triangleMesh;
        PxConvexMeshGeometry convexMesh;
        PxHeightFieldGeometry heightField;
    };
    PxGeometryType::Enum mType;
    Storage mStorage;
};

struct PxHitFlag
{
    enum Enum : uint16_t
    {
        ePOSITION = 1 << 0,
        eNORMAL = 1 << 1,
        eDISTANCE = 1 << 2,
        eUV = 1 << 3,
        eMESH_MULTIPLE = 1 << 5,
        eMESH_ANY = 1 << 6,
        eMESH_BOTH_SIDES = 1 << 7,
        eDEFAULT = ePOSITION | eNORMAL | eDISTANCE,
    };
};
typedef PxFlags<PxHitFlag::Enum, uint16_t> PxHitFlags;

// What a query hit: the shape and actor (set by scene queries), the face
// (the cooked triangle of a triangle mesh, the triangle of a height field:
// two per cell, row-major; 0 otherwise).
struct PxQueryHit
{
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    uint32_t faceIndex = 0;
};

// A hit with a place: what the flags asked for.
struct PxLocationHit : PxQueryHit
{
    PxHitFlags flags;
    PxVec3 position;
    PxVec3 normal;
    float distance = 0.0f;
};

// A ray's hit, with its barycentric coordinates on a triangle.
struct PxRaycastHit : PxLocationHit
{
    float u = 0.0f;
    float v = 0.0f;
};

// A swept geometry's first contact.
struct PxSweepHit : PxLocationHit
{
};

// A shape overlapping a query geometry.
struct PxOverlapHit : PxQueryHit
{
};

class PxGeometryQuery
{
public:
    // The world box of the geometry at the pose, its extents scaled by
    // inflation about the centre.
    static PxBounds3 getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, float inflation = 1.01f);
    // Hits of a ray (unit direction) against the geometry at the pose within
    // maxDist: at most maxHits written to rayHits, the count returned. A ray
    // starting inside a solid reports distance 0 at its origin, the normal
    // against the direction. Bad arguments: 0.
    static uint32_t raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry,
                            const PxTransform& pose, float maxDist, PxHitFlags hitFlags, uint32_t maxHits,
                            PxRaycastHit* rayHits, bool anyHit = false);
};
