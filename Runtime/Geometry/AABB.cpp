/*
 * Converts boxes between centre and corner form, transforms them by matrices and answers point and
 * containment queries. The transforms either compute the new extent directly or bound the eight
 * moved corners.
 */
#include "Runtime/Geometry/AABB.h"

void AABB::Encapsulate(const Vector3f& p)
{
    // Growing is simpler on corners: centre 0, extent 1 and a point at 3 give -1 to 3, hence
    // centre 1, extent 2.
    MinMaxAABB box(*this);
    box.Encapsulate(p);
    *this = AABB(box);
}

bool AABB::IsInside(const Vector3f& p) const
{
    const Vector3f lo = GetMin(), hi = GetMax();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

void GetAABBCorners(const AABB& box, Vector3f out[8])
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    // The bits of i pick the signs: 5 is binary 101, so +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y), c.z + ((i & 4) ? e.z : -e.z));
}

void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8])
{
    const Vector3f& lo = box.m_Min;
    const Vector3f& hi = box.m_Max;
    // Goes round each z face, so index 2 is (max, max, min), which GetAABBCorners puts at 3.
    out[0] = Vector3f(lo.x, lo.y, lo.z);
    out[1] = Vector3f(hi.x, lo.y, lo.z);
    out[2] = Vector3f(hi.x, hi.y, lo.z);
    out[3] = Vector3f(lo.x, hi.y, lo.z);
    out[4] = Vector3f(lo.x, lo.y, hi.z);
    out[5] = Vector3f(hi.x, lo.y, hi.z);
    out[6] = Vector3f(hi.x, hi.y, hi.z);
    out[7] = Vector3f(lo.x, hi.y, hi.z);
}

AABB TransformAABB(const AABB& box, const Matrix4x4f& m)
{
    const Vector3f& e = box.m_Extent;
    Vector3f extent;
    // Absolute values give the farthest reach on the axis: row (0.6, -0.8, 0) with extent (1, 2,
    // 3) gives 0.6 + 1.6 = 2.2.
    for (int i = 0; i < 3; ++i)
        extent[i] = std::fabs(m.Get(i, 0) * e.x) + std::fabs(m.Get(i, 1) * e.y) + std::fabs(m.Get(i, 2) * e.z);
    return AABB(m.MultiplyPoint3(box.m_Center), extent);
}

namespace
{
MinMaxAABB BoundsOfTransformedCorners(const Vector3f corners[8], const Matrix4x4f& m)
{
    // Starts empty, so the first corner sets both bounds.
    MinMaxAABB r;
    for (int i = 0; i < 8; ++i)
        r.Encapsulate(m.MultiplyPoint3(corners[i]));
    return r;
}
}

AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& m)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    return AABB(BoundsOfTransformedCorners(corners, m));
}

MinMaxAABB TransformAABBCorners(const MinMaxAABB& box, const Matrix4x4f& m)
{
    Vector3f corners[8];
    GetMinMaxAABBCorners(box, corners);
    return BoundsOfTransformedCorners(corners, m);
}

float CalculateSqrDistance(const Vector3f& p, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Negative between the two faces, adding nothing. Centre 0, extent 1 and point (3, 0.5,
        // -2) give 2, -0.5 and 1, so the sum is 5.
        const float d = std::fabs(p[i] - box.m_Center[i]) - box.m_Extent[i];
        if (d > 0.0f)
            sum += d * d;
    }
    return sum;
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    // Touching faces pass, so a box contains itself.
    for (int i = 0; i < 3; ++i)
        if (innerMin[i] < outerMin[i] || innerMax[i] > outerMax[i])
            return false;
    return true;
}
