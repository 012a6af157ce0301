#pragma once
// The reflections of the deferred shading loop: the default reflection as a
// full-screen quad, then every active cube probe as a box volume around its
// bounds (marked in the stencil's scratch bit when it lies between the
// near and far planes, a full-screen quad when it reaches both), blended
// over each other into a "Deferred Reflections" texture, which is then
// added into the light accumulation target.
//
// Threads: main thread.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Material;
class Mesh;
class RenderTexture;
struct DeferredLightingPass;

// One probe as the reflections draw it.
struct DeferredReflectionProbe
{
    Vector3f centre;
    Vector3f extents;
    float blendDistance;
    int32_t importance;
    int32_t textureID;
    Vector4f decodeValues;
    Vector3f position;
    float boxProjection;
};

// Lower importance first, then the larger half-size; a missing probe has
// importance 1 and size 0.
bool ReflectionProbeDrawLess(const DeferredReflectionProbe* a, const DeferredReflectionProbe* b);

// Where a probe's grown box lies against the clip planes: s its distance
// in front of the camera along forward, r the length of extents + blend.
struct ProbeClipHits
{
    float distance;
    float radius;
    bool nearHit;
    bool farHit;
};
ProbeClipHits ComputeProbeClipHits(float nearPlane, float farPlane, const Vector3f& cameraPosition,
                                   const Vector3f& forward, const DeferredReflectionProbe& probe);

// The reflections texture (slot 14) drawn, or null (logged) when it cannot
// be made.
RenderTexture* RenderDeferredReflections(DeferredLightingPass& pass, Material& material);
// The texture added into the light accumulation target; nothing without a
// texture or without the material's second pass.
void ComposeDeferredReflections(DeferredLightingPass& pass, Material& material, RenderTexture* reflections);

// Puts a mesh in place of the built-in "Cube.fbx" (tests; null: look it up).
void SetDeferredReflectionsCubeMesh(Mesh* cube);

void InstallDeferredReflections();
void UninstallDeferredReflections();
