#pragma once
// What the mains of the managed benchmarks share: a static method of a bench
// class called through an unmanaged thunk, and the timed loop around a
// method that takes one count and answers how much work it did, with what
// the managed thread allocated over the timed iterations.

#include <cstdint>

#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingMethods.h"

namespace bench_managed
{
typedef int32_t (*Loop)(int32_t count, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

template<typename T>
T Thunk(ScriptingClass* klass, const char* name, int arguments)
{
    return reinterpret_cast<T>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(klass, name, arguments)));
}

struct LoopRun
{
    int64_t answered = 0;  // the sum of the method's answers over the timed iterations
    int64_t bytes = 0;     // what the managed thread allocated over them
    bool threw = false;
};

// Calls method(warmCount) once untimed (compiled, every list grown), then
// method(count) once per iteration.
inline LoopRun TimeLoop(benchmark::State& state, ScriptingClass* klass, AllocatedBytes allocatedBytes,
                        const char* method, int32_t warmCount, int32_t count)
{
    Loop loop = Thunk<Loop>(klass, method, 1);
    ScriptingException* exception = nullptr;
    loop(warmCount, &exception);
    LoopRun run;
    const int64_t before = allocatedBytes(&exception);
    for (auto _ : state)
        run.answered += loop(count, &exception);
    run.bytes = allocatedBytes(&exception) - before;
    run.threw = exception != nullptr;
    benchmark::DoNotOptimize(run.answered);
    return run;
}
// The usual reading of such a loop: items are the method's answers, "bytes"
// what the timed iterations allocated; the run is refused with the text
// when the method threw or its answers do not add up to perIteration for
// every iteration.
inline void TimeCountedLoop(benchmark::State& state, ScriptingClass* klass, AllocatedBytes allocatedBytes,
                            const char* method, int32_t warmCount, int32_t count, int64_t perIteration,
                            const char* failure)
{
    const LoopRun run = TimeLoop(state, klass, allocatedBytes, method, warmCount, count);
    state.SetItemsProcessed(run.answered);
    state.counters["bytes"] = double(run.bytes);
    if (run.threw || run.answered != int64_t(state.iterations()) * perIteration)
        state.SkipWithError(failure);
}
} // namespace bench_managed
