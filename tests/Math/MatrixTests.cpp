/*
 * Checks matrix setters, products, determinants, inverses, projections and batch transforms
 * against an independent answer: a sum in double, a second route through the API, or constants
 * worked out by hand. Two generators feed the random tests: one fills all sixteen entries, the
 * other builds affine matrices from translation, rotation and scale, for code that relies on a
 * last row of 0, 0, 0, 1. Tests using random input seed their own generator with a constant, so
 * they don't depend on draws made elsewhere. Inverses are judged by multiplying back and measuring
 * the distance from identity, while rejected inputs must leave an all-zero output.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "tests/Math/DoubleReference.h"

#include <gtest/gtest.h>

namespace
{
// The last row is random too, so the result is generally not affine and may be close to singular.
// Tests that invert it have to filter on the determinant first.
Matrix4x4f RandomTestMatrix(Random& rnd)
{
    Matrix4x4f m;
    for (float& v : m.m_Data)
        v = rnd.Range(-2.0f, 2.0f);
    return m;
}

// Keeps the scale away from zero so the matrix stays invertible. Flipping y on some draws makes
// the determinant negative, so mirrored transforms are covered as well.
Matrix4x4f RandomTRS(Random& rnd)
{
    Vector3f s = rnd.Vector(0.2f, 3.0f);
    if (rnd.Int(0, 1))
        s.y = -s.y;
    Matrix4x4f m;
    m.SetTRS(rnd.Vector(-50, 50), rnd.UnitQuaternion(), s);
    return m;
}

// Product in double precision, for checking inverses.
double MaxDeviationFromIdentity(const Matrix4x4f& a, const Matrix4x4f& b)
{
    double d = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Casting one factor is enough to carry out the product and the sum in double, so the
            // error measured belongs to the matrices and not to this check.
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += double(a.Get(r, k)) * b.Get(k, c);
            d = std::max(d, std::fabs(s - (r == c ? 1.0 : 0.0)));
        }
    return d;
}

// The comparison is exact, with no tolerance: a tiny leftover value fails, while negative zero
// still counts as zero.
bool IsZero(const Matrix4x4f& m)
{
    for (float v : m.m_Data)
        if (v != 0.0f)
            return false;
    return true;
}
}

TEST(Matrix4x4, LayoutIsColumnMajorWithTranslationAt12)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    // Comparing addresses shows that Get returns a reference into m_Data. Row 1, column 3 is
    // element 3 * 4 + 1 = 13.
    EXPECT_EQ(&m.Get(1, 3), &m.m_Data[13]);
    EXPECT_TRUE(CompareApproximately(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(2, 3, 4)));
}

TEST(Matrix4x4, CompositionSettersMatchProducts)
{
    Random rnd(21);
    for (int i = 0; i < 100; ++i)
    {
        const Vector3f p = rnd.Vector(-10, 10), s = rnd.Vector(-3, 3), v = rnd.Vector(-5, 5);
        const Quaternionf q = rnd.UnitQuaternion();
        Matrix4x4f t, r, sc, trs;
        t.SetTranslate(p);
        QuaternionToMatrix(q, r);
        sc.SetScale(s);
        trs.SetTRS(p, q, s);
        // With column vectors the rightmost factor acts first: scale, then rotate, then translate.
        EXPECT_TRUE(CompareApproximately(trs, t * r * sc, 1e-5f));

        // Translate and Scale multiply on the right.
        Matrix4x4f m = RandomTestMatrix(rnd), expected = m, tv;
        tv.SetTranslate(v);
        expected *= tv;
        // Translate modifies the matrix it is called on, so it runs on a temporary copy and m is
        // still unchanged for the Scale check below.
        EXPECT_TRUE(CompareApproximately(Matrix4x4f(m).Translate(v), expected, 1e-4f));
        Matrix4x4f sv;
        sv.SetScale(v);
        EXPECT_TRUE(CompareApproximately(Matrix4x4f(m).Scale(v), m * sv, 1e-5f));

        // SetTRInverse undoes SetTR.
        Matrix4x4f tr, inv;
        tr.SetTR(p, q);
        inv.SetTRInverse(p, q);
        EXPECT_LT(MaxDeviationFromIdentity(inv, tr), 1e-5);
    }
}

TEST(Matrix4x4, AxesSetters)
{
    const Vector3f a(1, 2, 3), b(4, 5, 6), c(7, 8, 9), p(10, 11, 12);
    Matrix4x4f m;
    m.SetAxesAsRows(a, b, c);
    EXPECT_EQ(m.GetRow(1), Vector4f(4, 5, 6, 0));
    EXPECT_EQ(m.GetRow(3), Vector4f(0, 0, 0, 1));
    // Reuses the matrix that held the axes as rows, so stale entries would show: column 2 was (3,
    // 6, 9, 0) and must now be (7, 8, 9, 0).
    m.SetPositionAndAxes(p, a, b, c);
    EXPECT_EQ(m.GetColumn(2), Vector4f(7, 8, 9, 0));
    EXPECT_EQ(m.GetColumn(3), Vector4f(10, 11, 12, 1));
    Matrix4x4f n;
    n.SetAxesAsColumns(a, b, c);
    EXPECT_EQ(n.GetColumn(1), Vector4f(4, 5, 6, 0));
    EXPECT_EQ(n.GetColumn(3), Vector4f(0, 0, 0, 1));
}

TEST(Matrix4x4, ProductAliasesAndTranspose)
{
    Random rnd(22);
    const Matrix4x4f a = RandomTestMatrix(rnd), b = RandomTestMatrix(rnd);
    Matrix4x4f expected;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += double(a.Get(r, k)) * b.Get(k, c);
            expected.Get(r, c) = float(s);
        }
    Matrix4x4f m = a;
    m *= b;
    EXPECT_TRUE(CompareApproximately(m, expected, 1e-5f));
    // m holds the product by now, so b is loaded again. The output then aliases the right operand,
    // which works only if the kernel reads the values it needs before overwriting them.
    m = b;
    MultiplyMatrices4x4(&a, &m, &m);
    EXPECT_TRUE(CompareApproximately(m, expected, 1e-5f));

    Matrix4x4f t = a;
    t.Transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t.Get(r, c), a.Get(c, r));
}

TEST(Matrix4x4, DeterminantMatchesDoubleExpansion)
{
    Random rnd(23);
    for (int i = 0; i < 100; ++i)
    {
        const Matrix4x4f m = RandomTestMatrix(rnd);
        // Laplace expansion by permutations, in double.
        double det = 0;
        // Must start in ascending order, because next_permutation returns false after the last
        // ordering. Starting sorted is what makes the loop visit all 24 permutations.
        int p[4] = {0, 1, 2, 3};
        do
        {
            // The parity of the out-of-order pairs gives the sign of the term: {1, 0, 2, 3} has
            // one such pair, so its product is subtracted.
            int inversions = 0;
            for (int x = 0; x < 4; ++x)
                for (int y = x + 1; y < 4; ++y)
                    inversions += p[x] > p[y];
            double prod = inversions % 2 ? -1.0 : 1.0;
            for (int r = 0; r < 4; ++r)
                prod *= m.Get(r, p[r]);
            det += prod;
        } while (std::next_permutation(p, p + 4));
        // The tolerance is absolute up to a determinant of 1 and relative above it: a determinant
        // of 20 allows an error of 2e-4.
        EXPECT_NEAR(m.GetDeterminant(), det, 1e-5 * std::max(1.0, std::fabs(det)));
    }
}

TEST(Matrix4x4, ClassifyScale)
{
    struct Case
    {
        Vector3f scale;
        int expected;
    };
    // The expected codes are 0 for unit scale, 1 for uniform and 2 for anything else. A mirrored
    // axis still counts as unit scale, three zeros give 2 although they are equal, and the last
    // case is off by at most about 5e-6, inside the 0.00001 passed below.
    const Case cases[] = {
        {{1, 1, 1}, 0}, {{2, 2, 2}, 1}, {{1, 2, 1}, 2}, {{-1, 1, 1}, 0}, {{0, 0, 0}, 2}, {{1.000001f, 1, 0.999995f}, 0},
    };
    const Quaternionf q = AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 0.7f);
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(5, 6, 7), q, c.scale);
        EXPECT_EQ(m.ClassifyScale(0.00001f), c.expected) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST(InvertMatrix4x4Full, InvertsRandomMatricesInPlace)
{
    Random rnd(24);
    for (int i = 0; i < 500; ++i)
    {
        const Matrix4x4f m = RandomTestMatrix(rnd);
        // Rounding error in an inverse grows as the determinant shrinks, so nearly singular draws
        // are skipped to keep the fixed 1e-4 bound meaningful.
        if (std::fabs(m.GetDeterminant()) < 0.05f)
            continue;
        Matrix4x4f inv = m;
        // Input and output are the same object, so the inverse must not depend on entries it has
        // already overwritten. m keeps the original for the check.
        ASSERT_TRUE(InvertMatrix4x4Full(inv, inv));
        EXPECT_LT(MaxDeviationFromIdentity(m, inv), 1e-4);
    }
}

TEST(InvertMatrix4x4Full, SingularGivesFalseAndZeros)
{
    Random rnd(25);
    Matrix4x4f m = RandomTestMatrix(rnd);
    // Each term of the determinant takes one factor from column 2, so zeroing that column makes
    // the matrix exactly singular.
    for (int r = 0; r < 4; ++r)
        m.Get(r, 2) = 0.0f;
    // Starts as identity so that the zeros checked below must have been written by the failing
    // call.
    Matrix4x4f out = Matrix4x4f::identity();
    EXPECT_FALSE(InvertMatrix4x4Full(m, out));
    EXPECT_TRUE(IsZero(out));

    Matrix3x3f flat;
    flat.SetScale(Vector3f(1, 0, 2));
    EXPECT_FALSE(flat.Invert());
    EXPECT_TRUE(CompareApproximately(flat, Matrix3x3f(), 0.0f));
}

TEST(InvertMatrix4x4General3D, InvertsAffineAndRejectsSingular)
{
    Random rnd(26);
    for (int i = 0; i < 500; ++i)
    {
        const Matrix4x4f m = RandomTRS(rnd);
        Matrix4x4f inv = m;
        ASSERT_TRUE(InvertMatrix4x4General3D(inv, inv));
        EXPECT_LT(MaxDeviationFromIdentity(m, inv), 1e-4);
        EXPECT_EQ(inv.GetRow(3), Vector4f(0, 0, 0, 1));
    }
    Matrix4x4f tiny;
    tiny.SetScale(Vector3f(1e-5f, 1e-5f, 1e-3f));  // det = 1e-13, det^2 below 1e-25
    tiny.SetPosition(Vector3f(1, 2, 3));
    Matrix4x4f out = Matrix4x4f::identity();
    // This matrix does have a mathematical inverse. The function rejects it for the size of its
    // determinant, so false does not imply exact singularity.
    EXPECT_FALSE(InvertMatrix4x4General3D(tiny, out));
    EXPECT_TRUE(IsZero(out));
}

TEST(Matrix3x3, InvertTransposeGivesTheNormalMatrix)
{
    Random rnd(27);
    const Matrix4x4f m = RandomTRS(rnd);
    // If n is the inverse transpose of the upper 3x3 part M, then Dot(M * t, n * nrm) equals
    // Dot(t, nrm). That is zero here because nrm is a cross product with t.
    Matrix3x3f n(m);
    ASSERT_TRUE(n.InvertTranspose());
    // Normals stay perpendicular to transformed tangents.
    const Vector3f t = rnd.Vector(-1, 1), nrm = Cross(t, rnd.Vector(-1, 1));
    EXPECT_NEAR(Dot(m.MultiplyVector3(t), n.MultiplyVector3(nrm)), 0.0f, 1e-4f);
}

TEST(Matrix3x3, SetFromToRotation)
{
    Matrix3x3f m;
    m.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    Matrix3x3f expected;
    // A half turn about y negates x and z. Opposite vectors alone don't fix the axis, so this pins
    // down the one chosen.
    expected.SetScale(Vector3f(-1, 1, -1));
    EXPECT_TRUE(CompareApproximately(m, expected, 1e-6f));

    // Opposite vectors along x fall back to the y axis for the half-turn axis.
    m.SetFromToRotation(Vector3f(0, 0, 1), Vector3f(0, 0, -1));
    EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(Vector3f(0, 0, 1)), Vector3f(0, 0, -1), 1e-6f));

    m.SetFromToRotation(Vector3f(0, 1, 0), Vector3f(0, 1, 0));
    EXPECT_TRUE(CompareApproximately(m, Matrix3x3f::identity(), 0.0f));

    Random rnd(28);
    for (int i = 0; i < 500; ++i)
    {
        const Vector3f from = Normalize(rnd.Vector(-1, 1)), to = Normalize(rnd.Vector(-1, 1));
        FromToRotation(m, from, to);
        EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(from), to, 1e-5f));
        // A reflection could also carry one unit vector onto the other; a determinant of +1 rules
        // that out.
        EXPECT_NEAR(m.GetDeterminant(), 1.0f, 1e-5f);
    }
}

TEST(Matrix4x4, Projections)
{
    Matrix4x4f p;
    // A 90 degree field of view gives 1 / tan(45) = 1 for y, and the aspect of 2 halves it for x.
    // Depth uses -(101 + 1) / 100 and -2 * 101 * 1 / 100.
    p.SetPerspective(90.0f, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(p.Get(0, 0), 0.5f, 1e-6f);
    EXPECT_NEAR(p.Get(1, 1), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p.Get(2, 2), -102.0f / 100.0f);
    EXPECT_FLOAT_EQ(p.Get(2, 3), -202.0f / 100.0f);
    EXPECT_EQ(p.Get(3, 2), -1.0f);
    EXPECT_EQ(p.Get(3, 3), 0.0f);
    Vector3f clip;
    // The view looks down -z and w becomes -z. At the near plane depth is 1.02 - 2.02 = -1 over w
    // = 1; at the far plane it is 103.02 - 2.02 = 101 over w = 101, giving 1.
    ASSERT_TRUE(p.PerspectiveMultiplyPoint3(Vector3f(0, 0, -1), clip));
    EXPECT_NEAR(clip.z, -1.0f, 1e-6f);
    ASSERT_TRUE(p.PerspectiveMultiplyPoint3(Vector3f(0, 0, -101), clip));
    EXPECT_NEAR(clip.z, 1.0f, 1e-5f);

    // Third argument is the top edge, fourth the bottom.
    Matrix4x4f f;
    // The width is 3 - (-1) = 4, so the x scale is 2 * 1 / 4 and the off-centre term is (3 - 1) /
    // 4. Swapping top and bottom would turn the y scale into -0.5.
    f.SetFrustum(-1, 3, 2, -2, 1, 10);
    EXPECT_FLOAT_EQ(f.Get(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(f.Get(0, 2), 0.5f);
    EXPECT_FLOAT_EQ(f.Get(1, 1), 0.5f);
    EXPECT_FLOAT_EQ(f.Get(1, 2), 0.0f);
    EXPECT_FLOAT_EQ(f.Get(2, 2), -11.0f / 9.0f);
    EXPECT_FLOAT_EQ(f.Get(2, 3), -20.0f / 9.0f);

    Matrix4x4f o;
    o.SetOrtho(-2, 6, -1, 3, 0.5f, 10.5f);
    // Two opposite corners of the box fix the scale and offset on all three axes. w stays 1, so no
    // perspective divide is needed.
    EXPECT_TRUE(CompareApproximately(o.MultiplyPoint3(Vector3f(-2, -1, -0.5f)), Vector3f(-1, -1, -1), 1e-6f));
    EXPECT_TRUE(CompareApproximately(o.MultiplyPoint3(Vector3f(6, 3, -10.5f)), Vector3f(1, 1, 1), 1e-6f));
    EXPECT_EQ(o.Get(3, 3), 1.0f);
}

TEST(Matrix4x4, AffineProductAndBatchTransforms)
{
    Random rnd(29);
    const Matrix4x4f a = RandomTRS(rnd), b = RandomTRS(rnd);
    Matrix4x4f m = a;
    // The output aliases the left operand here. Both inputs are affine, which the 3x4 product
    // relies on because it takes the last row as given.
    MultiplyMatrices3x4(m, b, m);
    EXPECT_TRUE(CompareApproximately(m, a * b, 1e-3f));
    EXPECT_EQ(m.GetRow(3), Vector4f(0, 0, 0, 1));

    // Interleaved 5-float records: only the first three floats change.
    float records[3][5] = {{1, 2, 3, 90, 91}, {4, 5, 6, 92, 93}, {7, 8, 9, 94, 95}};
    float out[3][4] = {};
    // Strides are in bytes: 20 for the input records and 16 for the output, whose fourth float
    // must remain zero.
    TransformPoints3x4(a, reinterpret_cast<Vector3f*>(records[0]), sizeof(records[0]),
                       reinterpret_cast<Vector3f*>(out[0]), sizeof(out[0]), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(CompareApproximately(Vector3f(out[i]), a.MultiplyPoint3(Vector3f(records[i])), 1e-4f));
        EXPECT_EQ(out[i][3], 0.0f);
    }
    // Runs in place, so the source points are gone afterwards and the check has to spell out (7,
    // 8, 9). This variant applies no translation.
    TransformPoints3x3(a, reinterpret_cast<Vector3f*>(records[0]), sizeof(records[0]),
                       reinterpret_cast<Vector3f*>(records[0]), sizeof(records[0]), 3);
    EXPECT_TRUE(CompareApproximately(Vector3f(records[2]), a.MultiplyVector3(Vector3f(7, 8, 9)), 1e-4f));
    EXPECT_EQ(records[2][3], 94.0f);

    Vector3f packed[2] = {{1, 0, 0}, {0, 1, 0}}, packedOut[2];
    TransformPoints3x3Packed(a, packed, packedOut, 2);
    EXPECT_EQ(packedOut[1], a.GetAxisY());
}
