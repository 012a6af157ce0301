// The bound members scripts call most — component.transform and
// gameObject.activeSelf — against a bound member that does nothing, in one
// run. Goal: within 2x of the empty member.
//
// Each managed call reads the member of every element of an array of 1,024
// wrappers `kPasses` times (BoundMembers.cs); the time per item is the time
// per call, loop included in the baseline as in the others. The cases run
// interleaved and repeated (InterleavedMain.h).
#include <mono/metadata/object.h>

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
const int kObjects = 1024;
const int kPasses = 64;

typedef int32_t (*ReadLoop)(ScriptingArray* objects, int32_t passes, ScriptingException** exception);

struct Engine
{
    ScriptingArray* transforms = nullptr;
    ScriptingArray* gameObjects = nullptr;
    ScriptingClass* benchClass = nullptr;
};

ScriptingObject* EmptyMember(ScriptingObject*)
{
    return nullptr;
}

Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] {
            RegisterAllInternalCalls();
            ScriptingAddInternalCall("TavixBench.BoundMembers::Empty", reinterpret_cast<const void*>(&EmptyMember));
        };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixBenchEngine.dll"});
        Engine* engine = new Engine;
        engine->transforms = NewKeptArray("Component", kObjects);
        engine->gameObjects = NewKeptArray("GameObject", kObjects);
        for (int i = 0; i < kObjects; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("bench", "Transform", nullptr);
            ScriptingArraySetObjectElement(engine->transforms, i, GetOrCreateScriptingWrapper(go->GetTransformPtr()));
            ScriptingArraySetObjectElement(engine->gameObjects, i, GetOrCreateScriptingWrapper(go));
        }
        engine->benchClass = FindScriptingClass("TavixBenchEngine.dll", "TavixBench", "BoundMembers");
        return engine;
    }();
    return *s_Engine;
}

void RunLoop(benchmark::State& state, const char* method, bool gameObjects)
{
    Engine& engine = GetEngine();
    ReadLoop loop = reinterpret_cast<ReadLoop>(
        mono_method_get_unmanaged_thunk(ScriptingFindMethod(engine.benchClass, method, 2)));
    ScriptingArray* objects = gameObjects ? engine.gameObjects : engine.transforms;
    ScriptingException* exception = nullptr;
    loop(objects, 1, &exception);  // compiled before timing
    int64_t hits = 0;
    for (auto _ : state)
        hits += loop(objects, kPasses, &exception);
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kObjects * kPasses);
    if (exception != nullptr)
        state.SkipWithError("the managed loop threw");
}

void BM_EmptyBoundMember_Baseline(benchmark::State& state) { RunLoop(state, "EmptyMember", false); }
void BM_ComponentTransform(benchmark::State& state) { RunLoop(state, "Transform", false); }
void BM_GameObjectActiveSelf(benchmark::State& state) { RunLoop(state, "ActiveSelf", true); }
}

BENCHMARK(BM_EmptyBoundMember_Baseline);
BENCHMARK(BM_ComponentTransform);
BENCHMARK(BM_GameObjectActiveSelf);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
