#pragma once
// The player settings the application shell reads before and around the
// engine's frames (surfaces, rotation, the accelerometer), each answering a
// fixed default while the settings are not loaded. The quality level's
// sample count is TavixGetAntiAliasing (QualitySettings.h) and the
// background behaviour TavixGetAppInBackgroundBehavior (PlayerEntries.h).
//
// Main thread only.

#include <cstdint>

// "disableDepthAndStencilBuffers" (false without settings).
bool TavixDisableDepthAndStencilBuffers();
// "useOSAutorotation" (false without settings).
bool TavixUseOSAutorotation();
// "accelerometerFrequency" in samples per second (0 without settings: the
// accelerometer is off).
int32_t TavixGetAccelerometerFrequency();
// True when the active colour space is linear (1); false for gamma and
// before the settings exist.
bool TavixIsLinearColorSpace();
