#pragma once
// What a device does with the texture layer's objects when its GL context
// was lost and made anew: every texture's and render texture's device
// objects went with the old context.

#include "Runtime/Utilities/Seam.h"

TAVIX_SEAMS(ContextLossSeams,
    // Releases the device objects of every texture and render texture (the
    // render textures that were created are remembered). Runs on the new
    // context once the device has forgotten the old context's texture
    // names and framebuffers, before it makes anything else there. Filled
    // by the texture classes; skipped while empty.
    void (*releaseTextures)();
    // Uploads every texture again and re-creates the render textures the
    // release remembered, on the new context. Filled by the texture classes;
    // skipped while empty.
    void (*reloadTextures)();
)
