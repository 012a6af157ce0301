#pragma once
// The geometry of a mesh as jobs and render threads hold it: vertices,
// 16-bit indices, submeshes, bind poses and skin. A Mesh owns one
// reference; readers take their own (Mesh::AcquireSharedMeshData) and drop
// it with Release. Whoever edits copies the block first when anyone else
// holds it, so a held block never changes.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/ThreadSharedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "Runtime/Vertex/VertexData.h"

enum SubMeshTopology : int32_t
{
    kSubMeshTriangles = 0,
    kSubMeshTriangleStrip = 1,
    kSubMeshQuads = 2,
};

// One draw range of a mesh. Strips and quads are also kept as a triangle
// list appended after every submesh's own indices in the uploaded index
// buffer (triangulatedFirstByte, triangulatedIndexCount).
struct SubMesh
{
    int32_t topology = kSubMeshTriangles;  // other values pass through untouched
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t baseVertex = 0;  // always 0 here
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t reserved = 0;
    uint32_t triangulatedFirstByte = 0;
    uint32_t triangulatedIndexCount = 0;
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
};

// Four bones per vertex, as the skinning kernels read them.
using BoneInfluence = BoneInfluence4;

class SharedMeshData : public ThreadSharedObject
{
public:
    // Empty vertex data, index buffer and arrays (no submesh).
    SharedMeshData();
    // A deep copy of every array, each under its source's memory label.
    static SharedMeshData* CreateCopy(const SharedMeshData& source);

    VertexData m_VertexData;
    dynamic_array<uint8_t> m_IndexBuffer{kMemVertexData};
    dynamic_array<SubMesh> m_SubMeshes{kMemGeometry};
    dynamic_array<Matrix4x4f> m_BindPose{kMemVertexData};
    dynamic_array<BoneInfluence> m_Skin{kMemVertexData};
    dynamic_array<BoneInfluence2> m_Skin2{kMemVertexData};
    dynamic_array<int32_t> m_Skin1{kMemVertexData};

    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    uint32_t GetIndexCount() const { return uint32_t(m_IndexBuffer.size() / 2); }
    const uint16_t* GetIndices() const { return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data()); }
    uint16_t* GetIndices() { return reinterpret_cast<uint16_t*>(m_IndexBuffer.data()); }

private:
    void DeleteSelf() override;
};
