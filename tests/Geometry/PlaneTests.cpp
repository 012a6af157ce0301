/*
 * Covers culling against plane sets, ray and segment hits, and the corners and bounding spheres of
 * view frusta. The unit cube's planes serve as a set simple enough to check by hand, while the
 * planes packed in blocks of four are compared with plain plane-by-plane results on random input.
 * Several tests also fix what happens to output arguments when there is no hit.
 */
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Inside the box [-1, 1] on every axis.
void UnitCubePlanes(Plane planes[6])
{
    ExtractProjectionPlanes(Matrix4x4f::identity(), planes);
}
}

TEST(Planes, ExtractProjectionPlanesOfIdentityGivesTheUnitCube)
{
    Plane p[6];
    UnitCubePlanes(p);
    // The normals point inwards, so a point is inside a plane when its dot product with the normal
    // plus the distance is not negative. Plane 1 is the limit x <= 1, which the mask checks in the
    // next test rely on.
    const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(CompareApproximately(p[i].normal, normals[i])) << i;
        EXPECT_FLOAT_EQ(p[i].distance, 1.0f) << i;
    }
}

TEST(Planes, BoxAgainstPlaneSets)
{
    Plane p[6];
    UnitCubePlanes(p);
    struct Case
    {
        AABB box;
        bool expected;
    };
    // Touching counts as visible: with extent 0.5, a center at 1.5 puts the near side exactly on x
    // = 1, while 1.6 puts it at 1.1, outside.
    const Case cases[] = {
        {AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},
        {AABB(Vector3f(1.4f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},   // straddles
        {AABB(Vector3f(1.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},   // touches
        {AABB(Vector3f(1.6f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), false},
        {AABB(Vector3f(0, 0, -3), Vector3f(1, 1, 1)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectAABBPlaneBounds(c.box, p, 6), c.expected) << c.box.m_Center.x << " " << c.box.m_Center.z;

    const AABB right(Vector3f(3, 0, 0), Vector3f(1, 1, 1));  // outside plane 1 only
    // With no planes to test, nothing can reject the box.
    EXPECT_TRUE(IntersectAABBPlaneBounds(right, p, 0));
    EXPECT_TRUE(IntersectAABBPlaneBoundsMasked(right, p, 0));
    // Each mask bit enables the plane of that index. 0x3D has every one of the six bits except bit
    // 1, so the only plane that would reject this box is skipped.
    EXPECT_TRUE(IntersectAABBPlaneBoundsMasked(right, p, 0x3D));
    EXPECT_FALSE(IntersectAABBPlaneBoundsMasked(right, p, 0x02));
    EXPECT_FALSE(IntersectAABBPlaneBoundsMasked(right, p, 0x3F));
}

TEST(Planes, OptimizedBlocksMatchThePlaneByPlaneTests)
{
    Plane p[6];
    // Every component is different enough to tell the plane and the field apart, so a swapped lane
    // or row is visible.
    for (int i = 0; i < 6; ++i)
        p[i] = Plane(float(i), float(i + 10), float(i + 20), float(i + 30));
    Vector4f blocks[8];
    // Each block holds four planes as four vectors: the x, y and z of the normals, then the
    // distances. Six planes need two blocks, hence 8 vectors.
    ASSERT_EQ(PrepareOptimizedPlanes(p, 6, blocks), 8);
    EXPECT_EQ(blocks[0], Vector4f(0, 1, 2, 3));
    EXPECT_EQ(blocks[3], Vector4f(30, 31, 32, 33));
    // Repeating a real plane is harmless, since the extra lanes only repeat a test already made.
    EXPECT_EQ(blocks[4], Vector4f(4, 5, 5, 5));   // lanes 2-3 repeat plane 5
    EXPECT_EQ(blocks[7], Vector4f(34, 35, 35, 35));
    EXPECT_EQ(PrepareOptimizedPlanes(p, 0, blocks), 0);
    EXPECT_EQ(PrepareOptimizedPlanes(p, 4, blocks), 4);

    // The fixed seed makes a failing trial repeatable.
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> d(-1, 1);
    for (int trial = 0; trial < 300; ++trial)
    {
        // Runs through 1 to 9 planes, so both full and partly filled blocks occur. Nine planes
        // take three blocks, the 12 vectors that opt has room for.
        const int count = 1 + trial % 9;
        Plane planes[9];
        for (int i = 0; i < count; ++i)
            planes[i] = Plane(Normalize(Vector3f(d(rng), d(rng), d(rng))), d(rng) * 2);
        Vector4f opt[12];
        const int padded = PrepareOptimizedPlanes(planes, count, opt);
        // Abs keeps the extents from going negative.
        const AABB box(Vector3f(d(rng), d(rng), d(rng)) * 3, Abs(Vector3f(d(rng), d(rng), d(rng))));
        EXPECT_EQ(IntersectAABBOptimizedPlanes(box, opt, padded), IntersectAABBPlaneBounds(box, planes, count));
        const Sphere sphere(Vector3f(d(rng), d(rng), d(rng)) * 3, std::fabs(d(rng)));
        bool expected = true;
        // The reference result: the sphere is out as soon as its center is more than one radius
        // behind any plane.
        for (int i = 0; i < count; ++i)
            expected = expected && planes[i].GetDistanceToPoint(sphere.m_Center) >= -sphere.m_Radius;
        EXPECT_EQ(IntersectSphereOptimizedPlanes(sphere, opt, padded), expected);
    }
}

TEST(Planes, SmallestViolation)
{
    Plane p[6];
    UnitCubePlanes(p);
    EXPECT_EQ(GetSmallestPlaneViolation(Vector3f(0, 0, 0), p, 6), 0.0f);
    EXPECT_EQ(GetSmallestPlaneViolation(Vector3f(5, 0, 0), p, 0), 0.0f);
    // x = 3 is 2 beyond the limit x <= 1, and the other planes are not violated.
    EXPECT_FLOAT_EQ(GetSmallestPlaneViolation(Vector3f(3, 0, 0), p, 6), 2.0f);
    // Violating two planes: the nearer one counts.
    EXPECT_FLOAT_EQ(GetSmallestPlaneViolation(Vector3f(3, -1.5f, 0), p, 6), 0.5f);
}

TEST(Planes, RayAndSegment)
{
    const Plane ground(Vector3f(0, 1, 0), -2.0f);  // y = 2
    float t = -99;
    // t counts lengths of the direction vector, which need not be normalized: the ray drops 3
    // units at 2 per step, giving 1.5.
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 5, 0), Vector3f(0, -2, 0)), ground, t));
    EXPECT_FLOAT_EQ(t, 1.5f);
    // Behind the origin: t is stored, the result false.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 5, 0), Vector3f(0, 1, 0)), ground, t));
    EXPECT_FLOAT_EQ(t, -3.0f);
    // Reset to show that a ray parallel to the plane leaves t untouched.
    t = -99;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 5, 0), Vector3f(1, 0, 0)), ground, t));
    EXPECT_EQ(t, -99.0f);

    // A marker value: a segment lying in the plane is no hit and must not overwrite it.
    Vector3f hit(7, 7, 7);
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 2, 0), Vector3f(5, 2, 1), ground, hit));  // in the plane
    EXPECT_EQ(hit, Vector3f(7, 7, 7));
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(1, 4, 1), Vector3f(1, 2, 1), ground, hit));   // end on the plane
    EXPECT_EQ(hit, Vector3f(1, 2, 1));
    // This segment starts on the negative side, so crossing works in both directions. y = 2 is
    // halfway, which gives (0, 2, 2).
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 4, 4), ground, hit));
    EXPECT_EQ(hit, Vector3f(0, 2, 2));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 3, 0), Vector3f(0, 5, 0), ground, hit));
}

