#pragma once
// ShadowCullData: the camera-side inputs of light and shadow culling, made
// once per camera cull (SetupShadowCullData, ShadowCasterCulling.h): the
// view, the matrix shadow culling uses (the camera's, or a symmetric
// perspective rebuilt where its projection is no plain perspective from
// the eye), the camera's and the shadow distance's culling planes, the
// layer shadow distances, and for stable fit the sphere the shadows reach.
//
// Filled on the main thread before the light and shadow jobs start;
// read-only then. The camera's own record (allocated "TempAlloc") lives
// until its render ends.

#include <cstdint>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class Shader;
struct SceneCullingParameters;

struct ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f invViewProjMatrix;  // inverse of viewProjMatrix
    Matrix4x4f viewProjMatrix;     // world to clip, for shadow culling
    Matrix4x4f cameraCullMatrix;   // the camera's own world to clip
    Vector3f eyePosition;
    Vector3f viewDir;  // the camera's forward axis, unit length (0 when degenerate)
    Vector2f viewportSize;
    float layerShadowDistances[32] = {};  // 0: no limit
    bool sphericalLayerCulling = false;
    float farPlaneBase = 0.0f;  // distance term of the far plane through the eye
    Plane cameraPlanes[6];      // far plane at the camera's far clip value
    Plane shadowPlanes[6];      // far plane at the shadow distance (4 near, 5 far)
    Vector4f shadowCullSphere;  // stable fit: centre and radius; else (0, 0, 0, 1e15)
    float shadowCullSquareRadius = 0.0f;
    bool useStableFit = false;
    float shadowDistance = 0.0f;  // min(far clip, the quality level's)
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float distanceRatio = 0.0f;  // shadow distance / projection far
    float cameraNear = 0.0f;     // clip values
    float cameraFar = 0.0f;
    // The camera's matrices when it culled: for a stereo camera the centre
    // eye both eyes were culled with, which draws its shadow maps.
    Matrix4x4f worldToCameraMatrix;
    Matrix4x4f projectionMatrix;
    const SceneCullingParameters* cullingParameters = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;
};
