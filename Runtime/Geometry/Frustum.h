#pragma once
// Frustum corners, frustum slices and bounding spheres used by shadows and
// lights. Pure functions: any thread.

#include "Runtime/Math/Matrix4x4.h"

// Corners of the clip-space cube through a clip-to-world matrix: near face
// (z = -1) then far face (z = +1), each as (x, y) = (-1,-1), (1,-1), (1,1),
// (-1,1). A corner whose w is within 1e-7 of 0 becomes (0, 0, 0).
void CalculateFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f out[8]);

// The slice of a frustum between two fractions of the near-to-far edges:
// out[i] = lerp(near_i, far_i, nearFraction), out[4+i] = lerp(near_i, far_i,
// farFraction).
void GetFrustumPortion(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8]);

// Apex (M's translation) and the four base corners at distance a along M's
// z axis, spread by s = a / b along its x and y axes.
void CalculatePyramidCorners(const Matrix4x4f& m, float distance, float divisor, Vector3f out[5]);

// Sphere through four points (determinant method). The points must not be
// coplanar.
void CalculateCircumsphere(const Vector3f points[4], Vector3f& center, float& radius);

// A sphere holding a frustum slice given by its eight corners (in the order
// of CalculateFrustumCorners).
void CalculateFrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
