#pragma once
// ForwardLoop: draws one half of a camera's render items (opaque or
// transparent) forward. Per item it picks the subshader, asks the lighting
// side for the item's per-object lights, and turns the subshader's usable
// passes into pass entries; the entries are sorted as a job while the loop
// prepares, then drawn in order through one DrawBatcher: lights set up per
// pass kind, per-draw state written only when it changes, consecutive draws
// with equal batch keys and light sets batched, and the render manager's
// queue renderables called between render queues.
//
// Lights, shadows, probes and lightmaps come through the RenderLoopLighting
// table; with its defaults (a scene without lights) no item has a light,
// a shadow receiver or a shadowed light.
//
// Threads: main thread; the pass-entry sort runs as jobs until Execute
// waits for it.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/RenderLoops/RenderItem.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"

class RenderLoopContext;
struct PassEntry;

// One shadowed light of a run: its receivers' bounds, its prepared map and
// what its receivers sample.
struct ForwardShadowedLight
{
    const void* light = nullptr;
    MinMaxAABB receiverBounds;
    void* shadowMap = nullptr;
    ForwardShadowSampling sampling;
    bool cached = false;  // sampling taken from the camera's shadow cache
    bool ownsTexture = true;  // the loop gives sampling.texture back (not the cache's)
};

// The run's main shadowed light (the first shadow-casting main light of a
// receiver) and the other shadowed lights.
struct ForwardShadows
{
    ForwardShadows() : additional(kMemTempAlloc) {}
    bool hasMain = false;
    ForwardShadowedLight main;
    dynamic_array<ForwardShadowedLight> additional;
    bool additionalLights = false;  // the opaque half: additional lights' shadows too

    bool Any() const { return hasMain || !additional.empty(); }
    // The entry of the light with a drawn map, or null.
    const ForwardShadowedLight* Find(const void* light) const;
};

namespace ForwardLoop
{
enum : uint32_t
{
    // Run's flags: no ambient hand-over to a stereo device.
    kFlagNoStereoAmbient = 0x80,
};

// The entry of the dispatcher and of the deferred loops.
void Run(RenderLoopContext& context, dynamic_array<RenderItem>& items, bool opaqueHalf, bool leftovers,
         const void* lightCullingData, bool clear, uint32_t flags);

// The pass filter: a pass the item may draw with in this mode.
bool IsPassUsable(uint32_t requirementMask, uint32_t passRequirementMask, int32_t lightMode, bool lightmapped,
                  bool rgbmLightmaps, bool vertexLit, bool hasAdditionalLights);

// Steps 1-6 of Run: per item its subshader (written back into the item),
// its light set (at its offset in lightSets) and its usable passes.
void BuildPassEntries(const RenderLoopContext& context, dynamic_array<RenderItem>& items, const void* lightCullingData,
                      dynamic_array<PassEntry>& entries, dynamic_array<uint8_t>& lightSets,
                      dynamic_array<uint32_t>& lightSetOffsets, ForwardShadows* shadows = nullptr);

// Step 7 of Run: each shadowed light's map prepared for its receivers; a
// main light without one is dropped.
void CullShadowCasters(const RenderLoopContext& context, ForwardShadows& shadows);

// The draw phase over entries whose sort the fence guards.
void Execute(RenderLoopContext& context, dynamic_array<RenderItem>& items, dynamic_array<PassEntry>& entries,
             const dynamic_array<uint8_t>& lightSets, const dynamic_array<uint32_t>& lightSetOffsets,
             JobFence& sortFence, bool leftovers, bool clear, bool opaqueHalf, uint32_t flags,
             ForwardShadows* shadows = nullptr);

// The dispatcher's form (SetForwardRenderLoop).
void RunForDispatcher(RenderLoopContext& context, dynamic_array<RenderItem>& items, bool opaqueHalf, bool clear);
}
