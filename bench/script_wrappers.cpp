// Managed wrappers for 10,000 engine objects that have none yet, against the
// bare cost under them: a new managed object of the same class and a pinned
// strong handle on it, in one run. The goal is at most 1.5x the bare cost.
//
// The runtime's costs drift over a run, so the benchmarks run interleaved in
// random order, repeated, and the medians compare (unless the command line
// says otherwise).
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

#include "bench/InterleavedMain.h"
#include "BuildPaths.h"

namespace
{
const int kObjects = 10000;

struct Engine
{
    std::vector<Object*> objects;
    ScriptingClass* wrapperClass = nullptr;
};

Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        InitializeMemory();
        ExecuteRuntimeInitializations();
        RegisterClassList();
        RegisterAllClasses();
        ManagerContext::Initialize();
        InitializeAllClasses();
        InitializeScriptRuntime(TAVIX_BENCH_MANAGED_FOLDER, TAVIX_BENCH_MANAGED_FOLDER, 0, nullptr);
        MonoManager* manager =
            static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
        manager->m_AssemblyNames = {"TavixEngine.dll"};
        manager->AwakeFromLoad(kDidLoadFromDisk);
        Engine* engine = new Engine;
        for (int i = 0; i < kObjects; ++i)
            engine->objects.push_back(
                Object::Produce(kClassTextAsset, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        engine->wrapperClass = GetScriptingClassForClassID(kClassTextAsset);
        return engine;
    }();
    return *s_Engine;
}

void BM_WrappersForFreshObjects(benchmark::State& state)
{
    Engine& engine = GetEngine();
    for (auto _ : state)
    {
        for (Object* object : engine.objects)
            benchmark::DoNotOptimize(GetOrCreateScriptingWrapper(object));
        state.PauseTiming();
        for (Object* object : engine.objects)
            object->SetCachedScriptingObject(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_BareObjectsAndHandles(benchmark::State& state)
{
    Engine& engine = GetEngine();
    MonoDomain* domain = mono_domain_get();
    std::vector<uint32_t> handles(kObjects);
    for (auto _ : state)
    {
        for (int i = 0; i < kObjects; ++i)
        {
            MonoObject* object = mono_object_new(domain, engine.wrapperClass);
            handles[size_t(i)] = mono_gchandle_new(object, true);
        }
        state.PauseTiming();
        for (uint32_t handle : handles)
            mono_gchandle_free(handle);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
}

BENCHMARK(BM_BareObjectsAndHandles);
BENCHMARK(BM_WrappersForFreshObjects);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
