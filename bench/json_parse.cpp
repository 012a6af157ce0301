// The JSON reader over a 64 KB reply of the advertising service's kind
// (JsonText.TryParse) against copying the same text into a StringBuilder
// character by character, both called through their thunks from here. Goal:
// within 10x. The cases run interleaved and repeated (InterleavedMain.h).
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
typedef void (*JsonStep)(ScriptingException** exception);

struct JsonBenchState
{
    JsonStep parse = nullptr;
    JsonStep copy = nullptr;
    int32_t length = 0;
};

const JsonBenchState& GetJsonBench()
{
    static JsonBenchState s_State = [] {
        StartScriptBenchEngine({"TavixEngine.dll", "TavixJsonBench.dll"});
        ScriptingClass* bench = FindScriptingClass("TavixJsonBench.dll", "TavixBench", "JsonBench");
        JsonBenchState state;
        ScriptingInvocation setup(ScriptingFindMethod(bench, "Setup", 0));
        ScriptingException* setupException = nullptr;
        state.length = setup.InvokeReturningInt(&setupException);
        state.parse = reinterpret_cast<JsonStep>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(bench, "Parse", 0)));
        state.copy =
            reinterpret_cast<JsonStep>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(bench, "CopyCharacters", 0)));
        return state;
    }();
    return s_State;
}

void RunJsonStep(benchmark::State& state, bool parse)
{
    const JsonBenchState& bench = GetJsonBench();
    JsonStep step = parse ? bench.parse : bench.copy;
    ScriptingException* exception = nullptr;
    step(&exception);
    for (auto _ : state)
        step(&exception);
    if (exception != nullptr)
        state.SkipWithError("the managed step threw");
    state.SetBytesProcessed(state.iterations() * int64_t(bench.length) * 2);
}

void BM_Json_CopyIntoStringBuilderBaseline(benchmark::State& state) { RunJsonStep(state, false); }
void BM_Json_TryParseReply(benchmark::State& state) { RunJsonStep(state, true); }
}

BENCHMARK(BM_Json_CopyIntoStringBuilderBaseline);
BENCHMARK(BM_Json_TryParseReply);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
