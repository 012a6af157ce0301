#pragma once
// The player's graphics device: created at graphics start-up
// (TavixInitGraphics), wired into the player loop's device hooks, the
// settings' device query and the start hook, destroyed at clean-up.
//
// Main thread, start-up and clean-up only.

// InitializeGfxDevice with flags 0, then the hooks. False when no device
// results ("   gfx device intialization failed" is printed).
bool InitializePlayerGfxDevice();
// Empties the hooks and destroys the device (nothing without one).
void CleanupPlayerGfxDevice();
