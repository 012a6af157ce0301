/*
 * Forwards the public matrix calls straight to one build's functions, chosen at compile time by
 * the simd alias, and hands out vertex kernels as function pointers from the same build's table.
 * Callers pick a kernel by its channels, then call the pointer themselves. The index arithmetic
 * must agree with the order in which the tables are filled.
 */
#include "Runtime/Math/Simd/MatrixKernels.h"

#include "Runtime/Math/Simd/MatrixKernelTable.h"

#if defined(TAVIX_SIMD_SSE2)
namespace simd = simd_sse2;
#else
namespace simd = simd_scalar;
#endif

namespace
{
// The build chooses the path once; the table is built on first use.
const MathKernelTable& Kernels()
{
#if defined(TAVIX_SIMD_SSE2)
    // The pointer is dereferenced unchecked, so TAVIX_SIMD_SSE2 may be defined only where
    // GetSSE2MathKernels returns a table.
    static const MathKernelTable& table = *GetSSE2MathKernels();
#else
    static const MathKernelTable& table = GetScalarMathKernels();
#endif
    return table;
}
}

void CopyMatrix4x4f(const Matrix4x4f* src, Matrix4x4f* dst)
{
    simd::CopyMatrix(src, dst);
}

void TransposeMatrix4x4f(const Matrix4x4f* src, Matrix4x4f* dst)
{
    simd::TransposeMatrix(src, dst);
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    simd::MultiplyMatrices(a, b, out);
}

void MultiplyMatrixArrays4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    simd::MultiplyMatrixArrays(a, b, out, count);
}

void MultiplyMatrixArraysWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                     Matrix4x4f* out, size_t count)
{
    simd::MultiplyMatrixArraysWithBase(base, a, b, out, count);
}

int GetTransformVerticesKernelIndex(bool normal, bool tangent, int extraBytes)
{
    if (tangent && !normal)
        return -1;
    if (extraBytes < 0 || extraBytes > kTransformVerticesMaxExtraBytes || extraBytes % 4 != 0)
        return -1;
    // Normals, tangents and 12 extra bytes give 3 + 6 + 6 = 15.
    return extraBytes / 4 + (normal ? 6 : 0) + (tangent ? 6 : 0);
}

TransformVerticesFunc GetTransformVerticesKernel(int index)
{
    // A -1 from GetTransformVerticesKernelIndex can be passed straight in and comes back as null.
    if (index < 0 || index >= kTransformVerticesKernelCount)
        return nullptr;
    return Kernels().transformVertices[index];
}

TransformQuadVerticesFunc GetTransformQuadVerticesKernel(bool normal, bool tangent)
{
    if (tangent && !normal)
        return nullptr;
    return Kernels().transformQuadVertices[(normal ? 1 : 0) + (tangent ? 1 : 0)];
}

SkinVerticesFunc GetSkinVerticesKernel(int bonesPerVertex, bool normal, bool tangent)
{
    // Unlike the quad lookup, this drops the tangent instead of returning null.
    if (tangent && !normal)
        tangent = false;
    int bones;
    switch (bonesPerVertex)
    {
        case 1: bones = 0; break;
        case 2: bones = 1; break;
        case 4: bones = 2; break;
        default: return nullptr;
    }
    return Kernels().skinVertices[bones][(normal ? 1 : 0) + (tangent ? 1 : 0)];
}

const char* GetMathKernelsName()
{
    return Kernels().name;
}
