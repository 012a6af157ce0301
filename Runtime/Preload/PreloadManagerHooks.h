#pragma once
// What the preload manager and the load operations need of subsystems that
// are not built yet or are optional (the script runtime, the graphics
// device's asynchronous upload, procedural materials). Each owner installs
// its functions at start-up; a null function means the step is skipped.
//
// Threads: installed on the main thread before the preload thread starts;
// read by both threads afterwards without a lock.

#include "Runtime/Utilities/Seam.h"

TAVIX_SEAMS(PreloadManagerHooks,
    // Script runtime: the current domain, taken when the preload thread is
    // started; the thread attaches to it for its whole life.
    void* (*getScriptDomain)();
    void (*attachThreadToDomain)(void* domain);
    void (*detachThreadFromScripting)();

    // Graphics device: one time-sliced asynchronous upload step (main thread).
    void (*asyncUploadTimeSlicedUpdate)();

    // Procedural materials: pending generation work, the main-thread update
    // (stopping flag), the count of loads started, and waiting until all
    // work is done (after a script's resource load).
    bool (*proceduralHasPendingWork)();
    void (*proceduralUpdate)(bool stopping);
    void (*proceduralAddPendingLoad)();
    void (*proceduralWaitForAll)();
)
