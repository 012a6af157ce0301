#pragma once
// The lights of the deferred shading loop: one screen-space draw per
// visible light into the light accumulation target (G-buffer target 3),
// limited by the deferred stencil byte (Runtime/RenderLoops/
// DeferredShadingLoop.h) to the pixels the light may touch: its class
// (realtime, baked-only or mixed) chooses the reference, the layers it
// leaves out add their stencil bits to the read mask, and a spot or point
// light that lies wholly between the near and far planes first marks the
// pixels inside its volume (scratch bit 0x10) and lights only those.
//
// Shapes: a point light's sphere ("icosphere.fbx" for a tall screen
// rectangle, else "icosahedron.fbx", scaled by the range), a spot light's
// pyramid ("pyramid.fbx"), otherwise a quad over the light's screen
// rectangle just beyond the near plane.
//
// Shadows: a light that casts shadows in view gets its shadow map drawn
// before its draw (soft made hard at quality "shadows" 1, none at 0; a
// directional light's collected into screen-space shadows) and its
// sampling values set. The map then belongs to the camera's shadow cache,
// for the camera's later passes of the frame, or goes back to the pool
// after the light: a directional light's without screen-space shadows, and
// any light's when no receiver lies within the shadow distance, are not
// kept (a stereo camera keeps every map, its eyes share them).
//
// Threads: main thread.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class Camera;
class MinMaxAABB;
struct CullingOutput;
class Mesh;
class ShadowCache;
class SharedLightData;
struct ActiveLight;
struct ActiveLights;
struct DeferredLightingPass;
struct LayerStencilMap;
struct VertexChannelBindings;

struct DeferredLightEntry
{
    const ActiveLight* light = nullptr;
    void* shadowJob = nullptr;           // a prepared shadow-map job, or none
    const void* cachedShadow = nullptr;  // the shadow cache's record, or none
};

struct DeferredLightList
{
    int32_t count = 0;
    DeferredLightEntry* entries = nullptr;  // TempAlloc, 16-byte aligned
    DeferredLightEntry mainLight;
    bool hasMainLight = false;
    ShadowCache* shadowCache = nullptr;  // the camera's, where drawn maps are kept
    const CullingOutput* output = nullptr;  // what the maps were prepared from
};

// How a light draws: one or two draws with their references, the read mask.
struct DeferredLightClass
{
    int32_t draws;
    uint32_t references[2];
    uint32_t readMask;
};
DeferredLightClass ClassifyDeferredLight(bool actuallyLightmapped, int32_t lightmapping, int32_t type);

// 0 for a light that leaves no layer out; else the stencil bits of the
// excluded layers that have one.
uint32_t ComputeLightLayerStencilMask(uint32_t cullingMask, const LayerStencilMap& layers);

enum DeferredLightShape : int32_t
{
    kDeferredLightQuad = 0,
    kDeferredLightIcosphere,
    kDeferredLightIcosahedron,
    kDeferredLightPyramid,
};
// Near: flag A (the light reaches the near plane); far: flag B.
DeferredLightShape ChooseDeferredLightShape(int32_t type, bool crossesNear, bool crossesFar, float screenHeight);
// The world matrix of a sphere or pyramid shape.
Matrix4x4f ComputeLightShapeMatrix(DeferredLightShape shape, const SharedLightData& light);
// A spot light's "_LightMatrix0": T(0.5, 0.5, 0) * P * S(-0.5, -0.5, 1) *
// worldToLight, P the light's perspective (its cotangent, near 0, far the
// range). A point in the cone projects into 0..1 with w < 0 (w = -depth
// along the light).
Matrix4x4f ComputeDeferredSpotLightMatrix(const SharedLightData& light);
// "_LightMatrix0" of a directional light, cookie or not:
// T(0.5, 0.5, 0) * S(1/cookie size, 1/cookie size, 0) * world-to-light.
Matrix4x4f ComputeDeferredDirectionalLightMatrix(const SharedLightData& light);
// "_ShadowOffsets0".."3" of a shadow texture of that size.
void ComputeShadowOffsets(int32_t width, int32_t height, float offsets[4][4]);

// The stencil state of a light's draw (marked: it lights and clears the
// volume's scratch bit) and of the volume marking.
GfxStencilState MakeLightDrawStencil(uint32_t readMask, bool marked);
GfxStencilState MakeLightMarkingStencil(uint32_t layerMask);

// The list from the culling output's active lights: every on-screen light
// but the main one in order, the main light in its own entry.
// A light the camera's shadow cache holds takes its record from there;
// otherwise, with the output and the receivers' bounds (valid), each light
// that casts shadows in view gets its shadow map prepared while the quality
// level has shadows; the maps are given back with the list.
void BuildDeferredLightList(DeferredLightList& list, const ActiveLights* lights, CullingOutput* output = nullptr,
                            ShadowCache* cache = nullptr, const MinMaxAABB* receiverBounds = nullptr);
void DestroyDeferredLightList(DeferredLightList& list);
void RenderDeferredLighting(DeferredLightingPass& pass, const DeferredLightList& list);
// The light pre-pass form: pass.material is the pre-pass lighting material
// (pass 1 in HDR, 0 otherwise, its own blending), the "Light Buffer" is made
// at the first light into pass.gbuffer[3] (cleared to no light), a 16 x 16
// "Fake Light Buffer" when no light drew; temporary slot 8.
void RenderPrePassLighting(DeferredLightingPass& pass, const DeferredLightList& list);

// The built-in light-volume meshes, looked up once (null while missing).
void LoadLightVolumeMeshes();
Mesh* GetLightVolumeMesh(DeferredLightShape shape);
// Tests and the engine's clean-up.
void ForgetLightVolumeMeshes();
// Puts meshes in place of the built-in ones (tests; null: look them up).
void SetLightVolumeMeshes(Mesh* icosphere, Mesh* icosahedron, Mesh* pyramid);

// Immediate-mode quads over (x0..x1, y0..y1) of the viewport at camera
// depth, each vertex carrying its camera-space point in the normal.
void DrawScreenRectQuad(const Camera& camera, const VertexChannelBindings& channels, float x0, float x1, float y0,
                        float y1, float depth);

// The entries of RenderLoopLighting for the deferred lights.
void InstallDeferredLights();
void UninstallDeferredLights();
