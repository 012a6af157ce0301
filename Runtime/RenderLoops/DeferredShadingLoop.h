#pragma once
// The deferred shading loop: a camera's opaque items drawn once into a
// four-target G-buffer (DeferredGeometryPass.h) that writes the deferred
// stencil byte, then reflections and one lighting draw per visible light
// (both from the lighting side, through RenderLoopLighting), then, for a
// camera without HDR, a final pass that decodes the light buffer into the
// camera's target. Items whose shader has no deferred pass come back as
// leftovers, which the dispatcher draws forward.
//
// The deferred stencil byte, per covered pixel:
//   0x80 a deferred object covers it (always written)
//   0x40 the object has no baked lighting (no light probes, no lightmap)
//   0x20 the object lies entirely beyond the shadow distance
//   0x10 scratch bit of light and probe volume marking (never written here)
//   0x08-0x01 the stencil bit of the object's layer (LayerStencilMap)
//
// Threads: main thread; the item sort runs on jobs until its fence is
// waited for, before the geometry pass.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/RenderLoops/RenderItem.h"

class Material;
class RenderLoopContext;
class RenderTexture;

enum : uint32_t
{
    kDeferredStencilObject = 0x80,
    kDeferredStencilNoBakedLighting = 0x40,
    kDeferredStencilBeyondShadows = 0x20,
    kDeferredStencilScratch = 0x10,
    kDeferredStencilLayerBits = 0x0F,
};

// The layers some active light leaves out, and the stencil bit each of the
// first four of them (walking up from layer 0) gets: 3, 2, 1, 0; later
// excluded layers get none (-1) but still count.
struct LayerStencilMap
{
    uint32_t excludedLayers = 0;
    int8_t bits[32] = {};
    int32_t count = 0;

    static void Init(LayerStencilMap& map, uint32_t excludedLayers);
};

// Folds one light's culling mask into the AND of every light's (start from
// ~0u); a light whose mask is 0 is left out. The excluded layers are the
// complement of the result.
inline uint32_t FoldLightCullingMask(uint32_t combined, int32_t cullingMask)
{
    return cullingMask == 0 ? combined : combined & uint32_t(cullingMask);
}
// The excluded layers of the scene's lights, from the lighting side
// (RenderLoopLighting::getLightExcludedLayers; none without it).
uint32_t ComputeLightExcludedLayers();

// The ambient sky colour as "tavix_Ambient" holds it: sRGB to linear per
// colour channel when linear is set (c <= 0.04045: c / 12.92; c < 1:
// ((c + 0.055) / 1.055)^2.4; 1 stays 1; above 1: c^2.2), alpha unchanged.
Vector4f ComputeDeferredAmbient(const ColorRGBAf& ambient, bool linear);

// What lights and reflections get from the loop.
struct DeferredLightingPass
{
    RenderLoopContext* context = nullptr;
    RenderTexture* cameraTarget = nullptr;
    RenderTexture* gbuffer[4] = {};     // [3]: the light accumulation target
    Material* material = nullptr;       // the deferred shading material (pass 0 lights)
    Vector4f lightmapFade;              // V
    const LayerStencilMap* layers = nullptr;
    uint8_t hasReceivers = 0;
    MinMaxAABB receiverBounds;
    void* lightList = nullptr;          // the lighting side's, from buildDeferredLightList
    bool hdr = false;
};

// The loop's entry (the dispatcher, path 3). depthSource: G-buffer target 0,
// or the "Deferred Depth" copy when one was made (depthCopied 1);
// depthNormals: the "Camera DepthNormals" texture when the camera asked for
// one.
void DeferredShadingRenderLoop(RenderLoopContext& context, dynamic_array<RenderItem>& opaqueItems,
                               dynamic_array<RenderItem>& leftovers, RenderTexture*& depthSource,
                               RenderTexture*& depthNormals, bool& depthCopied);
// The light buffer decoded into the camera target (cameras without HDR).
void RenderDeferredFinalPass(RenderLoopContext& context, RenderTexture* cameraTarget, RenderTexture* lightBuffer);

// The deferred shading material's slot (null until loaded, or when the
// setting names no usable shader); the reflections material's.
Material* GetDeferredShadingMaterial();
Material* GetDeferredReflectionsMaterial();
// Destroys the loops' internal materials (engine clean-up and tests); the
// next render loads them again.
void ReleaseDeferredShadingMaterials();
