#pragma once
// The device the host plays, given to the engine at process start: the
// device profile's system ("iPhone OS" and its version) and hardware model
// (the machine's own when the profile names none) for the device
// information, and the vendor identifier and the idle timer behind the
// engine's platform queries (PlatformQueries.h).
//
// The idle timer is the display's screen saver while SDL's video is up (the
// window), and a kept switch otherwise (headless: nothing sleeps).
//
// Main thread only.

#include "Classes/Tavix/HostOptions.h"

// The system name the device profile's versions belong to.
extern const char* const kHostSystemName; // "iPhone OS"

void InstallHostDevice(const HostDeviceProfile& profile);
// Empties the platform-query seams the host filled (tests).
void UninstallHostDevice();

bool HostIsIdleTimerEnabled();
// Also decides whether a window opened later lets the screen saver run.
void HostSetIdleTimerEnabled(bool enabled);
