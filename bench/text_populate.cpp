// TextGenerator.Populate of an equal copy of a 40-character text with equal
// settings (the layout kept from the last call) against string.Equals and
// TextGenerationSettings.Equals called by hand (TextPopulateBench.cs), in one
// run. Goal: within 1.2x of the comparisons, and no bytes allocated ("bytes"
// counts what the managed thread allocated over the measured calls).
#include <cstdint>

#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int kCalls = 1024;

typedef int32_t (*CallLoop)(int32_t count, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

ScriptingClass* GetBenchClass()
{
    static ScriptingClass* s_Class = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
        StartScriptBenchEngine({"TavixEngine.dll", "TavixTextBench.dll"});
        ScriptingClass* klass = FindScriptingClass("TavixTextBench.dll", "TavixBench", "TextPopulateBench");
        ScriptingInvocation make(ScriptingFindMethod(klass, "Make", 0));
        make.Invoke();
        return klass;
    }();
    return s_Class;
}

void Run(benchmark::State& state, const char* method)
{
    ScriptingClass* benchClass = GetBenchClass();
    CallLoop loop =
        reinterpret_cast<CallLoop>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(benchClass, method, 1)));
    AllocatedBytes allocatedBytes = reinterpret_cast<AllocatedBytes>(
        mono_method_get_unmanaged_thunk(ScriptingFindMethod(benchClass, "AllocatedBytes", 0)));
    ScriptingException* exception = nullptr;
    loop(1, &exception);  // compiled before timing
    const int64_t allocatedBefore = allocatedBytes(&exception);
    int64_t total = 0;
    for (auto _ : state)
        total += loop(kCalls, &exception);
    const int64_t allocated = allocatedBytes(&exception) - allocatedBefore;
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kCalls);
    state.counters["bytes"] = double(allocated);
    if (exception != nullptr)
        state.SkipWithError("the managed loop threw");
}

void BM_SameComparisons_Baseline(benchmark::State& state) { Run(state, "SameComparisons"); }
void BM_PopulateEqualCopy(benchmark::State& state) { Run(state, "Populate"); }
}

BENCHMARK(BM_SameComparisons_Baseline);
BENCHMARK(BM_PopulateEqualCopy);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
