// The graphic raycaster's pass over 500 graphics of one overlay canvas, 10
// of them under the pointer (drawn, raycast target, the rectangle test,
// the filters, the depth sort, the results), against the bare
// RectangleContainsScreenPoint call on each of the 500, in one run. Goal:
// the raycast within 2x of the 500 rectangle tests and nothing allocated
// once warm ("bytes" counts what the managed thread allocated over the
// timed loop).
//
// A graphic is only hit once its canvas has been collected (its depth is -1
// before), so after the script's set-up the canvas is made an overlay
// canvas and collected natively, as the canvas manager does before a draw.
// The screen is a headless one of 1024 x 768. The cases run interleaved and
// repeated (InterleavedMain.h).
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
const int kGraphics = 500;

typedef ScriptingObject* (*Setup)(int32_t count, ScriptingException** exception);
typedef int32_t (*Count)(int32_t count, ScriptingException** exception);
typedef int32_t (*Answer)(ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

struct Engine
{
    ScriptingClass* benchClass = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
    int32_t underPointer = 0;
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
        engine->benchClass = FindScriptingClass("TavixUIBench.dll", "TavixBench", "GraphicRaycastBench");
        engine->allocatedBytes = Thunk<AllocatedBytes>(engine->benchClass, "AllocatedBytes", 0);
        ScriptingException* exception = nullptr;
        ScriptingObject* canvasObject = Thunk<Setup>(engine->benchClass, "Setup", 1)(kGraphics, &exception);
        UI::Canvas* canvas = dynamic_object_cast<UI::Canvas>(ScriptingObjectGetCachedPtr(canvasObject));
        if (canvas == nullptr || exception != nullptr)
            std::abort();
        // The render mode is stored data, set while the canvas is off as a
        // loaded canvas gets it.
        canvas->SetEnabled(false);
        canvas->SetRenderMode(UI::kRenderModeOverlay);
        canvas->SetEnabled(true);
        canvas->CollectRenderers();
        engine->underPointer = Thunk<Answer>(engine->benchClass, "UnderPointer", 0)(&exception);
        return engine;
    }();
    return *s_Engine;
}

void RunLoop(benchmark::State& state, const char* method)
{
    Engine& engine = GetEngine();
    const bench_managed::LoopRun run =
        bench_managed::TimeLoop(state, engine.benchClass, engine.allocatedBytes, method, 1, 1);
    state.SetItemsProcessed(int64_t(state.iterations()) * kGraphics);
    state.counters["bytes"] = double(run.bytes);
    if (run.threw || run.answered != int64_t(state.iterations()) * engine.underPointer)
        state.SkipWithError("the managed loop threw or did not hit the graphics under the pointer");
}

void BM_RectangleContainsScreenPoint500_Baseline(benchmark::State& state)
{
    RunLoop(state, "RunRectangleTests");
}
void BM_GraphicRaycast500(benchmark::State& state) { RunLoop(state, "RunRaycast"); }
}

BENCHMARK(BM_RectangleContainsScreenPoint500_Baseline);
BENCHMARK(BM_GraphicRaycast500);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
