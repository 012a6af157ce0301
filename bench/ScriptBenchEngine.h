#pragma once
// The engine as the script runtime's benchmarks need it: memory, the class
// list and its classes with the message handler, the manager context, the script runtime on the
// benchmarks' Managed folder and a script manager that has opened the given
// assemblies. Call once, from the benchmark's first use.
#include <string>
#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "BuildPaths.h"

inline void StartScriptBenchEngine(const std::vector<std::string>& assemblies)
{
    bench_engine::StartBenchEngine();
    InitializeScriptRuntime(TAVIX_BENCH_MANAGED_FOLDER, TAVIX_BENCH_MANAGED_FOLDER, 0, nullptr);
    MonoManager* manager =
        static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
    manager->m_AssemblyNames = assemblies;
    manager->AwakeFromLoad(kDidLoadFromDisk);
}

// A managed array of the engine assembly's class that the runtime keeps for
// the rest of the run (a strong handle).
inline ScriptingArray* NewKeptArray(const char* className, int32_t length)
{
    ScriptingClass* klass = FindScriptingClass("TavixEngine.dll", "TavixEngine", className);
    ScriptingArray* array = ScriptingArrayNew(klass, sizeof(ScriptingObject*), length);
    ScriptingGCHandleNew(reinterpret_cast<ScriptingObject*>(array));
    return array;
}
