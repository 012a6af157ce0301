// A raise of TavixEvent<string> with four run-time listeners against a call
// of a multicast delegate of the same four methods, in one run; the same for
// the parameterless TavixEvent (UI buttons' clicks) and TavixEvent<string,
// string>. Goal: within
// 5x of the delegate and nothing allocated per raise ("bytes" counts what the
// managed thread allocated over the measured raises).
//
// Each managed call raises `kRaises` times (EventRaise.cs); the time per item
// is the time per raise, loop included in both. The cases run interleaved and
// repeated (InterleavedMain.h).
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int kRaises = 4096;

typedef int32_t (*RaiseLoop)(int32_t raises, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

ScriptingClass* GetBenchClass()
{
    static ScriptingClass* s_Class = [] {
        StartScriptBenchEngine({"TavixEngine.dll", "TavixBenchEngine.dll"});
        return FindScriptingClass("TavixBenchEngine.dll", "TavixBench", "EventRaise");
    }();
    return s_Class;
}

void RunLoop(benchmark::State& state, const char* method)
{
    ScriptingClass* benchClass = GetBenchClass();
    RaiseLoop loop =
        reinterpret_cast<RaiseLoop>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(benchClass, method, 1)));
    AllocatedBytes allocatedBytes = reinterpret_cast<AllocatedBytes>(
        mono_method_get_unmanaged_thunk(ScriptingFindMethod(benchClass, "AllocatedBytes", 0)));
    ScriptingException* exception = nullptr;
    loop(1, &exception);  // compiled, and the event's snapshot built, before timing
    const int64_t allocatedBefore = allocatedBytes(&exception);
    int64_t count = 0;
    for (auto _ : state)
        count += loop(kRaises, &exception);
    const int64_t allocated = allocatedBytes(&exception) - allocatedBefore;
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(state.iterations() * kRaises);
    state.counters["bytes"] = double(allocated);
    if (exception != nullptr)
        state.SkipWithError("the managed loop threw");
}

void BM_MulticastDelegate_Baseline(benchmark::State& state) { RunLoop(state, "RaiseDelegate"); }
void BM_TavixEventInvoke(benchmark::State& state) { RunLoop(state, "RaiseEvent"); }
void BM_MulticastDelegate0_Baseline(benchmark::State& state) { RunLoop(state, "RaiseDelegate0"); }
void BM_TavixEvent0Invoke(benchmark::State& state) { RunLoop(state, "RaiseEvent0"); }
void BM_MulticastDelegate2_Baseline(benchmark::State& state) { RunLoop(state, "RaiseDelegate2"); }
void BM_TavixEvent2Invoke(benchmark::State& state) { RunLoop(state, "RaiseEvent2"); }
}

BENCHMARK(BM_MulticastDelegate_Baseline);
BENCHMARK(BM_TavixEventInvoke);
BENCHMARK(BM_MulticastDelegate0_Baseline);
BENCHMARK(BM_TavixEvent0Invoke);
BENCHMARK(BM_MulticastDelegate2_Baseline);
BENCHMARK(BM_TavixEvent2Invoke);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
