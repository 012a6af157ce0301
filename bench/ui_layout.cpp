// Layout of a vertical group of 100 children (LayoutRebuilder's four passes:
// the size queries of every child, the group's totals and placement)
// against the 200 SetInsetAndSizeFromParentEdge calls the layout ends in,
// one per child and axis (goal: within 4x, nothing allocated once warm);
// and the canvas scaler's frame (ScaleWithScreenSize blending width and
// height, its screen queries and change test) against an empty Update, each
// called from native code once per iteration as the engine's Update message
// is (goal: within 2x), in one run. "bytes" counts what the managed thread
// allocated over the timed loop.
//
// The screen is a headless one of 1024 x 768 (LayoutBench.cs builds the
// scene). The cases run interleaved and repeated (InterleavedMain.h).
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <mono/metadata/object.h>

#include "Classes/Tavix/ScreenManagerHeadless.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/UI/Canvas.h"

#include "bench/InterleavedMain.h"
#include "bench/ManagedBenchLoop.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int kChildren = 100;

typedef int32_t (*Count)(int32_t count, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);
typedef float (*Answer)(ScriptingException** exception);

struct Engine
{
    ScriptingClass* benchClass = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
};

using bench_managed::Thunk;

Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixEngine.UI.dll", "TavixUIBench.dll"});
        SetScreenManagerFactory([]() -> ScreenManager* {
            ScreenManagerHeadless* screen = TAVIX_NEW(ScreenManagerHeadless, kMemManager)();
            screen->SetScreenSize(1024, 768);
            return screen;
        });
        InitScreenManager();
        Engine* engine = new Engine;
        engine->benchClass = FindScriptingClass("TavixUIBench.dll", "TavixBench", "LayoutBench");
        engine->allocatedBytes = Thunk<AllocatedBytes>(engine->benchClass, "AllocatedBytes", 0);
        ScriptingException* exception = nullptr;
        if (Thunk<Count>(engine->benchClass, "Setup", 1)(kChildren, &exception) != kChildren || exception != nullptr)
            std::abort();
        // The render mode is stored data, set while the canvas is off as a
        // loaded canvas gets it: an overlay, which the scaler scales.
        typedef ScriptingObject* (*Object)(ScriptingException** exception);
        UI::Canvas* canvas = dynamic_object_cast<UI::Canvas>(
            ScriptingObjectGetCachedPtr(Thunk<Object>(engine->benchClass, "ScalerCanvas", 0)(&exception)));
        if (canvas == nullptr || exception != nullptr)
            std::abort();
        canvas->SetEnabled(false);
        canvas->SetRenderMode(UI::kRenderModeOverlay);
        canvas->SetEnabled(true);
        return engine;
    }();
    return *s_Engine;
}

void RunLoop(benchmark::State& state, const char* method, int32_t passes, int32_t units)
{
    Engine& engine = GetEngine();
    bench_managed::TimeCountedLoop(state, engine.benchClass, engine.allocatedBytes, method, 1, passes, units,
                                   "the managed loop threw or missed work");
}

void BM_InsetAndSizeCalls200_Baseline(benchmark::State& state)
{
    RunLoop(state, "RunInsetCalls", 1, kChildren);
}
void BM_VerticalGroupLayout100(benchmark::State& state) { RunLoop(state, "RunLayout", 1, kChildren); }

// One frame per iteration, each a call from native code into the script as
// the engine's Update message is.
void BM_EmptyUpdate_Baseline(benchmark::State& state) { RunLoop(state, "RunEmptyUpdates", 1, 1); }
void BM_CanvasScalerFrame(benchmark::State& state)
{
    RunLoop(state, "RunScalerFrames", 1, 1);
    // 1024 x 768 against 800 x 600 at weight 0.5: 1.28.
    ScriptingException* exception = nullptr;
    float factor = Thunk<Answer>(GetEngine().benchClass, "ScaleFactor", 0)(&exception);
    if (exception != nullptr || std::fabs(factor - 1.28f) > 1e-4f)
    {
        static char s_Message[96];
        std::snprintf(s_Message, sizeof(s_Message), "the scaler did not scale the canvas (%g)", double(factor));
        state.SkipWithError(s_Message);
    }
}
}

BENCHMARK(BM_InsetAndSizeCalls200_Baseline);
BENCHMARK(BM_VerticalGroupLayout100);
BENCHMARK(BM_EmptyUpdate_Baseline);
BENCHMARK(BM_CanvasScalerFrame);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
