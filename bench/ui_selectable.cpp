// The UI controls' two hot paths, each beside its baseline in one run:
// - a tinted button's pointer enter and exit (state derivation, the
//   transition, two cross-fades) against the two CrossFadeColor calls they
//   come down to. Goal: within 1.5x, and nothing allocated beyond what the
//   cross-fades allocate themselves ("bytes" counts what the managed thread
//   allocated over the timed loop, for both);
// - FindRight among 200 enabled controls against a loop over their 200
//   precomputed world centres with the same arithmetic. Goal: within 4x.
//
// The cases run interleaved and repeated (InterleavedMain.h); no frame runs,
// so the cross-fades' coroutines only take their first step.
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
const int kControls = 200;
const int kPasses = 100;

typedef int32_t (*Loop)(int32_t passes, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

struct Engine
{
    ScriptingClass* benchClass = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
};

using bench_managed::Thunk;

Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixEngine.UI.dll", "TavixUIBench.dll"});
        Engine* engine = new Engine;
        engine->benchClass = FindScriptingClass("TavixUIBench.dll", "TavixBench", "SelectableBench");
        engine->allocatedBytes = Thunk<AllocatedBytes>(engine->benchClass, "AllocatedBytes", 0);
        ScriptingException* exception = nullptr;
        if (Thunk<Loop>(engine->benchClass, "Setup", 1)(kControls, &exception) != kControls || exception != nullptr)
            std::abort();
        return engine;
    }();
    return *s_Engine;
}

void RunLoop(benchmark::State& state, const char* method, int64_t itemsPerPass)
{
    Engine& engine = GetEngine();
    const bench_managed::LoopRun run =
        bench_managed::TimeLoop(state, engine.benchClass, engine.allocatedBytes, method, 1, kPasses);
    state.SetItemsProcessed(state.iterations() * kPasses * itemsPerPass);
    state.counters["bytes/pass"] = double(run.bytes) / double(state.iterations() * kPasses);
    if (run.threw || run.answered != int64_t(state.iterations()) * kPasses)
        state.SkipWithError("the managed loop threw or went wrong");
}

void BM_TwoCrossFades_Baseline(benchmark::State& state) { RunLoop(state, "RunCrossFades", 1); }
void BM_PointerEnterExit(benchmark::State& state) { RunLoop(state, "RunEnterExit", 1); }
void BM_CentresLoop200_Baseline(benchmark::State& state) { RunLoop(state, "RunCentresLoop", kControls); }
void BM_FindRight200(benchmark::State& state) { RunLoop(state, "RunFindRight", kControls); }
}

BENCHMARK(BM_TwoCrossFades_Baseline);
BENCHMARK(BM_PointerEnterExit);
BENCHMARK(BM_CentresLoop200_Baseline);
BENCHMARK(BM_FindRight200);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
