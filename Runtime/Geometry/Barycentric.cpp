/*
 * The corner weights come from ratios of signed 2D areas, taken after the coordinate along the
 * largest normal component has been dropped. Two weights are computed and the third is the
 * remainder.
 */
#include "Runtime/Geometry/Barycentric.h"

#include <cmath>

namespace
{
inline float Cross2(float p1, float p2, float q1, float q2) { return p1 * q2 - p2 * q1; }
}

void TriangleBarycentric(const Vector3f* triangle, const Vector3f& point, float* weights)
{
    const Vector3f& a = triangle[0];
    const Vector3f& b = triangle[1];
    const Vector3f& c = triangle[2];
    const Vector3f ab(b.x - a.x, b.y - a.y, b.z - a.z);
    const Vector3f ac(c.x - a.x, c.y - a.y, c.z - a.z);
    const Vector3f normal(ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x);

    // Keep the two coordinates of the plane the triangle covers most; d is the
    // dropped normal component, signed so that d = Cross2(ab, ac) there.
    const float nx = std::fabs(normal.x);
    const float ny = std::fabs(normal.y);
    const float nz = std::fabs(normal.z);
    int first;
    int second;
    float d;
    if (nx >= ny && nx >= nz)
    {
        first = 1;
        second = 2;
        d = normal.x;
    }
    else if (ny >= nz)
    {
        first = 0;
        second = 2;
        // Cross2 over (x, z) gives ab.x * ac.z - ab.z * ac.x, which is normal.y with the opposite
        // sign.
        d = -normal.y;
    }
    else
    {
        first = 0;
        second = 1;
        d = normal.z;
    }

    const float inverse = 1.0f / d;
    // With A = (0,0,0), B = (4,0,0), C = (0,4,0) and point (1,1,0), d is 16, u = 8 / 16 = 0.5 and
    // v = 4 / 16 = 0.25, which leaves 0.25 for C.
    const float u = Cross2(b[first] - point[first], b[second] - point[second],
                           c[first] - point[first], c[second] - point[second]) * inverse;
    const float v = Cross2(point[first] - a[first], point[second] - a[second],
                           ac[first], ac[second]) * inverse;
    weights[0] = u;
    weights[1] = v;
    weights[2] = 1.0f - u - v;
}
