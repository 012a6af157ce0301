#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/PolygonClipping.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const Plane kRightOfOne(Vector3f(1, 0, 0), -1.0f);  // inside where x >= 1

bool InsideBox(const Vector3f& p, const MinMaxAABB& box, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (p[i] < box.m_Min[i] - tolerance || p[i] > box.m_Max[i] + tolerance)
            return false;
    return true;
}

// Corners of an axis-aligned box as a frustum (near face z = min, far z = max).
void BoxAsFrustum(const Vector3f& lo, const Vector3f& hi, Vector3f c[8])
{
    const Vector3f face[4] = {{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}};
    for (int i = 0; i < 4; ++i)
    {
        c[i] = Vector3f(face[i].x, face[i].y, lo.z);
        c[i + 4] = Vector3f(face[i].x, face[i].y, hi.z);
    }
}
}

TEST(ClipPolygon, SquareCrossingThePlane)
{
    const Vector3f square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    Vector3f out[8], added[255];
    uint8_t outCount = 99, addedCount = 1;
    added[0] = Vector3f(9, 9, 9);
    ASSERT_TRUE(ClipPolygonAgainstPlane(4, square, kRightOfOne, outCount, out, added, addedCount));
    // Edge 0->1 enters: crossing, then vertex 1; 1->2 inside: vertex 2;
    // 2->3 leaves: crossing; 3->0 outside: nothing.
    const Vector3f expected[4] = {{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}};
    ASSERT_EQ(outCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    ASSERT_EQ(addedCount, 3);  // appended after what the list held
    EXPECT_EQ(added[0], Vector3f(9, 9, 9));
    EXPECT_EQ(added[1], Vector3f(1, 0, 0));
    EXPECT_EQ(added[2], Vector3f(1, 2, 0));
}

TEST(ClipPolygon, WholeInsideOutsideAndDegenerate)
{
    const Vector3f tri[3] = {{3, 0, 0}, {4, 0, 0}, {3, 1, 0}};
    Vector3f out[6], added[255];
    uint8_t outCount = 0, addedCount = 0;
    ASSERT_TRUE(ClipPolygonAgainstPlane(3, tri, kRightOfOne, outCount, out, added, addedCount));
    ASSERT_EQ(outCount, 3);
    EXPECT_EQ(out[0], tri[1]);  // each edge emits its second vertex
    EXPECT_EQ(out[2], tri[0]);
    EXPECT_EQ(addedCount, 0);

    const Vector3f left[3] = {{-3, 0, 0}, {-4, 0, 0}, {-3, 1, 0}};
    EXPECT_FALSE(ClipPolygonAgainstPlane(3, left, kRightOfOne, outCount, out, added, addedCount));
    EXPECT_EQ(outCount, 0);

    outCount = 7;
    EXPECT_FALSE(ClipPolygonAgainstPlane(2, tri, kRightOfOne, outCount, out, added, addedCount));
    EXPECT_EQ(outCount, 0);
}

TEST(ClipPolygon, ScreenBoundsOfClippedPolygons)
{
    // Orthographic projection of [-10, 10]^2: screen = world / 10.
    Matrix4x4f proj;
    proj.SetOrtho(-10, 10, -10, 10, -100, 100);
    const Vector3f verts[7] = {
        {0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0},  // square, half cut away by x >= 2
        {-50, -1, 0}, {30, -1, 0}, {30, 2, 0},        // triangle reaching off screen
    };
    const uint8_t counts[2] = {4, 3};
    MinMaxAABB bounds(Vector3f(0.9f, 0.9f, 0.3f), Vector3f(0.9f, 0.9f, 0.3f));
    AddClippedPolygonsToScreenBounds(verts, counts, 2, Plane(Vector3f(1, 0, 0), -2.0f), proj, bounds);
    // x from 0.2 (the cut) clamped at 1 on the right, y down to -0.1;
    // z keeps the incoming 0.3, unclamped.
    EXPECT_NEAR(bounds.m_Min.x, 0.2f, 1e-6f);
    EXPECT_NEAR(bounds.m_Min.y, -0.1f, 1e-6f);
    EXPECT_EQ(bounds.m_Max.x, 1.0f);
    EXPECT_NEAR(bounds.m_Max.y, 0.9f, 1e-6f);
    EXPECT_NEAR(bounds.m_Max.z, 0.3f, 1e-6f);

    MinMaxAABB wide(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    AddClippedPolygonsToScreenBounds(verts, counts, 0, kRightOfOne, proj, wide);
    EXPECT_EQ(wide.m_Min, Vector3f(-1, -1, -5));
    EXPECT_EQ(wide.m_Max, Vector3f(1, 1, 5));
}

TEST(LightHull, FrustumInsideTheSceneKeepsEveryFace)
{
    const MinMaxAABB scene(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    Vector3f corners[8];
    BoxAsFrustum(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), corners);
    std::vector<Vector3f> points = {Vector3f(42, 42, 42)};
    CalculateLightHullPoints(corners, Vector3f(0, -1, 0), scene, points);
    // 6 faces x 4 vertices, each followed by its exit through the scene's top
    // (the ray runs against the light, upwards).
    ASSERT_EQ(points.size(), 1u + 48u);
    EXPECT_EQ(points[0], Vector3f(42, 42, 42));
    for (size_t i = 1; i < points.size(); i += 2)
    {
        EXPECT_TRUE(InsideBox(points[i], MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)), 0.0f));
        EXPECT_EQ(points[i + 1], Vector3f(points[i].x, 10, points[i].z));
    }
}

