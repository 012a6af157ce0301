#pragma once
// ActiveLights: a camera's culled lights, one record per light that can
// affect what the camera sees, in a fixed order: the main light (when
// there is one), the other directional lights, visible spot lights,
// visible point lights, off-screen spot lights, off-screen point lights
// (light-manager order within a group; lights the visible pass moves to
// the off-screen groups come after those the job found there). Each
// record holds a counted reference to the light's shared data of the
// moment, released with the records (ReleaseActiveLights).
//
// Made by the camera's light culling into its culling output (label
// "TempJobAlloc"), read by the light lists, the forward loop and the
// shadow code, freed with the output.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

class SharedLightData;

// The run-time role of a light the baking tool lightmapped.
enum LightmappingState : int32_t
{
    kLightmappingStateRealtime = 0,
    kLightmappingStateMixed = 1,  // actually lightmapped, mode 1: shadows and direct light on dynamic objects
    kLightmappingStateBaked = 2,  // actually lightmapped otherwise, or an area light
};

struct ActiveLight
{
    SharedLightData* light = nullptr;  // counted reference
    void* shadowedLight = nullptr;  // the light's shadow record, when the shadow step made one
    uint8_t castsShadowsInView = 0;
    uint8_t isLitInView = 0;
    int32_t lightmappingState = kLightmappingStateRealtime;
    uint32_t cullingMask = 0;
    uint8_t crossesNearPlane = 0;
    uint8_t crossesFarPlane = 0;
    AABB bounds;
    Rectf screenRect;  // fractions of the viewport, not clamped
    uint8_t hasCookie = 0;
    int32_t renderMode = 0;
    int32_t type = 0;
    int32_t lightIndex = 0;  // in the camera's local-light arrays
    Vector4f cullingSphere;  // position and radius
    float luminance = 0.0f;
    uint8_t isOffscreen = 0;
    float fade = 1.0f;
};

struct ActiveLights
{
    explicit ActiveLights(int32_t label) : lights(label), shadowedLights(label) {}

    dynamic_array<ActiveLight> lights;
    // One per light that casts shadows in view, directional lights first;
    // reserved once (records point at their entries).
    dynamic_array<ShadowedLight> shadowedLights;
    bool hasMainLight = false;
    uint64_t numDirLights = 0;
    uint64_t numSpotLights = 0;
    uint64_t numPointLights = 0;
    uint64_t numOffScreenSpotLights = 0;
    uint64_t numOffScreenPointLights = 0;
    bool hasDirectionalShadowCaster = false;

    // First record of each group: [directional, spot, point, off-screen
    // spot, off-screen point, end).
    uint64_t GetGroupStart(int32_t group) const;
};

// Drops every record's reference and empties the array.
void ReleaseActiveLights(ActiveLights& lights);
