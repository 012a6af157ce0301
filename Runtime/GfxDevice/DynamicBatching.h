#pragma once
// The copy routines of dynamic batching (GfxDevice::DynamicBatchMesh): index
// copies with the vertex offset added, quad expansion and strip joining, and
// the vertex copy through TransformVertices, sprite geometry. Pure
// functions of their arguments: any thread.

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/MatrixKernels.h"

struct DynamicBatchMeshData;

// Indices a mesh of count indices adds to a batch: quads become 6 per 4; a
// strip that joins a batch adds two joining indices, and one more when its
// count is odd.
inline uint32_t DynamicBatchIndexCount(uint32_t count, GfxPrimitiveType topology, bool join)
{
    if (topology == kPrimitiveQuads)
        return count / 4 * 6;
    if (topology == kPrimitiveTriangleStrip)
        return count + (join && count != 0 ? 2 : 0) + (count % 2);
    return count;
}

// out[i] = in[i] + offset, each 16-bit lane wrapping on its own: with SSE2
// eight indices a step, then four, two and one (a mesh's six indices take
// two steps); otherwise four at a time in one 64-bit word.
inline void CopyIndicesWithOffset(uint16_t* out, const uint16_t* in, uint32_t count, uint16_t offset)
{
#if defined(__SSE2__)
    // Broadcast from a 32-bit word: a 16-bit spill read back wider would
    // stall on store forwarding.
    const __m128i add = _mm_shuffle_epi32(_mm_cvtsi32_si128(int32_t(uint32_t(offset) * 0x00010001u)), 0);
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), add));
    if ((count & 4) != 0)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                         _mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i)), add));
        i += 4;
    }
    if ((count & 2) != 0)
    {
        int32_t pair;
        std::memcpy(&pair, in + i, 4);
        pair = _mm_cvtsi128_si32(_mm_add_epi16(_mm_cvtsi32_si128(pair), add));
        std::memcpy(out + i, &pair, 4);
        i += 2;
    }
    if ((count & 1) != 0)
        out[i] = uint16_t(in[i] + offset);
#else
    const uint64_t high = 0x8000800080008000ull;
    const uint64_t add = uint64_t(offset) * 0x0001000100010001ull;
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        uint64_t v;
        std::memcpy(&v, in + i, 8);
        const uint64_t sum = ((v & ~high) + (add & ~high)) ^ ((v ^ add) & high);
        std::memcpy(out + i, &sum, 8);
    }
    for (; i < count; ++i)
        out[i] = uint16_t(in[i] + offset);
#endif
}

// Copies count indices adding (baseVertex - firstVertex). A strip that joins
// a batch (join) first writes the previous last index (destination[-1]) and
// its own first index, so degenerate triangles link the meshes; a strip of
// odd length repeats its last index, so the next mesh keeps its winding.
// Returns the number written.
inline uint32_t DynamicBatchIndexCopy(uint16_t* destination, const uint16_t* source, uint32_t count,
                                      uint32_t firstVertex, uint32_t baseVertex, bool strip, bool join)
{
    if (count == 0)
        return 0;
    const uint16_t offset = uint16_t(baseVertex - firstVertex);
    uint16_t* out = destination;
    if (strip && join)
    {
        out[0] = destination[-1];
        out[1] = uint16_t(source[0] + offset);
        out += 2;
    }
    CopyIndicesWithOffset(out, source, count, offset);
    out += count;
    if (strip && (count & 1) != 0)
    {
        out[0] = out[-1];
        ++out;
    }
    return uint32_t(out - destination);
}

// Quads: each group (i0, i1, i2, i3) becomes (i0, i1, i2, i0, i2, i3), with
// the offset added; a trailing partial group is dropped. Returns the number
// written.
inline uint32_t DynamicBatchQuadIndexCopy(uint16_t* destination, const uint16_t* source, uint32_t count,
                                          uint32_t firstVertex, uint32_t baseVertex)
{
    const uint16_t offset = uint16_t(baseVertex - firstVertex);
    uint16_t* out = destination;
    for (uint32_t q = 0; q + 4 <= count; q += 4)
    {
        const uint16_t i0 = uint16_t(source[q] + offset);
        const uint16_t i2 = uint16_t(source[q + 2] + offset);
        out[0] = i0;
        out[1] = uint16_t(source[q + 1] + offset);
        out[2] = i2;
        out[3] = i0;
        out[4] = i2;
        out[5] = uint16_t(source[q + 3] + offset);
        out += 6;
    }
    return uint32_t(out - destination);
}

// The packed size of a batch vertex: position, normal, the extra bytes
// (colour, texture coordinates), tangent: the channels in index order.
inline uint32_t DynamicBatchVertexSize(bool normal, bool tangent, uint32_t extraBytes)
{
    return 12 + (normal ? 12 : 0) + extraBytes + (tangent ? 16 : 0);
}
// Writes vertexCount vertices from firstVertex on, transformed by the matrix
// through TransformVertices, packed: position (12 bytes), normal (12) when
// present, the mesh's extra bytes unchanged, tangent (16) when present.
void DynamicBatchVertexCopy(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh, uint32_t firstVertex,
                            uint32_t vertexCount, bool normal, bool tangent, uint8_t* destination);
// The vector kernel DynamicBatchVertexCopy runs for meshes of this layout,
// or null when they take the scalar path; chosen once for a run of meshes.
TransformVerticesFunc DynamicBatchVertexKernel(const DynamicBatchMeshData& mesh, bool normal, bool tangent);

// Sprite geometry into a chunk: the vertices through TransformSpriteVertices
// (a normal when the channel mask has bit 0x02, a tangent when it has 0x02
// and 0x80), the indices with baseVertex added; both destinations advance
// past what was written.
void WriteSpriteGeometry(uint8_t*& vertexDestination, uint16_t*& indexDestination, uint32_t channelMask,
                         const Matrix4x4f& matrix, const void* spriteVertices, uint32_t vertexCount,
                         const uint16_t* indices, uint32_t indexCount, uint32_t packedColor, uint32_t baseVertex);
