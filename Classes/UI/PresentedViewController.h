#pragma once
// The host's modal presentation over the game: the top-most view controller
// (the root one, or the one it presents) presents a player view controller
// over the whole root view, one at a time and without animation here. A
// controller is being presented until the next run-loop turn; dismissing
// it asks its transitioning delegate, then takes it off the screen. The
// presented controller is retained while it is shown.
//
// Main thread only.

class AVPlayerViewController;

// Null when only the root controller is shown.
AVPlayerViewController* GetHostPresentedViewController();
// True when the controller is the top-most one.
bool IsHostTopMostController(const AVPlayerViewController* controller);
// False (logged) when a controller is already presented.
bool HostPresentViewController(AVPlayerViewController* controller, bool animated);
void HostDismissPresentedViewController(bool animated);
// Takes a presented controller down without asking anyone (tests).
void ResetHostPresentation();
