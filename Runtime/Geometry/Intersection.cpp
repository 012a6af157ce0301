/*
 * Answers yes-or-no overlap questions and finds hit points for simple shapes. Volume tests look
 * for a separating axis or plane and return false at the first one found, while the ray and
 * segment tests solve for a parameter t along the line. Plane tests treat the positive side as
 * inside, and the four-lane block versions need the layout that PrepareOptimizedPlanes writes.
 */
#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Math/Matrix3x3.h"

#if defined(TAVIX_SIMD_SSE2)
#include <emmintrin.h>
#endif

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // The negated comparison makes a NaN centre or extent return false. Centres 3 apart with
    // extents 1 and 2 touch, so they pass here and fail in the strict version.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBStrict(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Here NaN compares false on both sides and does not separate the boxes, unlike in the centre
    // and extent tests.
    for (int i = 0; i < 3; ++i)
        if (a.m_Min[i] > b.m_Max[i] || a.m_Max[i] < b.m_Min[i])
            return false;
    return true;
}

bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    // Boxes that only touch give an overlap of zero thickness on that axis.
    out.m_Min = max(a.m_Min, b.m_Min);
    out.m_Max = min(a.m_Max, b.m_Max);
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    // A centre inside the box has distance 0, so a sphere of radius 0 never intersects, wherever
    // it lies.
    return CalculateSqrDistance(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

namespace
{
const int kNonUniformScaleTransform = 2;
}

bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& m, int transformType, const Sphere& sphere)
{
    const Vector3f axes[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
    const float radius = sphere.m_Radius;

    if ((transformType & kNonUniformScaleTransform) == 0)
    {
        // Uniform scale: take the sphere into the box's space.
        const float f = transformType != 0 ? 1.0f / Magnitude(axes[0]) : 1.0f;
        const Vector3f s = sphere.m_Center - m.GetPosition();
        // The axes carry the scale, so each dot product is the local coordinate times scale
        // squared, and f * f removes it. With scale 2, an offset of 6 along X gives 12 * 0.25 = 3,
        // while the radius is only multiplied by f = 0.5.
        const Vector3f local = Vector3f(Dot(s, axes[0]), Dot(s, axes[1]), Dot(s, axes[2])) * (f * f);
        const float localRadius = radius * f;
        return CalculateSqrDistance(local, localBox) < localRadius * localRadius;
    }

    // Non-uniform scale: separate along the box's axes in world space.
    const Vector3f v = sphere.m_Center - m.MultiplyPoint3(localBox.m_Center);
    // A box centre inside the sphere settles the answer before the costlier axis work.
    if (Dot(v, v) < radius * radius)
        return true;

    Vector3f a[3];
    float length[3];
    for (int j = 0; j < 3; ++j)
    {
        length[j] = Magnitude(axes[j]);
        // An axis scaled to zero is kept as it is, to avoid dividing by zero.
        a[j] = length[j] > 0.0f ? axes[j] / length[j] : axes[j];
    }
    // These are cosines between unit axes, 0 for a right angle; the largest one decides whether
    // the box counts as sheared.
    const float skew = std::max(std::fabs(Dot(a[0], a[1])), std::max(std::fabs(Dot(a[1], a[2])), std::fabs(Dot(a[2], a[0]))));
    const bool skewed = skew > 1e-4f;
    if (skewed)
    {
        // A sheared box: measure along its face normals, the rows of the
        // inverse basis.
        Matrix3x3f basis;
        basis.SetAxesAsColumns(a[0], a[1], a[2]);
        basis.Invert();
        for (int j = 0; j < 3; ++j)
        {
            // Row j of the inverse is perpendicular to the other two axes, which makes it the
            // normal of the face they span.
            const Vector3f row = basis.GetRow(j);
            const float len = Magnitude(row);
            a[j] = len <= 1e-5f ? Vector3f::zero : row / len;
        }
    }

    float distance[3];
    for (int j = 0; j < 3; ++j)
    {
        // Along a face normal the other two axes project to nothing, so only axis j contributes to
        // the half width.
        const float halfWidth = skewed ? localBox.m_Extent[j] * Dot(axes[j], a[j]) : localBox.m_Extent[j] * length[j];
        distance[j] = std::max(0.0f, std::fabs(Dot(v, a[j])) - std::fabs(halfWidth));
    }
    // Sheared face normals are not perpendicular to each other, so their gaps cannot be summed as
    // squares. The largest gap alone is a valid separation, though a sphere near an edge may still
    // count as overlapping. Perpendicular gaps do add up: 3, 4 and 0 make 25, which is below 36
    // for radius 6.
    if (skewed)
        return std::max(distance[0], std::max(distance[1], distance[2])) < radius;
    return distance[0] * distance[0] + distance[1] * distance[1] + distance[2] * distance[2] < radius * radius;
}

namespace
{
inline bool BoxOutsidePlane(const AABB& box, const Plane& p)
{
    const Vector3f& n = p.normal;
    const Vector3f& e = box.m_Extent;
    const float d = Dot(n, box.m_Center) + p.distance;
    // r is the box's reach along the normal, so d + r belongs to the corner furthest inside. With
    // normal (0,1,0), distance 0, centre y = -3 and extent 2 the sum is -1 and the box is outside;
    // extent 3 gives 0 and keeps it.
    const float r = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
    return d + r < 0.0f;
}
}

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count)
{
    // The test is conservative: a box near a frustum corner can be outside the volume without
    // being fully behind one plane, and it still returns true.
    for (int i = 0; i < count; ++i)
        if (BoxOutsidePlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBPlaneBoundsMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    // The loop ends once bit k exceeds the mask, so planes beyond the highest set bit are not
    // read. Mask 5 stops at k = 3 after testing planes 0 and 2.
    for (int k = 0; k < 32 && (uint64_t(1) << k) <= mask; ++k)
        if ((mask & (1u << k)) != 0 && BoxOutsidePlane(box, planes[k]))
            return false;
    return true;
}

bool IntersectSphereTransformedAABB(const Sphere& sphere, const Matrix4x4f& m, const AABB& localBox)
{
    const Vector3f x = m.GetAxisX(), y = m.GetAxisY(), z = m.GetAxisZ();
    const float lx = Dot(x, x), ly = Dot(y, y), lz = Dot(z, z);
    // Orthogonal axes of one length are a rotation with a uniform scale.
    const float tolerance = 1e-5f * std::fmax(lx, std::fmax(ly, lz));
    const bool orthogonal = std::fabs(Dot(x, y)) <= tolerance && std::fabs(Dot(y, z)) <= tolerance &&
                            std::fabs(Dot(x, z)) <= tolerance;
    int type = kNonUniformScaleTransform;
    // The lx > 0 condition keeps an all-zero basis out of the uniform branch, which divides by the
    // axis length. Lengths are squared here, so a uniform scale of 3 compares 9 with 9 and gives
    // type 1.
    if (orthogonal && std::fabs(lx - ly) <= tolerance && std::fabs(lx - lz) <= tolerance && lx > 0.0f)
        type = std::fabs(lx - 1.0f) <= 1e-5f ? 0 : 1;  // no scale, uniform scale
    return IntersectTransformedAABBSphere(localBox, m, type, sphere);
}

float GetSmallestPlaneViolation(const Vector3f& p, const Plane* planes, int count)
{
    bool violated = false;
    float largest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(p);
        // The flag admits the first negative distance, which could not exceed the starting 0.
        // Distances 2, -3 and -0.5 return 0.5.
        if (d < 0.0f && (!violated || d > largest))
        {
            largest = d;
            violated = true;
        }
    }
    return violated ? -largest : 0.0f;
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane out[6])
{
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    // A clip coordinate is inside when -w <= x <= w. The left half, w + x >= 0, is row 3 plus row
    // 0 applied to the point, so the sum of the rows is already the plane; the others follow
    // alike.
    const Vector4f rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i)
    {
        const Vector3f n(rows[i].x, rows[i].y, rows[i].z);
        const float len = Magnitude(n);
        out[i] = Plane(n / len, rows[i].w / len);
    }
}

