#pragma once
// The player's hands and sensors on this host: the input file's touch, key,
// keyboard, acceleration, location and heading lines, and the window's SDL
// finger, key and text events, handed to the touch table, the input
// manager, the on-screen keyboard, the motion source and the location
// delegate. Keys reach the input manager with the engine's key codes.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "Classes/Tavix/HostOptions.h"

// An input-file event other than a life-cycle one. A shot event asks for
// the next presented frame as <shots folder>/<name>.png (nothing is read
// back on frames no shot names).
void ApplyHostPlayerInput(const HostInputEvent& event);
// The folder of the shot events' frames (HostOptions::shotsFolder).
void SetHostShotsFolder(const std::string& folder);

// A window event (an SDL_Event); true when it was input and was handled.
bool HandleHostWindowInputEvent(const void* sdlEvent);

// The engine's key code of an SDL key code; 0 for keys the engine has none for.
int32_t HostKeyCodeFromSDL(int32_t sdlKey);
// Sets a key's state in the input manager (nothing without one).
void HostSetKeyState(int32_t keyCode, bool down);
