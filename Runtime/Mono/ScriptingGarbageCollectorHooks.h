#pragma once
// The script runtime's part of the collection of unreferenced assets
// (Runtime/GarbageCollector/GarbageCollectorScripting.h): the liveness walk
// over managed objects, reporting the instance IDs of the engine wrappers it
// reaches, from the statics and from each script behaviour's managed
// instance, and a behaviour's script reference. InitializeScriptRuntime
// installs it. The step before an unreferenced behaviour is deleted comes
// with the behaviour's lifecycle.

#include "Runtime/GarbageCollector/GarbageCollectorScripting.h"

const GarbageCollectorScriptingHooks& GetScriptingGarbageCollectorHooks();
