// The player loop's own cost per frame, beside its baseline:
// - one frame with every hook and service empty (the frame's fixed work:
//   time update, fixed-step test, input and GUI-queue ends, memory frame
//   end) and with all 44 hooks set to an empty function;
// - baseline: the time manager's update and fixed-step test alone, the
//   part of the frame the loop cannot skip.
#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
double s_Now = 0.0;
double FakeClock() { return s_Now; }

void EmptyHook() { benchmark::ClobberMemory(); }
void EmptyDisplayHook(int32_t) { benchmark::ClobberMemory(); }

struct Engine
{
    Engine()
    {
        SetCurrentThreadAsMain();
        InitializeMemory();
        ExecuteRuntimeInitializations();
        RegisterClassList();
        RegisterAllClasses();
        ManagerContext::Initialize();
        InitializeAllClasses();
        time = static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        SetTimeSinceStartupSource(&FakeClock);
        time->ResetTime(true);
    }
    TimeManager* time;
};

Engine& GetEngine()
{
    static Engine s_Engine;
    return s_Engine;
}

// 60 Hz frames: one fixed step every few frames, as in a running game.
void AdvanceClock() { s_Now += 1.0 / 60.0; }

void BM_PlayerLoop_EmptyHooks(benchmark::State& state)
{
    GetEngine();
    GetPlayerLoopHooks() = PlayerLoopHooks();
    for (auto _ : state)
    {
        AdvanceClock();
        PlayerLoop();
    }
}
BENCHMARK(BM_PlayerLoop_EmptyHooks);

void BM_PlayerLoop_AllHooksSet(benchmark::State& state)
{
    GetEngine();
    PlayerLoopHooks::Hook* slots = reinterpret_cast<PlayerLoopHooks::Hook*>(&GetPlayerLoopHooks());
    for (int i = 0; i < PlayerLoopHooks::kHookCount; ++i)
        slots[i] = &EmptyHook;
    GetPlayerLoopHooks().CanvasRenderOverlay = &EmptyDisplayHook;
    GetPlayerLoopHooks().IMGUIRenderDisplay = &EmptyDisplayHook;
    for (auto _ : state)
    {
        AdvanceClock();
        PlayerLoop();
    }
    GetPlayerLoopHooks() = PlayerLoopHooks();
}
BENCHMARK(BM_PlayerLoop_AllHooksSet);

void BM_Baseline_TimeUpdateAndFixedSteps(benchmark::State& state)
{
    TimeManager* time = GetEngine().time;
    for (auto _ : state)
    {
        AdvanceClock();
        time->Update();
        while (time->StepFixedTime())
            benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_TimeUpdateAndFixedSteps);
}

BENCHMARK_MAIN();
