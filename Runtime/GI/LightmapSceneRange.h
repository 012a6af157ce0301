#pragma once
// LightmapSceneRange: which run of a list one loaded scene contributed
// (lightmaps of the lightmap settings, systems of the GI mapping), so that
// unloading the scene can take its share out again.
//
// Main thread.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"

struct LightmapSceneRange
{
    Hash128 value; // always zero
    int32_t sceneHandle = 0;
    int32_t first = 0;
    int32_t count = 0;
};

typedef dynamic_array<LightmapSceneRange> LightmapSceneRanges;

// The index of the scene's range, or -1.
inline int32_t FindSceneRange(const LightmapSceneRanges& ranges, int32_t sceneHandle)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].sceneHandle == sceneHandle)
            return int32_t(i);
    return -1;
}

inline void AddSceneRange(int32_t sceneHandle, int32_t first, int32_t count, LightmapSceneRanges& ranges)
{
    LightmapSceneRange range;
    range.sceneHandle = sceneHandle;
    range.first = first;
    range.count = count;
    ranges.push_back(range);
}

// The list becomes the one range {scene, 0, count}; nothing when count is 0.
inline void ResetToOneSceneRange(int32_t sceneHandle, int32_t count, LightmapSceneRanges& ranges)
{
    if (count == 0)
        return;
    ranges.clear();
    AddSceneRange(sceneHandle, 0, count, ranges);
}
