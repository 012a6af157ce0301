#pragma once
// 3x3 float matrix, column-major: element (row r, column c) at index r + 3c.
// Used for rotations, normal matrices and from-to rotations. Pure value
// type: any thread.

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9] = {};

    Matrix3x3f() = default;
    // Nine floats in index (column-major) order.
    explicit Matrix3x3f(const float data[9]);
    // The upper-left 3x3 part.
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator()(int row, int column) { return Get(row, column); }
    const float& operator()(int row, int column) const { return Get(row, column); }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int column) const { return Vector3f(&m_Data[column * 3]); }
    Vector3f GetRow(int row) const { return Vector3f(Get(row, 0), Get(row, 1), Get(row, 2)); }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetAxesAsColumns(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // Diagonal v.x, v.y, v.z.
    Matrix3x3f& SetScale(const Vector3f& v);
    // Columns multiplied by v.x, v.y, v.z (this * diag(v)).
    Matrix3x3f& Scale(const Vector3f& v);

    // Rotation taking the unit vector from onto the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    // Inverse through the general 4x4 inverse; on a singular matrix the
    // matrix becomes all zeros and the result is false.
    bool Invert();
    // Inverse, then transpose (normal matrices).
    bool InvertTranspose();
    Matrix3x3f& Transpose();

    float GetDeterminant() const;

    Matrix3x3f& operator*=(const Matrix3x3f& b);
    Matrix3x3f& operator*=(float s);

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }

    static Matrix3x3f identity();
};

inline Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f r(a);
    r *= b;
    return r;
}

// R = Ry(y) * Rx(x) * Rz(z) (Euler order 4, the default), angles in radians.
void EulerToMatrix3x3(const Vector3f& eulerRadians, Matrix3x3f& out);

// out = the rotation taking the unit vector from onto the unit vector to.
void FromToRotation(Matrix3x3f& out, const Vector3f& from, const Vector3f& to);

// Right-handed basis whose z axis is viewDir, its y axis in the plane of
// viewDir and up. False and the identity when viewDir is shorter than
// 0.00001 or parallel to up; false with out untouched when the basis comes
// out non-orthonormal.
bool LookRotationToMatrix(const Vector3f& viewDir, const Vector3f& up, Matrix3x3f& out);

bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float epsilon = kEpsilon);