int PrepareOptimizedPlanes(const Plane* planes, int count, Vector4f* out)
{
    if (count <= 0)
        return 0;
    // Five planes round up to 8, and lanes 5 to 7 repeat plane 4. Repeating a plane cannot change
    // a result, so the testers need no special last block.
    const int padded = (count + 3) & ~3;
    for (int block = 0; block < padded / 4; ++block)
    {
        Vector4f* b = out + block * 4;
        for (int lane = 0; lane < 4; ++lane)
        {
            const Plane& p = planes[std::min(block * 4 + lane, count - 1)];
            b[0][lane] = p.normal.x;
            b[1][lane] = p.normal.y;
            b[2][lane] = p.normal.z;
            b[3][lane] = p.distance;
        }
    }
    return padded;
}

#if defined(TAVIX_SIMD_SSE2)

bool IntersectSphereOptimizedPlanes(const Sphere& sphere, const Vector4f* planes, int count)
{
    const __m128 cx = _mm_set1_ps(sphere.m_Center.x), cy = _mm_set1_ps(sphere.m_Center.y), cz = _mm_set1_ps(sphere.m_Center.z);
    const __m128 negRadius = _mm_set1_ps(-sphere.m_Radius);
    for (int i = 0; i < count; i += 4)
    {
        const __m128 nx = _mm_loadu_ps(planes[i].GetPtr());
        const __m128 ny = _mm_loadu_ps(planes[i + 1].GetPtr());
        const __m128 nz = _mm_loadu_ps(planes[i + 2].GetPtr());
        const __m128 d = _mm_loadu_ps(planes[i + 3].GetPtr());
        __m128 dist = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy)), _mm_mul_ps(nz, cz)), d);
        // Each lane holds one plane's result, and a single set bit rejects the sphere. The radius
        // is compared directly with the plane value, so normals must have unit length.
        if (_mm_movemask_ps(_mm_cmplt_ps(dist, negRadius)) != 0)
            return false;
    }
    return true;
}

