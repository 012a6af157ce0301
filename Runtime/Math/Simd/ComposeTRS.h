#pragma once
// out = parent * TRS(position, rotation, scale) in one step, without the
// local matrix in memory: the hot step of world-matrix computation (every
// transform of a changed hierarchy pays it once). A chain of transforms keeps
// its running matrix in MatrixColumns (registers on SSE2) from one level to
// the next, so a level does not wait for the previous level's stores.
//
// The result is the one of Matrix4x4f::SetTRS (SetTR without scale) followed
// by MultiplyMatrices4x4(parent, local): each element is computed with the
// same operations in the same order, so both give the same bits (only the sign
// of a zero may differ, where the product adds parent column 3 times 0).
//
// Inline on purpose: a call per transform would cost as much as the work.
// Any thread.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#if defined(TAVIX_SIMD_SSE2)
#include <emmintrin.h>
#endif

// Put on the declaration and the definition of a function whose loop
// composes matrices (ComposeRotationScale): on x86-64 it is built twice, for
// AVX and for plain SSE2, and the loader picks the one the processor runs (no
// AVX instruction reaches an older processor). With AVX each broadcast factor
// is a single load; the results are the same bits (no fused multiply-add).
// clang wants the attribute on the first declaration (before any call) and
// names the dispatcher apart, so call such a function only from its own
// source file. Not under ThreadSanitizer nor with libFuzzer's coverage (the
// fuzz build, and the sanitizer build with clang, which also builds the fuzz
// targets): the loader runs the dispatcher while relocating, before those
// runtimes are set up, and the instrumented dispatcher crashes the program at
// start.
#if defined(__has_feature)
#if __has_feature(coverage_sanitizer)
#define TAVIX_SANITIZER_COVERAGE 1
#endif
#endif
#if defined(TAVIX_SIMD_SSE2) && defined(__x86_64__) && defined(__ELF__) && !defined(TAVIX_TSAN) && \
    !defined(TAVIX_FUZZ) && !defined(TAVIX_SANITIZER_COVERAGE)
#define TAVIX_AVX_CLONES __attribute__((target_clones("avx", "default")))
#else
#define TAVIX_AVX_CLONES
#endif

// A 4x4 matrix as four columns.
struct MatrixColumns
{
#if defined(TAVIX_SIMD_SSE2)
    __m128 c[4];
#else
    float m[16];
#endif
};

#if defined(TAVIX_SIMD_SSE2)
namespace ComposeTRSDetail
{
// Non-destructive shuffles (pshufd): no register copy before each one.
template<int a, int b, int c>
inline __m128 Pick(__m128 v) { return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(3, c, b, a))); }
template<int lane>
inline __m128 Splat(__m128 v) { return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(lane, lane, lane, lane))); }

// One rotation column: base + factor * (a + b), b's sign flipped in the lane
// of signMask; the same roundings as the scalar 1 - 2 * (..), 2 * (..).
inline __m128 Column(__m128 a, __m128 b, __m128 signMask, __m128 factor, __m128 base)
{
    return _mm_add_ps(base, _mm_mul_ps(factor, _mm_add_ps(a, _mm_xor_ps(b, signMask))));
}

inline __m128 Product(const MatrixColumns& p, __m128 column)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(p.c[0], Splat<0>(column)), _mm_mul_ps(p.c[1], Splat<1>(column))),
                      _mm_mul_ps(p.c[2], Splat<2>(column)));
}

// Column 3 of parent * [.. | position].
inline __m128 Translation(const MatrixColumns& p, const Vector3f& position)
{
    const __m128 t =
        _mm_add_ps(_mm_mul_ps(p.c[0], _mm_set1_ps(position.x)), _mm_mul_ps(p.c[1], _mm_set1_ps(position.y)));
    return _mm_add_ps(_mm_add_ps(t, _mm_mul_ps(p.c[2], _mm_set1_ps(position.z))), p.c[3]);
}
}
#else
// The 3x3 rotation of q with column c scaled by scale[c] (scale null: no
// scale), as QuaternionToMatrix and SetTRS compute it; r[c][e] is element e
// of column c.
inline void RotationScaleColumns(const Quaternionf& q, const Vector3f* scale, float r[3][3])
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    r[0][0] = 1.0f - 2.0f * (y * y + z * z);
    r[0][1] = 2.0f * (x * y + w * z);
    r[0][2] = 2.0f * (x * z - w * y);
    r[1][0] = 2.0f * (x * y - w * z);
    r[1][1] = 1.0f - 2.0f * (x * x + z * z);
    r[1][2] = 2.0f * (y * z + w * x);
    r[2][0] = 2.0f * (x * z + w * y);
    r[2][1] = 2.0f * (y * z - w * x);
    r[2][2] = 1.0f - 2.0f * (x * x + y * y);
    if (scale != nullptr)
    {
        for (int c = 0; c < 3; ++c)
            for (int e = 0; e < 3; ++e)
                r[c][e] *= (*scale)[c];
    }
}
#endif

