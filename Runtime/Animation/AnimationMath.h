#pragma once
// The four-wide maths of the animation runtime (clips, value arrays, root
// motion, poses), over float4 (BlobMath.h). Quaternions are (x, y, z, w)
// with the Hamilton product; a normalization multiplies by a reciprocal
// square root whose hardware estimate is refined by two Newton-Raphson
// steps (a zero length keeps the estimate); rotations are added with their
// signs aligned by the four-lane dot product. Header-only: everything here
// runs per value per frame and inlines into the loops that use it.

#include <cmath>

#include "Runtime/Animation/BlobMath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kinovar
{
// Lane-wise arithmetic, found by argument lookup wherever float4 is used
// (four lanes at once with SSE2).
#if defined(__SSE2__)
inline __m128 LoadLanes(const float4& a)
{
    return _mm_load_ps(&a.x);
}
inline float4 StoreLanes(__m128 lanes)
{
    float4 result;
    _mm_store_ps(&result.x, lanes);
    return result;
}
inline float4 operator+(const float4& a, const float4& b)
{
    return StoreLanes(_mm_add_ps(LoadLanes(a), LoadLanes(b)));
}
inline float4 operator-(const float4& a, const float4& b)
{
    return StoreLanes(_mm_sub_ps(LoadLanes(a), LoadLanes(b)));
}
inline float4 operator-(const float4& a)
{
    return StoreLanes(_mm_xor_ps(LoadLanes(a), _mm_set1_ps(-0.0f)));
}
inline float4 operator*(const float4& a, const float4& b)
{
    return StoreLanes(_mm_mul_ps(LoadLanes(a), LoadLanes(b)));
}
inline float4 operator*(const float4& a, float s)
{
    return StoreLanes(_mm_mul_ps(LoadLanes(a), _mm_set1_ps(s)));
}
#else
inline float4 operator+(const float4& a, const float4& b)
{
    return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline float4 operator-(const float4& a, const float4& b)
{
    return float4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline float4 operator-(const float4& a)
{
    return float4(-a.x, -a.y, -a.z, -a.w);
}
inline float4 operator*(const float4& a, const float4& b)
{
    return float4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w);
}
inline float4 operator*(const float4& a, float s)
{
    return float4(a.x * s, a.y * s, a.z * s, a.w * s);
}
#endif
inline float4 operator*(float s, const float4& a)
{
    return a * s;
}
inline float4& operator+=(float4& a, const float4& b)
{
    a = a + b;
    return a;
}

namespace math
{
inline float dot(const float4& a, const float4& b)
{
#if defined(__SSE2__)
    const __m128 products = _mm_mul_ps(LoadLanes(a), LoadLanes(b));
    const __m128 pairs = _mm_add_ps(products, _mm_shuffle_ps(products, products, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_movehl_ps(pairs, pairs)));
#else
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
#endif
}
inline float dot3(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float4 lerp(const float4& a, const float4& b, float t)
{
    return a + t * (b - a);
}

// 1 / sqrt(x): the estimate refined twice; x <= 0 keeps the estimate.
inline float rsqrt(float x)
{
#if defined(__SSE2__)
    // Without a branch: both steps computed, the estimate kept where x <= 0
    // (where the steps would give NaN).
    const __m128 vx = _mm_set_ss(x);
    const __m128 estimate = _mm_rsqrt_ss(vx);
    const __m128 half = _mm_mul_ss(vx, _mm_set_ss(0.5f));
    const __m128 threeHalves = _mm_set_ss(1.5f);
    __m128 r = _mm_mul_ss(estimate, _mm_sub_ss(threeHalves, _mm_mul_ss(half, _mm_mul_ss(estimate, estimate))));
    r = _mm_mul_ss(r, _mm_sub_ss(threeHalves, _mm_mul_ss(half, _mm_mul_ss(r, r))));
    const __m128 positive = _mm_cmpgt_ss(vx, _mm_setzero_ps());
    return _mm_cvtss_f32(_mm_or_ps(_mm_and_ps(positive, r), _mm_andnot_ps(positive, estimate)));
#else
    float r = 1.0f / std::sqrt(x);
    if (x > 0.0f)
    {
        r = r * (1.5f - 0.5f * x * r * r);
        r = r * (1.5f - 0.5f * x * r * r);
    }
    return r;
#endif
}

inline float4 quatIdentity()
{
    return float4(0.0f, 0.0f, 0.0f, 1.0f);
}
inline float4 quatConj(const float4& q)
{
    return float4(-q.x, -q.y, -q.z, q.w);
}
// a x b (Hamilton): b's rotation first, then a's.
inline float4 quatMul(const float4& a, const float4& b)
{
    return float4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
// Over all four lanes.
inline float4 normalize4(const float4& q)
{
    return q * rsqrt(dot(q, q));
}
// b with its sign taken so that it lies in a's hemisphere.
inline float4 alignSign(const float4& a, const float4& b)
{
#if defined(__SSE2__)
    // Without a branch: every lane of b flipped where the dot product, summed
    // into every lane, is below 0.
    const __m128 products = _mm_mul_ps(LoadLanes(a), LoadLanes(b));
    const __m128 pairs = _mm_add_ps(products, _mm_shuffle_ps(products, products, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128 sums = _mm_add_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128 negative = _mm_cmplt_ps(sums, _mm_setzero_ps());
    return StoreLanes(_mm_xor_ps(LoadLanes(b), _mm_and_ps(negative, _mm_set1_ps(-0.0f))));
#else
    return dot(a, b) < 0.0f ? -b : b;
#endif
}
// The rotation q scaled toward the identity by w: normalize(w q.xyz, q.w).
inline float4 quatWeight(const float4& q, float w)
{
    return normalize4(float4(w * q.x, w * q.y, w * q.z, q.w));
}
// v rotated by the unit quaternion q.
inline float4 quatRotate(const float4& q, const float4& v)
{
    const float4 p(v.x, v.y, v.z, 0.0f);
    const float4 r = quatMul(quatMul(q, p), quatConj(q));
    return float4(r.x, r.y, r.z, v.w);
}

// Polynomial approximations, the same everywhere root motion uses them.
// Sine and cosine: the angle in turns, the nearest whole turn removed
// (rounded by adding and subtracting 2^23 with the value's sign), folded to
// r in -0.25..0.25, then sin(2 pi r) ~ r (6.2831855 - 41.283184 r^2 +
// 76.03546 r^4).
inline float polyTurnFraction(float h)
{
    const float big = std::copysign(8388608.0f, h);
    return h - ((h + big) - big);
}
inline float polySinOfTurns(float r)
{
    const float r2 = r * r;
    return r * (6.2831855f + r2 * (-41.283184f + r2 * 76.03546f));
}
inline float polyCos(float angle)
{
    const float h = angle * 0.15915494f;
    return polySinOfTurns(0.25f - std::fabs(polyTurnFraction(h)));
}
inline float polySin(float angle)
{
    const float h = angle * 0.15915494f - 0.25f;
    return polySinOfTurns(0.25f - std::fabs(polyTurnFraction(h)));
}
// asin for x in -1..1 (clamped): 1.57046 + sqrt(1 - |x|) (-1.57046 +
// 0.202755 |x| - 0.0472596 x^2), the sign of x restored.
inline float polyAsin(float x)
{
    float a = std::fabs(x);
    a = a > 1.0f ? 1.0f : a;
    const float r = 1.57046f + std::sqrt(1.0f - a) * (-1.57046f + a * (0.202755f - 0.0472596f * a));
    return std::copysign(r, x);
}

// Rigid transforms: a o b = {a.t + rotate(a.q, a.s b.t), normalize(a.q b.q),
// a.s b.s}; the inverse of one without scale.
inline xform xformMul(const xform& a, const xform& b)
{
    xform r;
    r.t = a.t + quatRotate(a.q, a.s * b.t);
    r.t.w = 0.0f;
    r.q = normalize4(quatMul(a.q, b.q));
    r.s = a.s * b.s;
    return r;
}
inline xform xformInvNS(const xform& a)
{
    xform r;
    const float4 c = quatConj(a.q);
    r.t = quatRotate(c, -a.t);
    r.t.w = 0.0f;
    r.q = c;
    return r;
}
}
}
