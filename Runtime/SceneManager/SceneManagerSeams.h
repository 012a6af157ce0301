#pragma once
// What the scene manager asks of the areas built on top of it. Each of them
// fills its own entries at start-up (before the first scene load) and clears
// them at clean-up; an entry left null makes the scene manager do without:
//
// - the preload area: creating, queueing, waiting for and releasing the
//   scene-loading operation. Without it LoadSceneAsync logs an error and
//   loads nothing.
// - the unloading of unreferenced assets: the operation queued behind a
//   single-mode load.
// - destroying an object: null means the engine's DestroyObjectWithChecks
//   (it may refuse: the object then stays); tests install their own.
// - the persistent manager and the asset bundles: whether a serialized file
//   of a path is loaded, and the scene path a loaded bundle registers for a
//   scene name.
//
// Threads: main thread only.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Utilities/Seam.h"

class AsyncOperation;
class Object;
class RuntimeScene;

TAVIX_SEAMS(SceneManagerSeams,
    // A new operation that loads the scene's level file with the load mode,
    // not yet queued; the caller owns one reference. Null on failure.
    AsyncOperation* (*createLoadSceneOperation)(RuntimeScene& scene, const std::string& levelFileName,
                                                int32_t loadMode, bool flag);
    // A new operation that unloads unreferenced assets, created with the
    // argument, not yet queued; the caller owns one reference.
    AsyncOperation* (*createUnloadUnusedAssetsOperation)(int32_t argument);
    // Queues an operation on the preload manager.
    void (*queueOperation)(AsyncOperation& operation);
    // Returns once every queued operation has completed and been integrated.
    void (*waitForAllQueuedOperations)();
    // Drops one reference.
    void (*releaseOperation)(AsyncOperation& operation);

    // Destroys the object now in place of DestroyObjectWithChecks.
    void (*destroyObjectWithChecks)(Object& object);

    // A serialized file of that path is loaded; when null, the persistent
    // manager answers.
    bool (*isStreamLoaded)(const std::string& path);
    // The scene path the loaded asset bundles register for a scene name, "" when none.
    std::string (*getAssetBundleScenePath)(const std::string& sceneName);
)
