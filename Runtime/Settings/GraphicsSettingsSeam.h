#pragma once
// What the settings managers ask of the graphics side, behind one table of
// hooks that the texture, level-of-detail and cursor layers fill when they
// start. A null hook means the layer is absent: the call is
// skipped (and a query answers false).
//
// Main thread: set at start-up, read while managers awaken.

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Utilities/Seam.h"

TAVIX_SEAMS(SettingsGraphicsHooks,
    // Texture::SetAnisotropicFilteringMode (0 off, 1 per texture, 2 forced).
    void (*setAnisotropicFilteringMode)(int32_t mode);
    // Texture::SetMasterTextureLimit: top mip levels skipped; reload when changed.
    void (*setMasterTextureLimit)(int32_t limit, bool reloadTextures);
    // The level-of-detail group manager, when it exists.
    void (*setLODBias)(float bias);
    void (*setMaximumLODLevel)(int32_t level);
    // IsGfxDevice: a graphics device exists.
    bool (*isGfxDevice)();
    // Cursor::SetDefaultCursor with the resolved texture (never null here).
    void (*setDefaultCursor)(InstanceID texture, float hotspotX, float hotspotY);
)
