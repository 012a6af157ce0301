// A drop-down's Show of 20 options (the list copied from its template, a row
// per option with its toggle, links and placement, the sizing, the flip test,
// the fade's first step, the blocker with its canvas, raycaster, image and
// button), its list and blocker then destroyed, against the 21 Instantiate
// calls it makes (the template once, the row 20 times), destroyed the same
// way, in one run. Goal: within 2x.
// Beside it, 1,000 clicks through an event trigger's pointer-click entry
// against the same listeners raised directly. Goal: within 1.5x.
//
// The cases run interleaved and repeated (InterleavedMain.h); no frame runs.
#include <cstdlib>

#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"

#include "bench/InterleavedMain.h"
#include "bench/ManagedBenchLoop.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int kPasses = 10;

typedef int32_t (*Loop)(int32_t passes, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

struct Engine
{
    ScriptingClass* benchClass = nullptr;
    ScriptingClass* triggerClass = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
};

using bench_managed::Thunk;

Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixEngine.UI.dll", "TavixUIBench.dll"});
        Engine* engine = new Engine;
        engine->benchClass = FindScriptingClass("TavixUIBench.dll", "TavixBench", "DropdownBench");
        engine->allocatedBytes = Thunk<AllocatedBytes>(engine->benchClass, "AllocatedBytes", 0);
        ScriptingException* exception = nullptr;
        if (Thunk<Loop>(engine->benchClass, "Setup", 1)(0, &exception) != 1 || exception != nullptr)
            std::abort();
        engine->triggerClass = FindScriptingClass("TavixUIBench.dll", "TavixBench", "EventTriggerBench");
        if (Thunk<Loop>(engine->triggerClass, "Setup", 1)(0, &exception) != 1 || exception != nullptr)
            std::abort();
        return engine;
    }();
    return *s_Engine;
}

void RunLoop(benchmark::State& state, const char* method, bool trigger = false)
{
    Engine& engine = GetEngine();
    const bench_managed::LoopRun run = bench_managed::TimeLoop(
        state, trigger ? engine.triggerClass : engine.benchClass, engine.allocatedBytes, method, 1, kPasses);
    state.SetItemsProcessed(state.iterations() * kPasses);
    state.counters["bytes/pass"] = double(run.bytes) / double(state.iterations() * kPasses);
    if (run.threw || run.answered != int64_t(state.iterations()) * kPasses)
        state.SkipWithError("the managed loop threw or went wrong");
}

void BM_Instantiate21_Baseline(benchmark::State& state) { RunLoop(state, "RunInstantiate"); }
void BM_DropdownShow20(benchmark::State& state) { RunLoop(state, "RunShow"); }
void BM_Invoke1000_Baseline(benchmark::State& state) { RunLoop(state, "RunDirectInvoke", true); }
void BM_EventTriggerClick1000(benchmark::State& state) { RunLoop(state, "RunTriggerClick", true); }
}

BENCHMARK(BM_Instantiate21_Baseline);
BENCHMARK(BM_DropdownShow20);
BENCHMARK(BM_Invoke1000_Baseline);
BENCHMARK(BM_EventTriggerClick1000);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
