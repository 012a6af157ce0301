#pragma once
// Vector kernels for the renderer's hot loops: 4x4 matrix copy, transpose
// and products, transformation of interleaved vertex streams, quad vertex
// generation and matrix-palette skinning.
//
// Matrices are Matrix4x4f (column-major); vectors are transformed as columns
// (p' = M * (p, 1)); normals and tangents by the 3x3 part only, without
// renormalisation; a tangent's w is carried unchanged. Every kernel computes
// p.x*column0 + p.y*column1 + p.z*column2 (+ column3 for positions) in that
// order, so the SSE2 and scalar paths give bit-identical results.
//
// All kernels are pure functions of their arguments: any thread, including
// job threads. They check nothing: callers pass valid counts, strides and
// bone indices.

#include "Runtime/Math/Matrix4x4.h"

#include <cstddef>
#include <cstdint>

// --- Matrix kernels --------------------------------------------------------

void CopyMatrix4x4f(const Matrix4x4f* src, Matrix4x4f* dst);
// dst = transpose of src (src may be dst).
void TransposeMatrix4x4f(const Matrix4x4f* src, Matrix4x4f* dst);
// out = a * b; out may be a or b.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// out[i] = a[i] * b[i] for i < count (count >= 1).
void MultiplyMatrixArrays4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
// out[i] = (base * a[i]) * b[i]; out may be the a array itself (each a[i] is
// read before out[i] is written). Skinning builds its bone palette with it.
void MultiplyMatrixArraysWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                     Matrix4x4f* out, size_t count);

// --- Vertex-stream transforms ------------------------------------------------
// Source positions, extra data and tangents advance by the same byte stride;
// with normals, the normal follows the position directly (6 floats). The
// destination is packed: position (12 bytes), normal (12) when present,
// tangent (16) when present, then the extra bytes copied verbatim. The loop
// processes one vertex, then stops when the source reaches srcEnd, so
// srcEnd = srcPositions + n * stride with n >= 1. Nothing is written past the
// last vertex's record. srcTangents is ignored by members without tangents.
typedef void (*TransformVerticesFunc)(const void* srcPositions, const void* srcEnd, const void* srcExtra,
                                      const Matrix4x4f* matrix, void* dst, int srcStride, const void* srcTangents);

constexpr int kTransformVerticesKernelCount = 18;
constexpr int kTransformVerticesMaxExtraBytes = 20;
// Member index = extra bytes / 4, + 6 with normals, + 6 more with tangents
// as well; -1 when no member fits (extra data not a multiple of 4 or longer
// than 20 bytes, tangents without normals): use a general path then.
int GetTransformVerticesKernelIndex(bool normal, bool tangent, int extraBytes);
// The member at an index from 0 to 17, null outside.
TransformVerticesFunc GetTransformVerticesKernel(int index);
// The same members of the build's path in one constant-initialised array,
// for hot callers: read without a first-use check, valid before main.
struct TransformVerticesKernelArray
{
    TransformVerticesFunc kernels[kTransformVerticesKernelCount];
};
extern const TransformVerticesKernelArray kTransformVerticesKernels;

// --- Quad vertices -------------------------------------------------------------
// Source vertices {position 3 floats, uv 2 floats} at a 20-byte stride; per
// vertex the destination receives, packed: M*(p, 1); with normal -(column 2
// of M); the colour; the uv; with tangent (column 0 of M, w = -1). Sizes 24,
// 36 or 52 bytes. Runs while the source is below srcEnd (at least one vertex).
typedef void (*TransformQuadVerticesFunc)(const void* src, const void* srcEnd, const Matrix4x4f* matrix,
                                          void* dst, uint32_t packedColor);
// Null for a tangent without a normal.
TransformQuadVerticesFunc GetTransformQuadVerticesKernel(bool normal, bool tangent);

// --- Skinning ------------------------------------------------------------------
// Vertices of any stride with the position at byte 0 and, when present, the
// normal and the tangent at their offsets. Each is read and written as a
// 16-byte group: the position's x, y, z transformed by the blended matrix
// (translation included) and its fourth float the source's; the normal's
// x, y, z by the matrix's 3x3 part and its fourth float the source's; the
// tangent's x, y, z likewise and its w copied. The groups are written in
// that order, so a group that runs past a vertex only touches bytes a
// later group or the next vertex writes; the last vertex goes through a
// copy on the stack when its groups would run past either buffer. Bytes of
// the output no group covers are left as they were.
// Influences per vertex:
//   1 bone:  int32 bone index;
//   2 bones: float weight0, weight1, int32 index0, index1;
//   4 bones: float weight0-3, int32 index0-3.
// The blended matrix is sum(weight_k * palette[index_k]) over all four
// columns, accumulated in index order, the weights not normalised; nothing
// is renormalised. The loop stops when the source reaches srcEnd (at least
// one vertex).
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};
struct BoneInfluence4
{
    float weight[4];
    int32_t boneIndex[4];
};
struct SkinVertexLayout
{
    int32_t srcStride;
    int32_t dstStride;
    int32_t normalOffset;   // read only by the kernels with normals
    int32_t tangentOffset;  // read only by the kernels with tangents
};
// Offsets at most this far into a vertex (the stack copy's room).
constexpr int32_t kMaxSkinChannelOffset = 96;
typedef void (*SkinVerticesFunc)(const Matrix4x4f* palette, const void* src, const void* srcEnd,
                                 const void* influences, void* dst, const SkinVertexLayout& layout);
// Null unless bonesPerVertex is 1, 2 or 4. Tangents without normals give
// the position-only kernel (such tangents are not skinned).
SkinVerticesFunc GetSkinVerticesKernel(int bonesPerVertex, bool normal, bool tangent);

// "SSE2" or "scalar": the path the functions above run.
const char* GetMathKernelsName();
