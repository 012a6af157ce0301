// A coasting scroll rect's LateUpdate (50 children, a vertical bar, a value
// listener: inertia, bounds, the bar's size and value, the report) against
// the same frames moving the content by one anchored-position write each,
// in one run. Goal: within 3x and nothing allocated per frame ("bytes/frame"
// counts what the managed thread allocated over the timed loop).
//
// The frames read the unscaled frame time of a time manager stepped at
// 1/60 s before timing; no player loop runs. The cases run interleaved and
// repeated (InterleavedMain.h).
#include <cmath>
#include <cstdlib>

#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"

#include "bench/InterleavedMain.h"
#include "bench/ManagedBenchLoop.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int kChildren = 50;
const int kPasses = 10;
const int kFramesPerPass = 32;
const double kFrameTime = 1.0 / 60.0;

typedef int32_t (*Loop)(int32_t passes, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

double s_Clock = 0.0;
double DrivenClock() { return s_Clock; }

struct Engine
{
    ScriptingClass* benchClass = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
};

using bench_managed::Thunk;

// A time manager whose last frame took 1/60 s, as the frames read it.
void StepTimeManager()
{
    SetTimeSinceStartupSource(&DrivenClock);
    TimeManager* time =
        static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->Reset();
    time->ResetTime(true);
    for (int frame = 0; frame < 4; ++frame)
    {
        s_Clock += kFrameTime;
        time->Update();
    }
    if (std::fabs(time->GetUnscaledDeltaTime() - kFrameTime) > 1e-6)
        std::abort();
}

Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixEngine.UI.dll", "TavixUIBench.dll"});
        StepTimeManager();
        Engine* engine = new Engine;
        engine->benchClass = FindScriptingClass("TavixUIBench.dll", "TavixBench", "ScrollRectBench");
        engine->allocatedBytes = Thunk<AllocatedBytes>(engine->benchClass, "AllocatedBytes", 0);
        ScriptingException* exception = nullptr;
        if (Thunk<Loop>(engine->benchClass, "Setup", 1)(kChildren, &exception) != kChildren || exception != nullptr)
            std::abort();
        return engine;
    }();
    return *s_Engine;
}

void RunLoop(benchmark::State& state, const char* method)
{
    Engine& engine = GetEngine();
    const bench_managed::LoopRun run =
        bench_managed::TimeLoop(state, engine.benchClass, engine.allocatedBytes, method, 1, kPasses);
    state.SetItemsProcessed(run.answered);
    state.counters["bytes/frame"] = double(run.bytes) / double(state.iterations() * kPasses * kFramesPerPass);
    if (run.threw || run.answered != int64_t(state.iterations()) * kPasses * kFramesPerPass)
        state.SkipWithError("the managed loop threw or the content did not move");
}

void BM_ContentAnchoredWrite_Baseline(benchmark::State& state) { RunLoop(state, "RunDirectWrite"); }
void BM_ScrollRectLateUpdateInertia(benchmark::State& state) { RunLoop(state, "RunLateUpdate"); }
}

BENCHMARK(BM_ContentAnchoredWrite_Baseline);
BENCHMARK(BM_ScrollRectLateUpdateInertia);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
