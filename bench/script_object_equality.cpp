// The engine object tests of script code — x == null, x != null and if (x) —
// on live and on destroyed objects, against ReferenceEquals(x, null), in one
// run. Goal: at most 3 ns per test and nothing allocated ("bytes" counts
// what the managed thread allocated over the measured calls).
//
// Each managed call tests every element of an array of 1,024 wrappers
// `kPasses` times (ObjectEquality.cs); the time per item is the time per
// test, loop included in the baseline as in the others. The runtime's costs
// drift over a run, so the cases run interleaved and repeated (InterleavedMain.h).
#include <vector>

#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int kObjects = 1024;
const int kPasses = 64;

typedef int32_t (*TestLoop)(ScriptingArray* objects, int32_t passes, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

struct Engine
{
    ScriptingArray* live = nullptr;
    ScriptingArray* destroyed = nullptr;
    ScriptingClass* benchClass = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
};

// kObjects wrappers of text assets, alive or destroyed, in a managed array
// the runtime keeps (a strong handle).
ScriptingArray* MakeWrappers(bool destroy)
{
    ScriptingClass* objectClass = FindScriptingClass("TavixEngine.dll", "TavixEngine", "Object");
    ScriptingArray* array = ScriptingArrayNew(objectClass, sizeof(ScriptingObject*), kObjects);
    ScriptingGCHandleNew(reinterpret_cast<ScriptingObject*>(array));
    for (int i = 0; i < kObjects; ++i)
    {
        Object* object = Object::Produce(kClassTextAsset, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        ScriptingArraySetObjectElement(array, i, GetOrCreateScriptingWrapper(object));
        if (destroy)
            Object::DestroySingleObject(object);
    }
    return array;
}

Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        StartScriptBenchEngine({"TavixEngine.dll", "TavixBenchEngine.dll"});
        Engine* engine = new Engine;
        engine->live = MakeWrappers(false);
        engine->destroyed = MakeWrappers(true);
        engine->benchClass = FindScriptingClass("TavixBenchEngine.dll", "TavixBench", "ObjectEquality");
        engine->allocatedBytes = reinterpret_cast<AllocatedBytes>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(engine->benchClass, "AllocatedBytes", 0)));
        return engine;
    }();
    return *s_Engine;
}

void RunLoop(benchmark::State& state, const char* method, bool destroyed)
{
    Engine& engine = GetEngine();
    TestLoop loop = reinterpret_cast<TestLoop>(
        mono_method_get_unmanaged_thunk(ScriptingFindMethod(engine.benchClass, method, 2)));
    ScriptingArray* objects = destroyed ? engine.destroyed : engine.live;
    ScriptingException* exception = nullptr;
    loop(objects, 1, &exception);  // compiled before timing
    const int64_t allocatedBefore = engine.allocatedBytes(&exception);
    int64_t hits = 0;
    for (auto _ : state)
        hits += loop(objects, kPasses, &exception);
    const int64_t allocated = engine.allocatedBytes(&exception) - allocatedBefore;
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kObjects * kPasses);
    state.counters["bytes"] = double(allocated);
    if (exception != nullptr)
        state.SkipWithError("the managed loop threw");
}

void BM_EqualsNull_Live(benchmark::State& state) { RunLoop(state, "EqualsNull", false); }
void BM_EqualsNull_Destroyed(benchmark::State& state) { RunLoop(state, "EqualsNull", true); }
void BM_NotEqualsNull_Live(benchmark::State& state) { RunLoop(state, "NotEqualsNull", false); }
void BM_NotEqualsNull_Destroyed(benchmark::State& state) { RunLoop(state, "NotEqualsNull", true); }
void BM_Truth_Live(benchmark::State& state) { RunLoop(state, "Truth", false); }
void BM_Truth_Destroyed(benchmark::State& state) { RunLoop(state, "Truth", true); }
void BM_ReferenceEqualsNull_Baseline(benchmark::State& state) { RunLoop(state, "ReferenceNull", false); }
}

BENCHMARK(BM_ReferenceEqualsNull_Baseline);
BENCHMARK(BM_EqualsNull_Live);
BENCHMARK(BM_EqualsNull_Destroyed);
BENCHMARK(BM_NotEqualsNull_Live);
BENCHMARK(BM_NotEqualsNull_Destroyed);
BENCHMARK(BM_Truth_Live);
BENCHMARK(BM_Truth_Destroyed);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
