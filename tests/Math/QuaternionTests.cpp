/*
 * Checks conversions between Euler angles, quaternions and matrices, along with interpolation,
 * look rotations and robust normalisation. Euler results are mostly turned into matrices and
 * compared with double-precision references, because different angle triples, or a quaternion and
 * its negation, can describe the same rotation. The remaining tests use hand-worked cases,
 * including the degenerate inputs where a function must report failure or fall back to a fixed
 * result.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "tests/Math/DoubleReference.h"

#include <gtest/gtest.h>

namespace
{
// Indexed by the numeric Euler order and used only to label failures, so the entries must stay in
// the same sequence as the order constants.
const char* const kOrderNames[6] = {"XYZ", "XZY", "YZX", "YXZ", "ZXY", "ZYX"};

// Index of the angle that comes from the arcsine for each order.
int AsinAxis(int order) { return AppliedAxes(order)[1]; }

Vector3f Degrees(float x, float y, float z) { return Vector3f(Deg2Rad(x), Deg2Rad(y), Deg2Rad(z)); }
}

TEST(EulerToQuaternion, MatchesDoubleReferenceForEveryOrder)
{
    Random rnd(11);
    for (int order = 0; order < 6; ++order)
    {
        for (int i = 0; i < 500; ++i)
        {
            // The range goes past a full turn (about 6.283) both ways, so angles that wrap are
            // covered.
            const Vector3f e = rnd.Vector(-7.0f, 7.0f);
            const Matrix3x3f m = QuaternionToMatrix3x3(EulerToQuaternion(e, order));
            EXPECT_LT(MaxDifference(EulerReference(e.x, e.y, e.z, order), m), 2e-6)
                << kOrderNames[order] << " " << e.x << " " << e.y << " " << e.z;
        }
    }
}

TEST(EulerToQuaternion, DefaultOrderIsZXYAndMatchesEulerToMatrix3x3)
{
    Random rnd(12);
    for (int i = 0; i < 200; ++i)
    {
        const Vector3f e = rnd.Vector(-4.0f, 4.0f);
        // Compared without a tolerance: leaving out the order must give exactly the same
        // quaternion as passing ZXY.
        EXPECT_EQ(EulerToQuaternion(e), EulerToQuaternion(e, kEulerOrderZXY));
        Matrix3x3f m;
        EulerToMatrix3x3(e, m);
        EXPECT_LT(MaxDifference(EulerReference(e.x, e.y, e.z, kEulerOrderZXY), m), 2e-6);
    }
}

TEST(QuaternionToEuler, RandomRotationsRoundTripForEveryOrder)
{
    Random rnd(13);
    for (int order = 0; order < 6; ++order)
    {
        for (int i = 0; i < 2000; ++i)
        {
            const Quaternionf q = rnd.UnitQuaternion();
            const Vector3f e = QuaternionToEuler(q, order);
            for (int k = 0; k < 3; ++k)
            {
                // The accepted window is one full turn shifted down by 0.0001. An angle a hair
                // below zero may stay negative, while one within 0.0001 of 2 pi must not be
                // reported as such.
                EXPECT_GE(e[k], -0.0001f);
                EXPECT_LE(e[k], 6.2830853f);
            }
            // The angles describe the same rotation, checked in double.
            EXPECT_LT(MaxDifference(EulerReference(e.x, e.y, e.z, order), QuaternionReference(q)), 5e-4)
                << kOrderNames[order];
            EXPECT_TRUE(CompareApproximately(EulerToQuaternion(e, order), q, 5e-4f)) << kOrderNames[order];
        }
    }
}

TEST(QuaternionToEuler, GimbalLockZeroesTheFirstAppliedAngle)
{
    Random rnd(14);
    for (int order = 0; order < 6; ++order)
    {
        const int first = AppliedAxes(order)[0];
        for (float sign : {1.0f, -1.0f})
        {
            for (int i = 0; i < 50; ++i)
            {
                Vector3f in = rnd.Vector(-3.0f, 3.0f);
                // Puts the middle angle at plus or minus 90 degrees, where the first and last axes
                // line up. Only a combination of the other two angles is then determined, so one
                // of them can be fixed at zero.
                in[AsinAxis(order)] = sign * kHalfPI;
                const Quaternionf q = EulerToQuaternion(in, order);
                const Vector3f e = QuaternionToEuler(q, order);
                EXPECT_EQ(e[first], 0.0f) << kOrderNames[order];
                // The bound is looser than in the round-trip test because the arcsine is very
                // steep near plus or minus 1, so small float errors become larger angle errors.
                EXPECT_LT(MaxDifference(EulerReference(e.x, e.y, e.z, order), QuaternionReference(q)), 2e-3)
                    << kOrderNames[order] << " sign " << sign;
            }
        }
    }
}

TEST(QuaternionToEuler, DefaultOrderExamples)
{
    struct Case
    {
        Vector3f in, expected;
    };
    // Negative angles come back wrapped, so -10 becomes 350. In gimbal lock z is absorbed into y
    // with a sign that depends on x: at 90 degrees y is 30 - 20 = 10, at -90 it is 30 + 20 = 50.
    const Case cases[] = {
        {Degrees(0, -90, 0), Degrees(0, 270, 0)},
        {Degrees(0, 0, 0), Degrees(0, 0, 0)},
        {Degrees(10, 20, 30), Degrees(10, 20, 30)},
        {Degrees(-10, 0, 0), Degrees(350, 0, 0)},
        // Gimbal lock at x = 90: z folds into y.
        {Degrees(90, 30, 20), Degrees(90, 10, 0)},
        {Degrees(-90, 30, 20), Degrees(270, 50, 0)},
    };
    for (const Case& c : cases)
    {
        const Vector3f e = QuaternionToEuler(EulerToQuaternion(c.in, kEulerOrderZXY), kEulerOrderZXY);
        EXPECT_TRUE(CompareApproximately(e, c.expected, 2e-3f))
            << Rad2Deg(e.x) << " " << Rad2Deg(e.y) << " " << Rad2Deg(e.z);
    }
}

TEST(Slerp, TakesTheShorterArcAndMatchesReference)
{
    const Quaternionf q = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    // q and -q are the same rotation, so the shorter arc has zero length and the midpoint is q
    // itself. Blending without flipping the sign would cancel to zero.
    EXPECT_TRUE(CompareApproximately(Slerp(q, -q, 0.5f), q, 1e-6f));

    // Far apart: the angle grows linearly with t about the shared axis.
    const Vector3f axis = Normalize(Vector3f(1, 2, 3));
    // The two rotations are 2 radians apart, so their dot product is cos(1), about 0.54, well
    // below the 0.95 threshold. At t = 0.25 the expected angle is 0.2 + 0.5 = 0.7.
    const Quaternionf a = AxisAngleToQuaternion(axis, 0.2f);
    const Quaternionf b = AxisAngleToQuaternion(axis, 2.2f);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
        EXPECT_TRUE(CompareApproximately(Slerp(a, b, t), AxisAngleToQuaternion(axis, 0.2f + 2.0f * t), 1e-5f)) << t;

    // Nearly equal (dot >= 0.95): component-wise, normalised.
    const Quaternionf c = AxisAngleToQuaternion(axis, 0.3f);
    // Only 0.1 radians separate a and c, so the dot product is cos(0.05), about 0.999, which
    // selects the blended path.
    const Quaternionf mid = Slerp(a, c, 0.5f);
    EXPECT_NEAR(Magnitude(mid), 1.0f, 1e-6f);
    EXPECT_TRUE(CompareApproximately(mid, Normalize(a + (c - a) * 0.5f), 1e-7f));
}

TEST(MatrixToQuaternion, RoundTripsThroughEveryBranch)
{
    Random rnd(15);
    // Rotations of about 180 degrees about each axis exercise the
    // non-positive-trace branch with x, y or z largest.
    const Quaternionf fixed[] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, Normalize(Quaternionf(0.1f, 0.2f, 0.97f, 0.05f))};
    // A half turn has trace 1 + 2 * cos(180) = -1. The last entry has a small non-zero w, giving a
    // trace near -0.99 with z largest.
    for (const Quaternionf& q : fixed)
    {
        Quaternionf r;
        MatrixToQuaternion(QuaternionToMatrix3x3(q), r);
        EXPECT_TRUE(CompareApproximately(r, q, 1e-6f));
    }
    for (int i = 0; i < 2000; ++i)
    {
        const Quaternionf q = rnd.UnitQuaternion();
        Matrix4x4f m;
        // The random pass goes through the 4x4 overloads, whereas the fixed cases above used the
        // 3x3 ones.
        QuaternionToMatrix(q, m);
        Quaternionf r;
        MatrixToQuaternion(m, r);
        EXPECT_NEAR(Magnitude(r), 1.0f, 1e-6f);
        EXPECT_TRUE(CompareApproximately(r, q, 1e-5f));
    }
}

TEST(Quaternion, RotatesVectorsLikeItsMatrix)
{
    Random rnd(16);
    for (int i = 0; i < 200; ++i)
    {
        const Quaternionf q = rnd.UnitQuaternion();
        const Vector3f v = rnd.Vector(-10, 10);
        EXPECT_TRUE(CompareApproximately(q * v, QuaternionToMatrix3x3(q).MultiplyVector3(v), 1e-4f));
        // a * b rotates by b first.
        const Quaternionf p = rnd.UnitQuaternion();
        EXPECT_TRUE(CompareApproximately((q * p) * v, q * (p * v), 1e-4f));
    }
}

TEST(LookRotation, BuildsForwardAndRejectsDegenerateInput)
{
    Quaternionf q;
    // The direction has length 5, so callers need not normalise it. Looking along +z with y up is
    // the identity.
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(0, 0, 5), Vector3f::yAxis, q));
    EXPECT_TRUE(CompareApproximately(q, Quaternionf::identity()));
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f::yAxis, q));
    EXPECT_TRUE(CompareApproximately(q * Vector3f::zAxis, Vector3f::xAxis, 1e-6f));
    EXPECT_TRUE(CompareApproximately(q * Vector3f::yAxis, Vector3f::yAxis, 1e-6f));

    const Quaternionf sentinel(0.5f, 0.5f, 0.5f, 0.5f);
    struct Case
    {
        Vector3f dir, up;
    };
    // The three failures are a zero direction, a direction parallel to up, and a zero up vector.
    // None of them defines a sideways axis.
    for (const Case& c : {Case{Vector3f(0, 0, 0), Vector3f::yAxis}, Case{Vector3f(0, 3, 0), Vector3f::yAxis},
                          Case{Vector3f(1, 0, 0), Vector3f::zero}})
    {
        // On failure the quaternion version must leave its output untouched, but the matrix
        // version writes identity. Callers can't treat the two alike, and the starting values here
        // differ from identity so that the distinction shows.
        q = sentinel;
        EXPECT_FALSE(LookRotationToQuaternion(c.dir, c.up, q));
        EXPECT_EQ(q, sentinel);
        Matrix3x3f m;
        m.SetScale(Vector3f(2, 2, 2));
        EXPECT_FALSE(LookRotationToMatrix(c.dir, c.up, m));
        EXPECT_TRUE(CompareApproximately(m, Matrix3x3f::identity(), 0.0f));
    }
}

TEST(NormalizeRobust, HandlesTinyHugeAndZeroVectors)
{
    struct Case
    {
        Vector3f in, expected;
        float inverseLength;
    };
    // Vectors too short to normalise yield (0, 1, 0) with inverse length 0, and that includes a
    // length of about 1.4e-5, not just exact zero. In the huge case 3e30 squared would overflow a
    // float, yet the length of 5e30 must still give 2e-31.
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 0.0f},
        {{1e-6f, 3, 4}, {0, 0.6f, 0.8f}, 0.2f},
        {{-8, 0, 6}, {-0.8f, 0, 0.6f}, 0.1f},
        {{3e30f, 0, -4e30f}, {0.6f, 0, -0.8f}, 2e-31f},
        {{2, 2, 1}, {2.0f / 3, 2.0f / 3, 1.0f / 3}, 1.0f / 3},
        {{1e-5f, -1e-5f, 0}, {0, 1, 0}, 0.0f},
    };
    for (const Case& c : cases)
    {
        // Starts at -1, which no case expects, so an inverse length of 0 must have been written by
        // the call.
        float inv = -1.0f;
        const Vector3f v = NormalizeRobustWithInverseLength(c.in, inv);
        EXPECT_TRUE(CompareApproximately(v, c.expected, 1e-6f)) << v.x << " " << v.y << " " << v.z;
        EXPECT_FLOAT_EQ(inv, c.inverseLength);
    }
}
