#pragma once
// Axis-aligned boxes: AABB (centre and half-sizes) and MinMaxAABB (corners),
// their corner lists and their transformation by matrices. Pure functions
// of their arguments: any thread.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <limits>

class MinMaxAABB;

class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;  // half-sizes

    AABB() = default;
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxAABB& box);

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent) { m_Center = center; m_Extent = extent; }

    // Grows the box to hold the point.
    void Encapsulate(const Vector3f& p);
    void Expand(float amount) { m_Extent += Vector3f(amount, amount, amount); }
    // Inside or on the surface.
    bool IsInside(const Vector3f& p) const;
    bool IsFinite() const { return ::IsFinite(m_Center) && ::IsFinite(m_Extent); }

    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    bool operator!=(const AABB& b) const { return !(*this == b); }

    static const AABB zero;
};

inline const AABB AABB::zero{Vector3f::zero, Vector3f::zero};

class MinMaxAABB
{
public:
    // A new box is empty: +inf minimum, -inf maximum, so any point grows it.
    Vector3f m_Min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::infinity()};
    Vector3f m_Max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                   -std::numeric_limits<float>::infinity()};

    MinMaxAABB() = default;
    MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init() { *this = MinMaxAABB(); }
    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Max + m_Min) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    // False for the empty box (minimum above maximum on some axis).
    bool IsValid() const { return m_Min.x <= m_Max.x && m_Min.y <= m_Max.y && m_Min.z <= m_Max.z; }

    void Encapsulate(const Vector3f& p) { m_Min = min(m_Min, p); m_Max = max(m_Max, p); }
    void Encapsulate(const MinMaxAABB& b) { m_Min = min(m_Min, b.m_Min); m_Max = max(m_Max, b.m_Max); }
};

inline AABB::AABB(const MinMaxAABB& box) : m_Center(box.GetCenter()), m_Extent(box.GetExtent()) {}

// Corners with x varying fastest, then y, then z: (-,-,-), (+,-,-), (-,+,-),
// (+,+,-), (-,-,+), (+,-,+), (-,+,+), (+,+,+) (signs of the extent added to
// the centre).
void GetAABBCorners(const AABB& box, Vector3f out[8]);
// (min.x, min.y, min.z), (max.x, min.y, min.z), (max.x, max.y, min.z),
// (min.x, max.y, min.z), then the same four at max.z.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8]);

// centre through M (affine); extent[i] = sum_j |M(i, j) * e_j|.
AABB TransformAABB(const AABB& box, const Matrix4x4f& m);
// Bounds of the eight transformed corners.
AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& m);
MinMaxAABB TransformAABBCorners(const MinMaxAABB& box, const Matrix4x4f& m);
// Out-parameter forms, as the renderers call them.
inline void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out) { out = TransformAABB(box, m); }
inline void TransformAABBByCorners(const AABB& box, const Matrix4x4f& m, AABB& out) { out = TransformAABBByCorners(box, m); }
inline void TransformAABBCorners(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out) { out = TransformAABBCorners(box, m); }

// Squared distance from the point to the box; 0 inside.
float CalculateSqrDistance(const Vector3f& p, const AABB& box);

// inner.min >= outer.min and inner.max <= outer.max on every axis.
bool IsContainedInAABB(const AABB& inner, const AABB& outer);