#else

bool IntersectAABBOptimizedPlanes(const AABB& box, const Vector4f* planes, int count)
{
    for (int i = 0; i < count; i += 4)
        for (int lane = 0; lane < 4; ++lane)
        {
            // One plane is gathered from the same lane of the four component vectors, undoing the
            // block layout.
            const Plane p(planes[i][lane], planes[i + 1][lane], planes[i + 2][lane], planes[i + 3][lane]);
            if (BoxOutsidePlane(box, p))
                return false;
        }
    return true;
}

bool IntersectSphereOptimizedPlanes(const Sphere& sphere, const Vector4f* planes, int count)
{
    for (int i = 0; i < count; i += 4)
        for (int lane = 0; lane < 4; ++lane)
        {
            const Plane p(planes[i][lane], planes[i + 1][lane], planes[i + 2][lane], planes[i + 3][lane]);
            if (p.GetDistanceToPoint(sphere.m_Center) < -sphere.m_Radius)
                return false;
        }
    return true;
}

#endif

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    const float denom = Dot(plane.normal, ray.m_Direction);
    if (std::fabs(denom) <= 1e-6f)
        return false;
    // t is written even when the result is false because the plane lies behind or at the origin.
    // For the plane y = 2, origin y = 5 and direction (0,-1,0), t = (-5 + 2) / -1 = 3.
    t = (-Dot(plane.normal, ray.m_Origin) - plane.distance) / denom;
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& point)
{
    const Vector3f dir = p1 - p0;
    // This is the difference between the end points' plane values, so a segment whose ends differ
    // by 1e-6 or less counts as parallel. point is written only on success.
    const float denom = Dot(plane.normal, dir);
    if (std::fabs(denom) <= 1e-6f)
        return false;
    const float t = (-Dot(plane.normal, p0) - plane.distance) / denom;
    if (t < 0.0f || t > 1.0f)
        return false;
    point = p0 + dir * t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    const Vector3f e1 = b - a, e2 = c - a;
    const Vector3f p = Cross(ray.m_Direction, e2);
    const float det = Dot(e1, p);
    // det grows with triangle area and direction length, so very small triangles are rejected
    // along with parallel rays. Dividing by the signed det is what makes both sides hit.
    if (std::fabs(det) < 1e-6f)
        return false;
    const Vector3f s = ray.m_Origin - a;
    const float u = Dot(s, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.m_Direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float hit = Dot(e2, q) / det;
    if (hit < 0.0f)
        return false;
    t = hit;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}
