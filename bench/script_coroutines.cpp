// Resuming 1,000 coroutines after `yield return null` (one frame's pass of
// the delayed calls after Update, the clock advanced by the test) against
// 1,000 plain Update calls through the behaviour manager, in one run.
// Goal: at most 10x the Update calls, nothing allocated by the engine
// ("bytes" counts what the managed thread allocated over the measured passes).
#include <vector>

#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int kBehaviours = 1000;

typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

double s_Now = 100.0;
double BenchClock() { return s_Now; }

struct Engine
{
    TimeManager* time = nullptr;
    DelayedCallManager* delayed = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
};

template<class T>
T* ProduceManager(int32_t slot)
{
    T* manager = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(slot, manager);
    return manager;
}

MonoBehaviour* AddBehaviour(ScriptingClass* klass)
{
    GameObject* go = CreateGameObjectWithComponents("bench", "Transform", nullptr);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    behaviour->CreateInstanceForClass(klass, nullptr);
    go->AddComponentInternal(behaviour);
    behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    return behaviour;
}

Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        StartScriptBenchEngine({"TavixEngine.dll", "TavixBenchEngine.dll"});
        SetTimeSinceStartupSource(&BenchClock);
        Engine* engine = new Engine;
        engine->time = ProduceManager<TimeManager>(ManagerContext::kTimeManager);
        engine->time->ResetTime(true);
        engine->delayed = ProduceManager<DelayedCallManager>(ManagerContext::kDelayedCallManager);

        ScriptingClass* counting = FindScriptingClass("TavixBenchEngine.dll", "TavixBench", "CountingBehaviour");
        ScriptingClass* looping = FindScriptingClass("TavixBenchEngine.dll", "TavixBench", "LoopingCoroutine");
        for (int i = 0; i < kBehaviours; ++i)
        {
            AddBehaviour(counting);
            AddBehaviour(looping)->StartCoroutineByName("Loop", nullptr);
        }
        ScriptingClass* equality = FindScriptingClass("TavixBenchEngine.dll", "TavixBench", "ObjectEquality");
        engine->allocatedBytes = reinterpret_cast<AllocatedBytes>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(equality, "AllocatedBytes", 0)));
        return engine;
    }();
    return *s_Engine;
}

template<class Pass>
void Run(benchmark::State& state, Pass pass)
{
    Engine& engine = GetEngine();
    ScriptingException* exception = nullptr;
    pass(engine);  // the first calls compile
    const int64_t allocatedBefore = engine.allocatedBytes(&exception);
    for (auto _ : state)
        pass(engine);
    state.counters["bytes"] = double(engine.allocatedBytes(&exception) - allocatedBefore);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}

void BM_UpdateCalls_Baseline(benchmark::State& state)
{
    Run(state, [](Engine&) { GetBehaviourManager().Update(); });
}

// One frame: the clock and frame count move on, then the after-Update pass
// resumes every coroutine, each of which queues its next step.
void BM_CoroutineResumeAfterYieldNull(benchmark::State& state)
{
    Run(state, [](Engine& engine) {
        s_Now += 0.016;
        engine.time->Update();
        engine.delayed->Update(DelayedCallManager::kRunDynamicFrameRate);
    });
}
}

BENCHMARK(BM_UpdateCalls_Baseline);
BENCHMARK(BM_CoroutineResumeAfterYieldNull);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
