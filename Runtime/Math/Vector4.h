/*
 * Does componentwise arithmetic on four floats that can also be addressed as an array, with w
 * treated like the other three: nothing here divides by it or handles it specially.
 */
#pragma once
// Four-component float vector (lightmap scale-offset, shader vectors,
// homogeneous points).

#include "Runtime/Math/Vector3.h"

struct Vector4f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4f() = default;
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    // Extends a Vector3f with an explicit w; in homogeneous use that is 1 for a point and 0 for a
    // direction.
    constexpr Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}
    explicit Vector4f(const float* v) : x(v[0]), y(v[1]), z(v[2]), w(v[3]) {}

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // Relies on x, y, z and w being adjacent and in this order; i must be 0 to 3, unchecked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    void Set(float inX, float inY, float inZ, float inW) { x = inX; y = inY; z = inZ; w = inW; }

    // Exact comparison, so a NaN in one component makes a vector unequal to itself.
    bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4f& v) const { return !(*this == v); }

    static const Vector4f zero;
};

inline constexpr Vector4f Vector4f::zero{0.0f, 0.0f, 0.0f, 0.0f};

inline Vector4f operator+(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Vector4f operator-(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Vector4f operator*(const Vector4f& a, float s) { return Vector4f(a.x * s, a.y * s, a.z * s, a.w * s); }
inline float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// t is not clamped, so values outside 0 to 1 extrapolate.
inline Vector4f Lerp(const Vector4f& from, const Vector4f& to, float t) { return from + (to - from) * t; }
