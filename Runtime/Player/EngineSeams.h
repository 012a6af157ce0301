#pragma once
// The seams whose owners the player links, filled with the owners' functions
// at engine start-up: object destruction and the application messages
// (game-object rules), the behaviour and delayed-call passes of the loop,
// scene loading's unused-asset collection (garbage collector), loaded
// serialized files (persistent manager) and bundle scene paths (asset
// bundles), batch deletion for destroys, the pause's frame-timing restart
// (time manager), the desired colour space (player settings) and the shader
// layer's start-up steps.
//
// An entry a host or test filled before start-up is kept; clean-up empties
// only the entries start-up filled. Main thread.

// Called by InitializeEngineNoGraphics and CleanupEngine.
void InstallEngineSeams();
void UninstallEngineSeams();

// Frees, on the main thread, the native records whose script wrappers were
// finalized on the runtime's finalizer thread (coroutines, operations, text
// generators and the rest). The delayed-call pass does it every frame; a host
// stopping the runtime does it once more after the last collection.
void ReleaseObjectsFinalizedByScripts();