TEST(Planes, RayTriangle)
{
    const Vector3f a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    struct Case
    {
        const char* what;
        Ray ray;
        bool hit;
        // Measured in direction lengths, as for planes: from z = -2 with direction z = 2, the
        // triangle is reached at t = 1. Unused for misses.
        float t;
    };
    const Case cases[] = {
        {"through the middle", Ray(Vector3f(0.5f, 0.5f, 3), Vector3f(0, 0, -1)), true, 3},
        {"from behind (two-sided)", Ray(Vector3f(0.5f, 0.5f, -2), Vector3f(0, 0, 2)), true, 1},
        {"on edge ab (v = 0)", Ray(Vector3f(1, 0, 1), Vector3f(0, 0, -1)), true, 1},
        {"on edge ac (u = 0)", Ray(Vector3f(0, 1, 1), Vector3f(0, 0, -1)), true, 1},
        {"on edge bc (u + v = 1)", Ray(Vector3f(1, 1, 1), Vector3f(0, 0, -1)), true, 1},
        {"starting on the triangle", Ray(Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, 1)), true, 0},
        {"outside", Ray(Vector3f(1.5f, 1.5f, 1), Vector3f(0, 0, -1)), false, 0},
        {"pointing away", Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, 1)), false, 0},
        {"parallel", Ray(Vector3f(-1, 0.5f, 0), Vector3f(1, 0, 0)), false, 0},
    };
    for (const Case& k : cases)
    {
        float t = -1;
        EXPECT_EQ(IntersectRayTriangle(k.ray, a, b, c, t), k.hit) << k.what;
        // The overload without t has to give the same answer.
        EXPECT_EQ(IntersectRayTriangle(k.ray, a, b, c), k.hit) << k.what;
        if (k.hit)
        {
            EXPECT_FLOAT_EQ(t, k.t) << k.what;
        }
    }
    EXPECT_FLOAT_EQ(TriangleArea3D(a, b, c), 2.0f);
}

