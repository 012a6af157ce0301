#pragma once
// Packed bit vectors and the compressed mesh record: the stored form of a
// mesh whose geometry is kept quantised. The stored field order of the
// compressed mesh differs from its member order and is the one that counts.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferDynamicArray.h"

typedef std::vector<uint8_t, StlAllocator<uint8_t, kMemVertexData>> PackedBytes;

// Floats quantised to bitSize bits over [start, start + range].
struct PackedBitVectorFloat
{
    uint32_t m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    PackedBytes m_Data;
    uint8_t m_BitSize = 0;

    // chunkCount chunks of itemsPerChunk consecutive floats, chunkStride
    // bytes apart. Adjusting adds ceil(log2(range)) bits (fewer for ranges
    // below 1) but keeps at least 1 while the range is above 0. No items
    // pack as the empty vector; equal values as bit size 0 and no bytes.
    void PackFloats(const float* source, int32_t itemsPerChunk, int32_t chunkStride, int32_t chunkCount,
                    int32_t bitSize, bool adjustBitSize);
    // From item firstItem on; chunkCount -1 means every stored item. Reads
    // past the stored bytes are refused (nothing written, false).
    bool UnpackFloats(float* destination, int32_t itemsPerChunk, int32_t chunkStride, int32_t firstItem,
                      int32_t chunkCount) const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumStoredSize = 20;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        TransferAlignedArray(transfer, m_Data, "m_Data");
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Unsigned integers of bitSize bits each.
struct PackedBitVectorInt
{
    uint32_t m_NumItems = 0;
    PackedBytes m_Data;
    uint8_t m_BitSize = 0;

    // The fewest bits that hold the largest value (0 when all are 0).
    void PackInts(const uint32_t* source, uint32_t count);
    void PackInts(const uint16_t* source, uint32_t count);
    // m_NumItems values; false (nothing written) when the stored bytes or
    // bit size cannot hold them.
    bool UnpackInts(uint32_t* destination) const;
    bool UnpackInts(uint16_t* destination) const;
    // Only the first count values (count <= m_NumItems), same checks.
    bool UnpackInts(uint32_t* destination, uint32_t count) const;
    // Whether the data bytes hold m_NumItems values of m_BitSize bits.
    bool HoldsItems() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumStoredSize = 12;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        TransferAlignedArray(transfer, m_Data, "m_Data");
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Bits per value of each attribute kind at a compression level (normals
// and tangents share one width); -1 everywhere for level 0.
struct MeshCompressionSettings
{
    int32_t vertexBits = -1;
    int32_t normalBits = -1;
    int32_t uvBits = -1;
    int32_t colorBits = -1;
};
MeshCompressionSettings GetMeshCompressionSettings(int32_t level);

struct CompressedMesh
{
    PackedBitVectorFloat m_Vertices;
    PackedBitVectorFloat m_UV;
    PackedBitVectorFloat m_Normals;
    PackedBitVectorInt m_NormalSigns;
    PackedBitVectorFloat m_Tangents;
    PackedBitVectorInt m_TangentSigns;
    PackedBitVectorFloat m_FloatColors;
    PackedBitVectorInt m_Weights;
    PackedBitVectorInt m_BoneIndices;
    PackedBitVectorInt m_Triangles;
    uint32_t m_UVInfo = 0;

    // Quantises the mesh's geometry with the bit widths of its level.
    void Compress(const class Mesh& mesh, const struct MeshCompressionSettings& settings);
    // Whether the vectors describe one mesh: counts against the vertex
    // count, each vector's bytes against its items and bit size, the uv sets
    // against m_UVInfo, the index count and the weight walk.
    bool IsValid() const;
    // Replaces the mesh's geometry; an invalid record logs "Corrupt
    // compressed mesh" and leaves the mesh unchanged.
    bool Decompress(class Mesh& mesh) const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }
};
