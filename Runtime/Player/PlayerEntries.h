#pragma once
// The engine entries the application shell calls, in this order:
// TavixInitRuntime at process start, TavixInitApplication when launching
// finishes, TavixInitGraphics once a rendering API was chosen,
// TavixLoadFirstScene on the next turn, TavixPlayerLoop once per refresh,
// TavixSetFocus on focus changes and TavixCleanup at quit. A false answer of
// an initialisation entry means start-up failed (its message is printed):
// the shell ends the process.
//
// Main thread only.

#include <cstdint>

void TavixInitRuntime(int32_t argc, const char* const* argv);
bool TavixInitApplication(const char* dataFolder, const char* applicationFolder);
bool TavixInitGraphics();
void TavixLoadFirstScene();
// One frame. True when the frame asked to quit: the engine has been cleaned
// up (TavixCleanup ran) and the shell should end.
bool TavixPlayerLoop();
void TavixSetFocus(bool focus);
void TavixCleanup();

// The graphics device's start hook, run after the first scene load.
void SetGfxDeviceStartHook(void (*hook)());