TEST(Frustum, CornersPortionsAndPyramid)
{
    Vector3f c[8];
    CalculateFrustumCorners(Matrix4x4f::identity(), c);
    const Vector3f expected[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], expected[i]);

    Matrix4x4f noW = Matrix4x4f::identity();
    // Every corner now gets w = 0, which leaves nothing to divide by; the function is expected to
    // return zero vectors.
    noW.m_Data[15] = 0.0f;
    CalculateFrustumCorners(noW, c);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], Vector3f::zero);

    // A perspective camera's corners sit on its near and far planes.
    Matrix4x4f proj, inv;
    proj.SetPerspective(60, 1.5f, 0.5f, 20);
    ASSERT_TRUE(InvertMatrix4x4Full(proj, inv));
    CalculateFrustumCorners(inv, c);
    // Corners 0 to 3 are the near face and 4 to 7 the far one. The camera looks along negative z,
    // and the far face gets a wider tolerance for rounding.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(c[i].z, -0.5f, 1e-4f);
        EXPECT_NEAR(c[i + 4].z, -20.0f, 1e-2f);
    }

    Vector3f portion[8];
    // The fractions run from the near to the far corner: -1 + 0.25 * 2 is -0.5, and -1 + 0.5 * 2
    // is 0.
    GetFrustumPortion(expected, 0.25f, 0.5f, portion);
    EXPECT_EQ(portion[0], Vector3f(-1, -1, -0.5f));
    EXPECT_EQ(portion[6], Vector3f(1, 1, 0));

    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    Vector3f pyramid[5];
    // The tip sits at the matrix's translation. The base is 4 further along z, at 7, and reaches 2
    // to each side, so x runs from -1 to 3.
    CalculatePyramidCorners(m, 4, 2, pyramid);
    EXPECT_EQ(pyramid[0], Vector3f(1, 2, 3));
    EXPECT_EQ(pyramid[1], Vector3f(-1, 0, 7));
    EXPECT_EQ(pyramid[2], Vector3f(3, 0, 7));
    EXPECT_EQ(pyramid[3], Vector3f(3, 4, 7));
    EXPECT_EQ(pyramid[4], Vector3f(-1, 4, 7));
}

TEST(Frustum, BoundingSpheres)
{
    const Vector3f center(1, -2, 3);
    // All four points are 5 from the center, the last two by the 3-4-5 triangle. They do not share
    // a plane, so only one sphere passes through them.
    const Vector3f points[4] = {center + Vector3f(5, 0, 0), center + Vector3f(0, -5, 0), center + Vector3f(0, 3, 4),
                                center + Vector3f(-3, 0, -4)};
    Vector3f c;
    float r;
    CalculateCircumsphere(points, c, r);
    EXPECT_TRUE(CompareApproximately(c, center, 1e-4f));
    EXPECT_NEAR(r, 5.0f, 1e-4f);

    // Slices of a perspective frustum, thin and thick: the sphere holds all
    // eight corners.
    Matrix4x4f proj, inv;
    proj.SetPerspective(70, 1.8f, 0.3f, 100);
    ASSERT_TRUE(InvertMatrix4x4Full(proj, inv));
    Vector3f corners[8], slice[8];
    CalculateFrustumCorners(inv, corners);
    for (auto range : {std::pair{0.0f, 0.01f}, std::pair{0.0f, 1.0f}, std::pair{0.2f, 0.3f}, std::pair{0.5f, 0.51f}})
    {
        GetFrustumPortion(corners, range.first, range.second, slice);
        // Only containment is checked, with a small slack for rounding; a sphere larger than
        // necessary would also pass.
        CalculateFrustumSliceBoundingSphere(slice, c, r);
        for (const Vector3f& p : slice)
            EXPECT_LE(Magnitude(p - c), r * 1.0001f + 1e-4f) << range.first << "-" << range.second;
    }
}
