#pragma once
// The geometry pass of the deferred shading loop: every opaque item whose
// shader has a DEFERRED pass is drawn into the four "Deferred GBuffer"
// targets at once (target 3 is the camera's own target in HDR), writing the
// deferred stencil byte (DeferredShadingLoop.h); the others go to the
// leftover list. It also gathers the world bounds of the shadow receivers
// inside the shadow distance.
//
// Threads: main thread, after the item sort's fence.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/RenderLoops/RenderItem.h"

class RenderLoopContext;
class RenderTexture;
struct LayerStencilMap;

struct DeferredLoopState
{
    RenderLoopContext* context;
    dynamic_array<RenderItem>* items;
    const dynamic_array<uint32_t>* sortedIndices;
};

// The surface flags of the G-buffer's activation: 1 in HDR (viewport
// kept), 4 (colour contents not loaded), 8 unless the camera clears
// nothing (clear flags 4).
uint32_t ComputeGBufferSurfaceFlags(bool hdr, int32_t clearFlags);

// Beyond the shadow distance: the whole box (view depth, world half
// extents, the third row of the world-to-camera matrix) lies past it.
bool IsBeyondShadowDistance(float shadowDistance, float viewDepth, const Vector3f& extents,
                            const Matrix4x4f& worldToCamera);

// The stencil reference of one item (without the device's bits).
uint32_t ComputeDeferredStencilReference(bool litByProbesOrLightmap, bool beyondShadows, int32_t layer,
                                         const LayerStencilMap& layers);

// Whether the renderer takes baked lighting: light probes (usage 1 with
// tetrahedra, usage 2 with baked probes, neither lightmap index below
// 0xFFFE) or a static lightmap (index below 0xFFFE).
bool HasBakedLighting(int32_t lightProbeUsage, uint32_t lightmapIndices, bool bakedProbes, bool tetrahedra);

// Returns the number of targets (4), or 0 when the G-buffer could not be
// made: then every item went to the leftovers and nothing was drawn.
int32_t RenderDeferredGBuffer(const DeferredLoopState& state, RenderTexture* cameraTarget,
                              const LayerStencilMap& layers, dynamic_array<RenderItem>& leftovers,
                              uint8_t& hasReceivers, MinMaxAABB& receiverBounds, RenderTexture** targets, bool hdr,
                              bool reflections);
