#pragma once
// The two builds of the math kernels side by side, for the dispatch in
// MatrixKernels.cpp, for the tests that hold one against the other and for
// the benchmarks. Engine code calls MatrixKernels.h instead.

#include "Runtime/Math/Simd/MatrixKernels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

struct MathKernelTable
{
    const char* name;
    void (*copyMatrix)(const Matrix4x4f* src, Matrix4x4f* dst);
    void (*transposeMatrix)(const Matrix4x4f* src, Matrix4x4f* dst);
    void (*multiplyMatrices)(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
    void (*multiplyMatrixArrays)(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
    void (*multiplyMatrixArraysWithBase)(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                         Matrix4x4f* out, size_t count);
    TransformVerticesFunc transformVertices[kTransformVerticesKernelCount];
    // [0] plain, [1] with normal, [2] with normal and tangent.
    TransformQuadVerticesFunc transformQuadVertices[3];
    // [bones 1, 2, 4][position; position and normal; position, normal and tangent].
    SkinVerticesFunc skinVertices[3][3];
};

const MathKernelTable& GetScalarMathKernels();

// A table's vertex kernels as the array TransformVertices reads (the build
// the processor runs fills kTransformVerticesKernels with it while compiling).
constexpr TransformVerticesKernelArray TransformVerticesKernelsOf(const MathKernelTable& table)
{
    TransformVerticesKernelArray kernels{};
    for (int i = 0; i < kTransformVerticesKernelCount; ++i)
        kernels.kernels[i] = table.transformVertices[i];
    return kernels;
}

// The matrix kernels of each build by name, so the public entry points call
// them directly (they run far more often than the vertex kernels).
#define TAVIX_DECLARE_MATRIX_KERNELS                                                                      \
    void CopyMatrix(const Matrix4x4f* src, Matrix4x4f* dst);                                              \
    void TransposeMatrix(const Matrix4x4f* src, Matrix4x4f* dst);                                         \
    void MultiplyMatrices(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);                     \
    void MultiplyMatrixArrays(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);  \
    void MultiplyMatrixArraysWithBase(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,  \
                                      Matrix4x4f* out, size_t count);
namespace simd_scalar
{
TAVIX_DECLARE_MATRIX_KERNELS
}
#if defined(__SSE2__)
namespace simd_sse2
{
TAVIX_DECLARE_MATRIX_KERNELS
}
#endif
#undef TAVIX_DECLARE_MATRIX_KERNELS
// Null where the SSE2 build is not available (other processors).
const MathKernelTable* GetSSE2MathKernels();

// The skinning loop of both builds. skinOne(src, influence, out) skins one
// vertex's 16-byte groups; the last vertex goes through a copy on the stack
// when its groups would run past either buffer (MatrixKernels.h).
template<int Bones, bool Normal, bool Tangent, class SkinOne>
inline void SkinVertexRange(const void* srcVertices, const void* srcEnd, const void* influences, void* dst,
                            const SkinVertexLayout& layout, SkinOne skinOne)
{
    constexpr int kInfluenceSize = Bones == 1 ? 4 : Bones * 8;
    const int32_t extent =
        Tangent ? layout.tangentOffset + 16 : Normal ? layout.normalOffset + 16 : 16;
    const uint8_t* src = static_cast<const uint8_t*>(srcVertices);
    const uint8_t* end = static_cast<const uint8_t*>(srcEnd);
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    uint8_t* out = static_cast<uint8_t*>(dst);
    while (src + layout.srcStride < end)
    {
        skinOne(src, influence, out);
        src += layout.srcStride;
        out += layout.dstStride;
        influence += kInfluenceSize;
    }
    if (extent <= layout.srcStride && extent <= layout.dstStride)
    {
        skinOne(src, influence, out);
        return;
    }
    alignas(16) uint8_t in[kMaxSkinChannelOffset + 16] = {};
    alignas(16) uint8_t result[kMaxSkinChannelOffset + 16];
    // Only the first extent bytes of a vertex take part; what no group
    // covers goes back as it was.
    const size_t inBytes = size_t(std::min(layout.srcStride, extent));
    const size_t outBytes = size_t(std::min(layout.dstStride, extent));
    std::memcpy(in, src, inBytes);
    std::memcpy(result, out, outBytes);
    skinOne(in, influence, result);
    std::memcpy(out, result, outBytes);
}
