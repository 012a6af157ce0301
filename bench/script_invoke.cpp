// Calling a trivial static managed method from native code: the engine's
// ScriptingInvocation (made once, and made per call as a message call
// does) beside the runtime's own invoke and an unmanaged thunk, in one run.
// The goal is the invocation within 1.2x of the raw invoke.
//
// The runtime's invoke slows down by some nanoseconds over a run whatever
// calls it, so the benchmarks run interleaved in random order, repeated, and
// the medians compare (unless the command line says otherwise).
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"

#include "bench/InterleavedMain.h"
#include "BuildPaths.h"

namespace
{
ScriptingMethod* TrivialMethod()
{
    static ScriptingMethod* s_Method = [] {
        InitializeMemory();
        InitializeScriptRuntime(TAVIX_BENCH_MANAGED_FOLDER, TAVIX_BENCH_MANAGED_FOLDER, 0, nullptr);
        const std::string file = std::string(TAVIX_BENCH_MANAGED_FOLDER) + "/TavixBench.dll";
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), file.c_str());
        ScriptingClass* calls =
            ScriptingClassFromNameInImage(mono_assembly_get_image(assembly), "TavixBench", "Calls");
        return ScriptingFindMethod(calls, "Trivial", 0);
    }();
    return s_Method;
}

void BM_RuntimeInvoke(benchmark::State& state)
{
    ScriptingMethod* method = TrivialMethod();
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, nullptr, &exception));
        benchmark::DoNotOptimize(exception);
    }
}

void BM_UnmanagedThunk(benchmark::State& state)
{
    typedef void (*Trivial)(MonoException**);
    Trivial thunk = reinterpret_cast<Trivial>(mono_method_get_unmanaged_thunk(TrivialMethod()));
    for (auto _ : state)
    {
        MonoException* exception = nullptr;
        thunk(&exception);
        benchmark::DoNotOptimize(exception);
    }
}

void BM_ScriptingInvocation(benchmark::State& state)
{
    ScriptingInvocation invocation(TrivialMethod());
    for (auto _ : state)
    {
        ScriptingException* exception = nullptr;
        benchmark::DoNotOptimize(invocation.Invoke(&exception));
    }
}

void BM_ScriptingInvocationPerCall(benchmark::State& state)
{
    ScriptingMethod* method = TrivialMethod();
    for (auto _ : state)
    {
        ScriptingInvocation invocation(method);
        benchmark::DoNotOptimize(invocation.Invoke());
    }
}
}

BENCHMARK(BM_RuntimeInvoke);
BENCHMARK(BM_ScriptingInvocation);
BENCHMARK(BM_ScriptingInvocationPerCall);
BENCHMARK(BM_UnmanagedThunk);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
