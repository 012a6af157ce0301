#pragma once
// One entry of a culling output's visible array: the renderer's transform
// data as culling copied it (so render loops and jobs never touch the
// renderer's own block while it may be refreshed), the renderer, its LOD
// fade (0 when no fade applies) and whether its light list holds
// off-screen lights (written by the light lists).

#include "Runtime/RenderLoops/BaseRenderer.h"

struct VisibleRenderer
{
    TransformInfo transformInfo;  // transformType bit 2: the transform mirrors
    BaseRenderer* renderer;
    float lodFade;
    uint8_t hasOffscreenLights;
};
