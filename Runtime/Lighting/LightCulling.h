#pragma once
// Light culling for a camera: which lights can affect what it sees.
//
// Pure tests on a light's shared data: any thread.

#include <cstdint>

class SharedLightData;

// False for a degenerate volume: a point light of range below 1e-8, a spot
// light of range or angle below 0.001 (NaN counts as degenerate).
bool IsLightValid(const SharedLightData& light);
// False for area lights, lights baked away (actually lightmapped, mode not
// 1), lights sharing no layer with the mask, lights dimmer than 0.001 and
// invalid ones.
bool IsLightRelevant(const SharedLightData& light, uint32_t cullingMask);
