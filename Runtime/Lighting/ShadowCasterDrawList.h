#pragma once
// A shadow map's casters as draws: one entry per caster with a
// shadow-caster pass (its draws, one per such material), ordered for
// drawing by a 64-bit key (one-sided first, then material, then the
// node's sorting value, then front to back) and drawn batch by batch with
// each material's shadow-caster pass.
//
// The list is built by the projection job (one worker); the sort runs on
// the drawing thread with up to four sub-sort jobs, waited for before the
// draws; drawing is the main thread's.

#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Lighting/ShadowMapJobHeader.h"

class ShaderKeywordSet;
class ShaderPropertySheet;

struct ShadowCasterSortItem
{
    uint64_t key;
    int32_t entryIndex;
    uint64_t drawIndex;
};

// The sort's shared record: four sub-sort slots, the counter of sub-sorts
// started (from -1) and their limit.
struct ShadowCasterSortControl
{
    struct SubSort
    {
        ShadowCasterSortControl* owner;
        ShadowCasterSortItem* first;
        ShadowCasterSortItem* last;
        int64_t count;
        JobFence fence;
    };
    SubSort slots[4];
    int32_t subSortCounter = -1;
    int32_t subSortLimit = 0;
};

// Bits 63 two-sided, 32-62 the material hash's low 31 bits, 16-31 the
// node's sorting value, 0-13 the depth (0 ... 1) x 16383.
uint64_t MakeShadowCasterSortKey(bool twoSided, uint32_t materialHash, uint32_t sortingValue, float depth);

// clamp(floor(log2(n)) - 5, 0, 4).
int32_t GetShadowCasterSubSortLimit(int64_t count);

// The header's entries and draws from its render-node queue (and, for a
// directional light, the in-view caster box).
void BuildShadowCasterDrawList(ShadowMapJobHeader& header);

// Introsort of [first, last] by key: parts of 32 or more items beyond the
// first may go to sub-sort jobs while the counter is below the limit.
void SortShadowCasterItems(ShadowCasterSortControl& control, ShadowCasterSortItem* first, ShadowCasterSortItem* last,
                           int64_t budget);
// Sorts n items, waiting for every sub-sort before it returns.
void SortShadowCasterItemsAndWait(ShadowCasterSortItem* items, int64_t count);

// Draws the casters whose mask has bit index.
void RenderShadowCasters(int32_t index, ShaderKeywordSet& keywords, ShaderPropertySheet& properties,
                         const dynamic_array<ShadowCasterEntry>& entries, const dynamic_array<ShadowCasterDraw>& draws,
                         RenderNodeQueue& queue, const ShadowCullData& cullData);
