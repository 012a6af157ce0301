// Input's natives from a managed loop (InputCallsBench.cs): Input.GetKey
// and Input.GetTouch against the same loop around an internal call that does
// nothing (goals: within 1.5x and 2x, no bytes allocated), and
// Input.GetAxis("Horizontal") against InputManager::GetAxis called from C++
// with the same name (goal: within 2.5x). One run; "bytes" counts what the
// managed thread allocated over the measured loops. The input manager holds
// the default axes with W held, and the touch table two published touches.
#include <cstdint>
#include <string>

#include <mono/metadata/object.h>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int32_t kCallsPerLoop = 10000;

typedef int32_t (*CallLoop)(int32_t calls, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

ScriptingBool EmptyCall(int32_t value) { return (value & 1) != 0; }

HostTouch s_Fingers[2];

void RegisterCalls()
{
    RegisterAllInternalCalls();
    ScriptingAddInternalCall("TavixBench.InputCallsBench::EmptyCall", reinterpret_cast<const void*>(&EmptyCall));
}

ScriptingClass* GetBenchClass()
{
    static ScriptingClass* s_Class = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterCalls;
        StartScriptBenchEngine({"TavixEngine.dll", "TavixInputBench.dll"});
        InputManager* input =
            static_cast<InputManager*>(Object::Produce(kClassInputManager, 0, kMemManager, kCreateObjectDefault));
        input->Reset();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        input->SetKeyState(119, true);

        TavixInputInit();
        HostTouch* live[2] = {&s_Fingers[0], &s_Fingers[1]};
        for (int i = 0; i < 2; ++i)
        {
            s_Fingers[i].mainWidth = 320.0f;
            s_Fingers[i].mainHeight = 480.0f;
            s_Fingers[i].x = 40.0f * float(i + 1);
            s_Fingers[i].y = 60.0f;
        }
        TavixSendTouchesBegin({live, 2}, {live, 2});
        TavixUpdateTouches();
        return FindScriptingClass("TavixInputBench.dll", "TavixBench", "InputCallsBench");
    }();
    return s_Class;
}

void Run(benchmark::State& state, const char* method)
{
    ScriptingClass* benchClass = GetBenchClass();
    CallLoop loop =
        reinterpret_cast<CallLoop>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(benchClass, method, 1)));
    AllocatedBytes allocatedBytes = reinterpret_cast<AllocatedBytes>(
        mono_method_get_unmanaged_thunk(ScriptingFindMethod(benchClass, "AllocatedBytes", 0)));
    ScriptingException* exception = nullptr;
    loop(1, &exception);  // compiled and its calls resolved before timing
    const int64_t allocatedBefore = allocatedBytes(&exception);
    int64_t sum = 0;
    for (auto _ : state)
        sum += loop(kCallsPerLoop, &exception);
    const int64_t allocated = allocatedBytes(&exception) - allocatedBefore;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
    state.counters["bytes"] = double(allocated);
    if (exception != nullptr)
        state.SkipWithError("the managed loop threw");
}

void BM_EmptyInternalCall_Baseline(benchmark::State& state) { Run(state, "Empty"); }
void BM_GetKeyInt(benchmark::State& state) { Run(state, "GetKey"); }
void BM_GetTouch(benchmark::State& state) { Run(state, "GetTouch"); }
void BM_GetAxis(benchmark::State& state) { Run(state, "GetAxis"); }

void BM_InputManagerGetAxis_Baseline(benchmark::State& state)
{
    GetBenchClass();
    const InputManager& input = GetInputManager();
    const std::string name("Horizontal");
    float sum = 0.0f;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kCallsPerLoop; ++i)
        {
            benchmark::DoNotOptimize(name);
            sum += input.GetAxis(name);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}
}

BENCHMARK(BM_EmptyInternalCall_Baseline);
BENCHMARK(BM_GetKeyInt);
BENCHMARK(BM_GetTouch);
BENCHMARK(BM_GetAxis);
BENCHMARK(BM_InputManagerGetAxis_Baseline);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
