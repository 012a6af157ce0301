// 500 running travel tweens against 500 behaviours whose Update does the same
// Vector3.Lerp and transform.position write, one behaviour-update pass each,
// in one run. Goal: the tweens at most 3x the hand-written behaviours, and
// nothing allocated per frame ("bytes" over the measured passes).
#include <cstdint>

#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
// Compares behaviour-update passes over running tweens with passes over hand-written lerp
// behaviours. GetEngine starts the scripts once, makes both populations and plays two frames,
// after which the tweens are under way. Run switches to one population, does an untimed pass and
// then times the manager's Update alone. Allocation is read from the scripts before and after the
// timed loop.
const int32_t kObjects = 500;

// Returns a running total, so a caller takes the difference of two readings.
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);
typedef void (*Activate)(ScriptingBool tweens, ScriptingException** exception);

// Time source of the engine, in seconds. Frame is the only place that moves it.
double s_Now = 100.0;
double BenchClock() { return s_Now; }

// Script entry points kept as raw thunks, so that calling them needs no ScriptingInvocation.
struct Engine
{
    AllocatedBytes allocatedBytes = nullptr;
    Activate activate = nullptr;
};

// Makes the manager through the object factory and stores it in the context; it must run before
// anything asks the context for that slot.
template<class T>
void ProduceManager(int32_t slot)
{
    SetManagerPtrInContext(slot, Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
}

// One complete engine frame of 1/60 s, used during setup; the timed passes bypass it.
void Frame()
{
    s_Now += 1.0 / 60.0;
    PlayerLoop();
}

Engine& GetEngine()
{
    // Initialized on the first call and kept for the whole process, so both benchmarks work on the
    // same objects.
    static Engine* s_Engine = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixTween.dll", "TavixTweenBench.dll"});
        // Goes ahead of the time manager's creation and ResetTime, so that they start from the
        // bench clock at 100 s.
        SetTimeSinceStartupSource(&BenchClock);
        ProduceManager<TimeManager>(ManagerContext::kTimeManager);
        static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager))->ResetTime(true);
        ProduceManager<DelayedCallManager>(ManagerContext::kDelayedCallManager);
        PlayerLoopServices& loop = Seam<PlayerLoopServices>();
        // PlayerLoop updates behaviours through this hook, whereas Run calls the same manager
        // directly.
        loop.behaviourUpdate = [] { GetBehaviourManager().Update(); };
        loop.delayedCallUpdate = [](int32_t mask) {
            ReleaseCoroutinesFinalizedByScripts();
            GetDelayedCallManager().Update(mask);
        };
        ScriptingClass* populations = FindScriptingClass("TavixTweenBench.dll", "TavixBench", "TravelPopulations");
        // Make is called a single time, so the slower generic invocation is good enough here.
        ScriptingInvocation make(ScriptingFindMethod(populations, "Make", 1));
        make.Arguments().AddInt(kObjects);
        make.Invoke();
        // The tweens' Start begins their passes.
        Frame();
        // By this second frame the tweens have begun, so it moves them by a real time step before
        // any measurement.
        Frame();
        Engine* engine = new Engine;
        engine->allocatedBytes = reinterpret_cast<AllocatedBytes>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(populations, "AllocatedBytes", 0)));
        engine->activate = reinterpret_cast<Activate>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(populations, "Activate", 1)));
        return engine;
    }();
    return *s_Engine;
}

// The switch, the warm-up and the first allocation reading must stay in this order: reading
// earlier would charge first-call allocations to the timed passes.
void Run(benchmark::State& state, bool tweens)
{
    Engine& engine = GetEngine();
    ScriptingException* exception = nullptr;
    engine.activate(tweens, &exception);
    GetBehaviourManager().Update();  // the first calls compile
    const int64_t allocatedBefore = engine.allocatedBytes(&exception);
    // With no Frame between passes the bench clock stands still, and each iteration is one update
    // pass over the active population.
    for (auto _ : state)
        GetBehaviourManager().Update();
    // A total over all timed passes, not an average: one object of 32 bytes allocated per pass
    // would show as 3,200 after 100 passes, so even a small steady allocation stands out.
    state.counters["bytes"] = double(engine.allocatedBytes(&exception) - allocatedBefore);
    // Counts 500 objects per pass, which turns the rate into objects updated per second.
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_LerpBehaviours_Baseline(benchmark::State& state) { Run(state, false); }
void BM_TravelTweens(benchmark::State& state) { Run(state, true); }
}

BENCHMARK(BM_LerpBehaviours_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TravelTweens)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
