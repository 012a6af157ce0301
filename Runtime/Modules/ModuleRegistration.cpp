/*
 * Collects the modules' callbacks into a block and runs them at start-up and clean-up. Modules
 * first install registration functions in a table; the first InitializeModules or CleanupModules
 * call on a block walks that table to fill the block's lists, and later calls just run the lists
 * again. A function installed after that walk is not picked up for the same block.
 */
#include "Runtime/Modules/ModuleRegistration.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Zeroed before any dynamic initialiser runs, so modules can install from their own static
// initialisers in any order.
ModuleRegistrationFunction s_Registrations[kModuleKindCount] = {};

template<class T>
bool Append(T* array, int32_t& count, T callback)
{
    // With 64 entries stored, the next one is refused and the count stays at 64.
    if (count >= ModuleCallbackBlock::kMaxCallbacks)
    {
        // The block's lists are callback arrays: the same message when full.
        LogMessage("Callback registration failed. Increase kMaxCallback.", 0, "", __LINE__, kLogFatal | kLogError, 0);
        return false;
    }
    array[count++] = callback;
    return true;
}

void Nothing() {}

// A module whose code is all managed: its three callbacks do nothing.
void RegisterModuleWithoutNativeObject(ModuleCallbackBlock& block)
{
    block.AddPerModule(&Nothing);
    block.AddCreation(&Nothing);
    block.AddCleanup(&Nothing);
}

void RunOnce(ModuleCallbackBlock& block)
{
    if (block.initialized)
        return;
    // Set before the work, so a callback that comes back in here does not register everything
    // twice.
    block.initialized = true;
    RegisterModuleList(block);
    ExecuteRuntimeInitializations();
    // The count is read again on each pass, so a callback appended by one of these also runs.
    for (int32_t i = 0; i < block.afterRegistrationCount; ++i)
        block.afterRegistration[i](block);
}
}

bool ModuleCallbackBlock::AddCreation(Callback callback) { return Append(creation, creationCount, callback); }
bool ModuleCallbackBlock::AddPerModule(Callback callback) { return Append(perModule, perModuleCount, callback); }
bool ModuleCallbackBlock::AddCleanup(Callback callback) { return Append(cleanup, cleanupCount, callback); }
bool ModuleCallbackBlock::AddAfterRegistration(BlockCallback callback)
{
    return Append(afterRegistration, afterRegistrationCount, callback);
}

ModuleCallbackBlock& GetModuleCallbackBlock()
{
    // Counts and flag must start at zero; the struct has no initialisers of its own, so whoever
    // makes another block has to zero it too.
    static ModuleCallbackBlock s_Block = {};
    return s_Block;
}

void SetModuleRegistrationFunction(ModuleKind module, ModuleRegistrationFunction function)
{
    if (module < 0 || module >= kModuleKindCount)
        return;
    s_Registrations[module] = function;
}

void RegisterModuleList(ModuleCallbackBlock& block)
{
    for (int32_t module = 0; module < kModuleKindCount; ++module)
    {
        ModuleRegistrationFunction registration = s_Registrations[module];
        if (registration == nullptr && (module == kModuleUICanvas || module == kModuleAdvertisementSettings))
            registration = &RegisterModuleWithoutNativeObject;
        if (registration != nullptr)
            registration(block);
    }
}

void InitializeModules(ModuleCallbackBlock& block)
{
    RunOnce(block);
    for (int32_t i = 0; i < block.creationCount; ++i)
        block.creation[i]();
}

void CleanupModules(ModuleCallbackBlock& block)
{
    RunOnce(block);
    // Clean-up runs in registration order, the same direction as creation, not in reverse.
    for (int32_t i = 0; i < block.cleanupCount; ++i)
        block.cleanup[i]();
}
