#pragma once
// The light pre-pass loop (rendering path 2): a base pass writes every
// opaque object's normals and specular power into "Deferred NormalsSpec"
// with the deferred stencil byte (DeferredShadingLoop.h), the lighting side
// accumulates the lights into a light buffer, and a final pass draws every
// object again with its PREPASSFINAL passes reading "_LightBuffer". Items
// without pre-pass passes go back to the dispatcher.
//
// Threads: main thread; the item sort runs on jobs until the base pass.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/RenderLoops/RenderItem.h"

class RenderLoopContext;
class RenderTexture;
struct DeferredLoopState;
struct LayerStencilMap;

void PrePassRenderLoop(RenderLoopContext& context, dynamic_array<RenderItem>& opaqueItems,
                       dynamic_array<RenderItem>& leftovers, RenderTexture*& depthSource, RenderTexture*& depthNormals,
                       bool& depthCopied);
// Null (logged once per camera, every item handed back) when the texture
// cannot be made.
RenderTexture* RenderPrePassBase(const DeferredLoopState& state, RenderTexture* cameraTarget,
                                 const LayerStencilMap& layers, dynamic_array<RenderItem>& leftovers,
                                 uint8_t& hasReceivers, MinMaxAABB& receiverBounds);
void RenderPrePassFinal(const DeferredLoopState& state, RenderTexture* cameraTarget, RenderTexture* lightBuffer,
                        bool hdr);
// The pre-pass lighting material, forgotten (engine clean-up).
void ReleasePrePassLightingMaterial();
