#pragma once
// Collision meshes: triangle meshes (Bullet's BVH triangle mesh), convex
// meshes (a hull of at most 256 vertices) and height fields (Bullet's
// height field terrain), the byte streams the cooker writes and mesh
// creation reads, and the descriptors the cooker and creation take.
//
// Meshes are reference counted: the creator holds one reference, each shape
// on the mesh another; release() drops the creator's, and the mesh goes
// when the last shape does.
//
// The cooked format is this layer's own (little-endian hosts):
//   header, 24 bytes: magic "TVXC", version 1, kind (1 triangle mesh,
//   2 convex mesh), vertex count, triangle count (0 for a convex mesh),
//   flags (bit 0: a triangle remap follows);
//   vertices: count x 3 floats;
//   triangles: count x 3 u32 vertex indices;
//   remap: count x u32, the source triangle of each cooked triangle.
// Creation reads the stream in bounded chunks, so a short block never
// makes a large allocation; a count above the layer's limits, an index at
// or above the vertex count, a vertex that is not finite or a stream that
// ends early is reported and gives null. Bytes after the mesh are ignored.
//
// Threads: creation and cooking on any one thread at a time; a made mesh is
// only read, so geometry queries on it may run at once.

#include <cstdint>

#include "Runtime/Platform/PhysX/PxGeometry.h"
#include "Runtime/Platform/PhysX/PxTypes.h"

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

// Written by the cooker. write returns the count of bytes taken.
class PxOutputStream
{
public:
    virtual uint32_t write(const void* src, uint32_t count) = 0;

protected:
    virtual ~PxOutputStream() = default;
};

// Read by mesh creation. read returns the count of bytes copied, fewer at
// the end of the data.
class PxInputStream
{
public:
    virtual uint32_t read(void* dest, uint32_t count) = 0;

protected:
    virtual ~PxInputStream() = default;
};

// count elements of stride bytes from data.
struct PxBoundedData
{
    uint32_t count = 0;
    uint32_t stride = 0;
    const void* data = nullptr;
};

struct PxMeshFlag
{
    enum Enum : uint16_t
    {
        eFLIPNORMALS = 1 << 0,
        e16_BIT_INDICES = 1 << 1,
    };
};
typedef PxFlags<PxMeshFlag::Enum, uint16_t> PxMeshFlags;

struct PxConvexFlag
{
    enum Enum : uint16_t
    {
        eCOMPUTE_CONVEX = 1 << 2,
    };
};
typedef PxFlags<PxConvexFlag::Enum, uint16_t> PxConvexFlags;

struct PxConvexMeshCookingResult
{
    enum Enum : int32_t
    {
        eSUCCESS = 0,
        eZERO_AREA_TEST_FAILED = 1,
        eFAILURE = 2,
    };
};

// Points (stride at least 12) and triangles (three indices of 2 bytes with
// e16_BIT_INDICES, else 4; stride at least that).
struct PxTriangleMeshDesc
{
    PxBoundedData points;
    PxBoundedData triangles;
    PxMeshFlags flags;
    PxBoundedData materialIndices;
    float convexEdgeThreshold = 0.001f;
};

// Points only: the hull is computed (eCOMPUTE_CONVEX is required).
struct PxConvexMeshDesc
{
    PxBoundedData points;
    PxBoundedData polygons;
    PxBoundedData indices;
    PxConvexFlags flags;
    uint16_t vertexLimit = 256;
};

class PxTriangleMesh
{
public:
    uint32_t getNbVertices() const { return m_VertexCount; }
    const PxVec3* getVertices() const { return m_Vertices; }
    uint32_t getNbTriangles() const { return m_TriangleCount; }
    // Three u32 vertex indices per triangle.
    const uint32_t* getTriangles() const { return m_Triangles; }
    // The source triangle of each triangle (the cooker drops degenerate
    // ones); null when the cooked data had none.
    const uint32_t* getTrianglesRemap() const { return m_Remap; }
    PxBounds3 getLocalBounds() const { return m_Bounds; }
    void release();
    uint32_t getReferenceCount() const { return m_References; }

