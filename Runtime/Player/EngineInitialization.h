#pragma once
// The engine-wide start-up and shutdown sequences: the two initialisation
// stages (without graphics, before any file is loaded; with graphics, once
// the device exists), the clean-up in fixed passes, and the two steps the
// scene loader runs around a single-mode or first scene load (DestroyWorld
// before activation, CleanupAfterLevelLoad at its end).
//
// Each is a fixed order of calls into other subsystems. Subsystems the
// engine does not link to are reached through EngineServices.h and skipped
// when absent; start-up notes every skipped step (NoteSkippedEngineStep).
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/InstanceID.h"

// The engine version the start-up prints, and this player's platform number.
extern const char* const kEngineVersionText;
enum { kRuntimePlatform = 8 };
int32_t GetRuntimePlatform();

// Before any file is loaded: main thread, batch-deletion thread, class
// registration, the asynchronous read manager, message handlers, the
// manager context, the render-texture pool, modules, the screen manager,
// the class initialisations. Always true.
bool InitializeEngineNoGraphics();
// Once the graphics device exists: prints "Initialize engine version",
// starts the job system, post-initialises the classes, built-in resources,
// the default shader, shader warm-up; then the engine-graphics-initialised
// callbacks. A second call does nothing. Always true.
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();

// Shutdown: every object in fixed passes, the class clean-ups, modules,
// graphics, the batch-deletion thread, the job queues, the screen manager,
// the log callbacks.
void CleanupEngine();
// Undoes InitializeEngineGraphics (a later call runs it again). Always true.
bool CleanupEngineGraphics();
// Destroys every object: game objects first (with messages), then the
// other objects, the game managers last. The batch-deletion thread finishes
// the game objects and stops before the other objects go: everything after
// them is deleted on this thread.
void CleanupAllObjects();

// Before a single-mode or first scene becomes active: destroys every game
// object of the scenes (not those loaded from files, nor those marked to
// survive with hide flag 4) and prints "UnloadTime".
void DestroyWorld();
// At the end of a single-mode or first scene's activation.
void CleanupAfterLevelLoad();
// Instance IDs of every live game object that is neither persistent nor
// marked to survive (hide flag 4), in the registry's order.
void CollectSceneGameObjectIDs(std::vector<InstanceID>& result);
