#pragma once
// The player's road from process start to the first frame, and back down at
// quit. The application shell calls, in this order:
//   InitializeRuntime            at process start (memory, file system,
//                                 run-time initialisations);
//   PlayerInitEngineNoGraphics   when launching finishes: the data folder,
//                                 the script runtime (its assemblies in
//                                 Data/Managed), the persistent manager, the engine without
//                                 graphics, the player data archive and the
//                                 six essential global managers;
//   PlayerInitEngineGraphics     once a rendering API was chosen: the engine
//                                 with graphics and the remaining managers;
//   LoadFirstScene               on the next turn: "level0" synchronously;
//   PlayerLoop (PlayerLoop.h)    once per refresh;
//   SendOnApplicationFocus       on focus changes;
//   PlayerCleanup, CleanupRuntime at quit.
// Every start-up failure prints its message (ending in a new line) on the
// console and returns false; nothing is undone and the shell ends the
// process.
//
// Player data, all in the data folder: "globalgamemanagers",
// "globalgamemanagers.assets", the optional archive "data.tavix3d", "level0"
// with "sharedassets0.assets".
//
// Main thread only.

#include <string>

// Once per process (a second call does nothing). False only for a repeated call.
bool InitializeRuntime();
void CleanupRuntime();
bool IsRuntimeInitialized();

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
bool PlayerInitEngineGraphics();
// Loads build-settings scene 0 as the first scene, synchronously.
void LoadFirstScene();

// Sends "OnApplicationFocus" once build settings exist, and only when the
// content is newer than 2.6.1f3: decided at the first call with build
// settings and kept until the gate is reset.
void SendOnApplicationFocus(bool focus);
// Undecides that gate (PlayerCleanup does; so may a fresh player in the same
// process).
void ResetApplicationFocusGate();
// The quit notification ("OnApplicationQuit"); false when a script cancelled
// it (cleared the input manager's quit-requested flag) and it was not forced.
bool PlayerQuit(bool forced);
// Pause state 2, PlayerQuit, then the engine's clean-up; false (pause state
// back to 0) when the quit was cancelled.
bool PlayerCleanup(bool forced);

// Path remaps of the built-in resource files into the application folder.
void RegisterBuiltinResourceFiles(const std::string& applicationFolder);
