// A span of 10 animation events on one behaviour's float handler (the events
// an animator fires after a frame) beside 10 direct runtime invocations of
// the same handler with the same argument. Goal: within 1.5x.

#include "bench/ScriptBenchEngine.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

namespace
{
// Used for the events put in the clip, the direct calls per iteration and the item counts, so the
// two benchmarks do equal work per iteration.
constexpr int kEvents = 10;

struct EventBenchScene
{
    GameObject* go;
    MonoBehaviour* behaviour;
    AnimationClip* clip;
};

// Whichever benchmark runs first builds the scene; the other gets the same objects back. The
// engine and the script assemblies must be up before the class lookup and the object creation that
// follow in the initialiser.
EventBenchScene& Scene()
{
    static EventBenchScene s_Scene = [] {
        StartScriptBenchEngine({"TavixEngine.dll", "TavixAnimationBench.dll"});
        EventBenchScene scene;
        ScriptingClass* klass = FindScriptingClass("TavixAnimationBench.dll", "TavixBench", "EventTarget");
        scene.go = CreateGameObjectWithComponents("Animated", "Transform", nullptr);
        scene.behaviour = static_cast<MonoBehaviour*>(AddComponent(*scene.go, kClassMonoBehaviour, klass));
        scene.clip = static_cast<AnimationClip*>(
            Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        for (int i = 0; i < kEvents; ++i)
        {
            AnimationEvent event;
            // Times run from 0.05 for i = 0 to 0.5 for i = 9, in ascending order and all strictly
            // inside the span 0 to 1 that the benchmark fires.
            event.time = 0.05f * float(i + 1);
            event.functionName = "OnStep";
            event.floatParameter = 1.0f;
            scene.clip->GetEvents().push_back(event);
        }
        return scene;
    }();
    return s_Scene;
}

// Method and instance are looked up once before the loop, so only building and running the
// invocations is timed.
void BM_AnimationEvents_DirectInvocations(benchmark::State& state)
{
    EventBenchScene& scene = Scene();
    ScriptingMethod* method = scene.behaviour->FindMethod("OnStep");
    ScriptingObject* instance = scene.behaviour->GetInstance();
    for (auto _ : state)
    {
        for (int i = 0; i < kEvents; ++i)
        {
            ScriptingInvocation invocation(method);
            invocation.object = instance;
            invocation.objectInstanceID = scene.behaviour->GetInstanceID();
            // The same value as the events' floatParameter, so the handler gets an equal argument
            // on both paths.
            invocation.Arguments().AddFloat(1.0f);
            invocation.Invoke();
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

// A single call per iteration covers all ten events, because the span from 0 to 1 contains every
// event time.
void BM_AnimationEvents_FireSpan(benchmark::State& state)
{
    EventBenchScene& scene = Scene();
    Transform& target = scene.go->GetTransform();
    for (auto _ : state)
        scene.clip->FireAnimationEvents(target, nullptr, nullptr, false, 0.0f, 1.0f);
    // Items are events, not calls to FireAnimationEvents: 100 iterations count as 1,000 items, as
    // in the direct loop.
    state.SetItemsProcessed(state.iterations() * kEvents);
}
}

BENCHMARK(BM_AnimationEvents_DirectInvocations);
BENCHMARK(BM_AnimationEvents_FireSpan);

BENCHMARK_MAIN();