inline void LoadMatrixColumns(const Matrix4x4f& matrix, MatrixColumns& out)
{
#if defined(TAVIX_SIMD_SSE2)
    for (int i = 0; i < 4; ++i)
        out.c[i] = _mm_loadu_ps(matrix.m_Data + 4 * i);
#else
    for (int i = 0; i < 16; ++i)
        out.m[i] = matrix.m_Data[i];
#endif
}

inline void StoreMatrixColumns(const MatrixColumns& columns, Matrix4x4f& out)
{
#if defined(TAVIX_SIMD_SSE2)
    for (int i = 0; i < 4; ++i)
        _mm_storeu_ps(out.m_Data + 4 * i, columns.c[i]);
#else
    for (int i = 0; i < 16; ++i)
        out.m_Data[i] = columns.m[i];
#endif
}

#if defined(TAVIX_SIMD_SSE2)
namespace ComposeTRSDetail
{
// The upper 3x3 of SetTRS as three columns (lane 3 of each: 0 times the
// column's factor, i.e. 0 for finite input).
inline void RotationScaleColumns(const Quaternionf& rotation, const Vector3f* scale, __m128& c0, __m128& c1, __m128& c2)
{
    const __m128 q = _mm_loadu_ps(&rotation.x); // x y z w
    // column 0: 1 - 2(yy + zz), 2(xy + wz), 2(xz - wy)
    c0 = Column(_mm_mul_ps(Pick<1, 0, 0>(q), Pick<1, 1, 2>(q)), _mm_mul_ps(Pick<2, 3, 3>(q), Pick<2, 2, 1>(q)),
                _mm_setr_ps(0.0f, 0.0f, -0.0f, 0.0f), _mm_setr_ps(-2.0f, 2.0f, 2.0f, 0.0f),
                _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f));
    // column 1: 2(xy - wz), 1 - 2(xx + zz), 2(yz + wx)
    c1 = Column(_mm_mul_ps(Pick<0, 0, 1>(q), Pick<1, 0, 2>(q)), _mm_mul_ps(Pick<3, 2, 3>(q), Pick<2, 2, 0>(q)),
                _mm_setr_ps(-0.0f, 0.0f, 0.0f, 0.0f), _mm_setr_ps(2.0f, -2.0f, 2.0f, 0.0f),
                _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f));
    // column 2: 2(xz + wy), 2(yz - wx), 1 - 2(xx + yy)
    c2 = Column(_mm_mul_ps(Pick<0, 1, 0>(q), Pick<2, 2, 0>(q)), _mm_mul_ps(Pick<3, 3, 1>(q), Pick<1, 0, 1>(q)),
                _mm_setr_ps(0.0f, -0.0f, 0.0f, 0.0f), _mm_setr_ps(2.0f, 2.0f, -2.0f, 0.0f),
                _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f));
    if (scale != nullptr)
    {
        c0 = _mm_mul_ps(c0, _mm_set1_ps(scale->x));
        c1 = _mm_mul_ps(c1, _mm_set1_ps(scale->y));
        c2 = _mm_mul_ps(c2, _mm_set1_ps(scale->z));
    }
}

}
#else
inline void ComposeRotationScaleColumns(const MatrixColumns& parent, const float r[3][3], const Vector3f& position,
                                        MatrixColumns& out)
{
    const float* p = parent.m;
    float result[16];
    for (int e = 0; e < 4; ++e)
    {
        for (int c = 0; c < 3; ++c)
            result[c * 4 + e] = p[e] * r[c][0] + p[4 + e] * r[c][1] + p[8 + e] * r[c][2];
        result[12 + e] = p[e] * position.x + p[4 + e] * position.y + p[8 + e] * position.z + p[12 + e];
    }
    for (int i = 0; i < 16; ++i)
        out.m[i] = result[i];
}
#endif

