/*
 * Builds, multiplies and inverts 4x4 transforms and projections, and applies them to single
 * vectors or to strided arrays. The Set methods replace the matrix, while Scale and Translate
 * multiply onto it from the right, so the order of calls changes the result. The affine product
 * and both inverses finish reading their inputs before they write the result, which is what lets
 * input and output be the same matrix. A failed inverse leaves zeros in the output, so an in-place
 * caller loses the source matrix.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Simd/MatrixKernels.h"

#include <cstring>
#include <utility>

Matrix4x4f::Matrix4x4f(const float data[16])
{
    // The size comes from the member, since the array parameter is really a pointer; the caller
    // must supply sixteen readable floats.
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    // The other elements of row 3 and column 3 are already zero from the member initializer.
    m_Data[15] = 1.0f;
}

Matrix4x4f Matrix4x4f::identity()
{
    Matrix4x4f m;
    return m.SetIdentity();
}

void Matrix4x4f::SetColumn(int column, const Vector4f& v)
{
    for (int r = 0; r < 4; ++r)
        Get(r, column) = v[r];
}

void Matrix4x4f::SetRow(int row, const Vector4f& v)
{
    for (int c = 0; c < 4; ++c)
        Get(row, c) = v[c];
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    std::memset(m_Data, 0, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetAxesAsColumns(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return SetPositionAndAxes(Vector3f::zero, a, b, c);
}

Matrix4x4f& Matrix4x4f::SetAxesAsRows(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // The loop writes only the 3x3 part, so the last row and column must be set first. For
    // orthonormal axes the result is the inverse of SetAxesAsColumns with the same axes.
    SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        Get(0, i) = a[i];
        Get(1, i) = b[i];
        Get(2, i) = c[i];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndAxes(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    SetZero();
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = a[r];
        Get(r, 1) = b[r];
        Get(r, 2) = c[r];
        Get(r, 3) = p[r];
    }
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& v)
{
    SetZero();
    m_Data[0] = v.x;
    m_Data[5] = v.y;
    m_Data[10] = v.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& v)
{
    // Row 3 is scaled too, so the product also holds for projection matrices whose bottom row is
    // not 0, 0, 0, 1.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            Get(r, c) *= v[c];
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& v)
{
    SetIdentity();
    SetPosition(v);
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v)
{
    // Only column 3 is written and only columns 0-2 are multiplied, so no temporary is needed.
    // After a scale by 2, translating by (3, 0, 0) moves the position by 6.
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += v.x * Get(r, 0) + v.y * Get(r, 1) + v.z * Get(r, 2);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& p, const Quaternionf& q)
{
    QuaternionToMatrix(q, *this);
    SetPosition(p);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix(q, *this);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= s[c];
    SetPosition(p);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& p, const Quaternionf& q)
{
    // The inverse of T(p) * R is R^-1 * T(-p), and Translate supplies the right-hand factor. The
    // conjugate equals the inverse rotation only for a unit quaternion.
    QuaternionToMatrix(Conjugate(q), *this);
    Translate(-p);
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    // This matrix is both left operand and destination, so the kernel has to cope with an output
    // that overlaps its inputs; for m *= m all three pointers are equal.
    MultiplyMatrices4x4(this, &b, this);
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

float Matrix4x4f::GetDeterminant() const
{
    // Widened to double so that the cancelling products lose less precision; rounding to float
    // happens once, at the return.
    double m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = m_Data[i];
    auto e = [&m](int r, int c) { return m[r + c * 4]; };
    // Cofactor expansion along row 0 with 2x2 minors of rows 2-3.
    const double s0 = e(2, 0) * e(3, 1) - e(2, 1) * e(3, 0);
    const double s1 = e(2, 0) * e(3, 2) - e(2, 2) * e(3, 0);
    const double s2 = e(2, 0) * e(3, 3) - e(2, 3) * e(3, 0);
    const double s3 = e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1);
    const double s4 = e(2, 1) * e(3, 3) - e(2, 3) * e(3, 1);
    const double s5 = e(2, 2) * e(3, 3) - e(2, 3) * e(3, 2);
    // Each cofactor drops row 0 and one column: c0 drops column 0, c3 drops column 3. The minors
    // s0 to s5 cover the column pairs 01, 02, 03, 12, 13, 23 and are shared between them. The
    // alternating signs are applied in the return.
    const double c0 = e(1, 1) * s5 - e(1, 2) * s4 + e(1, 3) * s3;
    const double c1 = e(1, 0) * s5 - e(1, 2) * s2 + e(1, 3) * s1;
    const double c2 = e(1, 0) * s4 - e(1, 1) * s2 + e(1, 3) * s0;
    const double c3 = e(1, 0) * s3 - e(1, 1) * s1 + e(1, 2) * s0;
    return static_cast<float>(e(0, 0) * c0 - e(0, 1) * c1 + e(0, 2) * c2 - e(0, 3) * c3);
}

int Matrix4x4f::ClassifyScale(float epsilon) const
{
    const double lo = 1.0 - static_cast<double>(epsilon);
    const double hi = 1.0 + static_cast<double>(epsilon);
    double len[3];
    for (int c = 0; c < 3; ++c)
        len[c] = Magnitude(Vector3f(&m_Data[c * 4]));
    // Unit length is tested first, so a matrix within the tolerance is never reported as uniformly
    // scaled. Only column lengths count: mirroring and shear go unnoticed.
    if (len[0] >= lo && len[0] <= hi && len[1] >= lo && len[1] <= hi && len[2] >= lo && len[2] <= hi)
        return 0;
    const double shortest = std::min(len[0], std::min(len[1], len[2]));
    const double longest = std::max(len[0], std::max(len[1], len[2]));
    // The zero check guards the division. With epsilon 0.01, lengths 2, 2, 2 have ratio 1 and give
    // 1, while lengths 1, 1, 2 have ratio 2 and give 2.
    if (shortest != 0.0 && longest / shortest < hi)
        return 1;
    return 2;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // Half the angle, converted from degrees to radians: fovy 90 gives pi/4 and a cotangent of 1.
    const float half = fovy * 0.5f / 360.0f * 2.0f * kPI;
    const float cotangent = std::cos(half) / std::sin(half);
    SetPerspectiveCotangent(cotangent, zNear, zFar);
    // Has to follow the call above, which clears the matrix and writes the unscaled cotangent
    // here. An aspect of 2 turns 1 into 0.5.
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotangent(float cotangent, float zNear, float zFar)
{
    // Negative when zFar is beyond zNear; the two must differ. With near 1 and far 3, Get(2, 2) =
    // -2 and Get(2, 3) = -3, so z = -1 yields -1 / 1 = -1 and z = -3 yields 3 / 3 = 1.
    const float depth = zNear - zFar;
    SetZero();
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / depth;
    Get(2, 3) = 2.0f * zNear * zFar / depth;
    // Makes clip w equal to -z, so the later division shrinks distant points. Get(3, 3) stays 0.
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    const float width = right - left;
    const float height = top - bottom;
    const float depth = zFar - zNear;
    SetZero();
    Get(0, 0) = 2.0f * zNear / width;
    // The offset for an off-centre window multiplies z and so survives the division by w = -z as a
    // constant shift. It is 0 when left = -right.
    Get(0, 2) = (left + right) / width;
    Get(1, 1) = 2.0f * zNear / height;
    Get(1, 2) = (top + bottom) / height;
    Get(2, 2) = -(zNear + zFar) / depth;
    Get(2, 3) = -2.0f * zFar * zNear / depth;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f / (right - left);
    // Scale and offset map left to -1 and right to 1: for 0 and 4 they are 0.5 and -1. Since w
    // stays 1, the offsets sit in column 3 rather than column 2 as in SetFrustum.
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

bool Matrix4x4f::Invert_Full()
{
    return InvertMatrix4x4Full(*this, *this);
}

Vector4f Matrix4x4f::MultiplyVector4(const Vector4f& v) const
{
    Vector4f r;
    for (int i = 0; i < 4; ++i)
        r[i] = Get(i, 0) * v.x + Get(i, 1) * v.y + Get(i, 2) * v.z + Get(i, 3) * v.w;
    return r;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const
{
    const float w = Get(3, 0) * v.x + Get(3, 1) * v.y + Get(3, 2) * v.z + Get(3, 3);
    // The absolute value lets negative w through, so points behind the camera are still divided
    // and reported as true.
    if (std::fabs(w) <= 1.0e-7f)
    {
        out = Vector3f::zero;
        return false;
    }
    out = MultiplyPoint3(v) / w;
    return true;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m_Data[i] - b.m_Data[i]) > epsilon)
            return false;
    return true;
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Built in a local so that out may be a or b. The bottom rows of both inputs are ignored.
    Matrix4x4f r;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i)
            r.Get(i, c) = a.Get(i, 0) * b.Get(0, c) + a.Get(i, 1) * b.Get(1, c) + a.Get(i, 2) * b.Get(2, c);
    // Column 3 so far holds a's 3x3 part times b's translation. If a scales by 2 and moves x by 1,
    // and b moves x by 3, the result is 2 * 3 + 1 = 7.
    for (int i = 0; i < 3; ++i)
        r.Get(i, 3) += a.Get(i, 3);
    r.m_Data[15] = 1.0f;
    out = r;
}

bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Gauss-Jordan on [M | I]; rows are exchanged by swapping pointers.
    float rows[4][8];
    float* r[4];
    for (int i = 0; i < 4; ++i)
    {
        r[i] = rows[i];
        for (int c = 0; c < 4; ++c)
        {
            // in is copied completely before out is touched, so the two may be the same matrix.
            rows[i][c] = in.Get(i, c);
            rows[i][c + 4] = i == c ? 1.0f : 0.0f;
        }
    }

    for (int c = 0; c < 4; ++c)
    {
        // Taking the largest remaining entry of the column limits rounding growth and finds a
        // usable row when the diagonal entry is 0.
        int pivot = c;
        for (int i = c + 1; i < 4; ++i)
            if (std::fabs(r[i][c]) > std::fabs(r[pivot][c]))
                pivot = i;
        std::swap(r[c], r[pivot]);
        const float p = r[c][c];
        // Only an exact zero counts as singular, unlike the threshold in InvertMatrix4x4General3D.
        if (p == 0.0f)
        {
            out.SetZero();
            return false;
        }

        const float inv = 1.0f / p;
        // Starts at c because the columns to the left are already zero in this row.
        for (int k = c; k < 8; ++k)
            if (r[c][k] != 0.0f)
                r[c][k] *= inv;
        // Stored exactly, as p * (1 / p) can round to something other than 1.
        r[c][c] = 1.0f;

        // Clears the column above the pivot as well as below it, so no back substitution is
        // needed.
        for (int i = 0; i < 4; ++i)
        {
            if (i == c)
                continue;
            // Kept in a copy because the first pass of the loop below overwrites r[i][c].
            const float f = r[i][c];
            if (f == 0.0f)
                continue;
            for (int k = c; k < 8; ++k)
                if (r[c][k] != 0.0f)
                    r[i][k] -= f * r[c][k];
            r[i][c] = 0.0f;
        }
    }

    // Read through r, not rows, since the pointers carry the row exchanges. The left half is now
    // the identity and the right half the inverse.
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            out.Get(i, c) = r[i][c + 4];
    return true;
}

bool InvertMatrix4x4General3D(const Matrix4x4f& in, Matrix4x4f& out)
{
    auto m = [&in](int row, int col) { return in.Get(row, col); };

    // Positive and negative products summed apart, for a better conditioned
    // singularity test.
    float pos = 0.0f, neg = 0.0f, t;
    t = m(0, 0) * m(1, 1) * m(2, 2); if (t >= 0.0f) pos += t; else neg += t;
    t = m(1, 0) * m(2, 1) * m(0, 2); if (t >= 0.0f) pos += t; else neg += t;
    t = m(2, 0) * m(0, 1) * m(1, 2); if (t >= 0.0f) pos += t; else neg += t;
    t = -m(2, 0) * m(1, 1) * m(0, 2); if (t >= 0.0f) pos += t; else neg += t;
    t = -m(1, 0) * m(0, 1) * m(2, 2); if (t >= 0.0f) pos += t; else neg += t;
    t = -m(0, 0) * m(2, 1) * m(1, 2); if (t >= 0.0f) pos += t; else neg += t;
    const float det = pos + neg;

    // Rejects determinants below roughly 3.2e-13 in size. A uniform scale of 1e-4 has determinant
    // 1e-12 and passes; 1e-5 gives 1e-15 and fails.
    if (static_cast<double>(det) * static_cast<double>(det) < 1.0e-25)
    {
        out.SetZero();
        return false;
    }

    const float invDet = 1.0f / det;
    Matrix4x4f r;
    // Transposed cofactors over the determinant, collected in r because m still reads from in,
    // which may be out.
    r.Get(0, 0) = (m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2)) * invDet;
    r.Get(0, 1) = -(m(0, 1) * m(2, 2) - m(2, 1) * m(0, 2)) * invDet;
    r.Get(0, 2) = (m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2)) * invDet;
    r.Get(1, 0) = -(m(1, 0) * m(2, 2) - m(2, 0) * m(1, 2)) * invDet;
    r.Get(1, 1) = (m(0, 0) * m(2, 2) - m(2, 0) * m(0, 2)) * invDet;
    r.Get(1, 2) = -(m(0, 0) * m(1, 2) - m(1, 0) * m(0, 2)) * invDet;
    r.Get(2, 0) = (m(1, 0) * m(2, 1) - m(2, 0) * m(1, 1)) * invDet;
    r.Get(2, 1) = -(m(0, 0) * m(2, 1) - m(2, 0) * m(0, 1)) * invDet;
    r.Get(2, 2) = (m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1)) * invDet;
    // The inverse translation is minus the inverted 3x3 part times the old translation, so that
    // part must be complete first. A scale of 2 with translation 6 inverts to 0.5 and -3.
    for (int i = 0; i < 3; ++i)
        r.Get(i, 3) = -(r.Get(i, 0) * m(0, 3) + r.Get(i, 1) * m(1, 3) + r.Get(i, 2) * m(2, 3));
    r.m_Data[15] = 1.0f;
    out = r;
    return true;
}

namespace
{
template<bool AddTranslation>
void TransformPointsStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    const uint8_t* src = reinterpret_cast<const uint8_t*>(in);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        // Copying through a local avoids any alignment demand on interleaved data and lets a
        // vector be overwritten in place. Bytes between the output vectors are left alone, and a
        // count of 0 or less does nothing.
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        v = AddTranslation ? m.MultiplyPoint3(v) : m.MultiplyVector3(v);
        std::memcpy(dst, &v, sizeof(v));
    }
}
}

void TransformPoints3x3Packed(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    // Each product is complete before it is stored, so out may be the same array as in.
    for (int i = 0; i < count; ++i)
        out[i] = m.MultiplyVector3(in[i]);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    TransformPointsStrided<false>(m, in, inStride, out, outStride, count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    TransformPointsStrided<true>(m, in, inStride, out, outStride, count);
}
