/*
 * Pins down how boxes behave when listed by corner, transformed, intersected and measured against
 * points and spheres. Most expected values are worked out by hand, while the box transforms are
 * compared with a version that goes through the corners. Cases sit on or just either side of
 * contact, because the functions differ in whether touching counts.
 */
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// The tilted rotation axis mixes all three coordinates, so a mistake in any one axis shows up in
// the results.
Matrix4x4f SomeTRS(float angle, const Vector3f& scale)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(3, -2, 7), AxisAngleToQuaternion(Normalize(Vector3f(1, 2, -1)), angle), scale);
    return m;
}
}

TEST(Bounds, CornerOrders)
{
    Vector3f c[8];
    // AABB takes a center and an extent, so x runs over 10 - 1 to 10 + 1. In the index, bit 0
    // picks the x side, bit 1 the y side and bit 2 the z side: corner 5 is (11, 18, 33).
    GetAABBCorners(AABB(Vector3f(10, 20, 30), Vector3f(1, 2, 3)), c);
    const Vector3f expected[8] = {{9, 18, 27}, {11, 18, 27}, {9, 22, 27}, {11, 22, 27},
                                  {9, 18, 33}, {11, 18, 33}, {9, 22, 33}, {11, 22, 33}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], expected[i]) << i;

    // This order walks around each z face instead, so corners 2 and 3 are swapped compared with
    // the order above. Code that indexes corners cannot exchange the two functions.
    GetMinMaxAABBCorners(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)), c);
    const Vector3f expectedMinMax[8] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0},
                                        {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], expectedMinMax[i]) << i;
}

TEST(Bounds, TransformsAgreeWithTheCornerBounds)
{
    const AABB box(Vector3f(1, -2, 0.5f), Vector3f(0.5f, 3, 2));
    for (float angle : {0.0f, 0.4f, 2.0f})
    {
        // The negative y scale mirrors the box, yet the transformed extents must still come out
        // positive.
        const Matrix4x4f m = SomeTRS(angle, Vector3f(2, -1, 0.5f));
        const AABB a = TransformAABB(box, m);
        const AABB b = TransformAABBByCorners(box, m);
        EXPECT_TRUE(CompareApproximately(a.m_Center, b.m_Center, 1e-5f));
        EXPECT_TRUE(CompareApproximately(a.m_Extent, b.m_Extent, 1e-5f));
        const MinMaxAABB c = TransformAABBCorners(MinMaxAABB(box), m);
        EXPECT_TRUE(CompareApproximately(c.m_Min, b.GetMin(), 1e-5f));
        EXPECT_TRUE(CompareApproximately(c.m_Max, b.GetMax(), 1e-5f));
    }
}

TEST(Bounds, TouchingSemantics)
{
    struct Case
    {
        AABB a, b;
        bool touching, strict;
    };
    // Boxes meet on an axis when their centers are no further apart than the sum of their extents,
    // here 2. Distance 2 is contact only, 1.5 overlaps and 2.01 misses.
    const Case cases[] = {
        // Faces touching at x = 1.
        {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(2, 0.5f, 0), Vector3f(1, 1, 1)), true, false},
        {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), true, true},
        {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 2.01f), Vector3f(1, 1, 1)), false, false},
        // Edges touching on two axes at once.
        {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(2, 2, 0), Vector3f(1, 1, 1)), true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(c.a, c.b), c.touching);
        EXPECT_EQ(IntersectAABBAABBStrict(c.a, c.b), c.strict);
        EXPECT_EQ(IntersectMinMaxAABB(MinMaxAABB(c.a), MinMaxAABB(c.b)), c.touching);
    }
}

TEST(Bounds, IntersectionContainmentAndDistance)
{
    // Starts with values unlike the result, so a box that was never written would be noticed.
    MinMaxAABB out(Vector3f(-9, -9, -9), Vector3f(9, 9, 9));
    ASSERT_TRUE(IntersectionMinMaxAABB(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)),
                                       MinMaxAABB(Vector3f(1, -1, 2), Vector3f(3, 1, 5)), out));
    // The larger minimum and the smaller maximum are taken per axis. On z both are 2, so a box of
    // zero thickness still counts as an intersection.
    EXPECT_EQ(out.m_Min, Vector3f(1, 0, 2));
    EXPECT_EQ(out.m_Max, Vector3f(2, 1, 2));
    // A failed intersection must leave the output box as it was.
    const MinMaxAABB before = out;
    EXPECT_FALSE(IntersectionMinMaxAABB(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                                        MinMaxAABB(Vector3f(2, 0, 0), Vector3f(3, 1, 1)), out));
    EXPECT_EQ(out.m_Min, before.m_Min);
    EXPECT_EQ(out.m_Max, before.m_Max);

    const AABB outer(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    EXPECT_TRUE(IsContainedInAABB(AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), outer));  // sharing faces
    EXPECT_FALSE(IsContainedInAABB(AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), outer));

    EXPECT_EQ(CalculateSqrDistance(Vector3f(0.5f, -1, 1), outer), 0.0f);
    // The point is 1 beyond the face x = 2 and 2 beyond y = -2, which gives 1 + 4; z is inside and
    // adds nothing.
    EXPECT_FLOAT_EQ(CalculateSqrDistance(Vector3f(3, -4, 0), outer), 1 + 4);
}

