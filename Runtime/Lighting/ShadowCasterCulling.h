#pragma once
// Shadow caster culling: which renderers can throw a shadow into a camera's
// view. A caster may lie outside the frustum and still shade something in
// it, so each shadowed light gets planes of its own: the frustum planes
// that face the light plus silhouette planes along the edges between
// planes that face it and planes that do not (at most 10), through which
// its casters are culled on range jobs (at least 4096 nodes each) after
// the camera's scene culling, one job group per light.
//
// The camera's ShadowCullData (ShadowCullData.h) is made during its cull
// (SetupShadowCullData); the light culling creates the ShadowedLight
// records (directional lights first, ScheduleShadowCasterCulling; local
// lights after the visible pass, ScheduleExtraShadowCasterCulling); the
// shadow map waits for a light's fence before it reads the lists.
//
// Jobs read the cull data, the light and the scene nodes only; each writes
// its own range of its list, the combine step compacts them.

#include <cstdint>

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Lighting/ShadowCullData.h"

class Camera;
class Shader;
class SharedLightData;
struct ActiveLight;
struct ActiveLights;
struct CullingOutput;

enum { kMaxShadowCasterCullingPlanes = 10, kMinNodesPerShadowCasterJob = 4096 };

// One light that casts shadows in the camera's view.
struct ShadowedLight
{
    int32_t activeLightIndex = -1;  // into the camera's ActiveLights
    CullingIndexList casters[kCullingNodeListCount];  // "TempJobAlloc", freed with the output
    JobFence fence;
    SceneCullingParameters cullingParameters;  // the camera's, with the light's planes
};

// The camera's record (see ShadowCullData.h). Layer shadow distances are
// the camera's layer cull distances.
void SetupShadowCullData(Camera& camera, const Vector3f& eye, Shader* replacementShader, int32_t replacementTag,
                         const SceneCullingParameters& parameters, ShadowCullData& data);

// 0.4 for an orthographic camera; else c = 1 - fov / 180 gives 0 below 0,
// 0.4 above 1, else 0.4 c.
float GetShadowSphereOffset(const Camera& camera, float fieldOfView);
// With stable fit ("shadowProjection" 1): the centre moves b x distance
// along the view direction and the distance shrinks to (1 - b) x distance;
// returns 1. Otherwise 0, nothing changed.
int32_t ComputeStableShadowSphere(const Camera& camera, Vector3f& centre, float& distance);
// For the render loops: centre the camera position, distance = radius =
// min(far clip, shadow distance), then the stable sphere.
void GetCameraShadowSphere(const Camera& camera, Vector4f& sphere, bool& stableFit, float& distance, float& radius);

// The light's caster planes (light vector: a directional light's direction,
// else its position) from six frustum planes (left, right, bottom, top,
// near, far), the matrix from clip to world, the eye and the near and far
// factors of the silhouette edges' rays; planes marked in skip are left
// out. Returns the count (at most 10).
int32_t ComputeShadowCasterCullingPlanes(bool orthographic, const Plane* planes, const Matrix4x4f& invViewProj,
                                         const Vector3f& eye, bool directional, const Vector3f& lightVector,
                                         Plane* out, const bool* skip, float nearFactor, float farFactor);

// Without stable fit, true unless the bounds lie outside the shadow far
// plane; with it, true when the bounds' centre lies in the shadow sphere or
// the bounds meet it.
bool IsInShadowRange(const ShadowCullData& data, const AABB& bounds);

// The light's planes into its culling parameters (a copy of the camera's).
void SetupLightCullingParameters(const ActiveLight& light, const ShadowCullData& data,
                                 SceneCullingParameters& parameters);

// What a caster must satisfy besides the planes.
struct ShadowCasterTest
{
    const ShadowCullData* cullData = nullptr;
    uint32_t cullingMask = 0;  // the light's and the camera's
    bool excludeLightmapped = false;
};
// Casting renderer, not lightmapped where the light's shadow stands in for
// its baked one, on a layer of the mask, within its layer's shadow distance.
bool AcceptShadowCaster(const ShadowCasterTest& test, const SceneNode& node, const AABB& bounds);

// The casters of the first count shadowed lights (ActiveLights'
// shadowedLights), or of [first, end) with the light's own volume tested
// too (spot and point lights).
void ScheduleShadowCasterCulling(int32_t count, const SceneCullingParameters& parameters, CullingOutput& output);
void ScheduleExtraShadowCasterCulling(int32_t first, int32_t end, const SceneCullingParameters& parameters,
                                      CullingOutput& output);

// Shadows are on for the camera's culling: the quality level's shadows, a
// shadow distance beyond the near clip, a path other than vertex lit.
bool ShadowsEnabledForCulling(const ShadowCullData& data, int32_t renderingPath);
