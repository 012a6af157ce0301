// Whole player-loop frames of a level's play field at rest: a wall shooter
// and a touch meter (their per-frame steps), eight bombs waiting hidden and
// bobbing (their tweens) and eight fruits; against the same frames with as
// many behaviours whose Update is empty, in one run; and the field again
// with the bombs' spark particle systems stopped. Frames of 0.01 s.
// Goal: at most 2x, and nothing allocated per frame ("bytes": what the
// managed thread allocated per frame).
#include <cstdint>

#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"

#include "bench/GameBenchEngine.h"
#include "bench/InterleavedMain.h"

namespace
{
typedef int64_t (*PlayFieldAllocatedBytes)(ScriptingException** exception);
typedef void (*PlayFieldActivate)(ScriptingBool field, ScriptingException** exception);
typedef void (*PlayFieldSparks)(ScriptingBool playing, ScriptingException** exception);

struct PlayFieldEngine
{
    PlayFieldAllocatedBytes allocatedBytes = nullptr;
    PlayFieldActivate activate = nullptr;
    PlayFieldSparks sparks = nullptr;
};

PlayFieldEngine& GetPlayFieldEngine()
{
    static PlayFieldEngine* s_Engine = [] {
        game_bench::Start();
        ScriptingClass* fields = FindScriptingClass("TavixGameBench.dll", "TavixGameBench", "PlayFields");
        ScriptingInvocation make(ScriptingFindMethod(fields, "Make", 0));
        make.Invoke();
        PlayFieldEngine* engine = new PlayFieldEngine;
        engine->allocatedBytes = reinterpret_cast<PlayFieldAllocatedBytes>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(fields, "AllocatedBytes", 0)));
        engine->activate = reinterpret_cast<PlayFieldActivate>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(fields, "Activate", 1)));
        engine->sparks = reinterpret_cast<PlayFieldSparks>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(fields, "Sparks", 1)));
        // 10 s of game time: each bomb's first fuse, blast and clean-up,
        // after which it waits hidden (no spawn point), bobbing.
        ScriptingException* exception = nullptr;
        engine->activate(true, &exception);
        for (int i = 0; i < 1000; ++i)
            game_bench::Frame();
        return engine;
    }();
    return *s_Engine;
}

void RunPlayFields(benchmark::State& state, bool field, bool sparks)
{
    PlayFieldEngine& engine = GetPlayFieldEngine();
    ScriptingException* exception = nullptr;
    engine.activate(field, &exception);
    if (field)
        engine.sparks(sparks, &exception);
    for (int i = 0; i < 10; ++i)  // the first calls compile
        game_bench::Frame();
    const int64_t allocatedBefore = engine.allocatedBytes(&exception);
    for (auto _ : state)
        game_bench::Frame();
    state.counters["bytes"] =
        double(engine.allocatedBytes(&exception) - allocatedBefore) / double(state.iterations());
    if (exception != nullptr)
        state.SkipWithError("the scripts raised");
}

void BM_EmptyUpdates_Baseline(benchmark::State& state) { RunPlayFields(state, false, false); }
void BM_PlayFieldAtRest(benchmark::State& state) { RunPlayFields(state, true, true); }
// The same without the sparks' particle systems: the scripts' and tweens'
// share of the frame.
void BM_PlayFieldAtRest_NoSparks(benchmark::State& state) { RunPlayFields(state, true, false); }
}

BENCHMARK(BM_EmptyUpdates_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFieldAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFieldAtRest_NoSparks)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
