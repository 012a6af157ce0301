#pragma once
// The two builds of the math kernels side by side, for the dispatch in
// MatrixKernels.cpp, for the tests that hold one against the other and for
// the benchmarks. Engine code calls MatrixKernels.h instead.

#include "Runtime/Math/Simd/MatrixKernels.h"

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
