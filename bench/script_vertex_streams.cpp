// Splitting a list of 4,000 UI vertices into the six channel lists from a
// managed loop (VertexStreamsBench.cs): CanvasRenderer.AddUIVertexStream,
// one internal call that fills the lists in place, against a script loop
// that clears and fills the same six lists (goal: at most 0.5x). One run;
// "bytes" counts what the managed thread allocated over the measured loops
// (the lists keep their item arrays, so both should allocate nothing).
#include <cstdint>

#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
typedef int32_t (*CallLoop)(int32_t calls, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

ScriptingClass* GetBenchClass()
{
    static ScriptingClass* s_Class = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
        StartScriptBenchEngine({"TavixEngine.dll", "TavixVertexStreamsBench.dll"});
        return FindScriptingClass("TavixVertexStreamsBench.dll", "TavixBench", "VertexStreamsBench");
    }();
    return s_Class;
}

void Run(benchmark::State& state, const char* method)
{
    ScriptingClass* klass = GetBenchClass();
    CallLoop loop = reinterpret_cast<CallLoop>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(klass, method, 1)));
    AllocatedBytes allocatedBytes = reinterpret_cast<AllocatedBytes>(
        mono_method_get_unmanaged_thunk(ScriptingFindMethod(klass, "AllocatedBytes", 0)));
    ScriptingException* exception = nullptr;
    loop(1, &exception);  // compiled, lists grown, calls resolved before timing
    const int64_t allocatedBefore = allocatedBytes(&exception);
    int64_t sum = 0;
    for (auto _ : state)
        sum += loop(1, &exception);
    const int64_t allocated = allocatedBytes(&exception) - allocatedBefore;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 4000);
    state.counters["bytes"] = double(allocated);
    if (exception != nullptr)
        state.SkipWithError("the managed loop threw");
}

void BM_ScriptLoopFillingSixLists_Baseline(benchmark::State& state) { Run(state, "ScriptLoop"); }
void BM_SplitUIVertexStreamsInternal(benchmark::State& state) { Run(state, "Split"); }
}

BENCHMARK(BM_ScriptLoopFillingSixLists_Baseline);
BENCHMARK(BM_SplitUIVertexStreamsInternal);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
