#pragma once
// Overlap and hit tests between boxes, spheres, planes, rays, segments and
// triangles, shared by culling, shadows, lights, renderers, particles, UI
// and physics. The strictness of each comparison is part of the contract:
// "touching counts" or not is stated per function. Pure functions: any
// thread, including job threads; nothing allocates.
//
// Sections: box tests - plane-set (frustum) tests - optimized plane blocks -
// rays, segments and triangles.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

#if defined(TAVIX_SIMD_SSE2)
#include <emmintrin.h>
#endif

// --- Boxes ---------------------------------------------------------------------

// On every axis |c1 - c2| <= e1 + e2 (touching counts).
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// On every axis |c1 - c2| < e1 + e2 (touching does not count).
bool IntersectAABBAABBStrict(const AABB& a, const AABB& b);
// False when a.min > b.max or a.max < b.min on any axis (touching counts).
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// The overlap of two boxes into out (larger minima, smaller maxima); false
// with out untouched when they do not overlap.
bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
// Squared distance from the sphere's centre to the box below radius^2
// (strict: a sphere just touching the box does not intersect).
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// A box in local space against a world-space sphere. transformType is the
// Transform's classification (bit 2 = non-uniform scale); localToWorld has
// basis columns X, Y, Z and translation T.
bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& localToWorld, int transformType,
                                    const Sphere& sphere);
// The same for any local-to-world matrix: its scale kind is read from the
// matrix (exact without scale or with a uniform one; with a non-uniform
// scale the separation along the box's axes, as above).
bool IntersectSphereTransformedAABB(const Sphere& sphere, const Matrix4x4f& localToWorld, const AABB& localBox);

// --- Plane sets (frusta) --------------------------------------------------------

// False when the box lies entirely on the outside of some plane:
// n.c + d + (|n.x| e.x + |n.y| e.y + |n.z| e.z) < 0. True for count 0.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count);
// The same test for plane k only when bit k of the mask is set; mask 0 gives
// true.
bool IntersectAABBPlaneBoundsMasked(const AABB& box, const Plane* planes, uint32_t mask);
// Names the render loops use for the same tests.
inline bool IntersectAABBFrustum(const AABB& box, const Plane* planes, int count)
{
    return IntersectAABBPlaneBounds(box, planes, count);
}
inline bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    return IntersectAABBPlaneBoundsMasked(box, planes, mask);
}

// Of the planes the point violates (n.p + d < 0), the value closest to 0,
// negated: how far the point must move to satisfy the nearest violated
// plane. 0 when none is violated.
float GetSmallestPlaneViolation(const Vector3f& p, const Plane* planes, int count);

// Planes of a projection (or view-projection) matrix, in the order left,
// right, bottom, top, near, far, each divided by the length of its normal;
// a point p is inside when n.p + d >= 0.
void ExtractProjectionPlanes(const Matrix4x4f& m, Plane out[6]);

// --- Optimized plane blocks -------------------------------------------------------
// Planes grouped four by four into component-wise blocks of four Vector4f:
// the x of the four normals, their y, their z, the four distances; a last
// incomplete block repeats the last plane. Prepared once, then many boxes
// or spheres are tested four planes at a time.

// Returns count rounded up to a multiple of 4 (0 for 0); out needs that many
// Vector4f.
int PrepareOptimizedPlanes(const Plane* planes, int count, Vector4f* out);
// count: the value PrepareOptimizedPlanes returned. Inline where SSE2 is
// built, so a culling loop keeps the plane blocks in registers.
#if defined(TAVIX_SIMD_SSE2)
inline bool IntersectAABBOptimizedPlanes(const AABB& box, const Vector4f* planes, int count)
{
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y), cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y), ez = _mm_set1_ps(box.m_Extent.z);
    const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    for (int i = 0; i < count; i += 4)
    {
        const __m128 nx = _mm_loadu_ps(planes[i].GetPtr());
        const __m128 ny = _mm_loadu_ps(planes[i + 1].GetPtr());
        const __m128 nz = _mm_loadu_ps(planes[i + 2].GetPtr());
        const __m128 d = _mm_loadu_ps(planes[i + 3].GetPtr());
        // Same sums, same order as the one-plane test.
        __m128 dist = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy)), _mm_mul_ps(nz, cz)), d);
        __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_and_ps(nx, signMask), ex), _mm_mul_ps(_mm_and_ps(ny, signMask), ey)),
                              _mm_mul_ps(_mm_and_ps(nz, signMask), ez));
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(dist, r), _mm_setzero_ps())) != 0)
            return false;
    }
    return true;
}
#else
bool IntersectAABBOptimizedPlanes(const AABB& box, const Vector4f* planes, int count);
#endif
// False when for some plane n.c + d < -radius.
bool IntersectSphereOptimizedPlanes(const Sphere& sphere, const Vector4f* planes, int count);

// --- Rays, segments, triangles ---------------------------------------------------

// |n.dir| <= 1e-6 gives false (parallel). Otherwise t = (-(n.origin) - d) /
// (n.dir) is stored and the result is t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// Intersection of the segment p0-p1 with the plane, t in [0, 1] (an end
// point on the plane counts); false for a segment parallel to the plane.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& point);
// Two-sided Moller-Trumbore. Hits on an edge count; a ray starting on the
// triangle hits at t = 0.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c);
