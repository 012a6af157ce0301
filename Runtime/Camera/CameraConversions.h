#pragma once
// Projection between world points and a camera's pixels, for the camera's
// own conversions and for code holding only its matrices.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

// World point to screen point with cameraToWorld C, worldToClip W and the
// pixel viewport; false and (0, 0, 0) when the point has no projection.
bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& viewport, Vector3f& out);
// Screen point with its depth in front of the camera to world point, with
// clipToWorld the inverse of worldToClip; false and (0, 0, 0) on failure.
bool CameraUnProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& viewport, Vector3f& out);

// The viewport becomes the screen's full size with a pixel projection over
// it and an identity view.
void SetupFullScreenPixelMatrix();
