#pragma once
// 4x4 float matrix, column-major: element (row r, column c) at index r + 4c.
// Points are columns (p' = M * (p, 1)); the translation is in elements
// 12, 13, 14. Pure value type: any thread.
//
// Sections: the class (setters, products, projections) - free products -
// inverses - batch point transforms.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>

class Matrix3x3f;

class Matrix4x4f
{
public:
    float m_Data[16] = {};

    Matrix4x4f() = default;
    // Sixteen floats in index (column-major) order.
    explicit Matrix4x4f(const float data[16]);
    // The 3x3 part, translation 0, bottom row 0, 0, 0, 1.
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator()(int row, int column) { return Get(row, column); }
    const float& operator()(int row, int column) const { return Get(row, column); }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(&m_Data[0]); }
    Vector3f GetAxisY() const { return Vector3f(&m_Data[4]); }
    Vector3f GetAxisZ() const { return Vector3f(&m_Data[8]); }
    Vector3f GetPosition() const { return Vector3f(&m_Data[12]); }
    Vector4f GetColumn(int column) const { return Vector4f(&m_Data[column * 4]); }
    Vector4f GetRow(int row) const { return Vector4f(Get(row, 0), Get(row, 1), Get(row, 2), Get(row, 3)); }
    void SetPosition(const Vector3f& p) { m_Data[12] = p.x; m_Data[13] = p.y; m_Data[14] = p.z; }
    void SetColumn(int column, const Vector4f& v);
    void SetRow(int row, const Vector4f& v);

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    // Columns 0-2 = a, b, c; translation 0; bottom row 0, 0, 0, 1.
    Matrix4x4f& SetAxesAsColumns(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // Rows 0-2 of the 3x3 part = a, b, c; translation 0; bottom row 0, 0, 0, 1.
    Matrix4x4f& SetAxesAsRows(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // Columns a, b, c, translation p, bottom row 0, 0, 0, 1.
    Matrix4x4f& SetPositionAndAxes(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetAxesAndOrigin(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& origin)
    {
        return SetPositionAndAxes(origin, a, b, c);
    }
    // Diagonal v.x, v.y, v.z, 1.
    Matrix4x4f& SetScale(const Vector3f& v);
    // this * diag(v, 1): columns 0-2 (all four rows) scaled.
    Matrix4x4f& Scale(const Vector3f& v);
    // Identity with translation v.
    Matrix4x4f& SetTranslate(const Vector3f& v);
    // this * T(v): column 3 += v.x*column0 + v.y*column1 + v.z*column2.
    Matrix4x4f& Translate(const Vector3f& v);
    // Rotation of q, translation p.
    Matrix4x4f& SetTR(const Vector3f& p, const Quaternionf& q);
    // Rotation of q with columns 0-2 scaled by s, translation p.
    Matrix4x4f& SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s);
    // The inverse of SetTR(p, q).
    Matrix4x4f& SetTRInverse(const Vector3f& p, const Quaternionf& q);

    // this = this * b (aliasing allowed).
    Matrix4x4f& operator*=(const Matrix4x4f& b);

    Matrix4x4f& Transpose();
    // Full 4x4 determinant, evaluated in double precision.
    float GetDeterminant() const;
    // 0 when columns 0-2 all have length within [1 - eps, 1 + eps]; 1 for a
    // uniform scale; 2 for a non-uniform scale (or a zero column).
    int ClassifyScale(float epsilon) const;

    // OpenGL-style projections (clip z from -1 to 1, camera looking down -z).
    // fovy in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotangent(float cotangent, float zNear, float zFar);
    // Note the argument order: top before bottom.
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // General inverse of this matrix (InvertMatrix4x4Full).
    bool Invert_Full();

    // Affine transforms (rows 0-2 only).
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    Vector4f MultiplyVector4(const Vector4f& v) const;
    // Full transform with the division by w; false and (0, 0, 0) when
    // |w| <= 1e-7.
    bool PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const;

    static Matrix4x4f identity();
};

inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r(a);
    r *= b;
    return r;
}

// True when all 16 elements differ by at most epsilon.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = kEpsilon);

// Affine product: out's 3x3 part = a's times b's; translation = a's 3x3 part
// times b's translation plus a's translation; bottom row 0, 0, 0, 1.
// out may be a or b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
inline void MultiplyMatrices3x3(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    MultiplyMatrices3x4(a, b, out);
}

// General inverse by Gauss-Jordan elimination with partial pivoting. A zero
// pivot fails: out becomes all zeros and the result is false. in and out
// may be the same matrix.
bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out);
// Inverse of an affine matrix (3x3 part and translation); singular when the
// squared 3x3 determinant is below 1e-25: out all zeros, false. in and out
// may be the same matrix.
bool InvertMatrix4x4General3D(const Matrix4x4f& in, Matrix4x4f& out);

// Batch transforms. Strides are in bytes, so they run over interleaved
// vertex data; input and output may be the same array.
// 3x3 part times each vector (contiguous arrays).
void TransformPoints3x3Packed(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
// 3x3 part times each vector.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);
// 3x3 part times each vector plus the translation.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);
