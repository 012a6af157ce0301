#pragma once
// Light culling for a camera: the lights that can affect what it sees,
// turned into its ActiveLights. Directional lights are taken as they are;
// spot and point lights are tested against the camera's culling planes on
// jobs (at least 16 lights per job), and lights just outside the view stay
// as off-screen lights with a fade.
//
// The camera's culling runs CullLightsForCamera on the main thread while
// its scene culling jobs run; the local-light jobs read the lights' shared
// data and write only their own ranges, their combine step runs last.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class Camera;
class SharedLightData;
struct CullingOutput;
struct SceneCullingParameters;
struct ShadowCullData;

enum : int32_t
{
    kMinLightsPerCullingJob = 16,
};

// False for a degenerate volume: a point light of range below 1e-8, a spot
// light of range or angle below 0.001 (NaN counts as degenerate).
bool IsLightValid(const SharedLightData& light);
// False for area lights, lights baked away (actually lightmapped, mode not
// 1), lights sharing no layer with the mask, lights dimmer than 0.001 and
// invalid ones.
bool IsLightRelevant(const SharedLightData& light, uint32_t cullingMask);

// The light manager's relevant lights: directional ones, then spot and
// point ones with their culling spheres (radius: the range; for a spot
// light the range x its inverse cosine, the sphere around the cone) and
// shadow values. Other types are logged and left out.
void SplitLightsByType(dynamic_array<SharedLightData*>& directional, dynamic_array<SharedLightData*>& local,
                       dynamic_array<Vector4f>& spheres, dynamic_array<uint8_t>& shadowValues, uint32_t cullingMask);

// The main light (the brightest) first, then every other directional light.
void AddDirectionalLights(SharedLightData* const* lights, int32_t count, ActiveLights& active);
void SetupDirectionalActiveLight(SharedLightData& light, ActiveLight& record);

// A light's rectangle on the screen, valid when the job computed one.
struct LightScreenRect
{
    Rectf rect;
    uint8_t valid = 0;
};

// What the local-light jobs leave for AddVisibleLocalLights.
struct LocalLightCullingOutput
{
    int32_t* visible = nullptr;  // room for every local light
    int32_t visibleCount = 0;
    int32_t* offscreen = nullptr;
    float* offscreenFades = nullptr;
    int32_t offscreenCount = 0;
};

// Schedules CullLocalLightsJob over ranges of the local lights with
// CullLocalLightsCombineJob last; nothing (and an empty fence) without
// local lights. Everything passed must outlive the fence.
void ScheduleLocalLightCulling(JobFence& fence, const SceneCullingParameters& parameters,
                               SharedLightData* const* lights, const Vector4f* spheres, int32_t count,
                               const ShadowCullData& cullData, LightScreenRect* rects,
                               LocalLightCullingOutput& output);

// Visible lights with a rectangle larger than 1e-5 both ways become
// records (spot lights, then point lights); a thinner rectangle drops the
// light; no rectangle (clipped away by the near plane) makes it an
// off-screen light of fade 1. Then the off-screen lights (spot, then point).
void AddVisibleLocalLights(const ShadowCullData& cullData, SharedLightData* const* lights, const Vector4f* spheres,
                           LocalLightCullingOutput& culled, const LightScreenRect* rects, ActiveLights& active);

// The light volume (a point light's cube, a spot light's pyramid) clipped
// just in front of the near plane and projected: fractions of the viewport,
// not clamped. True when it is not empty.
bool CalculateLightScreenRect(const ShadowCullData& cullData, const SharedLightData& light,
                              const Matrix4x4f& lightMatrix, Rectf& rect);

// The record of a spot or point light: bounds, near and far crossings,
// shadow relevance (a mixed light that casts no shadow in view is not lit).
void SetupLocalActiveLight(const ShadowCullData& cullData, SharedLightData& light, const Vector4f& sphere,
                           bool lit, int32_t lightIndex, const Rectf& rect, float fade, ActiveLight& record);

// The camera's light culling, into the output's ActiveLights (none when the
// light manager is empty).
void CullLightsForCamera(CullingOutput& output, Camera& camera);
// The output's ActiveLights and light lists given back.
void ReleaseLightCullingResults(CullingOutput& output);
