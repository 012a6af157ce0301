/*
 * Fills, combines and inverts 3x3 matrices, with most of the mutating methods returning the matrix
 * itself so that calls can be chained. Rotations come from a pair of directions, from Euler
 * angles, or from a view direction with an up vector. Inversion widens the matrix to 4x4, runs the
 * general elimination there and copies the upper-left part back. No state is kept between calls.
 */
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"

#include <cstring>
#include <utility>

Matrix3x3f::Matrix3x3f(const float data[9])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    // Copied element by element because the column strides differ: (0, 1) is index 3 here but
    // index 4 in the 4x4 matrix.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
}

Matrix3x3f Matrix3x3f::identity()
{
    Matrix3x3f m;
    return m.SetIdentity();
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    std::memset(m_Data, 0, sizeof(m_Data));
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxesAsColumns(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = a[r];
        Get(r, 1) = b[r];
        Get(r, 2) = c[r];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& v)
{
    SetZero();
    m_Data[0] = v.x;
    m_Data[4] = v.y;
    m_Data[8] = v.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& v)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= v[c];
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float e = Dot(from, to);
    // For unit vectors e is the cosine of the angle. Near 1 the cross product below almost
    // vanishes and k would divide by nearly zero, so the identity stands in.
    if (e > 0.999999f)
        return SetIdentity();

    if (e < -0.999999f)
    {
        // Opposite vectors: a half turn about any axis perpendicular to from.
        Vector3f h = from.y * from.y + from.z * from.z < 0.000001f ? Vector3f::yAxis : Vector3f::xAxis;
        // Removing the part of h along from leaves a perpendicular axis; h is y when from lies
        // almost on x, so the difference cannot vanish. With from = (1, 0, 0) and to = (-1, 0, 0),
        // a = (0, 1, 0) and the matrix is diagonal -1, 1, -1.
        Vector3f a = Normalize(h - Dot(from, h) * from);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                Get(r, c) = 2.0f * a[r] * a[c] - (r == c ? 1.0f : 0.0f);
        return *this;
    }

    // Moller-Hughes: e*I + k*v*v^T + [v]x with v = from x to.
    const Vector3f v = Cross(from, to);
    // For unit input Dot(v, v) is 1 - e*e, so k equals 1 / (1 + e). Turning x onto y gives e = 0,
    // v = (0, 0, 1), k = 1, hence Get(1, 0) = 1 and Get(0, 1) = -1.
    const float k = (1.0f - e) / Dot(v, v);
    Get(0, 0) = e + k * v.x * v.x;
    Get(0, 1) = k * v.x * v.y - v.z;
    Get(0, 2) = k * v.x * v.z + v.y;
    Get(1, 0) = k * v.x * v.y + v.z;
    Get(1, 1) = e + k * v.y * v.y;
    Get(1, 2) = k * v.y * v.z - v.x;
    Get(2, 0) = k * v.x * v.z - v.y;
    Get(2, 1) = k * v.y * v.z + v.x;
    Get(2, 2) = e + k * v.z * v.z;
    return *this;
}

bool Matrix3x3f::Invert()
{
    // The widened matrix has an identity last row and column, which leave the 3x3 inverse
    // unaffected.
    Matrix4x4f m(*this);
    const bool ok = InvertMatrix4x4Full(m, m);
    *this = Matrix3x3f(m);
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool ok = Invert();
    Transpose();
    return ok;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

float Matrix3x3f::GetDeterminant() const
{
    return Get(0, 0) * (Get(1, 1) * Get(2, 2) - Get(1, 2) * Get(2, 1)) -
           Get(0, 1) * (Get(1, 0) * Get(2, 2) - Get(1, 2) * Get(2, 0)) +
           Get(0, 2) * (Get(1, 0) * Get(2, 1) - Get(1, 1) * Get(2, 0));
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b)
{
    const Matrix3x3f a(*this);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(float s)
{
    for (float& v : m_Data)
        v *= s;
    return *this;
}

void EulerToMatrix3x3(const Vector3f& e, Matrix3x3f& out)
{
    // On a column vector Rz acts first, then Rx, then Ry. With only y = pi/2, m_Data[6] = 1 and
    // m_Data[2] = -1: z goes to x, and x to -z.
    const float cx = std::cos(e.x), sx = std::sin(e.x);
    const float cy = std::cos(e.y), sy = std::sin(e.y);
    const float cz = std::cos(e.z), sz = std::sin(e.z);
    // Ry(y) * Rx(x) * Rz(z), element list in index order.
    out.m_Data[0] = cy * cz + sx * sy * sz;
    out.m_Data[1] = cx * sz;
    out.m_Data[2] = sx * cy * sz - sy * cz;
    out.m_Data[3] = sx * sy * cz - cy * sz;
    out.m_Data[4] = cx * cz;
    out.m_Data[5] = sx * cy * cz + sy * sz;
    out.m_Data[6] = cx * sy;
    out.m_Data[7] = -sx;
    out.m_Data[8] = cx * cy;
}

void FromToRotation(Matrix3x3f& out, const Vector3f& from, const Vector3f& to)
{
    out.SetFromToRotation(from, to);
}

bool LookRotationToMatrix(const Vector3f& viewDir, const Vector3f& up, Matrix3x3f& out)
{
    const float dirLength = Magnitude(viewDir);
    if (dirLength < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f z = viewDir / dirLength;
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    // The length also scales with up, which need not be a unit vector, so a very short up fails
    // here just as a parallel one does.
    if (xLength < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    x /= xLength;
    const Vector3f y = Cross(z, x);
    if (std::fabs(SqrMagnitude(y) - 1.0f) > 0.000001f)
        return false;
    // viewDir (2, 0, 0) with up (0, 1, 0) gives the columns (0, 0, -1), (0, 1, 0), (1, 0, 0).
    out.SetAxesAsColumns(x, y, z);
    return true;
}

bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float epsilon)
{
    for (int i = 0; i < 9; ++i)
        if (std::fabs(a.m_Data[i] - b.m_Data[i]) > epsilon)
            return false;
    return true;
}
