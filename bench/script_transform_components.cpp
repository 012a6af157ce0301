// transform.position read and written from C# against the native
// Transform::GetPosition / SetPosition, and the typed GetComponent<T>() against
// GetComponent(typeof(T)) and the native GameObject::QueryComponent, in one run.
// Goals: position within the native cost plus 15 ns; GetComponent<T>() costs
// at most the native query plus 25 ns and allocates nothing (the managed
// bytes allocated over the timed loop are reported as "bytes").
//
// Every case walks 1,024 objects `kPasses` times; the time per item is the
// time per call, loop included on both sides. The cases run interleaved and
// repeated (InterleavedMain.h).
#include <mono/metadata/object.h>

#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Transform/Transform.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
// One managed call makes 1,024 * 64 = 65,536 tested calls, which spreads the cost of entering
// managed code thinly over them.
const int kObjects = 1024;
const int kPasses = 64;

// The trailing exception pointer is added by Mono's unmanaged thunks. The C# methods do not
// declare it, so they are looked up with 2 and 0 parameters.
typedef int32_t (*ObjectLoop)(ScriptingArray* objects, int32_t passes, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

// Index i means the same object in all four collections, so the native and the managed loops walk
// the same objects in the same order.
struct Engine
{
    std::vector<GameObject*> gameObjects;
    std::vector<Transform*> transforms;
    ScriptingArray* managedTransforms = nullptr;
    ScriptingArray* managedGameObjects = nullptr;
    ScriptingClass* benchClass = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
};

// Built on the first call and kept for the whole process, as the runtime is started only once.
// Each benchmark calls it before its timed loop, so setup is never measured.
Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        // The hook is set before the engine starts, so that the internal calls behind the managed
        // loops can be registered during startup.
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixBenchEngine.dll"});
        Engine* engine = new Engine;
        engine->managedTransforms = NewKeptArray("Transform", kObjects);
        engine->managedGameObjects = NewKeptArray("GameObject", kObjects);
        for (int i = 0; i < kObjects; ++i)
        {
            // Each object carries a Transform, so every component query in these benchmarks has
            // something to find. The nullptr ends the variadic list of component names.
            GameObject* go = CreateGameObjectWithComponents("bench", "Transform", nullptr);
            engine->gameObjects.push_back(go);
            engine->transforms.push_back(go->GetTransformPtr());
            // Creating the wrappers here keeps their cost, and their managed allocations, out of
            // the timed loops.
            ScriptingArraySetObjectElement(engine->managedTransforms, i,
                                           GetOrCreateScriptingWrapper(go->GetTransformPtr()));
            ScriptingArraySetObjectElement(engine->managedGameObjects, i, GetOrCreateScriptingWrapper(go));
        }
        engine->benchClass = FindScriptingClass("TavixBenchEngine.dll", "TavixBench", "TransformComponents");
        engine->allocatedBytes = reinterpret_cast<AllocatedBytes>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(engine->benchClass, "AllocatedBytes", 0)));
        return engine;
    }();
    return *s_Engine;
}

// Looks up the static C# loop by name, warms it up, then times it between two readings of the
// thread's allocation counter. `gameObjects` must match the element type the named method expects.
void RunManaged(benchmark::State& state, const char* method, bool gameObjects)
{
    Engine& engine = GetEngine();
    ObjectLoop loop = reinterpret_cast<ObjectLoop>(
        mono_method_get_unmanaged_thunk(ScriptingFindMethod(engine.benchClass, method, 2)));
    ScriptingArray* objects = gameObjects ? engine.managedGameObjects : engine.managedTransforms;
    ScriptingException* exception = nullptr;
    loop(objects, 1, &exception);  // compiled before timing
    int64_t hits = 0;
    // Read after the warm-up call, so what the first run allocates while being compiled is not
    // charged to the measured loop.
    const int64_t before = engine.allocatedBytes(&exception);
    for (auto _ : state)
        hits += loop(objects, kPasses, &exception);
    const int64_t bytes = engine.allocatedBytes(&exception) - before;
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kObjects * kPasses);
    // This is the total over all iterations, not a figure per call, so even one small allocation
    // in the whole run shows up.
    state.counters["bytes"] = double(bytes);
    if (exception != nullptr)
        state.SkipWithError("the managed loop threw");
}

void BM_NativeGetPosition_Baseline(benchmark::State& state)
{
    Engine& engine = GetEngine();
    // The sum gives every read a use; without it the compiler could drop the calls it can see
    // through.
    float sum = 0.0f;
    for (auto _ : state)
    {
        for (int pass = 0; pass < kPasses; ++pass)
        {
            for (Transform* transform : engine.transforms)
                sum += transform->GetPosition().x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjects * kPasses);
}

void BM_NativeSetPosition_Baseline(benchmark::State& state)
{
    Engine& engine = GetEngine();
    for (auto _ : state)
    {
        for (int pass = 0; pass < kPasses; ++pass)
        {
            // The value changes with every pass, x running from 0 to 63 and then back to 0, so no
            // object is ever set to the position it already has. A setter that skips unchanged
            // values would still do its full work.
            const Vector3f value(float(pass), 2.0f, 3.0f);
            for (Transform* transform : engine.transforms)
                transform->SetPosition(value);
        }
        // Makes the compiler treat the stored positions as observed, so that the writes cannot be
        // removed.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects * kPasses);
}

void BM_NativeQueryComponent_Baseline(benchmark::State& state)
{
    Engine& engine = GetEngine();
    int64_t hits = 0;
    for (auto _ : state)
    {
        for (int pass = 0; pass < kPasses; ++pass)
        {
            for (GameObject* go : engine.gameObjects)
            {
                Transform* found = go->QueryComponent<Transform>();
                // Each pointer is forced to exist, not just the count, so a query cannot be
                // reduced to a yes or no answer. With all found, hits grows by 65,536 per
                // iteration.
                benchmark::DoNotOptimize(found);
                hits += found != nullptr ? 1 : 0;
            }
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kObjects * kPasses);
}

// The flag picks the array: position loops receive the transforms, GetComponent loops the game
// objects.
void BM_ScriptPositionGet(benchmark::State& state) { RunManaged(state, "PositionGet", false); }
void BM_ScriptPositionSet(benchmark::State& state) { RunManaged(state, "PositionSet", false); }
void BM_ScriptGetComponentTyped(benchmark::State& state) { RunManaged(state, "GetComponentTyped", true); }
void BM_ScriptGetComponentByType(benchmark::State& state) { RunManaged(state, "GetComponentByType", true); }
}

// Each native baseline is registered beside the script cases it is compared with. The goals are
// differences in time per item, which works because all cases count items the same way.
BENCHMARK(BM_NativeGetPosition_Baseline);
BENCHMARK(BM_ScriptPositionGet);
BENCHMARK(BM_NativeSetPosition_Baseline);
BENCHMARK(BM_ScriptPositionSet);
BENCHMARK(BM_NativeQueryComponent_Baseline);
BENCHMARK(BM_ScriptGetComponentTyped);
BENCHMARK(BM_ScriptGetComponentByType);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
