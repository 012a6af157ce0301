// The canvas update registry's pass rebuilding the geometry of 500 graphics
// whose vertices changed (a vertices request per graphic, then the pass:
// queueing, validity, cull test, the rebuild) against calling the same
// graphics' geometry rebuild in a plain loop, in one run. Goal: the pass
// within 1.2x of the loop and nothing allocated once warm ("bytes" counts
// what the managed thread allocated over the timed loop).
//
// The graphics draw the default quad under one canvas
// (GraphicRebuildBench.cs); the cases run interleaved and repeated
// (InterleavedMain.h).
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
const int kGraphics = 500;

typedef int32_t (*Count)(int32_t count, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

struct Engine
{
    ScriptingClass* benchClass = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
};

Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixEngine.UI.dll", "TavixUIBench.dll"});
        Engine* engine = new Engine;
        engine->benchClass = FindScriptingClass("TavixUIBench.dll", "TavixBench", "GraphicRebuildBench");
        engine->allocatedBytes = bench_managed::Thunk<AllocatedBytes>(engine->benchClass, "AllocatedBytes", 0);
        Count setup = bench_managed::Thunk<Count>(engine->benchClass, "Setup", 1);
        ScriptingException* exception = nullptr;
        if (setup(kGraphics, &exception) != kGraphics || exception != nullptr)
            std::abort();
        return engine;
    }();
    return *s_Engine;
}

void RunLoop(benchmark::State& state, const char* method)
{
    Engine& engine = GetEngine();
    bench_managed::TimeCountedLoop(state, engine.benchClass, engine.allocatedBytes, method, 1, 1, kGraphics,
                                   "the managed loop threw or missed graphics");
}

void BM_GraphicGeometryPlainLoop_Baseline(benchmark::State& state) { RunLoop(state, "RunPlainLoop"); }
void BM_GraphicGeometryRegistryPass(benchmark::State& state) { RunLoop(state, "RunRegistryPass"); }
}

BENCHMARK(BM_GraphicGeometryPlainLoop_Baseline);
BENCHMARK(BM_GraphicGeometryRegistryPass);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