TEST(Bounds, SphereTouchingFromOutsideDoesNotIntersect)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The nearest face is x = 1, exactly one radius away. Contact does not count here, unlike in
    // IntersectAABBAABB.
    EXPECT_FALSE(IntersectAABBSphere(box, Sphere(Vector3f(3, 0, 0), 2.0f)));
    EXPECT_TRUE(IntersectAABBSphere(box, Sphere(Vector3f(3, 0, 0), 2.001f)));
    EXPECT_TRUE(IntersectAABBSphere(box, Sphere(Vector3f(0.2f, 0, 0), 0.01f)));
    // Near a corner the distance is diagonal: (1, 1, 0) away from (2, 2, 0).
    EXPECT_FALSE(IntersectAABBSphere(box, Sphere(Vector3f(2, 2, 0), 1.4f)));
    // The diagonal distance is about 1.414, between the two radii tried.
    EXPECT_TRUE(IntersectAABBSphere(box, Sphere(Vector3f(2, 2, 0), 1.42f)));
}

TEST(Bounds, TransformedBoxAgainstSphere)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        const char* what;
        Matrix4x4f m;
        // The cases pass 0 with the identity, 1 with uniform scale and 2 with stretched or sheared
        // matrices.
        int type;
        Sphere sphere;
        bool expected;
    };
    Matrix4x4f uniform;
    // The box doubles in size around x = 10, so its face is at x = 12 and a sphere at x = 13 is 1
    // away.
    uniform.SetTRS(Vector3f(10, 0, 0), AxisAngleToQuaternion(Vector3f::zAxis, kHalfPI), Vector3f(2, 2, 2));
    // Non-uniform: scale (2, 1, 1) turned 90 degrees about z: world extents (1, 2, 1).
    Matrix4x4f stretched;
    stretched.SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f::zAxis, kHalfPI), Vector3f(2, 1, 1));
    // Sheared: columns (1, 0, 0), (1, 1, 0), (0, 0, 1).
    Matrix4x4f sheared = Matrix4x4f::identity();
    // Adds y to x, so the top face y = 1 spans x from 0 to 2. The sphere centers at (0.5, 1.5, 0)
    // are therefore 0.5 above it.
    sheared.Get(0, 1) = 1.0f;
    const Case cases[] = {
        {"identity inside", Matrix4x4f::identity(), 0, Sphere(Vector3f(1.5f, 0, 0), 0.6f), true},
        {"identity outside", Matrix4x4f::identity(), 0, Sphere(Vector3f(1.5f, 0, 0), 0.4f), false},
        {"uniform near face", uniform, 1, Sphere(Vector3f(13, 0, 0), 1.1f), true},
        {"uniform beyond face", uniform, 1, Sphere(Vector3f(13, 0, 0), 0.9f), false},
        {"stretched near face", stretched, 2, Sphere(Vector3f(0, 2.5f, 0), 0.6f), true},
        {"stretched beyond face", stretched, 2, Sphere(Vector3f(0, 2.5f, 0), 0.4f), false},
        {"stretched near corner", stretched, 2, Sphere(Vector3f(1.5f, 2.5f, 0), 0.75f), true},
        {"stretched beyond corner", stretched, 2, Sphere(Vector3f(1.5f, 2.5f, 0), 0.65f), false},
        {"sheared above top", sheared, 2, Sphere(Vector3f(0.5f, 1.5f, 0), 0.6f), true},
        {"sheared beyond top", sheared, 2, Sphere(Vector3f(0.5f, 1.5f, 0), 0.4f), false},
    };
    // The stretched box reaches x = 1 and y = 2, so a sphere at (1.5, 2.5, 0) is about 0.707 from
    // its edge, between radii 0.65 and 0.75.
    for (const Case& c : cases)
        EXPECT_EQ(IntersectTransformedAABBSphere(unit, c.m, c.type, c.sphere), c.expected) << c.what;
}
