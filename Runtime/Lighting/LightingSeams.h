#pragma once
// What the lighting code asks of code above it or not built yet: the halo
// and lens-flare managers a light registers with. Their owners fill the
// entries at start-up; while an entry is null the light shows no halo (an
// add answers 0) and no flare (an add answers -1).
//
// Main thread; entries change only at start-up and clean-up.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Seam.h"

class Light;

TAVIX_SEAMS(LightHaloFlareSeams,
    // A new halo's handle (the previous last handle + 1, the first 1); 0
    // when none could be made.
    int32_t (*addHalo)();
    // The halo's world position, packed colour, layer mask, light and size.
    void (*updateHalo)(int32_t handle, const Vector3f& position, uint32_t packedColor, uint32_t layerMask,
                       Light* light, float size);
    void (*deleteHalo)(int32_t handle, Light* light);
    // A new flare's slot (the first free one, else a new one).
    int32_t (*addFlare)();
    // The flare asset (instance ID), its position (or direction for a
    // directional light), colour, layers, the layers that cannot occlude
    // it, brightness and fade speed.
    void (*updateFlare)(int32_t slot, int32_t flareInstanceID, const Vector3f& positionOrDirection, bool directional,
                        const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoredLayers, float brightness,
                        float fadeSpeed);
    void (*deleteFlare)(int32_t slot);
)
