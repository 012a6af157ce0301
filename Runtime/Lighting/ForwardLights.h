#pragma once
// Per-object forward lights: how one renderer's light list (most important
// first) splits into the main directional light, additional per-pixel
// lights (the quality level's count of automatic ones, every important
// one), up to four per-vertex lights and the rest folded into its
// spherical-harmonics ambient term, with fades where a light crosses from
// one kind to the next.
//
// Built on the thread that prepares the forward loop, one block per item,
// into the loop's byte buffer; the pointers point into the camera's
// ActiveLights, which outlive the blocks.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"

struct ActiveLights;
class SharedLightData;
struct VisibleRenderer;

// Appends one ForwardLightSet (and its light pointers) for the renderer.
void BuildForwardLightsBlock(dynamic_array<uint8_t>& buffer, const ForwardLightEntry* list, int32_t count,
                             const ActiveLights* lights, const VisibleRenderer& node, const ForwardLightSetup& setup);

// Adds one light to an SH term with the weight: a directional light from
// its direction, another light from its direction to the renderer's
// bounds centre, attenuated over the distance (at least the renderer's
// own size).
void AddLightToSH(const VisibleRenderer& node, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight);
