#pragma once
// The process-wide table of global callback lists: one static record of 40
// CallbackArray lists through which subsystems announce engine-wide events.
// Every list starts empty (constant-initialised, so registering from a static
// initialiser is safe). A list's owner calls it; other modules register.
//
// Positions in the record are fixed: several lists are addressed by number
// (the engine-initialised list 12, the camera lists 23-25 and the per-renderer-
// kind visibility lists 26-36). Slots named reservedN are kept for owners
// that have not declared their list yet; an owner gives its slot a name and a
// signature.
//
// Threads: registration happens during start-up and module initialisation on
// the main thread; each list is called on the thread its owner documents
// (the log list on whatever thread logs).

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/CallbackArray.h"

class AwakeQueue;
class Camera;
class GarbageCollectorState;

struct GlobalCallbacks
{
    typedef void (*SimpleCallback)();
    // (message, stack trace for callbacks, log type, true on the main thread)
    typedef void (*LogCallback)(const char* message, const char* stackTrace, int32_t logType, bool isMainThread);
    // (scene handle, awake queue, load mode)
    typedef void (*SceneLoadedCallback)(int32_t sceneHandle, AwakeQueue& awakeQueue, int32_t loadMode);
    typedef void (*SceneUnloadedCallback)(int32_t sceneHandle);
    typedef void (*ActiveSceneChangedCallback)(int32_t previousScene, int32_t newScene);
    // Marks extra roots while unreferenced assets are collected.
    typedef void (*UnloadUnusedAssetsRootsCallback)(GarbageCollectorState& collector);
    typedef void (*PlayerPauseCallback)(bool paused);
    typedef void (*CameraCallback)(Camera& camera);
    // A native plug-in's graphics device event (event type).
    typedef void (*GfxDeviceEventCallback)(int32_t eventType);
    // (scene group index lists, scene groups), after the scene was culled
    typedef void (*SceneCullingCallback)(const void* groupIndexLists, const void* sceneGroups);
    // (renderers of one kind that became visible, their count, camera)
    typedef void (*RendererVisibilityCallback)(const void* listData, int32_t count, Camera& camera);

    enum { kRendererKindCount = 11 };

    CallbackArray<LogCallback> log;                                       // 0
    CallbackArray<SimpleCallback> scriptsReloaded;                        // 1 (the audio module keeps its buffers here)
    CallbackArray<SceneLoadedCallback> sceneLoadedBeforeAwake;            // 2
    CallbackArray<SceneLoadedCallback> sceneLoadedAfterAwake;             // 3
    CallbackArray<SimpleCallback> didLoadScene;                           // 4 after a single-mode scene load
    CallbackArray<SceneUnloadedCallback> sceneUnloaded;                   // 5
    CallbackArray<SimpleCallback> didUnloadScenes;                        // 6 after scenes were unloaded
    CallbackArray<ActiveSceneChangedCallback> activeSceneChanged;         // 7
    CallbackArray<UnloadUnusedAssetsRootsCallback> unloadUnusedAssetsExtraRoots; // 8
    CallbackArray<SimpleCallback> preloadThreadLoop;                      // 9
    CallbackArray<PlayerPauseCallback> playerPause;                       // 10
    CallbackArray<SimpleCallback> beforeGfxDeviceCreation;                // 11
    CallbackArray<SimpleCallback> initializedEngine;                      // 12 run once at engine initialisation
    CallbackArray<SimpleCallback> globalGameManagersLoaded;               // 13
    CallbackArray<SimpleCallback> playerCleanup;                          // 14 start of the player clean-up
    CallbackArray<SimpleCallback> beforeObjectCleanup;                    // 15
    CallbackArray<SimpleCallback> afterLevelLoad;                         // 16
    CallbackArray<SimpleCallback> worldDestroyed;                         // 17
    CallbackArray<SimpleCallback> exitPlayMode;                           // 18
    CallbackArray<SimpleCallback> sceneLoadFinished;                      // 19
    CallbackArray<SimpleCallback> cullingFinished;                        // 20
    CallbackArray<GfxDeviceEventCallback> gfxDeviceEvent;                 // 21 plug-ins' device events
    CallbackArray<SimpleCallback> reserved22;                             // 22
    CallbackArray<CameraCallback> beforeCameraRender;                     // 23
    CallbackArray<CameraCallback> beforeStandaloneCameraRender;           // 24
    CallbackArray<SceneCullingCallback> afterSceneCulling;                // 25
    CallbackArray<RendererVisibilityCallback> rendererBecameVisible[kRendererKindCount]; // 26-36
    CallbackArray<SimpleCallback> reserved37;                             // 37
    CallbackArray<SimpleCallback> reserved38;                             // 38
    CallbackArray<SimpleCallback> reserved39;                             // 39

    // The global record.
    static GlobalCallbacks& Get();
};

// Every list has the same size, so a list's number is its offset divided by it.
static_assert(offsetof(GlobalCallbacks, initializedEngine) == 12 * sizeof(CallbackArray<void (*)()>));
static_assert(offsetof(GlobalCallbacks, beforeCameraRender) == 23 * sizeof(CallbackArray<void (*)()>));
static_assert(offsetof(GlobalCallbacks, rendererBecameVisible) == 26 * sizeof(CallbackArray<void (*)()>));
static_assert(sizeof(GlobalCallbacks) == 40 * sizeof(CallbackArray<void (*)()>));
