// Behaviour update pass: BehaviourManager::Update over N enabled behaviours
// (one execution order, and spread over 8 orders) against the baseline, a
// plain loop over the same objects calling the same virtual Update.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// A behaviour whose Update does a trivial amount of work.
class CountingBehaviour : public Behaviour
{
    // Class ID 10 must stay the same in this declaration, in the callback that StartEngine
    // registers and in Scene's Object::Produce call.
    DECLARE_OBJECT_CLASS(CountingBehaviour, Behaviour, ClassID(10))
public:
    CountingBehaviour(int32_t label, int32_t mode) : Behaviour(label, mode), m_Node(this) {}
    // Passes executionOrder as it stands at the time of the call, so Scene sets the order before
    // it adds the component. Nothing in this class passes on a later change.
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, executionOrder); }
    void RemoveFromManager() override { m_Node.RemoveFromList(); }
    void Update() override { ++count; }

    int32_t executionOrder = 0;
    uint64_t count = 0;

private:
    BehaviourListNode m_Node;
};
}

IMPLEMENT_OBJECT_CLASS(CountingBehaviour, false)

namespace
{
void StartEngine()
{
    bench_engine::StartBenchEngine({.addClasses = [] { AddClassRegistrationCallbacks(ClassID(10), &CountingBehaviour::RegisterClass, nullptr, nullptr, nullptr); }});
}

// N game objects with one behaviour each, orders cycling through `orders`.
struct Scene
{
    std::vector<GameObject*> gameObjects;
    std::vector<Behaviour*> behaviours;

    Scene(int count, int orders)
    {
        // Runs for each scene, and the benchmark library may call a benchmark function several
        // times while it settles the iteration count, so one process gets here repeatedly.
        StartEngine();
        for (int i = 0; i < count; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("B", "Transform", nullptr);
            CountingBehaviour* b = static_cast<CountingBehaviour*>(
                Object::Produce(ClassID(10), 0, kMemBaseObject, kCreateObjectDefault));
            // With 8 orders the values go from -300 to 400 in steps of 100: i = 9 gives 1 * 100 -
            // 300 = -200. With 1 order every behaviour gets -300.
            b->executionOrder = (i % orders) * 100 - 300;
            go->AddComponentInternal(b);
            gameObjects.push_back(go);
            behaviours.push_back(b);
        }
        // Called once after the last behaviour is in, so this step stays outside the timed loops.
        GetBehaviourManager().IntegrateLists();
    }
    ~Scene()
    {
        for (GameObject* go : gameObjects)
            DestroyObjectWithChecks(go);
    }
};

void BM_BehaviourManagerUpdate(benchmark::State& state)
{
    Scene scene(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainLoopBaseline(benchmark::State& state)
{
    Scene scene(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
    {
        // Walks in creation order and ignores the execution orders, so the second argument changes
        // only the values stored in the objects here.
        for (Behaviour* b : scene.behaviours)
            b->Update();
        // Makes the compiler treat the counters as read after each pass, so it cannot fold the
        // increments of several passes together.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
}

BENCHMARK(BM_PlainLoopBaseline)->Args({10000, 1})->Args({10000, 8});
BENCHMARK(BM_BehaviourManagerUpdate)->Args({10000, 1})->Args({10000, 8});
BENCHMARK_MAIN();
