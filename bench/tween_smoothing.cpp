// 200 behaviours calling the smoothing operation TravelUpdate (short form)
// every frame against 200 behaviours doing a Vector3.Lerp towards the same
// target and writing transform.position, one behaviour-update pass each, in
// one run. Goal: the smoothing at most 4x the hand-written step; "bytes" is
// what one call allocated.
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
// Times bare behaviour-update passes over one of two populations, smoothing calls or hand-written
// lerps. GetSmoothingEngine sets up the script engine once, has the scripts make both populations
// and runs two full frames so that a delta time exists. RunSmoothing then activates one
// population, warms it up and calls the behaviour manager directly. The rest of the player loop
// stays out of the measurement.
const int32_t kSmoothedObjects = 200;

typedef int64_t (*SmoothingAllocatedBytes)(ScriptingException** exception);
// Thunk signature for a static method with one bool: arguments come first, the exception slot
// last.
typedef void (*SmoothingActivate)(ScriptingBool smoothed, ScriptingException** exception);

// Stands still except in SmoothingFrame, so the scripts see a delta time that doesn't depend on
// how fast the machine is.
double s_SmoothingClockNow = 100.0;
double SmoothingBenchClock() { return s_SmoothingClockNow; }

// Thunks into the script class, null until GetSmoothingEngine fills them in.
struct SmoothingEngine
{
    SmoothingAllocatedBytes allocatedBytes = nullptr;
    SmoothingActivate activate = nullptr;
};

// The slot must be the one belonging to T, since readers cast what they find there, as the
// ResetTime call below does.
template<class T>
void ProduceSmoothingManager(int32_t slot)
{
    SetManagerPtrInContext(slot, Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
}

void SmoothingFrame()
{
    s_SmoothingClockNow += 1.0 / 60.0;
    PlayerLoop();
}

SmoothingEngine& GetSmoothingEngine()
{
    // A function-local static, so whichever benchmark runs first pays for the setup and the other
    // reuses it.
    static SmoothingEngine* s_Engine = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixTween.dll", "TavixTweenBench.dll"});
        SetTimeSinceStartupSource(&SmoothingBenchClock);
        ProduceSmoothingManager<TimeManager>(ManagerContext::kTimeManager);
        // Has to follow the line that fills the slot, because it fetches the manager back from the
        // context.
        static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager))->ResetTime(true);
        ProduceSmoothingManager<DelayedCallManager>(ManagerContext::kDelayedCallManager);
        PlayerLoopServices& loop = Seam<PlayerLoopServices>();
        loop.behaviourUpdate = [] { GetBehaviourManager().Update(); };
        // Coroutines whose script objects were finalized are released before the delayed calls of
        // the frame run.
        loop.delayedCallUpdate = [](int32_t mask) {
            ReleaseCoroutinesFinalizedByScripts();
            GetDelayedCallManager().Update(mask);
        };
        ScriptingClass* populations =
            FindScriptingClass("TavixTweenBench.dll", "TavixBench", "SmoothingPopulations");
        ScriptingInvocation make(ScriptingFindMethod(populations, "Make", 1));
        // Uses the same constant as the per-call figures in RunSmoothing; a different number here
        // would skew both bytes and items.
        make.Arguments().AddInt(kSmoothedObjects);
        make.Invoke();
        // A frame of real delta time for the smoothing to step over.
        SmoothingFrame();
        // The second frame starts 1/60 s after the first on the bench clock.
        SmoothingFrame();
        SmoothingEngine* engine = new SmoothingEngine;
        engine->allocatedBytes = reinterpret_cast<SmoothingAllocatedBytes>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(populations, "AllocatedBytes", 0)));
        engine->activate = reinterpret_cast<SmoothingActivate>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(populations, "Activate", 1)));
        return engine;
    }();
    return *s_Engine;
}

// Runs one population per benchmark: smoothed selects the TravelUpdate callers, false the lerp
// followers.
void RunSmoothing(benchmark::State& state, bool smoothed)
{
    SmoothingEngine& engine = GetSmoothingEngine();
    ScriptingException* exception = nullptr;
    // Comes before the warm-up pass, so that pass compiles the code of the population about to be
    // timed.
    engine.activate(smoothed, &exception);
    GetBehaviourManager().Update();  // the first calls compile
    // Read after the warm-up, so allocations made by the first calls don't count.
    const int64_t allocatedBefore = engine.allocatedBytes(&exception);
    // Only the behaviour pass is timed. The clock and the player loop don't advance between
    // passes, so each pass works with the delta time left by the last full frame.
    for (auto _ : state)
        GetBehaviourManager().Update();
    // Each pass makes 200 calls, so 50 iterations are 10,000 calls, and 240,000 bytes allocated
    // over them would show as 24.
    const double calls = double(state.iterations()) * kSmoothedObjects;
    state.counters["bytes"] = double(engine.allocatedBytes(&exception) - allocatedBefore) / calls;
    state.SetItemsProcessed(state.iterations() * kSmoothedObjects);
}

void BM_LerpFollowers_Baseline(benchmark::State& state) { RunSmoothing(state, false); }
void BM_TravelUpdates(benchmark::State& state) { RunSmoothing(state, true); }
}

BENCHMARK(BM_LerpFollowers_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TravelUpdates)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
