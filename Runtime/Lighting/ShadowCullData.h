#pragma once
// What light culling reads of the camera it culls for: the view, the
// projection's near plane, the camera's world-to-clip matrix, its clip
// planes and the distance shadows reach. The shadow code extends the
// record with its own fields (stable fit, the shadow sphere).
//
// Filled on the main thread before the light jobs start; read-only then.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Camera;

struct ShadowCullData
{
    Vector3f eyePosition;
    Vector3f viewDir;  // the camera's forward axis, unit length
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float cameraNear = 0.0f;  // clip values
    float cameraFar = 0.0f;
    Matrix4x4f cameraCullMatrix;  // world to clip
    float shadowDistance = 0.0f;  // min(far clip, the quality level's)
    bool useStableFit = false;
    Vector4f shadowCullSphere;  // centre and radius (stable fit)
};

void FillShadowCullDataForLights(Camera& camera, ShadowCullData& data);
