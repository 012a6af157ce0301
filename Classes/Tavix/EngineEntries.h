#pragma once
// The engine entries the shell calls, as one table the controller reads:
// the engine's own functions by default (ResetHostEngineEntries), recorders
// in the shell's tests, which drive the controller without an engine.
//
// Main thread only.

#include <cstdint>

struct HostEngineEntries
{
    bool (*initApplication)(const char* bundlePath);
    bool (*initGraphics)();
    void (*loadFirstScene)();
    bool (*playerLoop)();  // true: the frame asked to quit (and quit)
    void (*setFocus)(bool focus);
    void (*cleanup)();
    int32_t (*getTargetFrameRate)();
    void (*updateInput)();
    void (*preFrameUpdate)();
    void (*setPaused)(bool paused);
    bool (*isPaused)();
    void (*willResignActive)();
    void (*didBecomeActive)();
    int32_t (*getAppInBackgroundBehavior)();
    int32_t (*getAllowedRenderingAPIs)(int32_t maxCount, int32_t* apis);
    // The first scene's result: the scenes loaded after TavixLoadFirstScene.
    int32_t (*getLoadedSceneCount)();
    // The main display's frame begins (its surfaces become the target);
    // nothing while it has none.
    void (*beginMainDisplayFrame)();
    // The screens changed: the engine rebuilds the scripts' display list
    // (the display manager is not used).
    void (*updateDisplayList)(void* displayManager);
};

HostEngineEntries& GetHostEngineEntries();
void ResetHostEngineEntries();
