/*
 * Supplies expected rotations in double precision and repeatable random inputs for the math tests.
 * EulerReference chains AxisRotation matrices through Mul in the order AppliedAxes gives,
 * QuaternionReference expands a quaternion directly, and the MaxDifference overloads reduce a
 * comparison to the largest element error.
 */
#pragma once
// Double-precision reference rotations, built independently of the code
// under test (axis matrices multiplied in double), and a seeded generator.

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

#include <array>
#include <cmath>
#include <random>

using Mat3d = std::array<double, 9>;  // row-major here: (r, c) at 3r + c

inline Mat3d Mul(const Mat3d& a, const Mat3d& b)
{
    Mat3d r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return r;
}

inline Mat3d AxisRotation(int axis, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    switch (axis)
    {
        case 0: return {1, 0, 0, 0, c, -s, 0, s, c};
        case 1: return {c, 0, s, 0, 1, 0, -s, 0, c};
        default: return {c, -s, 0, s, c, 0, 0, 0, 1};
    }
}

// Axes in the order they are applied to a vector, per rotation order 0-5.
inline std::array<int, 3> AppliedAxes(int order)
{
    // The order isn't checked and must be 0 to 5. Order 4, {2, 0, 1}, turns about z first, then x,
    // then y.
    static const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    return {kAxes[order][0], kAxes[order][1], kAxes[order][2]};
}

// R = R(last) * R(middle) * R(first): the first-applied axis stands rightmost.
inline Mat3d EulerReference(double x, double y, double z, int order)
{
    const double angle[3] = {x, y, z};
    const auto axes = AppliedAxes(order);
    // The angle is looked up by axis, not by position in the sequence, so x turns about axis 0
    // whatever the order.
    Mat3d r = AxisRotation(axes[0], angle[axes[0]]);
    r = Mul(AxisRotation(axes[1], angle[axes[1]]), r);
    return Mul(AxisRotation(axes[2], angle[axes[2]]), r);
}

inline Mat3d QuaternionReference(const Quaternionf& qf)
{
    // Widening to double before normalising keeps float rounding out of the reference. The length
    // must not be zero.
    const double x = qf.x, y = qf.y, z = qf.z, w = qf.w;
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    const double a = x / n, b = y / n, c = z / n, d = w / n;
    return {1 - 2 * (b * b + c * c), 2 * (a * b - d * c), 2 * (a * c + d * b),
            2 * (a * b + d * c), 1 - 2 * (a * a + c * c), 2 * (b * c - d * a),
            2 * (a * c - d * b), 2 * (b * c + d * a), 1 - 2 * (a * a + b * b)};
}

inline double MaxDifference(const Mat3d& a, const Matrix3x3f& b)
{
    double d = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::fabs(a[3 * r + c] - b.Get(r, c)));
    return d;
}

inline double MaxDifference(const Mat3d& a, const Mat3d& b)
{
    double d = 0;
    for (int i = 0; i < 9; ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

class Random
{
public:
    explicit Random(uint32_t seed) : m_Engine(seed) {}
    // The distribution is half-open, [lo, hi), while Int below includes both ends.
    float Range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_Engine); }
    Vector3f Vector(float lo, float hi) { return Vector3f(Range(lo, hi), Range(lo, hi), Range(lo, hi)); }
    Quaternionf UnitQuaternion()
    {
        double v[4], n = 0;
        // Four normal draws point in a uniformly random direction, so dividing by their length
        // spreads rotations evenly. A near-zero length is drawn again, with n started afresh,
        // because dividing by it would magnify rounding.
        do
        {
            n = 0;
            for (double& c : v)
            {
                c = std::normal_distribution<double>()(m_Engine);
                n += c * c;
            }
        } while (n < 1e-6);
        n = std::sqrt(n);
        return Quaternionf(float(v[0] / n), float(v[1] / n), float(v[2] / n), float(v[3] / n));
    }

private:
    std::mt19937 m_Engine;
};
