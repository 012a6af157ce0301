/*
 * Checks barycentric weights on triangles that make the code under test drop different axes. Known
 * weights are blended into a point and must come back from it, and separate tests cover points off
 * the plane and a triangle with no area.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Geometry/Barycentric.h"

namespace
{
// One triangle facing each projection axis: z (dropped z), y (dropped y,
// where the sign of d flips) and x, plus a slanted one.
const Vector3f kTriangles[][3] = {
    {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}},
    {{1, 2, 3}, {5, 2, 3}, {1, 2, 7}},
    {{0, 0, 0}, {0, 3, 0}, {0, 0, 3}},
    {{1, 0, 0}, {0, 2, 1}, {-1, 1, 3}},
};

// The inverse of TriangleBarycentric: the corners summed by weight. Weights adding up to 1 keep
// the point in the triangle's plane.
Vector3f Blend(const Vector3f* t, const float* w)
{
    return Vector3f(w[0] * t[0].x + w[1] * t[1].x + w[2] * t[2].x,
                    w[0] * t[0].y + w[1] * t[1].y + w[2] * t[2].y,
                    w[0] * t[0].z + w[1] * t[1].z + w[2] * t[2].z);
}
}

TEST(TriangleBarycentricTest, CornersGiveUnitWeightsAndTheCentroidThirds)
{
    for (const auto& t : kTriangles)
    {
        for (int corner = 0; corner < 3; ++corner)
        {
            float w[3];
            TriangleBarycentric(t, t[corner], w);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(w[k], k == corner ? 1.0f : 0.0f, 1e-6f) << corner << k;
        }
        const Vector3f centroid((t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3,
                                (t[0].z + t[1].z + t[2].z) / 3);
        float w[3];
        TriangleBarycentric(t, centroid, w);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(w[k], 1.0f / 3.0f, 1e-6f);
    }
}

TEST(TriangleBarycentricTest, WeightsRebuildThePointAndGoNegativeOutside)
{
    // Each row adds up to 1, as in 1.5 - 0.25 - 0.25. The last row lies on the line through
    // corners 0 and 1, beyond corner 1.
    const float pointWeights[][3] = {{0.2f, 0.3f, 0.5f}, {1.5f, -0.25f, -0.25f}, {-1.0f, 2.0f, 0.0f}};
    for (const auto& t : kTriangles)
    {
        for (const auto& expected : pointWeights)
        {
            float w[3];
            TriangleBarycentric(t, Blend(t, expected), w);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(w[k], expected[k], 1e-5f);
            EXPECT_FLOAT_EQ(w[0] + w[1] + w[2], 1.0f);
        }
    }
}

TEST(TriangleBarycentricTest, PointOffThePlaneProjectsAlongTheDroppedAxis)
{
    // Triangle in the plane z = 1: z is dropped, so lifting the point leaves the weights.
    const Vector3f t[3] = {{0, 0, 1}, {2, 0, 1}, {0, 2, 1}};
    float onPlane[3];
    float lifted[3];
    TriangleBarycentric(t, Vector3f(0.5f, 0.5f, 1), onPlane);
    TriangleBarycentric(t, Vector3f(0.5f, 0.5f, 9), lifted);
    // Exact equality holds because the dropped z takes no part in the weights.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(onPlane[k], lifted[k]);
    // With legs of length 2, the point (0.5, 0.5) has weights 0.25 for corners 1 and 2, which
    // leaves 0.5 for corner 0.
    EXPECT_FLOAT_EQ(lifted[0], 0.5f);
}

TEST(TriangleBarycentricTest, DegenerateTriangleGivesNonFiniteWeights)
{
    // All three corners lie on one line, so the area is zero. One infinite or NaN weight is enough
    // to pass.
    const Vector3f collinear[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    float w[3];
    TriangleBarycentric(collinear, Vector3f(1, 0, 0), w);
    EXPECT_FALSE(std::isfinite(w[0]) && std::isfinite(w[1]) && std::isfinite(w[2]));
}
