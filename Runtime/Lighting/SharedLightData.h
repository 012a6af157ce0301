#pragma once
// SharedLightData: a light's parameters and the values derived from them,
// in a reference-counted block. The owning light holds one reference;
// culling results and render jobs take their own, and keep seeing the
// values of the moment while the main thread changes the light: the light
// copies the block before any write whenever someone else holds it
// (Light::UnshareLightData). Derived values (cookie flag, linear colour,
// spot cone terms, the GPU words) are computed once per change by Precalc,
// never per frame.
//
// Threads: the main thread writes a block only while it holds its single
// reference; any thread reads a block it holds a reference to.

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Camera/CommandBufferEventLists.h"
#include "Runtime/Containers/ThreadSharedObject.h"
#include "Runtime/Lighting/LightTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Transform;

// What shaders and vertex lighting get of a light, 16 words.
struct LightGpuData
{
    Vector4f position;  // world position and 1; a directional light's forward axis and 0
    Vector4f spotDirection;  // a spot light's forward axis and 0; else (1, 0, 0, 0)
    Vector4f color;  // intensity x colour, r, g, b linear when rendering linear
    float range;
    float attenuation;  // 25 / range^2 (directional: 0)
    float spotAngle;  // degrees (not a spot light: -1)
    float type;
};
static_assert(sizeof(LightGpuData) == 64, "a light's GPU data is 16 words");

enum : int32_t
{
    kLightEventCount = 4,  // before / after the shadow map, before / after the screen-space collection
};

class SharedLightData : public ThreadSharedObject
{
public:
    // A new block with the Reset values (one reference).
    static SharedLightData* Create();
    // A copy of every field, the command-buffer lists included (one
    // reference).
    static SharedLightData* CreateCopy(const SharedLightData& other);
    // Runs when the last reference goes (Release), never directly.
    ~SharedLightData() override;

    // The parameter defaults of a new light; the derived fields keep theirs.
    void Reset();
    // Recomputes the derived values from the parameters.
    void Precalc();
    // The light transform's matrices without scale.
    void UpdateTransform(const Transform& transform);
    // The GPU words of the light's type into output. A type outside 0-3 is
    // logged and gets only its colour and range words.
    void ComputeGpuData(LightGpuData& output) const;

    Vector3f GetPosition() const { return localToWorld.GetPosition(); }
    Vector3f GetDirection() const { return localToWorld.GetAxisZ(); }
    float GetLuminance() const { return intensity * (0.3f * color.r + 0.59f * color.g + 0.11f * color.b); }

    InstanceID ownerInstanceID = kInstanceIDNone;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t type = kLightPoint;
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    float cookieSize = 10.0f;
    float spotCotangent = 3.7320507f;
    float spotInverseCosine = 1.0352762f;
    int32_t renderMode = kLightRenderModeAuto;
    int32_t lightmapping = kLightmappingRealtimeOnly;
    uint8_t hasCookie = 0;
    uint8_t drawHalo = 0;
    uint8_t actuallyLightmapped = 0;
    InstanceID flare = kInstanceIDNone;
    InstanceID cookie = kInstanceIDNone;
    ShadowSettings shadows;
    LightGpuData gpuData;
    ColorRGBAf linearColor{1.0f, 1.0f, 1.0f, 1.0f};
    CommandBufferEventLists commandBuffers{kLightEventCount};
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLocal;

private:
    SharedLightData();
    void DeleteSelf() override;
};