TEST(LightHull, FrustumCutByTheSceneAndFrustumOutside)
{
    const MinMaxAABB scene(Vector3f(0, -10, -10), Vector3f(10, 10, 10));
    Vector3f corners[8];
    BoxAsFrustum(Vector3f(-2, -1, -1), Vector3f(2, 1, 1), corners);
    std::vector<Vector3f> points;
    CalculateLightHullPoints(corners, Normalize(Vector3f(1, -1, 0.5f)), scene, points);
    ASSERT_FALSE(points.empty());
    // The clipped solid lies in x >= 0, and the cut face (x = 0) is there.
    bool cutFace = false;
    for (const Vector3f& p : points)
    {
        EXPECT_TRUE(InsideBox(p, scene, 1e-4f)) << p.x << " " << p.y << " " << p.z;
        cutFace = cutFace || std::fabs(p.x) < 1e-6f;
    }
    EXPECT_TRUE(cutFace);

    // Entirely outside the scene: nothing is added.
    BoxAsFrustum(Vector3f(-5, -1, -1), Vector3f(-3, 1, 1), corners);
    points.assign(3, Vector3f(1, 2, 3));
    CalculateLightHullPoints(corners, Vector3f(0, -1, 0), scene, points);
    EXPECT_EQ(points.size(), 3u);
}

TEST(LightHull, RayExitBySlabs)
{
    const MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    Vector3f exit;
    ASSERT_TRUE(CalculateLightHullRayExit(Vector3f(1, 1, 1), Vector3f(0, 0, -1), box, exit));
    EXPECT_EQ(exit, Vector3f(1, 1, 4));
    ASSERT_TRUE(CalculateLightHullRayExit(Vector3f(1, 1, 1), Normalize(Vector3f(-1, -1, 0)), box, exit));
    EXPECT_TRUE(CompareApproximately(exit, Vector3f(4, 4, 1), 1e-5f));
    // Parallel to x while outside the x slab: misses.
    EXPECT_FALSE(CalculateLightHullRayExit(Vector3f(-1, 1, 1), Vector3f(0, 0, -1), box, exit));
    // Starting outside, pointing away.
    EXPECT_FALSE(CalculateLightHullRayExit(Vector3f(2, 2, 6), Vector3f(0, 0, -1), box, exit));
}
