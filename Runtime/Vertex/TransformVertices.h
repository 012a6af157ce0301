#pragma once
// The CPU vertex transforms of batched drawing: world matrices baked into
// vertices written into one dynamic-VBO chunk.
//
// TransformVertices writes, per vertex, packed in the declaration's channel
// order:
//   position   M * (p, 1)                                   always
//   normal     normal matrix * n, or (0, 0, 1) (flag 0x01)  with a normal
//   colour     0xFFFFFFFF                                    flag 0x02
//   texcoord   (0, 0)                                        flag 0x04
//   extra      the extra block's words, unchanged
//   tangent    (3x3 of M * t.xyz, t.w), or (1, 0, 0, 1) (flag 0x08)
// The normal matrix is the 3x3 part of M, or its inverse transpose with
// flag 0x10 (non-uniform scale); nothing is renormalised. Flags 0x01 and
// 0x08 matter only when the source lacks that channel.
//
// The vector kernels of MatrixKernels.h run the common cases (no flags, at
// most five extra words sharing the vertex stride, the normal right after
// the position, a tangent only without extra words, since the kernels place
// it before them); everything else takes the scalar path, which computes
// the same sums in the same order.
//
// Pure functions of their arguments: any thread.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/MatrixKernels.h"

enum TransformVerticesFlags : uint32_t
{
    kTransformDefaultNormal = 0x01,
    kTransformDefaultColor = 0x02,
    kTransformDefaultTexCoord = 0x04,
    kTransformDefaultTangent = 0x08,
    kTransformInverseTransposeNormals = 0x10,
};

// The extra block argument: byte count in the high 32 bits, stride in the
// low 32 bits.
constexpr uint64_t MakeTransformExtraBlock(uint32_t bytes, uint32_t stride)
{
    return (uint64_t(bytes) << 32) | stride;
}

// The output bytes per vertex for these parts.
uint32_t GetTransformedVertexSize(bool normal, bool tangent, uint32_t extraBytes, uint32_t flags);

// The scalar path of TransformVertices (any layout and flags).
void TransformVerticesScalar(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const void* source,
                             int32_t normalOffset, int32_t tangentOffset, uint32_t srcStride,
                             const void* extraSource, uint64_t extraBlock, uint32_t flags);

// The member of the vector kernels (kTransformVerticesKernels) that
// TransformVertices runs for these arguments, or -1 when they take the scalar
// path (extra: an extra source is given): no defaults, few extra words at the
// vertex stride, the normal right after the position, a tangent only without
// extra words (the kernels write it before them). A caller copying many
// meshes of one layout may choose once and call the kernel itself (with
// srcTangents = source + tangentOffset when there is a tangent).
inline int32_t FindTransformVerticesKernel(int32_t normalOffset, int32_t tangentOffset, uint32_t srcStride, bool extra,
                                           uint64_t extraBlock, uint32_t flags)
{
    const uint32_t extraWords = extra ? uint32_t(extraBlock >> 32) / 4 : 0;
    const bool normal = normalOffset >= 0;
    const bool tangent = tangentOffset >= 0;
    if (flags == 0 && extraWords <= 5 && (!extra || uint32_t(extraBlock) == srcStride) &&
        (!normal || normalOffset == 12) && (!tangent || (normal && extraWords == 0)))
        return int32_t(extraWords) + (normal ? 6 : 0) + (tangent ? 6 : 0);
    return -1;
}

// vertexCount vertices of srcStride bytes from source into destination;
// normalOffset / tangentOffset negative: the source lacks that channel.
// extraSource may be null (no extra words are written then). Inline, so
// that a batch of small meshes pays no more than the kernel call for the
// choice.
inline void TransformVertices(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const void* source,
                              int32_t normalOffset, int32_t tangentOffset, uint32_t srcStride,
                              const void* extraSource, uint64_t extraBlock, uint32_t flags)
{
    if (vertexCount == 0)
        return;
    const int32_t index = FindTransformVerticesKernel(normalOffset, tangentOffset, srcStride, extraSource != nullptr,
                                                      extraBlock, flags);
    if (index >= 0)
    {
        const uint8_t* src = static_cast<const uint8_t*>(source);
        kTransformVerticesKernels.kernels[index](src, src + size_t(vertexCount) * srcStride, extraSource, &matrix,
                                                 destination, int32_t(srcStride),
                                                 tangentOffset >= 0 ? src + tangentOffset : nullptr);
        return;
    }
    TransformVerticesScalar(destination, matrix, vertexCount, source, normalOffset, tangentOffset, srcStride,
                            extraSource, extraBlock, flags);
}

// Sprite vertices {position: 3 floats, uv: 2 floats} from source up to
// sourceEnd: position M * (p, 1); with normal -(column 2 of M); the packed
// colour; the uv; with normal and tangent (column 0 of M, -1). 24, 36 or 52
// bytes per vertex; a tangent is written only with the normal.
void TransformSpriteVertices(void* destination, const Matrix4x4f& matrix, const void* sourceEnd, const void* source,
                             uint32_t packedColor, bool withNormal, bool withTangent);
