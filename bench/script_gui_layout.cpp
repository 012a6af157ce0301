// The managed automatic layout (GUILayoutBench.cs): the four passes of a
// Layout event (CalcWidth, SetHorizontal, CalcHeight, SetVertical) over a
// tree of 200 controls in 20 nested groups, against a hand-written C# loop
// doing the same sums and placements over flat arrays, same run (goal:
// within 3x); and a Repaint event's BeginGUI / EndGUI around the same tree,
// which reuses it (goal: 0 bytes allocated). "bytes" counts what the
// managed thread allocated over the measured loops.
#include <cstdint>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIUtilityState.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"

#include "bench/InterleavedMain.h"
#include "bench/ManagedBenchLoop.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int32_t kLayoutPassesPerLoop = 10;
const int32_t kRepaintEventsPerLoop = 1000;

ScriptingClass* GetGUILayoutBenchClass()
{
    static ScriptingClass* s_Class = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
        StartScriptBenchEngine({"TavixEngine.dll", "TavixGUILayoutBench.dll"});
        ScriptingClass* klass = FindScriptingClass("TavixGUILayoutBench.dll", "TavixBench", "GUILayoutBench");
        ScriptingException* exception = nullptr;
        bench_managed::Thunk<void (*)(ScriptingException**)>(klass, "Build", 0)(&exception);
        ScriptingObject* skin = nullptr;
        if (exception == nullptr)
            skin = bench_managed::Thunk<ScriptingObject* (*)(ScriptingException**)>(klass, "InstallTree", 0)(&exception);
        if (exception != nullptr || skin == nullptr)
        {
            if (exception != nullptr)
                LogScriptingException(exception, kInstanceIDNone, "GUI layout benchmark");
            return static_cast<ScriptingClass*>(nullptr);
        }
        // A repaint of display 0 at GUI depth 1 with a skin of its own (no
        // built-in resources here), as the native pass sets it up.
        ScriptingInvocation makeCurrent("TavixEngine.dll", "TavixEngine", "Event", "Internal_MakeMasterEventCurrent");
        makeCurrent.Arguments().AddInt(0);
        makeCurrent.Invoke();
        GUIState& gui = GetCurrentGUIState();
        gui.m_OnGUIDepth = 1;
        gui.GetEvent().type = InputEvent::kRepaint;
        SetDefaultGUISkin(GetInstanceIDLenient(skin));
        return klass;
    }();
    return s_Class;
}

void RunGUILayoutLoop(benchmark::State& state, const char* method, int32_t count)
{
    ScriptingClass* klass = GetGUILayoutBenchClass();
    if (klass == nullptr)
    {
        state.SkipWithError("the benchmark's tree could not be built");
        return;
    }
    bench_managed::TimeCountedLoop(state, klass,
                                   bench_managed::Thunk<bench_managed::AllocatedBytes>(klass, "AllocatedBytes", 0),
                                   method, 1, count, count, "the managed loop threw");
}

void BM_LayoutPassesHandWritten_Baseline(benchmark::State& state)
{
    RunGUILayoutLoop(state, "HandWritten", kLayoutPassesPerLoop);
}
void BM_LayoutEventPasses(benchmark::State& state) { RunGUILayoutLoop(state, "Layout", kLayoutPassesPerLoop); }
void BM_RepaintEventBrackets(benchmark::State& state)
{
    RunGUILayoutLoop(state, "RepaintEvent", kRepaintEventsPerLoop);
}
}

BENCHMARK(BM_LayoutPassesHandWritten_Baseline);
BENCHMARK(BM_LayoutEventPasses);
BENCHMARK(BM_RepaintEventBrackets);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
