/*
 * Converts rotations between unit quaternions, axis-angle, Euler angles and matrices, and blends
 * and compares them, keeping no state between calls. The quaternion-to-matrix formula is the
 * common ground: RotateVectorByQuat expands it in place and QuaternionToEuler reads its angles
 * from the same elements. Look rotations pass through a matrix and then MatrixToQuaternion.
 * Slerp's linear branch, Lerp and MatrixToQuaternion normalise their results; elsewhere unit
 * inputs are taken for granted.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

// Multiplies v by the matrix QuaternionToMatrix would build, without storing it. For q = (0, 0,
// 0.7071, 0.7071), zz and wz are 1, so (1, 0, 0) becomes (0, 1, 0).
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

float AngularDistance(const Quaternionf& a, const Quaternionf& b)
{
    // The sign is dropped because q and -q are one rotation. Rounding can lift d above 1, where
    // acos gives NaN, hence the test.
    float d = std::fabs(Dot(a, b));
    return d >= 1.0f ? 0.0f : 2.0f * std::acos(d);
}

Quaternionf EulerToQuaternion(const Vector3f& e, int32_t order)
{
    const Quaternionf qx(std::sin(e.x * 0.5f), 0.0f, 0.0f, std::cos(e.x * 0.5f));
    const Quaternionf qy(0.0f, std::sin(e.y * 0.5f), 0.0f, std::cos(e.y * 0.5f));
    const Quaternionf qz(0.0f, 0.0f, std::sin(e.z * 0.5f), std::cos(e.z * 0.5f));
    // The axis applied first stands rightmost.
    switch (order)
    {
        case kEulerOrderXYZ: return (qz * qy) * qx;
        case kEulerOrderXZY: return (qy * qz) * qx;
        case kEulerOrderYZX: return (qx * qz) * qy;
        case kEulerOrderYXZ: return (qz * qx) * qy;
        case kEulerOrderZXY: return (qy * qx) * qz;
        case kEulerOrderZYX: return (qx * qy) * qz;
        default: return Quaternionf::identity();
    }
}

namespace
{
// Compared with t, half the sine of the middle angle, whose limit is 0.5. It is reached about
// 0.002 radians from the pole.
const float kGimbalLockThreshold = 0.499999f;

// Rounding can take twice t just past 1 or -1, where asin would return NaN.
float SafeAsin(float v)
{
    double d = clamp(static_cast<double>(v), -1.0, 1.0);
    return static_cast<float>(std::asin(d));
}

// Brings an angle into [-0.0001, 2*pi - 0.0001] with one step.
float WrapAngle(float a)
{
    // atan2 and asin stay within [-pi, pi], so one addition is enough: -1.5708 becomes 4.7124. The
    // tolerance keeps noise such as -0.00005 from jumping to almost a full turn.
    if (a < -0.0001f)
        return a + kTwoPI;
    if (a > 6.2830853f)
        return a - kTwoPI;
    return a;
}
}

// In each case t is half the matrix element that equals plus or minus the sine of the middle
// angle, and atan2 takes the outer angles from element pairs sharing the factor cos(middle). Near
// the pole that cosine goes to 0 and the pairs lose their direction, so one angle is fixed at 0
// and the other is found from different elements.
Vector3f QuaternionToEuler(const Quaternionf& q, int32_t order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    const float xy = x * y, xz = x * z, xw = x * w, yz = y * z, yw = y * w, zw = z * w;

    Vector3f r;
    switch (order)
    {
        case kEulerOrderXYZ:
        {
            const float t = xz - yw;
            r.y = -SafeAsin(2.0f * t);
            if (std::fabs(t) >= kGimbalLockThreshold)
            {
                r.x = 0.0f;
                // Here t is about +0.5 or -0.5 and yz + xw is near 0, so the products with t
                // dominate. Having t in both arguments cancels the sign of the pole, and one
                // formula serves both poles.
                r.z = std::atan2(t * (xw - yz) + (yz + xw) * (xz + yw), (yz + xw) * (xw - yz) - t * (xz + yw));
            }
            else
            {
                r.x = std::atan2(2.0f * (yz + xw), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (xy + zw), ww + xx - yy - zz);
            }
            break;
        }
        case kEulerOrderXZY:
        {
            const float t = xy + zw;
            r.z = SafeAsin(2.0f * t);
            if (std::fabs(t) >= kGimbalLockThreshold)
            {
                r.x = 0.0f;
                r.y = std::atan2(t * (yz + xw) + (xw - yz) * (xy - zw), (xw - yz) * (yz + xw) - t * (xy - zw));
            }
            else
            {
                r.x = std::atan2(2.0f * (xw - yz), ww - xx + yy - zz);
                r.y = std::atan2(2.0f * (yw - xz), ww + xx - yy - zz);
            }
            break;
        }
        case kEulerOrderYZX:
        {
            const float t = xy - zw;
            r.z = -SafeAsin(2.0f * t);
            if (std::fabs(t) >= kGimbalLockThreshold)
            {
                r.y = 0.0f;
                r.x = std::atan2(t * (yw - xz) + (xz + yw) * (xy + zw), (xz + yw) * (yw - xz) - t * (xy + zw));
            }
            else
            {
                r.x = std::atan2(2.0f * (yz + xw), ww - xx + yy - zz);
                r.y = std::atan2(2.0f * (xz + yw), ww + xx - yy - zz);
            }
            break;
        }
        case kEulerOrderYXZ:
        {
            const float t = yz + xw;
            r.x = SafeAsin(2.0f * t);
            if (std::fabs(t) >= kGimbalLockThreshold)
            {
                r.y = 0.0f;
                r.z = std::atan2(t * (xz + yw) + (yw - xz) * (yz - xw), (yw - xz) * (xz + yw) - t * (yz - xw));
            }
            else
            {
                r.y = std::atan2(2.0f * (yw - xz), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (zw - xy), ww - xx + yy - zz);
            }
            break;
        }
        case kEulerOrderZXY:
        {
            // A quarter turn about x, q = (0.7071, 0, 0, 0.7071), gives t = -0.5: r.x = 1.5708,
            // the pole branch sets r.z = 0, and r.y = atan2(0, 0.25) = 0.
            const float t = yz - xw;
            r.x = -SafeAsin(2.0f * t);
            if (std::fabs(t) >= kGimbalLockThreshold)
            {
                r.z = 0.0f;
                // The large factor here is xw - yz, which is -t; xy + zw is the one near 0.
                r.y = std::atan2((xy + zw) * (yz + xw) + (xw - yz) * (xy - zw), (xw - yz) * (yz + xw) - (xy + zw) * (xy - zw));
            }
            else
            {
                r.y = std::atan2(2.0f * (xz + yw), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (xy + zw), ww - xx + yy - zz);
            }
            break;
        }
        case kEulerOrderZYX:
        {
            const float t = xz + yw;
            r.y = SafeAsin(2.0f * t);
            if (std::fabs(t) >= kGimbalLockThreshold)
            {
                r.z = 0.0f;
                r.x = std::atan2(t * (xy + zw) + (zw - xy) * (xz - yw), (zw - xy) * (xy + zw) - t * (xz - yw));
            }
            else
            {
                r.x = std::atan2(2.0f * (xw - yz), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (zw - xy), ww + xx - yy - zz);
            }
            break;
        }
        default:
            return Vector3f::zero;
    }
    return Vector3f(WrapAngle(r.x), WrapAngle(r.y), WrapAngle(r.z));
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2in, float t)
{
    Quaternionf q2 = q2in;
    float d = Dot(q1, q2);
    if (d < 0.0f)
    {
        q2 = -q2;
        d = -d;
    }
    if (d < 0.95f)
    {
        // With d below 0.95, sinA is at least about 0.31. For d = 0 and t = 0.5 both weights are
        // 0.7071, which keeps unit length without normalising.
        const float angle = std::acos(d);
        const float sinA = std::sin(angle);
        return (q1 * std::sin((1.0f - t) * angle) + q2 * std::sin(t * angle)) / sinA;
    }
    // Nearly equal: sin(angle) is too small to divide by.
    return Normalize(q1 + (q2 - q1) * t);
}

Quaternionf Lerp(const Quaternionf& q1, const Quaternionf& q2, float t)
{
    Quaternionf target = Dot(q1, q2) < 0.0f ? -q2 : q2;
    // The dot product of q1 and target is not negative, so for unit inputs and t in [0, 1] the
    // blend is at least about 0.707 long and Normalize has a sound divisor.
    return Normalize(q1 + (target - q1) * t);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // RotationScaleColumns in ComposeTRS.h repeats these expressions to get the same bits, so a
    // regrouping here has to be made there too.
    m.Get(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    m.Get(1, 0) = 2.0f * (x * y + w * z);
    m.Get(2, 0) = 2.0f * (x * z - w * y);
    m.Get(0, 1) = 2.0f * (x * y - w * z);
    m.Get(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    m.Get(2, 1) = 2.0f * (y * z + w * x);
    m.Get(0, 2) = 2.0f * (x * z + w * y);
    m.Get(1, 2) = 2.0f * (y * z - w * x);
    m.Get(2, 2) = 1.0f - 2.0f * (x * x + y * y);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    Matrix3x3f r;
    QuaternionToMatrix(q, r);
    m = Matrix4x4f(r);
}

Matrix3x3f QuaternionToMatrix3x3(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return m;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation matrix the trace is 4ww - 1, so a positive one means |w| > 0.5 and s = 2|w|
    // divides well. The differences below are 4wx, 4wy and 4wz. The identity gives trace 3, s = 2,
    // w = 1.
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = 0.5f * s;
        s = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // Start from the largest diagonal element, where the division is safe.
        static const int kNext[3] = {1, 2, 0};
        // A half turn about y has the diagonal (-1, 1, -1): i = 1, s = sqrt(4) = 2, y = 1 and the
        // rest 0.
        int i = m.Get(0, 0) < m.Get(1, 1) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        float* v[3] = {&q.x, &q.y, &q.z};
        *v[i] = 0.5f * s;
        s = 0.5f / s;
        // j and k follow i cyclically, which gives this difference the right sign for w; the two
        // sums are symmetric.
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        *v[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        *v[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    q = Normalize(q);
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    MatrixToQuaternion(Matrix3x3f(m), q);
}

bool LookRotationToQuaternion(const Vector3f& viewDir, const Vector3f& up, Quaternionf& q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(viewDir, up, m))
        return false;
    MatrixToQuaternion(m, q);
    return true;
}