    btBvhTriangleMeshShape* bulletShape() const { return m_Shape; }

private:
    friend class PxPhysics;
    friend struct PxMeshReferences;
    PxTriangleMesh() = default;
    ~PxTriangleMesh();

    uint32_t m_References = 1;
    PxVec3* m_Vertices = nullptr;
    uint32_t* m_Triangles = nullptr;
    uint32_t* m_Remap = nullptr;
    uint32_t m_VertexCount = 0;
    uint32_t m_TriangleCount = 0;
    PxBounds3 m_Bounds;
    btTriangleIndexVertexArray* m_Arrays = nullptr;
    btBvhTriangleMeshShape* m_Shape = nullptr;
};

// A plane n.x = d of a hull face, n outward and unit.
struct PxHullPlane
{
    PxVec3 n;
    float d;
};

class PxConvexMesh
{
public:
    uint32_t getNbVertices() const { return m_VertexCount; }
    const PxVec3* getVertices() const { return m_Vertices; }
    uint32_t getNbPolygons() const { return m_PlaneCount; }
    const PxHullPlane* getPlanes() const { return m_Planes; }
    PxBounds3 getLocalBounds() const { return m_Bounds; }
    void release();
    uint32_t getReferenceCount() const { return m_References; }

private:
    friend class PxPhysics;
    friend struct PxMeshReferences;
    PxConvexMesh() = default;
    ~PxConvexMesh();

    uint32_t m_References = 1;
    PxVec3* m_Vertices = nullptr;
    PxHullPlane* m_Planes = nullptr;
    uint32_t m_VertexCount = 0;
    uint32_t m_PlaneCount = 0;
    PxBounds3 m_Bounds;
};

struct PxHeightFieldSample
{
    int16_t height = 0;
    uint8_t materialIndex0 = 0;
    uint8_t materialIndex1 = 0;
};

struct PxHeightFieldFormat
{
    enum Enum : int32_t
    {
        eS16_TM = 1,
    };
};

struct PxStridedData
{
    uint32_t stride = 0;
    const void* data = nullptr;
};

// nbRows x nbColumns samples, row-major, each at least 4 bytes apart.
struct PxHeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    PxHeightFieldFormat::Enum format = PxHeightFieldFormat::eS16_TM;
    PxStridedData samples;
    float convexEdgeThreshold = 0.0f;
    // At least 2 x 2 samples, at most the layer's limit; data given.
    bool isValid() const;
};

class PxHeightField
{
public:
    uint32_t getNbRows() const { return m_Rows; }
    uint32_t getNbColumns() const { return m_Columns; }
    PxHeightFieldSample getSample(uint32_t row, uint32_t column) const
    {
        return m_Samples[size_t(row) * m_Columns + column];
    }
    int16_t getMinHeight() const { return m_MinHeight; }
    int16_t getMaxHeight() const { return m_MaxHeight; }
    void release();
    uint32_t getReferenceCount() const { return m_References; }

    // The heights in Bullet's order (column-major: index column x rows +
    // row).
    const int16_t* bulletHeights() const { return m_BulletHeights; }

private:
    friend class PxPhysics;
    friend struct PxMeshReferences;
    PxHeightField() = default;
    ~PxHeightField();

    uint32_t m_References = 1;
    PxHeightFieldSample* m_Samples = nullptr;
    int16_t* m_BulletHeights = nullptr;
    uint32_t m_Rows = 0;
    uint32_t m_Columns = 0;
    int16_t m_MinHeight = 0;
    int16_t m_MaxHeight = 0;
};

// The layer's limits for cooked meshes.
enum : uint32_t
{
    kPxMaxCookedVertices = 1u << 22,
    kPxMaxCookedTriangles = 1u << 22,
    kPxMaxHullVertices = 256,
    kPxMaxHeightFieldSamples = 1u << 24,
};
