#pragma once
// The script runtime's part of the collection of unreferenced assets
// (Runtime/GarbageCollector/GarbageCollectorScripting.h): the liveness walk
// over managed objects, reporting the instance IDs of the engine wrappers it
// reaches. InitializeScriptRuntime installs it. The two behaviour entries
// (a behaviour's script and managed instance) stay empty until script
// behaviours have code of their own.

#include "Runtime/GarbageCollector/GarbageCollectorScripting.h"

const GarbageCollectorScriptingHooks& GetScriptingGarbageCollectorHooks();
