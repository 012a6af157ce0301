// The Game Center platform's score-load answer: ScoreLoaderCallbackWrapper
// turning 100 platform records into 100 Score objects (called through its
// thunk, as native code calls it by name) against a script method building
// the same 100 Score objects from the same records directly, called the same
// way. Goal: within 1.5x. The cases run interleaved and repeated
// (InterleavedMain.h).
#include <mono/metadata/object.h>

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
// The shape of a Mono unmanaged thunk for a static method with one argument: the managed argument
// first, then an extra out parameter that receives a thrown exception.
typedef void (*ScoreAnswer)(ScriptingArray* records, ScriptingException** exception);

struct SocialBenchState
{
    ScriptingArray* records = nullptr;
    ScoreAnswer wrapper = nullptr;
    ScoreAnswer direct = nullptr;
    int32_t (*lastCount)(ScriptingException** exception) = nullptr;
};

// The script engine starts on the first call, inside a benchmark run, and the static initialiser
// guarantees that it happens once. Later calls return the same records and thunks.
const SocialBenchState& GetSocialBench()
{
    static SocialBenchState s_State = [] {
        StartScriptBenchEngine({"TavixEngine.dll", "TavixSocialBench.dll"});
        ScriptingClass* bench = FindScriptingClass("TavixSocialBench.dll", "TavixBench", "SocialBench");
        SocialBenchState state;
        ScriptingInvocation setup(ScriptingFindMethod(bench, "Setup", 0));
        state.records = reinterpret_cast<ScriptingArray*>(setup.Invoke());
        // Native code keeps only a raw pointer to the array, so this handle keeps it alive for the
        // collector. It is held until the process ends.
        ScriptingGCHandleNew(reinterpret_cast<ScriptingObject*>(state.records));
        state.wrapper = reinterpret_cast<ScoreAnswer>(
            mono_method_get_unmanaged_thunk(GetCoreScriptingClasses().scoreLoaderCallbackWrapper));
        state.direct =
            reinterpret_cast<ScoreAnswer>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(bench, "BuildDirectly", 1)));
        state.lastCount = reinterpret_cast<int32_t (*)(ScriptingException**)>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(bench, "LastCount", 0)));
        return state;
    }();
    return s_State;
}

// Both benchmarks share this body, so they differ only in which thunk is called.
void RunScoreAnswer(benchmark::State& state, bool viaWrapper)
{
    const SocialBenchState& bench = GetSocialBench();
    ScoreAnswer answer = viaWrapper ? bench.wrapper : bench.direct;
    ScriptingException* exception = nullptr;
    // An untimed first call, so that compiling the method does not count in the figures.
    answer(bench.records, &exception);
    for (auto _ : state)
        answer(bench.records, &exception);
    // Checked after the loop to keep the test out of the timing. LastCount is called only when no
    // exception is pending, and a count other than 100 marks the run as failed.
    if (exception != nullptr || bench.lastCount(&exception) != 100)
        state.SkipWithError("the score answer did not make 100 scores");
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_SocialScores_DirectBaseline(benchmark::State& state) { RunScoreAnswer(state, false); }
void BM_SocialScores_ScoreLoaderCallbackWrapper(benchmark::State& state) { RunScoreAnswer(state, true); }
}

BENCHMARK(BM_SocialScores_DirectBaseline);
BENCHMARK(BM_SocialScores_ScoreLoaderCallbackWrapper);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
