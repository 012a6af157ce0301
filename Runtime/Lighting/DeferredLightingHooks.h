#pragma once
// What the deferred loops ask of the lighting side (RenderLoopLighting's
// deferred entries): the layers the scene's lights leave out, the ambient
// sky colour, a renderer's probe lighting, the shadow distance and the
// render settings' fog. Installed with the lighting render-loop entries.
//
// Main thread.

void InstallDeferredLightingHooks();
// Puts the defaults back where these entries are still installed.
void UninstallDeferredLightingHooks();
