#pragma once
// Starting and stopping the embedded script runtime.
//
// InitializeScriptRuntime runs once per process on the main thread, before
// any engine class is used: it sets the runtime's suspend mode to
// preemptive (unless the environment chose one), keeps the engine's signal
// handlers chained behind the runtime's, turns on source positions in
// managed stack traces, starts the root domain "Corvan Root Domain" on the
// runtime version "v4.0.30319", hands the runtime the command line,
// registers the internal calls (the registration seam below; the runtime
// accepts them only once it runs, and no managed code runs before) and
// installs the script functions of the engine's seams (managed strings,
// wrapper fields and handles, the managed liveness walk of the asset
// collection, the start-up methods' script hooks).
//
// The managed assemblies of the game are opened by the script manager from
// the folder given here (the data folder's "Managed"); the runtime's own
// libraries come from its installation.
//
// The runtime cannot start again in the same process once shut down.

#include <string>

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Utilities/Seam.h"

// Filled by whoever starts the runtime before it does (the player's start-up,
// test and benchmark mains): the build's internal-call list lies above this
// area, since it names the native functions of every area.
TAVIX_SEAMS(ScriptRuntimeSeams,
    // Registers every internal call of the build (RegisterAllInternalCalls),
    // right after the runtime starts. Null: none are registered.
    void (*registerInternalCalls)();
)

// False (with the reason logged) when the runtime is running already, was
// shut down, or cannot start. The second folder names the runtime's
// configuration and is not used: the installation's own is read.
bool InitializeScriptRuntime(const char* managedFolder, const char* configFolder, int argc, const char* const* argv);
// Removes the log hook and the seam functions and shuts the runtime down.
void ShutdownScriptRuntime();
bool IsScriptRuntimeRunning();
const std::string& GetScriptRuntimeManagedFolder();
ScriptingDomain* GetScriptRuntimeRootDomain();
// The calling thread's domain, null for a thread not attached to the
// runtime. The thread that started the runtime stays attached while it runs
// and is answered without asking the runtime (allocation paths call this).
ScriptingDomain* GetScriptingDomainOfCurrentThread();

// Registers a native function as the internal call of that name
// ("Namespace.Class::Method"). After InitializeScriptRuntime only.
void ScriptingAddInternalCall(const char* name, const void* function);

