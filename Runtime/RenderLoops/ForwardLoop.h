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
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/RenderLoops/RenderItem.h"

class RenderLoopContext;
struct PassEntry;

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
                      dynamic_array<uint32_t>& lightSetOffsets);

// The draw phase over entries whose sort the fence guards.
void Execute(RenderLoopContext& context, dynamic_array<RenderItem>& items, dynamic_array<PassEntry>& entries,
             const dynamic_array<uint8_t>& lightSets, const dynamic_array<uint32_t>& lightSetOffsets,
             JobFence& sortFence, bool leftovers, bool clear, bool opaqueHalf, uint32_t flags);

// The dispatcher's form (SetForwardRenderLoop).
void RunForDispatcher(RenderLoopContext& context, dynamic_array<RenderItem>& items, bool opaqueHalf, bool clear);
}
