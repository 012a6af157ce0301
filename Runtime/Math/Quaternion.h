#pragma once
// Rotations as quaternions (x, y, z, w), identity (0, 0, 0, 1), and their
// conversions to and from Euler angles and matrices.
//
// The product a * b rotates by b first, then by a. Euler angles are radians;
// degrees exist only at the script boundary. All functions are pure and may
// be called from any thread.

#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    void Set(float inX, float inY, float inZ, float inW) { x = inX; y = inY; z = inZ; w = inW; }

    Quaternionf& operator*=(const Quaternionf& q);
    Quaternionf& operator+=(const Quaternionf& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    Quaternionf& operator-=(const Quaternionf& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    Quaternionf& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Quaternionf& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }

    // Exact, component-wise (q and -q are the same rotation but compare unequal).
    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    static Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};

// Euler rotation order: the letters name the axes in the order in which the
// rotations are applied to a vector. Order 4 (ZXY) is the engine's default.
enum EulerRotationOrder : int32_t
{
    kEulerOrderXYZ = 0,
    kEulerOrderXZY = 1,
    kEulerOrderYZX = 2,
    kEulerOrderYXZ = 3,
    kEulerOrderZXY = 4,
    kEulerOrderZYX = 5,
    kEulerOrderCount = 6,
    kEulerOrderDefault = kEulerOrderZXY,
};

inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                       a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                       a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline Quaternionf& Quaternionf::operator*=(const Quaternionf& q) { return *this = *this * q; }
inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Quaternionf operator-(const Quaternionf& a) { return Quaternionf(-a.x, -a.y, -a.z, -a.w); }
inline Quaternionf operator*(const Quaternionf& a, float s) { return Quaternionf(a.x * s, a.y * s, a.z * s, a.w * s); }
inline Quaternionf operator*(float s, const Quaternionf& a) { return a * s; }
inline Quaternionf operator/(const Quaternionf& a, float s) { return Quaternionf(a.x / s, a.y / s, a.z / s, a.w / s); }

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(SqrMagnitude(q)); }
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
// Inverse of a unit quaternion (its conjugate).
inline Quaternionf Inverse(const Quaternionf& q) { return Conjugate(q); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
// Unit quaternion of q, or the identity when its length is below 0.00001
// (the rule the Transform applies before storing a rotation).
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    float mag = Magnitude(q);
    return mag < 0.00001f ? Quaternionf::identity() : q / mag;
}

inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = kEpsilon)
{
    // q and -q are the same rotation.
    float d1 = SqrMagnitude(a - b);
    float d2 = SqrMagnitude(a + b);
    return (d1 < d2 ? d1 : d2) <= epsilon * epsilon;
}

// v rotated by the unit quaternion q.
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v);
inline Vector3f operator*(const Quaternionf& q, const Vector3f& v) { return RotateVectorByQuat(q, v); }

// Rotation by angle (radians) about a unit axis.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);

// Angle in radians between two unit quaternions' rotations (0..pi).
float AngularDistance(const Quaternionf& a, const Quaternionf& b);

// Product of the half-angle rotations in the given order (order 4: qy*qx*qz).
// Orders outside 0-5 are not accepted: they give the identity.
Quaternionf EulerToQuaternion(const Vector3f& eulerRadians, int32_t order = kEulerOrderDefault);

// Euler angles in radians, each in [-0.0001, 2*pi - 0.0001]. q is not
// normalised here: callers pass a unit quaternion. Near gimbal lock
// (|T| >= 0.499999) the first-applied angle is 0 and the other atan2 angle
// carries the whole remaining rotation.
Vector3f QuaternionToEuler(const Quaternionf& q, int32_t order = kEulerOrderDefault);

// Spherical interpolation along the shorter arc; nearly equal quaternions
// (dot >= 0.95) are interpolated linearly and normalised.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);
// Component-wise interpolation along the shorter arc, normalised.
Quaternionf Lerp(const Quaternionf& q1, const Quaternionf& q2, float t);

// The standard rotation matrix of a unit quaternion (4x4: no translation,
// bottom row 0, 0, 0, 1).
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
Matrix3x3f QuaternionToMatrix3x3(const Quaternionf& q);

// Rotation of a 3x3 rotation matrix (Shoemake's method), normalised. The 4x4
// entry reads the upper-left 3x3 part.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q);

// Rotation whose forward (z) axis is viewDir and whose y axis lies in the
// plane of viewDir and up. Returns false and leaves q untouched when viewDir
// is too short or parallel to up.
bool LookRotationToQuaternion(const Vector3f& viewDir, const Vector3f& up, Quaternionf& q);
