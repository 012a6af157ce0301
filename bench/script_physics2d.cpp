// The script side of 2D physics from a managed loop (Physics2DCallsBench.cs):
// Physics2D.Raycast(origin, direction, 10, -5) on an empty 2D world, and a
// Rigidbody2D.velocity get plus set on one dynamic body, each against the
// same loop making the internal calls it wraps with the same arguments
// (goal: within 1.15x, no bytes allocated). One run; "bytes" counts what the
// managed thread allocated over the measured loops.
#include <cstdint>

#include <mono/metadata/object.h>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Time/TimeManager.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int32_t kCallsPerLoop = 10000;

typedef int32_t (*CallLoop)(ScriptingObject* body, int32_t calls, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

struct Bench
{
    ScriptingClass* klass;
    ScriptingObject* body;
};

const Bench& GetBench()
{
    static Bench s_Bench = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
        StartScriptBenchEngine({"TavixEngine.dll", "TavixPhysicsBench.dll"});
        TimeManager* time =
            static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->Reset();
        Physics2DSettings* settings = static_cast<Physics2DSettings*>(
            Object::Produce(kClassPhysics2DSettings, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
        settings->Reset();
        settings->SetGravity(Vector2f(0.0f, 0.0f));
        SetPhysics2DManager(new Physics2DManager());

        // The body has no collider, so the ray still crosses an empty world.
        GameObject* go = CreateGameObjectWithComponents("body", "Transform", nullptr);
        Rigidbody2D* body = static_cast<Rigidbody2D*>(AddComponent(*go, kClassRigidbody2D));
        return Bench{FindScriptingClass("TavixPhysicsBench.dll", "TavixBench", "Physics2DCallsBench"),
                     GetOrCreateScriptingWrapper(body)};
    }();
    return s_Bench;
}

void Run(benchmark::State& state, const char* method)
{
    const Bench& bench = GetBench();
    CallLoop loop =
        reinterpret_cast<CallLoop>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(bench.klass, method, 2)));
    AllocatedBytes allocatedBytes = reinterpret_cast<AllocatedBytes>(
        mono_method_get_unmanaged_thunk(ScriptingFindMethod(bench.klass, "AllocatedBytes", 0)));
    ScriptingException* exception = nullptr;
    loop(bench.body, 1, &exception);  // compiled and its calls resolved before timing
    const int64_t allocatedBefore = allocatedBytes(&exception);
    int64_t sum = 0;
    for (auto _ : state)
        sum += loop(bench.body, kCallsPerLoop, &exception);
    const int64_t allocated = allocatedBytes(&exception) - allocatedBefore;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
    state.counters["bytes"] = double(allocated);
    if (exception != nullptr)
        state.SkipWithError("the managed loop threw");
}

void BM_RaycastInternalCall_Baseline(benchmark::State& state) { Run(state, "RaycastInternal"); }
void BM_Physics2DRaycast(benchmark::State& state) { Run(state, "Raycast"); }
void BM_VelocityInternalCalls_Baseline(benchmark::State& state) { Run(state, "VelocityInternal"); }
void BM_Rigidbody2DVelocity(benchmark::State& state) { Run(state, "Velocity"); }
}

BENCHMARK(BM_RaycastInternalCall_Baseline);
BENCHMARK(BM_Physics2DRaycast);
BENCHMARK(BM_VelocityInternalCalls_Baseline);
BENCHMARK(BM_Rigidbody2DVelocity);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
