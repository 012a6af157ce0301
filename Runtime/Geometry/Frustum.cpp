/*
 * Builds the corner points of view volumes and fits spheres around them. Corner arrays keep the
 * near face in 0 to 3 and the far face in 4 to 7, with i and i + 4 on one edge; slicing and sphere
 * fitting both index by that order. The slice sphere tries two cheap candidates before it solves
 * for a circumsphere.
 */
#include "Runtime/Geometry/Frustum.h"

void CalculateFrustumCorners(const Matrix4x4f& m, Vector3f out[8])
{
    static const float kXY[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f clip(kXY[i & 3][0], kXY[i & 3][1], i < 4 ? -1.0f : 1.0f);
        m.PerspectiveMultiplyPoint3(clip, out[i]);
    }
}

void GetFrustumPortion(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8])
{
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& nearCorner = corners[i];
        const Vector3f& farCorner = corners[i + 4];
        // The weights are exact at 0 and 1, so those fractions return the input corners. A
        // fraction of 0.25 gives a quarter of the far corner plus three quarters of the near one.
        out[i] = farCorner * nearFraction + nearCorner * (1.0f - nearFraction);
        out[i + 4] = farCorner * farFraction + nearCorner * (1.0f - farFraction);
    }
}

void CalculatePyramidCorners(const Matrix4x4f& m, float distance, float divisor, Vector3f out[5])
{
    // A distance of 10 with a divisor of 2 puts the base corners 5 axis lengths to each side;
    // divisor must not be 0.
    const float s = distance / divisor;
    const Vector3f x = m.GetAxisX(), y = m.GetAxisY(), z = m.GetAxisZ(), t = m.GetPosition();
    const Vector3f base = t + z * distance;
    out[0] = t;
    out[1] = base + (-s * x - s * y);
    out[2] = base + (s * x - s * y);
    out[3] = base + (s * x + s * y);
    out[4] = base + (-s * x + s * y);
}

void CalculateCircumsphere(const Vector3f p[4], Vector3f& center, float& radius)
{
    // Each point gives one linear equation, 2 * center . p + k = |p|^2, with k = radius^2 -
    // |center|^2. Cramer's rule solves the four: dx, dy and dz are a with one coordinate column
    // replaced by |p|^2. Coplanar points make detA zero.
    Matrix4x4f a, dx, dy, dz, c;
    for (int i = 0; i < 4; ++i)
    {
        const float sq = SqrMagnitude(p[i]);
        a.SetRow(i, Vector4f(p[i].x, p[i].y, p[i].z, 1.0f));
        dx.SetRow(i, Vector4f(sq, p[i].y, p[i].z, 1.0f));
        dy.SetRow(i, Vector4f(p[i].x, sq, p[i].z, 1.0f));
        dz.SetRow(i, Vector4f(p[i].x, p[i].y, sq, 1.0f));
        c.SetRow(i, Vector4f(sq, p[i].x, p[i].y, p[i].z));
    }
    const double detA = a.GetDeterminant();
    center = Vector3f(float(0.5 * dx.GetDeterminant() / detA), float(0.5 * dy.GetDeterminant() / detA),
                      float(0.5 * dz.GetDeterminant() / detA));
    // The determinant of c over detA equals |center|^2 - radius^2, so subtracting it leaves the
    // squared radius.
    radius = std::sqrt(Dot(center, center) - float(c.GetDeterminant() / detA));
}

void CalculateFrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    // A sphere on the far diagonal often holds the near face as well, and
    // one on the near diagonal the far face; otherwise the sphere through
    // both diagonals.
    Vector3f c = (corners[5] + corners[7]) * 0.5f;
    float r2 = SqrMagnitude(corners[5] - c);
    if (SqrMagnitude(corners[0] - c) <= r2 && SqrMagnitude(corners[3] - c) <= r2)
    {
        center = c;
        radius = std::sqrt(r2);
        return;
    }
    c = (corners[0] + corners[3]) * 0.5f;
    r2 = SqrMagnitude(corners[0] - c);
    if (SqrMagnitude(corners[5] - c) <= r2 && SqrMagnitude(corners[7] - c) <= r2)
    {
        center = c;
        radius = std::sqrt(r2);
        return;
    }
    const Vector3f points[4] = {corners[0], corners[3], corners[5], corners[7]};
    CalculateCircumsphere(points, center, radius);
}
