#pragma once
// Depth textures of the deferred loops, which draw their opaque objects into
// the camera's own depth buffer: the depth of the leftover (forward-only)
// objects, the "Deferred Depth" copy on devices that cannot sample the
// depth buffer they draw into, the light pre-pass base depth of OpenGL ES 2
// devices, and the combined "Camera DepthNormals" texture.
//
// A texture the temporary pool cannot supply leaves its step out: the loop
// goes on with what it has.
//
// Threads: main thread.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/RenderLoops/RenderItem.h"

class GfxDevice;
class RenderLoopContext;
class RenderTexture;
struct RenderSurfaceBase;
struct ShaderPassContext;

// The depth of the leftovers into the given surfaces: every leftover when
// allObjects, else only shadow receivers with a shadow-caster pass.
void RenderLeftoverDepth(RenderLoopContext& context, RenderTexture* cameraTarget,
                         const dynamic_array<RenderItem>* leftovers, RenderSurfaceBase* color,
                         RenderSurfaceBase* depth, bool allObjects);
// Device kinds 11 and 17 only: the active depth buffer copied into a
// "Deferred Depth" texture (temporary slot 5), which replaces depthSource;
// made is set. Other kinds leave everything as it is.
void CopyDeferredDepth(GfxDevice& device, RenderLoopContext& context, int32_t depthFormat,
                       RenderTexture*& depthSource, int32_t& depthTextureID, bool& made);
// The light pre-pass base passes into "Deferred BasePassDepth" (slot 6),
// unbatched, without stencil; null when it cannot be made.
RenderTexture* RenderPrePassBaseDepth(RenderLoopContext& context, const dynamic_array<RenderItem>& items,
                                      const dynamic_array<uint32_t>& sortedIndices, ShaderPassContext& passContext);
// "Camera DepthNormals" (slot 4) from the "Hidden/Internal-CombineDepthNormals"
// shader; null without the shader or the texture.
RenderTexture* CombineDepthNormals(RenderLoopContext& context);
// The combine material, forgotten (engine clean-up and tests).
void ReleaseCombineDepthNormalsMaterial();
