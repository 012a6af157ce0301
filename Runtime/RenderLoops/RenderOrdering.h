#pragma once
// Render ordering: the five comparisons that fix every draw order of the
// render loops, and the sort that applies them on the job system.
//
// The sort is an introspective quicksort (insertion below 32 elements,
// median-of-three pivots, or of three medians above 65 elements, heap sort
// once the depth budget runs out). Sub-ranges of more than 31 elements may
// go to one of up to min(4, floor(log2 n) - 5) sub-range jobs; the calling
// thread sorts the rest, then schedules a final job on the fence that waits
// for the sub-range jobs and frees the sort's state. Every range is sorted
// by the same deterministic steps wherever it runs, so the result does not
// depend on the split (this matters for items, whose comparison has no
// total tie-break).
//
// Threads: the arrays (and the items pass entries name) must not change
// until the fence has been waited on.

#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/RenderLoops/RenderItem.h"

namespace Tessary
{
class Pass;
}

enum : uint32_t
{
    kPassEntryPassIndexMask = 0xFF,        // pass index within the subshader
    kPassEntryLightModeShift = 8,          // bits 8-15: the pass's light mode
    kPassEntryFirstPass = 1u << 24,        // the item's first usable pass
    kPassEntryMultiplePasses = 1u << 25,   // the item has more than one usable pass
};

// One usable pass of an item, as the forward loop draws it.
struct PassEntry
{
    Tessary::Pass* pass;
    int32_t itemIndex;
    uint32_t passWord;
};

class Shader;

// The replacement pass's and the depth pass's records: what to sort by, then
// what the draw needs (the node of the renderer, the subshader and shader to
// draw with, the material slot, the renderer's LOD fade).
struct ReplacementSortRecord
{
    uint32_t sortingKey;  // the renderer's
    uint32_t sortKey;
    uint16_t rendererBatchValue;
    int32_t nodeIndex;
    int64_t subshader = 0;
    Shader* shader = nullptr;  // the replacement shader
    int32_t materialIndex = 0;
    float lodFade = 0.0f;
};

struct DepthSortRecord
{
    uint32_t sortKey;
    int32_t nodeIndex;
    int64_t subshader = 0;
    Shader* shader = nullptr;  // the shader whose shadow-caster pass draws
    int32_t materialIndex = 0;
    float lodFade = 0.0f;
};

// ---- Comparisons (strict "less than") ----
bool OpaquePassEntryLess(const RenderItem* items, bool frontToBack, const PassEntry& a, const PassEntry& b);
bool TransparentPassEntryLess(const RenderItem* items, const PassEntry& a, const PassEntry& b);
// withBatchValue false: the deferred shading loop's form, which ends at the
// sort distance (equal distances compare as not less).
bool RenderItemLess(bool frontToBack, const RenderItem& a, const RenderItem& b, bool withBatchValue = true);
bool ReplacementRecordLess(const ReplacementSortRecord& a, const ReplacementSortRecord& b);
bool DepthRecordLess(const DepthSortRecord& a, const DepthSortRecord& b);

// ---- Sorts ----
// The opaque or transparent comparison over entries naming items.
void SortPassEntries(JobFence& fence, PassEntry* entries, int32_t count, const RenderItem* items, bool frontToBack,
                     bool opaque);
void SortRenderItems(JobFence& fence, RenderItem* items, int32_t count, bool frontToBack);
// The item comparison over indices into items (the deferred loops' sort
// index list); items must not change until the fence was waited on.
void SortRenderItemIndices(JobFence& fence, uint32_t* indices, int32_t count, const RenderItem* items,
                           bool frontToBack, bool withBatchValue);
// The deferred loops' opaque sort: indices receives 0..count-1 into items,
// sorted on jobs with the camera's opaque sort mode.
void SortOpaqueItemIndices(JobFence& fence, uint32_t* indices, int32_t count, const RenderItem* items,
                           int32_t opaqueSortMode, bool withBatchValue);
// Opaque sort mode 1 sorts front to back; mode 0 too, unless the device
// says its hardware makes that pointless.
bool SortsOpaqueFrontToBack(int32_t opaqueSortMode);
void SortReplacementRecords(JobFence& fence, ReplacementSortRecord* records, int32_t count);
void SortDepthRecords(JobFence& fence, DepthSortRecord* records, int32_t count);

// The number of sub-range jobs a sort of n elements may start.
int32_t GetSortJobLimit(int32_t count);