// out = parent * TRS; parent null: out = TRS. scale null: no scale. parent
// may be &out.
inline void ComposeTRS(const MatrixColumns* parent, const Vector3f& position, const Quaternionf& rotation,
                       const Vector3f* scale, MatrixColumns& out)
{
#if defined(TAVIX_SIMD_SSE2)
    using namespace ComposeTRSDetail;
    __m128 c0, c1, c2;
    RotationScaleColumns(rotation, scale, c0, c1, c2);
    if (parent == nullptr)
    {
        // Lane 3 of each column is 0 + factor 0 * (..): force the exact 0.
        const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        out.c[0] = _mm_and_ps(c0, xyz);
        out.c[1] = _mm_and_ps(c1, xyz);
        out.c[2] = _mm_and_ps(c2, xyz);
        out.c[3] = _mm_setr_ps(position.x, position.y, position.z, 1.0f);
        return;
    }
    const MatrixColumns& p = *parent;
    const __m128 t = Translation(p, position);
    const __m128 o0 = Product(p, c0), o1 = Product(p, c1), o2 = Product(p, c2);
    out.c[0] = o0;
    out.c[1] = o1;
    out.c[2] = o2;
    out.c[3] = t;
#else
    float r[3][3];
    RotationScaleColumns(rotation, scale, r);
    float* o = out.m;
    if (parent == nullptr)
    {
        for (int c = 0; c < 3; ++c)
        {
            o[c * 4 + 0] = r[c][0];
            o[c * 4 + 1] = r[c][1];
            o[c * 4 + 2] = r[c][2];
            o[c * 4 + 3] = 0.0f;
        }
        o[12] = position.x;
        o[13] = position.y;
        o[14] = position.z;
        o[15] = 1.0f;
        return;
    }
    ComposeRotationScaleColumns(*parent, r, position, out);
#endif
}

// The rotation and scale of a TRS kept apart, for a transform whose parent
// moves more often than its own rotation and scale: ComputeRotationScale once
// per change of those, ComposeRotationScale each time the parent's matrix is
// new. The pair gives the bits of ComposeTRS.
struct RotationScale
{
    float columns[3][4];
};

// scale null: no scale.
inline void ComputeRotationScale(const Quaternionf& rotation, const Vector3f* scale, RotationScale& out)
{
#if defined(TAVIX_SIMD_SSE2)
    __m128 c0, c1, c2;
    ComposeTRSDetail::RotationScaleColumns(rotation, scale, c0, c1, c2);
    _mm_storeu_ps(out.columns[0], c0);
    _mm_storeu_ps(out.columns[1], c1);
    _mm_storeu_ps(out.columns[2], c2);
#else
    float r[3][3];
    RotationScaleColumns(rotation, scale, r);
    for (int c = 0; c < 3; ++c)
    {
        for (int e = 0; e < 3; ++e)
            out.columns[c][e] = r[c][e];
        out.columns[c][3] = 0.0f;
    }
#endif
}

// out = parent * [rotationScale | position]; out may be parent.
inline void ComposeRotationScale(const MatrixColumns& parent, const RotationScale& rotationScale,
                                 const Vector3f& position, MatrixColumns& out)
{
#if defined(TAVIX_SIMD_SSE2)
    // Each factor is broadcast from memory: one load with AVX, where callers
    // compile a clone for it.
    using namespace ComposeTRSDetail;
    const MatrixColumns& p = parent;
    auto column = [&p](const float* r) {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(p.c[0], _mm_set1_ps(r[0])), _mm_mul_ps(p.c[1], _mm_set1_ps(r[1]))),
                          _mm_mul_ps(p.c[2], _mm_set1_ps(r[2])));
    };
    const __m128 t = Translation(p, position);
    const __m128 o0 = column(rotationScale.columns[0]), o1 = column(rotationScale.columns[1]),
                 o2 = column(rotationScale.columns[2]);
    out.c[0] = o0;
    out.c[1] = o1;
    out.c[2] = o2;
    out.c[3] = t;
#else
    float r[3][3];
    for (int c = 0; c < 3; ++c)
        for (int e = 0; e < 3; ++e)
            r[c][e] = rotationScale.columns[c][e];
    ComposeRotationScaleColumns(parent, r, position, out);
#endif
}

// The same on matrices in memory; parent may be out.
inline void ComposeTRS(const Matrix4x4f* parent, const Vector3f& position, const Quaternionf& rotation,
                       const Vector3f* scale, Matrix4x4f* out)
{
    MatrixColumns columns;
    if (parent != nullptr)
        LoadMatrixColumns(*parent, columns);
    ComposeTRS(parent != nullptr ? &columns : nullptr, position, rotation, scale, columns);
    StoreMatrixColumns(columns, *out);
}
