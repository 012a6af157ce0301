// 10,000 Animator.SetBool calls by name from a managed loop against the same
// loop hashing the name alone (goal: within 2x).

#include "bench/ScriptBenchEngine.h"
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "tools/DataBuilder/ControllerBuilder.h"

#include <benchmark/benchmark.h>

namespace
{
// Passed to the managed methods as their loop count and used for the item counts, so the reported
// rate is per managed call rather than per invocation from here.
constexpr int32_t kCalls = 10000;

// What the two benchmarks share: the managed class with both loops, and an Animator whose
// controller has the parameter that the calls set.
struct CallsScene
{
    ScriptingClass* calls;
    Animator* animator;
};

CallsScene& Scene()
{
    // Built on first use and kept for both benchmarks, so neither times the start of the script
    // runtime or the building of the controller.
    static CallsScene s_Scene = [] {
        StartScriptBenchEngine({"TavixEngine.dll", "TavixAnimatorCallsBench.dll"});
        // Managed methods reach native code through these registrations, so they are made before
        // anything managed is invoked.
        RegisterAllInternalCalls();
        CallsScene scene;
        scene.calls = FindScriptingClass("TavixAnimatorCallsBench.dll", "TavixBench", "AnimatorCalls");
        controller_builder::Controller description;
        controller_builder::Parameter show;
        // The parameter is identified by the hash of its name, with the length given explicitly:
        // "show" has 4 characters.
        show.id = uint32_t(Animator::StringToHash("show", 4));
        show.type = kinovar::kValueBool;
        description.parameters = {show};
        // The smallest controller that can carry the parameter: one state machine with a single
        // state and no blend trees, used by one layer with default settings.
        controller_builder::StateMachine machine;
        controller_builder::State state;
        state.nameID = 1;
        machine.states = {state};
        description.stateMachines = {machine};
        description.layers = {controller_builder::Layer{}};
        AnimatorController* controller = controller_builder::NewAnimatorController(description);
        GameObject* go = CreateGameObjectWithComponents("Animated", "Transform", nullptr);
        scene.animator = static_cast<Animator*>(AddComponent(*go, kClassAnimator, nullptr));
        // The controller is assigned before the scene is returned, so the Animator already knows
        // the bool parameter when the first timed call arrives.
        scene.animator->SetRuntimeAnimatorController(controller);
        return scene;
    }();
    return s_Scene;
}

// The loop runs in managed code, so each iteration makes one native-to-managed transition, whose
// cost is spread over 10,000 hashes.
void BM_AnimatorCalls_HashLoop(benchmark::State& state)
{
    CallsScene& scene = Scene();
    // The lookup includes the argument count: this method takes just the loop count, while
    // SetBools takes the Animator too.
    ScriptingMethod* method = ScriptingFindMethod(scene.calls, "Hashes", 1);
    for (auto _ : state)
    {
        ScriptingInvocation invocation(method);
        invocation.Arguments().AddInt(kCalls);
        invocation.Invoke();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_AnimatorCalls_SetBoolLoop(benchmark::State& state)
{
    CallsScene& scene = Scene();
    ScriptingMethod* method = ScriptingFindMethod(scene.calls, "SetBools", 2);
    // Managed code works on the wrapper object rather than the native Animator. It is obtained
    // once, outside the timed loop.
    ScriptingObject* wrapper = GetOrCreateScriptingWrapper(scene.animator);
    for (auto _ : state)
    {
        ScriptingInvocation invocation(method);
        // Arguments are passed in the order they are added, so the Animator comes before the
        // count.
        invocation.Arguments().AddObject(wrapper);
        invocation.Arguments().AddInt(kCalls);
        invocation.Invoke();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
}

BENCHMARK(BM_AnimatorCalls_HashLoop);
BENCHMARK(BM_AnimatorCalls_SetBoolLoop);

BENCHMARK_MAIN();
