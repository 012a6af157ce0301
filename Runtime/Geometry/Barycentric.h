#pragma once
// Barycentric weights of a point in a 3D triangle, in single precision. The
// light-probe interpolation weights the three probes of a hull face with it.
//
// Pure function: any thread, including job threads.

#include "Runtime/Math/Vector3.h"

// weights[0], [1], [2] belong to triangle[0], [1], [2] (A, B, C) and sum to
// 1; for a point in the triangle's plane, point = u*A + v*B + w*C. The
// triangle is projected onto the axis plane where its normal is largest (x
// wins ties, then y), so a point off the plane gets the weights of its
// projection along that axis. Outside the triangle at least one weight is
// negative; a degenerate triangle (collinear corners) gives non-finite
// weights.
void TriangleBarycentric(const Vector3f* triangle, const Vector3f& point, float* weights);
