#pragma once
// The lighting steps the render loops call (RenderLoopLighting), filled by
// the lighting classes at start-up and put back to their defaults at
// clean-up.

void InstallLightingRenderLoop();
void UninstallLightingRenderLoop();
