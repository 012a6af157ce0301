#pragma once
// What the engine's start-up and shutdown sequences ask of subsystems they
// do not link to (graphics, shaders, lighting, text, scripts, the screen
// manager, the application shell). Each subsystem fills its entries when it
// starts; an empty entry means the subsystem is absent and its step is
// skipped. The start-up prints one line naming the steps it skipped and
// every seam entry still empty (ReportSkippedEngineSteps), so a run says
// plainly how far it got.
//
// Main thread, start-up and shutdown only.

#include <cstdint>
#include <string>

#include "Runtime/Utilities/Seam.h"

class Object;

TAVIX_SEAMS(EngineServices,
    // The temporary render-texture pool.
    void (*createTempRenderTexturePool)();
    void (*destroyTempRenderTexturePool)();
    void (*destroyAllTempRenderTextures)();

    // The screen manager.
    void (*createScreenManager)();
    void (*releaseScreenManager)();
    void (*resetCursorState)();

    // Shaders and textures.
    void (*setGlobalMaximumShaderLOD)(int32_t lod);
    // Loads the default error shader ("Internal-ErrorShader.shader") and
    // keeps it; releases it again.
    void (*loadDefaultErrorShader)();
    void (*releaseDefaultErrorShader)();
    void (*warmUpShaderVariantCollections)();
    void (*clearPendingTextureLists)();
    void (*setFrameShaderParameters)(float time);

    // Lighting: the two device resources the lighting code caches.
    void (*releaseLightingDeviceResources)();
    // Text: frees the cached font faces.
    void (*cleanupFontFaces)();

    // Object destruction in place of the engine's game-object rules (tests
    // record with it); without it DestroyObjectWithChecks runs.
    void (*destroyObjectWithChecks)(Object* object);
    // Sends a message to every active game object, with a bool argument
    // when hasArgument is set.
    void (*sendMessageToAllActiveGameObjects)(const char* message, bool hasArgument, bool argument);

    // Script runtime.
    void (*scriptGarbageCollect)();
    void (*shutdownScriptRuntime)();

    // Graphics capabilities: "" when the device can run the player, else
    // the reason it cannot.
    std::string (*gpuUnsupportedReason)();

    // Application shell: resets its input state (touch table, queued
    // events, orientation notifications); writes the preferences to storage.
    void (*resetShellInput)();
    void (*syncPlayerPreferences)();
)

// Records a start-up step that was skipped because its subsystem is absent
// (each name once), and prints the list on one console line with every seam
// entry still empty (Runtime/Utilities/Seam.h).
void NoteSkippedEngineStep(const char* step);
void ReportSkippedEngineSteps(const char* stage);
void ClearSkippedEngineSteps();
