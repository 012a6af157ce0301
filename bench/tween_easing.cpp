// The tween library's easing step: 1,000,000 evaluations of the default
// curve (ExponentialOut) through a bound EaseFunction, as the apply
// operations call it, against the same formula written inline in the same
// loop, in one run. Goal: the bound curve at most 1.5x the inline formula,
// 0 bytes allocated (the "bytes" counter, per loop). The figure is the time
// per evaluation (per_step).
#include <cstdint>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"

#include "bench/InterleavedMain.h"
#include "BuildPaths.h"

namespace
{
const int32_t kStepsPerLoop = 1000000;

// The curves need no engine: the runtime alone, with the library and the
// engine assembly it references beside the benchmark's scripts.
ScriptingClass* EaseLoopsClass()
{
    static ScriptingClass* s_Class = [] {
        InitializeMemory();
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] {};
        InitializeScriptRuntime(TAVIX_BENCH_MANAGED_FOLDER, TAVIX_BENCH_MANAGED_FOLDER, 0, nullptr);
        const std::string file = std::string(TAVIX_BENCH_MANAGED_FOLDER) + "/TavixTweenBench.dll";
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), file.c_str());
        return ScriptingClassFromNameInImage(mono_assembly_get_image(assembly), "TavixBench", "EaseLoops");
    }();
    return s_Class;
}

void RunLoop(benchmark::State& state, const char* loop)
{
    ScriptingInvocation invocation(ScriptingFindMethod(EaseLoopsClass(), loop, 1));
    invocation.Arguments().AddInt(kStepsPerLoop);
    invocation.Invoke();  // compiles the loop and binds the curve table
    int64_t bytes = 0;
    for (auto _ : state)
        bytes = *static_cast<int64_t*>(ScriptingObjectUnbox(invocation.Invoke()));
    state.counters["per_step"] = benchmark::Counter(double(state.iterations()) * kStepsPerLoop,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes"] = double(bytes);
}

void BM_ExponentialOutInline_Baseline(benchmark::State& state) { RunLoop(state, "Inline"); }
void BM_ExponentialOutThroughBoundCurve(benchmark::State& state) { RunLoop(state, "ThroughTheBoundCurve"); }
}

BENCHMARK(BM_ExponentialOutInline_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExponentialOutThroughBoundCurve)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
