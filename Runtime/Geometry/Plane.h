#pragma once
// Plane, sphere and ray value types. The signed distance of a point p to a
// plane is normal . p + distance; the positive side is "inside". Pure value
// types: any thread.

#include "Runtime/Math/Vector3.h"

class Plane
{
public:
    Vector3f normal;
    float distance = 0.0f;

    Plane() = default;
    Plane(const Vector3f& n, float d) : normal(n), distance(d) {}
    Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}

    const Vector3f& GetNormal() const { return normal; }
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }

    // Plane through point p with the given unit normal.
    void SetNormalAndPosition(const Vector3f& n, const Vector3f& p)
    {
        normal = n;
        distance = -Dot(n, p);
    }
    // Plane through three points, normal (b - a) x (c - a) normalised.
    void Set3Points(const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        normal = Normalize(Cross(b - a, c - a));
        distance = -Dot(normal, a);
    }
    // Scales normal and distance so the normal has unit length; robust
    // against tiny and huge coefficients (see NormalizeRobust).
    void NormalizeRobust()
    {
        float inverseLength;
        normal = ::NormalizeRobustWithInverseLength(normal, inverseLength);
        distance *= inverseLength;
    }
};

// Four consecutive floats: centre, radius.
struct Sphere
{
    Vector3f m_Center;
    float m_Radius = 0.0f;

    Sphere() = default;
    Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}
};

// Origin and direction; the direction is not required to be normalised.
class Ray
{
public:
    Vector3f m_Origin;
    Vector3f m_Direction;

    Ray() = default;
    Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}

    const Vector3f& GetOrigin() const { return m_Origin; }
    const Vector3f& GetDirection() const { return m_Direction; }
    void SetOrigin(const Vector3f& origin) { m_Origin = origin; }
    void SetDirection(const Vector3f& direction) { m_Direction = direction; }
    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }
};
