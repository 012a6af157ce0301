// A trivial internal call made from a managed loop against the same native
// function reached through a platform call (DllImport("__Internal"), found in
// this program's own symbols: it is linked with -rdynamic), in one run. The
// goal: the internal call within 1.2x of the platform call and at most 15 ns.
// The figure is the time per call (per_call).
#include <cstdint>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"

#include "bench/InterleavedMain.h"
#include "BuildPaths.h"

extern "C" __attribute__((visibility("default"), noinline)) int32_t TavixBenchTrivialNative(int32_t value)
{
    return value & 1;
}

namespace
{
const int32_t kCallsPerLoop = 100000;

ScriptingClass* NativeCallsClass()
{
    static ScriptingClass* s_Class = [] {
        InitializeMemory();
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] {
            ScriptingAddInternalCall("TavixBench.NativeCalls::TrivialInternalCall",
                                     reinterpret_cast<const void*>(&TavixBenchTrivialNative));
        };
        InitializeScriptRuntime(TAVIX_BENCH_MANAGED_FOLDER, TAVIX_BENCH_MANAGED_FOLDER, 0, nullptr);
        const std::string file = std::string(TAVIX_BENCH_MANAGED_FOLDER) + "/TavixBench.dll";
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), file.c_str());
        return ScriptingClassFromNameInImage(mono_assembly_get_image(assembly), "TavixBench", "NativeCalls");
    }();
    return s_Class;
}

void RunLoop(benchmark::State& state, const char* loop)
{
    ScriptingInvocation invocation(ScriptingFindMethod(NativeCallsClass(), loop, 1));
    invocation.Arguments().AddInt(kCallsPerLoop);
    invocation.Invoke();  // compiles the loop and resolves the call
    for (auto _ : state)
        benchmark::DoNotOptimize(invocation.Invoke());
    // Seconds per call, printed with its unit prefix ("8.1n").
    state.counters["per_call"] = benchmark::Counter(double(state.iterations()) * kCallsPerLoop,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_InternalCall(benchmark::State& state) { RunLoop(state, "LoopInternalCall"); }
void BM_PlatformCall(benchmark::State& state) { RunLoop(state, "LoopPlatformCall"); }
}

BENCHMARK(BM_InternalCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlatformCall)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
