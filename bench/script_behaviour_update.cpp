// Update on 1,000 script behaviours through the behaviour manager against a
// raw loop of the same 1,000 thunk calls and against the runtime's
// reflective invoke, in one run. Goal: the manager at most 3x the raw loop,
// nothing allocated ("bytes" counts what the managed thread allocated over
// the measured passes).
#include <vector>

#include <mono/metadata/object.h>

#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int kBehaviours = 1000;

// Shape of a Mono unmanaged thunk: the instance comes first for an instance method, and an
// exception out-parameter is added at the end. A static method such as AllocatedBytes has only the
// latter.
typedef void (*UpdateThunk)(ScriptingObject* self, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

// What the three cases share. The two vectors run in parallel: instances[i] is the managed object
// of behaviours[i].
struct Engine
{
    std::vector<MonoBehaviour*> behaviours;
    std::vector<ScriptingObject*> instances;
    ScriptingMethod* update = nullptr;
    UpdateThunk thunk = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
};

Engine& GetEngine()
{
    // The lambda runs on the first call only, so the runtime starts and the behaviours are created
    // once for all cases. The object is never deleted, so nothing is torn down at exit through
    // this pointer.
    static Engine* s_Engine = [] {
        StartScriptBenchEngine({"TavixEngine.dll", "TavixBenchEngine.dll"});
        Engine* engine = new Engine;
        ScriptingClass* klass = FindScriptingClass("TavixBenchEngine.dll", "TavixBench", "CountingBehaviour");
        for (int i = 0; i < kBehaviours; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("bench", "Transform", nullptr);
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
                Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            // The managed instance is created before the behaviour joins its game object and is
            // awakened; GetInstance below relies on it being there.
            behaviour->CreateInstanceForClass(klass, nullptr);
            go->AddComponentInternal(behaviour);
            behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
            engine->behaviours.push_back(behaviour);
            engine->instances.push_back(behaviour->GetInstance());
        }
        // All behaviours have the same class, so the first one's cached Update entry serves for
        // every instance. Method and thunk come from that one entry, so the raw loop and the
        // reflective invoke run the same managed code.
        const ScriptingMethodEntry& entry = engine->behaviours[0]->GetScriptCache()->GetMethod(kSlotUpdate);
        engine->update = entry.method;
        engine->thunk = reinterpret_cast<UpdateThunk>(entry.thunk);
        ScriptingClass* equality = FindScriptingClass("TavixBenchEngine.dll", "TavixBench", "ObjectEquality");
        engine->allocatedBytes = reinterpret_cast<AllocatedBytes>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(equality, "AllocatedBytes", 0)));
        return engine;
    }();
    return *s_Engine;
}

// Common frame for the three cases: one untimed pass, then the timed passes between two readings
// of the allocation counter. The pass is a template parameter, so calling it adds no indirect call
// to the measurement.
template<class Pass>
void Run(benchmark::State& state, Pass pass)
{
    Engine& engine = GetEngine();
    ScriptingException* exception = nullptr;
    pass(engine);  // the first calls compile
    // Read after the warm-up pass, so what compiling and first calls allocate is left out of the
    // difference.
    const int64_t allocatedBefore = engine.allocatedBytes(&exception);
    for (auto _ : state)
        pass(engine);
    // A total over all timed iterations, not per call: one 32-byte object per Update over 10
    // iterations would show 320,000.
    state.counters["bytes"] = double(engine.allocatedBytes(&exception) - allocatedBefore);
    // One item is one Update call, so the cases compare per call.
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}

void BM_RawThunkLoop_Baseline(benchmark::State& state)
{
    Run(state, [](Engine& engine) {
        for (ScriptingObject* instance : engine.instances)
        {
            ScriptingException* exception = nullptr;
            engine.thunk(instance, &exception);
        }
    });
}

// The engine argument goes unused because the manager finds the behaviours itself, but Run must
// still call GetEngine first to create them.
void BM_BehaviourManagerUpdate(benchmark::State& state)
{
    Run(state, [](Engine&) { GetBehaviourManager().Update(); });
}

void BM_RuntimeInvoke(benchmark::State& state)
{
    Run(state, [](Engine& engine) {
        for (ScriptingObject* instance : engine.instances)
        {
            MonoObject* exception = nullptr;
            // Update takes no arguments, hence the null parameter array. With an exception pointer
            // given, a managed throw is stored there instead of propagating out of the call.
            mono_runtime_invoke(engine.update, instance, nullptr, &exception);
        }
    });
}
}

BENCHMARK(BM_RawThunkLoop_Baseline);
BENCHMARK(BM_BehaviourManagerUpdate);
BENCHMARK(BM_RuntimeInvoke);

// Nothing is started here: the engine comes up when the first case that runs calls GetEngine.
int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
