#pragma once
// The vertex halos and flares are written in: view-space position, packed
// colour, one texture coordinate (channel mask 13, 24 bytes), and the
// colour conversions both share.

#include <cstdint>

#include "Runtime/Math/Color.h"

struct EffectVertex
{
    float x, y, z;
    uint32_t color;  // r in the low byte
    float u, v;
};
static_assert(sizeof(EffectVertex) == 24);

enum : uint32_t
{
    kEffectVertexChannels = 13,  // position, colour, first texture coordinate
    kEffectVertexStride = 24,
};

// r, g and b of the packed colour taken from gamma to linear space, alpha
// kept (the colour written for a linear colour space).
uint32_t PackedGammaToLinear(uint32_t packed);
