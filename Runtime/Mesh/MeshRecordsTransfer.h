/*
 * Tells the transfer functions how to walk a mesh's nested records, with one SerializeTraits
 * specialisation per type. A single templated Transfer serves every transfer kind and visits the
 * fields in stored order, so the order, names and widths used here are the data format. Records
 * nest through the same mechanism: a submesh hands its bounds to the AABB traits, and the
 * blend-shape set hands its arrays to the traits of their elements. The shared base answers
 * general questions about a record, among them its smallest stored size. The submesh record shows
 * how a changed field is handled, with a version step.
 */
#pragma once
// The stored forms of the records a mesh nests: submeshes, bounds, bind-pose
// matrices, bone influences and blend shapes. Each is a run of fixed-width
// values (the blend-shape channel's name excepted) in every transfer kind.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/BlendShapeData.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Serialize/TransferConstantString.h"
#include "Runtime/Serialize/TransferDynamicArray.h"
#include "Runtime/Serialize/TransferMath.h"

// Fixed-size records that hold no references.
template<size_t kStoredSize>
struct PlainRecordSerializeTraits
{
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    // A lower bound rather than an exact size: records with arrays or a name count those as empty.
    static constexpr size_t MinimumStoredSize() { return kStoredSize; }
};

// Two vectors of three floats: 2 * 3 * 4 = 24 bytes.
template<>
struct SerializeTraits<AABB> : PlainRecordSerializeTraits<24>
{
    static const char* GetTypeString(const AABB*) { return "AABB"; }
    template<class TransferFunction>
    static void Transfer(AABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Center, "m_Center", kVectorNodeFlag);
        transfer.Transfer(data.m_Extent, "m_Extent", kVectorNodeFlag);
    }
};

// Stored row by row ("e00", "e01", ...); memory is column-major.
template<>
struct SerializeTraits<Matrix4x4f> : PlainRecordSerializeTraits<64>
{
    static const char* GetTypeString(const Matrix4x4f*) { return "Matrix4x4f"; }
    template<class TransferFunction>
    static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        // Get takes row and column, which hides the memory order. Row 1, column 2 goes out under
        // kNames[6], "e12".
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.Get(row, column), kNames[row * 4 + column]);
    }
};

// Four weights then four bone indices, as in memory: a native read copies
// whole runs of them.
static_assert(sizeof(BoneInfluence4) == 32, "stored as eight 4-byte values");
template<>
struct SerializeTraits<BoneInfluence4> : PlainRecordSerializeTraits<32>
{
    // Permits the bulk copy, so the fields below must keep exactly the order they have in
    // BoneInfluence4. The static_assert checks the size only and would not notice two swapped
    // fields.
    static constexpr bool kStoredAsInMemory = true;
    static const char* GetTypeString(const BoneInfluence4*) { return "BoneInfluence"; }
    template<class TransferFunction>
    static void Transfer(BoneInfluence4& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.weight[0], "weight[0]");
        transfer.Transfer(data.weight[1], "weight[1]");
        transfer.Transfer(data.weight[2], "weight[2]");
        transfer.Transfer(data.weight[3], "weight[3]");
        transfer.Transfer(data.boneIndex[0], "boneIndex[0]");
        transfer.Transfer(data.boneIndex[1], "boneIndex[1]");
        transfer.Transfer(data.boneIndex[2], "boneIndex[2]");
        transfer.Transfer(data.boneIndex[3], "boneIndex[3]");
    }
};

// Version 2 stores the topology; version 1 stored "isTriStrip" (any value
// but 0 meant a strip). The draw-time words are not stored: a read leaves
// them as they were.
template<>
struct SerializeTraits<SubMesh> : PlainRecordSerializeTraits<44>
{
    static const char* GetTypeString(const SubMesh*) { return "SubMesh"; }
    template<class TransferFunction>
    static void Transfer(SubMesh& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.firstByte, "firstByte");
        transfer.Transfer(data.indexCount, "indexCount");
        transfer.Transfer(data.topology, "topology");
        transfer.Transfer(data.firstVertex, "firstVertex");
        transfer.Transfer(data.vertexCount, "vertexCount");
        transfer.Transfer(data.localAABB, "localAABB");
        // Version 1 data has no topology field, so it is derived here, after the regular fields:
        // an isTriStrip of 1 gives kSubMeshTriangleStrip, 0 gives kSubMeshTriangles. Either
        // version takes 44 bytes, five 4-byte values and the 24 of the bounds.
        if (transfer.IsStoredVersion(1))
        {
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            data.topology = isTriStrip != 0 ? kSubMeshTriangleStrip : kSubMeshTriangles;
        }
    }
};

// Three vectors of 12 bytes and a 4-byte index make 40.
template<>
struct SerializeTraits<BlendShapeVertex> : PlainRecordSerializeTraits<40>
{
    static const char* GetTypeString(const BlendShapeVertex*) { return "BlendShapeVertex"; }
    template<class TransferFunction>
    static void Transfer(BlendShapeVertex& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.vertex, "vertex", kVectorNodeFlag);
        transfer.Transfer(data.normal, "normal", kVectorNodeFlag);
        transfer.Transfer(data.tangent, "tangent", kVectorNodeFlag);
        transfer.Transfer(data.index, "index");
    }
};

template<>
struct SerializeTraits<MeshBlendShape> : PlainRecordSerializeTraits<12>
{
    static const char* GetTypeString(const MeshBlendShape*) { return "MeshBlendShape"; }
    template<class TransferFunction>
    static void Transfer(MeshBlendShape& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.firstVertex, "firstVertex");
        transfer.Transfer(data.vertexCount, "vertexCount");
        transfer.Transfer(data.hasNormals, "hasNormals");
        transfer.Transfer(data.hasTangents, "hasTangents");
        // The two flags take one byte each, so the fields end at 4 + 4 + 1 + 1 = 10 bytes.
        // Aligning pads this to the 12 given above and starts the next array element on a 4-byte
        // boundary.
        transfer.Align();
    }
};

// 16 is the size with an empty name: 4 bytes for its length and three 4-byte values. A longer name
// makes the record longer, so stored channels have no fixed stride.
template<>
struct SerializeTraits<MeshBlendShapeChannel> : PlainRecordSerializeTraits<16>
{
    static const char* GetTypeString(const MeshBlendShapeChannel*) { return "MeshBlendShapeChannel"; }
    template<class TransferFunction>
    static void Transfer(MeshBlendShapeChannel& data, TransferFunction& transfer)
    {
        TransferConstantString(transfer, data.name, "name", kMemString);
        transfer.Transfer(data.nameHash, "nameHash");
        transfer.Transfer(data.frameIndex, "frameIndex");
        transfer.Transfer(data.frameCount, "frameCount");
    }
};

// The minimum of 16 stands for four empty arrays, each only a 4-byte count.
template<>
struct SerializeTraits<BlendShapeData> : PlainRecordSerializeTraits<16>
{
    static const char* GetTypeString(const BlendShapeData*) { return "BlendShapeData"; }
    template<class TransferFunction>
    static void Transfer(BlendShapeData& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.vertices, "vertices");
        transfer.Transfer(data.shapes, "shapes");
        transfer.Transfer(data.channels, "channels");
        transfer.Transfer(data.fullWeights, "fullWeights");
    }
};
