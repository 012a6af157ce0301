#pragma once
// Key codes 0-569 name every key, mouse button and joystick button; each has
// a fixed, case-sensitive name ("space", "mouse 0", "joystick 3 button 7").
// Code 0 means no key. The name-to-code map is built once per process by
// BuildKeyNameMap (the InputManager class initialisation); StringToKey reads
// it. Main thread only.

#include <cstdint>
#include <string>

enum { kKeyCodeCount = 570, kMouseButton0 = 323, kJoystickButton0 = 330 };

// Builds the name-to-code map (once; later calls do nothing).
void BuildKeyNameMap();
// Frees the map (class clean-up); BuildKeyNameMap may build it again.
void CleanupKeyNameMap();

// The code of a key name: 0 for the empty name or an unknown one.
int32_t StringToKey(const std::string& name);
// The name of a key code: "" for unnamed codes and for codes outside 0-569.
const std::string& KeyToString(int32_t key);
