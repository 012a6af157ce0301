// 100 travel tweens launched by their short form in one frame, through that
// frame (their Start begins the pass and the first step moves them), against
// 100 AddComponent of a behaviour whose Awake fills a two-entry table, and
// the same frame, in one run. Goal: the launches at most 4x the baseline.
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
// Measures a batch of script calls plus the one frame that follows it, for tween launches and for
// component adds. GetLaunchEngine builds the script engine on first use, and both benchmarks share
// it. RunLaunches receives one of its thunks, warms it up, then times call and frame together
// while clearing outside the clock. Script time comes from a hand-driven clock that moves only in
// LaunchFrame.
const int32_t kLaunches = 100;

// Shape of a Mono unmanaged thunk for a static method without arguments: the trailing pointer
// receives an exception the method throws.
typedef void (*StaticCall)(ScriptingException** exception);

// Seconds reported to the engine. Real time spent in a batch doesn't change it, so each frame is
// the same 1/60 s step.
double s_LaunchClockNow = 100.0;
double LaunchBenchClock() { return s_LaunchClockNow; }

struct LaunchEngine
{
    StaticCall launchTravels = nullptr;
    StaticCall addBehaviours = nullptr;
    StaticCall clear = nullptr;
};

// Creates the manager T and registers it in the context slot, where GetManagerFromContext finds it
// afterwards.
template<class T>
void ProduceLaunchManager(int32_t slot)
{
    SetManagerPtrInContext(slot, Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
}

void LaunchFrame()
{
    // The clock moves before the loop runs, so the frame sees the new time.
    s_LaunchClockNow += 1.0 / 60.0;
    PlayerLoop();
}

LaunchEngine& GetLaunchEngine()
{
    // The lambda runs once, at the first call; later calls return the same engine, which lives
    // until the process ends.
    static LaunchEngine* s_Engine = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixTween.dll", "TavixTweenBench.dll"});
        // Installed before the time manager is created and reset, so neither step reads the
        // machine's clock through this source.
        SetTimeSinceStartupSource(&LaunchBenchClock);
        ProduceLaunchManager<TimeManager>(ManagerContext::kTimeManager);
        static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager))->ResetTime(true);
        ProduceLaunchManager<DelayedCallManager>(ManagerContext::kDelayedCallManager);
        PlayerLoopServices& loop = Seam<PlayerLoopServices>();
        // The player loop reaches the behaviour and delayed-call managers through these hooks.
        loop.behaviourUpdate = [] { GetBehaviourManager().Update(); };
        loop.lateBehaviourUpdate = [] { GetLateBehaviourManager().Update(); };
        loop.delayedCallUpdate = [](int32_t mask) {
            ReleaseCoroutinesFinalizedByScripts();
            GetDelayedCallManager().Update(mask);
        };
        ScriptingClass* populations = FindScriptingClass("TavixTweenBench.dll", "TavixBench", "LaunchPopulations");
        ScriptingInvocation make(ScriptingFindMethod(populations, "Make", 1));
        make.Arguments().AddInt(kLaunches);
        make.Invoke();
        // Frames after Make and before any thunk is fetched keep the first frames of the new
        // objects out of the measurements.
        LaunchFrame();
        LaunchFrame();
        LaunchEngine* engine = new LaunchEngine;
        // A thunk is called like a plain function pointer, which spares the timed loop the
        // argument handling of ScriptingInvocation.
        engine->launchTravels = reinterpret_cast<StaticCall>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(populations, "LaunchTravels", 0)));
        engine->addBehaviours = reinterpret_cast<StaticCall>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(populations, "AddBehaviours", 0)));
        engine->clear = reinterpret_cast<StaticCall>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(populations, "Clear", 0)));
        return engine;
    }();
    return *s_Engine;
}

void RunLaunches(benchmark::State& state, StaticCall add)
{
    LaunchEngine& engine = GetLaunchEngine();
    ScriptingException* exception = nullptr;
    // The first calls compile.
    add(&exception);
    // The warm-up includes a frame because part of the script code is first reached there, and
    // would otherwise compile inside the timing.
    LaunchFrame();
    engine.clear(&exception);
    for (auto _ : state)
    {
        add(&exception);
        LaunchFrame();
        // Clearing is left out of the time but must happen every iteration, or batches would pile
        // up and later frames would grow slower.
        state.PauseTiming();
        engine.clear(&exception);
        state.ResumeTiming();
    }
    // One item is one launch with its share of the frame: 100 per iteration.
    state.SetItemsProcessed(state.iterations() * kLaunches);
}

// Evaluating the argument builds the engine if needed, before RunLaunches starts timing.
void BM_AddTableBehaviours_Baseline(benchmark::State& state) { RunLaunches(state, GetLaunchEngine().addBehaviours); }
void BM_TravelToLaunches(benchmark::State& state) { RunLaunches(state, GetLaunchEngine().launchTravels); }
}

BENCHMARK(BM_AddTableBehaviours_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TravelToLaunches)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
