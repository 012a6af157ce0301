// The UI library's IndexedSet against the core library's HashSet, in one
// run: each item is one AddUnique (HashSet.Add), one Contains and one Remove
// of 1,000 transforms (engine components, compared by the engine's object
// equality in both). Goal: IndexedSet within 1.5x of HashSet and nothing
// allocated once warm ("bytes" counts what the managed thread allocated over
// the timed loop).
//
// Each managed call walks the components `kPasses` times (IndexedSetBench.cs);
// the cases run interleaved and repeated (InterleavedMain.h).
#include <mono/metadata/object.h>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Transform/Transform.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int kComponents = 1000;
const int kPasses = 16;

typedef int32_t (*SetLoop)(ScriptingArray* components, int32_t passes, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

struct Engine
{
    ScriptingArray* components = nullptr;
    ScriptingClass* benchClass = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
};

Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixEngine.UI.dll", "TavixUIBench.dll"});
        Engine* engine = new Engine;
        engine->components = NewKeptArray("Component", kComponents);
        for (int i = 0; i < kComponents; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("bench", "Transform", nullptr);
            ScriptingArraySetObjectElement(engine->components, i, GetOrCreateScriptingWrapper(go->GetTransformPtr()));
        }
        engine->benchClass = FindScriptingClass("TavixUIBench.dll", "TavixBench", "IndexedSetBench");
        engine->allocatedBytes = reinterpret_cast<AllocatedBytes>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(engine->benchClass, "AllocatedBytes", 0)));
        return engine;
    }();
    return *s_Engine;
}

void RunLoop(benchmark::State& state, const char* method)
{
    Engine& engine = GetEngine();
    SetLoop loop =
        reinterpret_cast<SetLoop>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(engine.benchClass, method, 2)));
    ScriptingException* exception = nullptr;
    loop(engine.components, 1, &exception);  // compiled, and the set grown, before timing
    int64_t found = 0;
    const int64_t before = engine.allocatedBytes(&exception);
    for (auto _ : state)
        found += loop(engine.components, kPasses, &exception);
    const int64_t bytes = engine.allocatedBytes(&exception) - before;
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kComponents * kPasses);
    state.counters["bytes"] = double(bytes);
    if (exception != nullptr || found != int64_t(state.iterations()) * kComponents * kPasses)
        state.SkipWithError("the managed loop threw or missed components");
}

void BM_HashSetAddContainsRemove_Baseline(benchmark::State& state) { RunLoop(state, "RunHashSet"); }
void BM_IndexedSetAddContainsRemove(benchmark::State& state) { RunLoop(state, "RunIndexedSet"); }
}

BENCHMARK(BM_HashSetAddContainsRemove_Baseline);
BENCHMARK(BM_IndexedSetAddContainsRemove);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
