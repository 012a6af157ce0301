#pragma once
// Module start-up and clean-up. Each optional module has one registration
// function, which appends its creation callback, an empty per-module
// callback and its clean-up callback to the module callback block. A module
// installs that function with SetModuleRegistrationFunction from its own
// static initialiser; the module list (RegisterModuleList) calls the
// installed ones in the fixed module order below (a module not linked in is
// skipped). The UI and advertisement modules have no native module object:
// unless one is installed, the list registers three empty callbacks for each.
//
// The creation callbacks store the module's interface (ModuleInterfaces.h)
// and fill its player-loop hooks (PlayerLoopHooks.h); the clean-up callbacks
// store null. Main thread, start-up and clean-up only.

#include <cstdint>

struct ModuleCallbackBlock
{
    typedef void (*Callback)();
    typedef void (*BlockCallback)(ModuleCallbackBlock& block);
    enum { kMaxCallbacks = 64 };

    // Appends to an array; false (logged) when the array is full.
    bool AddCreation(Callback callback);
    bool AddPerModule(Callback callback);
    bool AddCleanup(Callback callback);
    bool AddAfterRegistration(BlockCallback callback);

    Callback creation[kMaxCallbacks];
    int32_t creationCount;
    Callback perModule[kMaxCallbacks];
    int32_t perModuleCount;
    Callback cleanup[kMaxCallbacks];
    int32_t cleanupCount;
    BlockCallback afterRegistration[kMaxCallbacks];
    int32_t afterRegistrationCount;
    bool initialized;
};

ModuleCallbackBlock& GetModuleCallbackBlock();

// The optional modules in registration order.
enum ModuleKind : int32_t
{
    kModuleAnimation = 0,
    kModuleAudio,
    kModuleParticles,
    kModulePhysics,
    kModulePhysics2D,
    kModuleTextRendering,
    kModuleUICanvas,
    kModuleAdvertisementSettings,
    kModuleIMGUI,
    kModuleKindCount,
};

typedef void (*ModuleRegistrationFunction)(ModuleCallbackBlock& block);
void SetModuleRegistrationFunction(ModuleKind module, ModuleRegistrationFunction function);

// The module list: each module's registration function in module order.
void RegisterModuleList(ModuleCallbackBlock& block);
// Once per process: RegisterModuleList, the registered run-time
// initialisations, then every after-registration callback. On every call:
// the creation callbacks in registration order.
void InitializeModules(ModuleCallbackBlock& block);
// The once-only part of InitializeModules if it has not run, then every
// clean-up callback.
void CleanupModules(ModuleCallbackBlock& block);
