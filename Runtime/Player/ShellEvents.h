#pragma once
// Events that reach the shell between frames, delivered to scripts inside
// the next frame: the shell's entries only raise pending flags, and the
// player loop's dispatch (after the time update, before the fixed steps)
// turns each raised flag into one call, however often it was raised:
//
//   1 displays updated          Display.FireDisplaysUpdated
//   2 banner clicked            iOS.ADBannerView.FireBannerWasClicked
//   3 banner loaded             iOS.ADBannerView.FireBannerWasLoaded
//   4 banner failed to load     iOS.ADBannerView.FireBannerFailedToLoad
//   5 interstitial loaded       iOS.ADInterstitialAd.FireInterstitialWasLoaded
//   6 interstitial viewed       iOS.ADInterstitialAd.FireInterstitialWasViewed
//   7 pause message true        "OnApplicationPause"(true) to every active game object
//   8 pause message false       "OnApplicationPause"(false)
//
// A paused player runs no frames: what arrives meanwhile is delivered after
// it resumes, once each.
//
// Main thread only (events from other threads go through the message loop).

#include <cstdint>

#include "Runtime/Utilities/Seam.h"

// The shell's screens, asked when the display list is rebuilt. Null
// entries: no screens.
TAVIX_SEAMS(ShellDisplaySeams,
    // The screens the system reports, in its order, and each one's handle.
    int32_t (*getScreenCount)();
    void* (*getScreen)(int32_t index);
    // Whether the shell drives the screen (it has a display for it).
    bool (*isDisplayAvailable)(void* screen);
)

// The screens changed: raises flag 1, then rebuilds the script-visible
// display list (Display.RecreateDisplayList with the handles of the
// available screens, in the screens' order). The display manager is not used.
void TavixUpdateDisplayList(void* displayManager);

// Advertisement events of the shell's banner and interstitial wrappers
// (the wrapper and its advertisement are not used): flags 2-6.
void TavixADBannerActionFinished(void* wrapper, void* banner);
void TavixADBannerLoaded(void* wrapper, void* banner);
void TavixADBannerFailedToLoad(void* wrapper, void* banner);
void TavixADInterstitialLoaded(void* wrapper, void* interstitial);
void TavixADInterstitialActionBegins(void* wrapper, void* interstitial);

// The application resigns (flag 7) or becomes active again (flag 8).
void TavixWillResignActive();
void TavixDidBecomeActive();

// The player loop's step: every raised flag's call, in flag order, each
// flag cleared. Allocates nothing when no flag is raised.
void TavixDispatchShellEvents();

// Tests: clears every flag.
void ClearShellEventsForTests();
