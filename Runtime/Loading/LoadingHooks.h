#pragma once
// What the load operations need of subsystems that are optional or built
// elsewhere: the graphics device's asynchronous texture upload, the asset
// bundles' preload lists, the on-screen keyboard, audio, and the engine's
// world tear-down and after-load tidy-up. Each owner installs its functions
// at start-up; a null function means the step is skipped.
//
// Threads: installed on the main thread before the first load. prepareUpload
// and expandPreloadList run on the preload thread, the rest on the main
// thread.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Utilities/Seam.h"

class Object;

TAVIX_SEAMS(LoadingHooks,
    // Starts the asynchronous upload of an object read in the background
    // (only textures are accepted): its upload command and fence; fence 0
    // when the object is not uploaded this way.
    void (*prepareUpload)(Object& object, void*& command, uint64_t& fence);
    // True once the command has moved past the fence.
    bool (*isUploadFinished)(void* command, uint64_t fence);

    // Adds the preload entries the asset bundles register for the listed
    // assets and for the named bundles.
    void (*expandPreloadList)(std::vector<InstanceID>& preloadList, const std::vector<std::string>& bundleNames);

    // Hides the on-screen keyboard when one is shown.
    void (*hideKeyboard)();
    // The audio module's step before the previous scene is unloaded.
    void (*audioSceneChange)();
    // Destroys the previous scene's objects (all but those carrying hide
    // flag 4) and drops its scene records.
    void (*destroyWorld)();
    // The engine's tidy-up at the end of a single or first scene load.
    void (*cleanupAfterLevelLoad)();
)
