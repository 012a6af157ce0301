// A rect mask's PerformClipping over 200 targets that did not move (the
// clip rectangle unchanged, so each target only reads its renderer's moved
// flag) against 200 reads of CanvasRenderer.hasMoved, in one run. Goal:
// the clipping within 1.5x of the reads and nothing allocated ("bytes"
// counts what the managed thread allocated over the timed loop).
//
// The targets are 10 x 10 maskable graphics in a 20 x 10 grid inside a
// 400 x 400 mask under one canvas (RectClippingBench.cs). The cases run
// interleaved and repeated (InterleavedMain.h).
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
const int kTargets = 200;

typedef ScriptingObject* (*Setup)(int32_t count, ScriptingException** exception);
typedef int32_t (*Answer)(ScriptingException** exception);
typedef int32_t (*Count)(int32_t count, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

struct Engine
{
    ScriptingClass* benchClass = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
};

Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixEngine.UI.dll", "TavixUITextBench.dll"});
        SetScreenManagerFactory([]() -> ScreenManager* {
            ScreenManagerHeadless* screen = TAVIX_NEW(ScreenManagerHeadless, kMemManager)();
            screen->SetScreenSize(1024, 768);
            return screen;
        });
        InitScreenManager();
        Engine* engine = new Engine;
        engine->benchClass = FindScriptingClass("TavixUITextBench.dll", "TavixBench", "RectClippingBench");
        engine->allocatedBytes = bench_managed::Thunk<AllocatedBytes>(engine->benchClass, "AllocatedBytes", 0);
        Setup setup =
            reinterpret_cast<Setup>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(engine->benchClass, "Setup", 1)));
        Answer settle =
            reinterpret_cast<Answer>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(engine->benchClass, "Settle", 0)));
        ScriptingException* exception = nullptr;
        UI::Canvas* canvas =
            dynamic_object_cast<UI::Canvas>(ScriptingObjectGetCachedPtr(setup(kTargets, &exception)));
        if (canvas == nullptr || exception != nullptr)
            std::abort();
        // The render mode is stored data, set while the canvas is off as a
        // loaded canvas gets it.
        canvas->SetEnabled(false);
        canvas->SetRenderMode(UI::kRenderModeOverlay);
        canvas->SetEnabled(true);
        canvas->CollectRenderers();
        // Script passes only; the canvas takes in its renderers' changes
        // (clearing their moved flags) when it updates before drawing.
        settle(&exception);
        canvas->UpdateBatches(true);
        settle(&exception);
        canvas->UpdateBatches(true);
        const int32_t settled = settle(&exception);
        if (settled != kTargets || exception != nullptr)
        {
            std::fprintf(stderr, "%d of %d targets unmoved and shown after set-up\n", settled, kTargets);
            std::abort();
        }
        return engine;
    }();
    return *s_Engine;
}

void RunLoop(benchmark::State& state, const char* method)
{
    Engine& engine = GetEngine();
    bench_managed::TimeCountedLoop(state, engine.benchClass, engine.allocatedBytes, method, 1, 1, kTargets,
                                   "the managed loop threw, or a renderer had moved");
}

void BM_HasMovedReads_Baseline(benchmark::State& state) { RunLoop(state, "RunHasMovedReads"); }
void BM_RectMaskPerformClipping(benchmark::State& state) { RunLoop(state, "RunPerformClipping"); }
}

BENCHMARK(BM_HasMovedReads_Baseline);
BENCHMARK(BM_RectMaskPerformClipping);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
