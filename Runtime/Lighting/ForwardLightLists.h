#pragma once
// Per-renderer light lists: for every visible renderer a camera draws with
// forward lighting, the culled lights that reach it, most important first,
// made on jobs (about 500 renderer-light pairs per job) and joined by a
// combine step into the culling output's entries and offsets (renderer
// k's lights are entries offsets[k] up to offsets[k + 1]).
//
// Scheduled from the main thread as culling's last step; the jobs read the
// visible records, the renderers' layers, lightmap and probe settings and
// the culled lights, and write only their own ranges.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"

struct ActiveLights;
struct VisibleRenderer;

// The fewest renderers a job takes: renderers / ((lights x renderers + 499)
// / 500), at least 1.
int32_t ForwardLightListsPerJobMinimum(int32_t lightCount, int32_t rendererCount);

// The renderer's entries are sorted by importance, highest first (an
// unstable introsort; equal importances in any order, a NaN sorts last).
void SortLightsByImportance(ForwardLightEntry* entries, int32_t count);

// Schedules the jobs; nothing with no visible renderer or no culled light
// (the fence stays empty and the arrays empty). probeFlags: the lightmap
// settings' kLightSetupProbeTetrahedra and kLightSetupLightProbes bits.
void ScheduleForwardLightLists(JobFence& fence, int32_t renderingPath, dynamic_array<VisibleRenderer>& renderers,
                               const ActiveLights& lights, uint8_t probeFlags,
                               dynamic_array<ForwardLightEntry>& entries, dynamic_array<int32_t>& offsets);
