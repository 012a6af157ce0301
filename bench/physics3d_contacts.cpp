// A 3D fixed step with 200 staying trigger pairs whose bodies carry C#
// "OnTriggerStay" receivers, and 50 boxes resting on a floor, against the
// same scene without the receivers (nothing is delivered), in one run.
// Goal: within 2x of the baseline, and no native heap block allocated per
// step ("heap blocks" counts them over the measured steps).
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
// Both benchmarks run one routine that differs only in whether the visiting bodies get a script
// behaviour. The script engine starts once per process, but each run builds its own physics scene
// and manager, lets the contacts settle, measures, and tears its objects down again. The heap
// counter is read just before and just after the measured loop, so setup and teardown allocations
// do not count.
const int kTriggerPairs = 200;
const int kRestingBoxes = 50;

BoxCollider* AddContactsBenchBox(GameObject& go, const Vector3f& size, bool trigger)
{
    BoxCollider* box = static_cast<BoxCollider*>(AddComponent(go, kClassBoxCollider));
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return box;
}

GameObject* MakeContactsBenchObject(const Vector3f& position)
{
    GameObject* go = CreateGameObjectWithComponents("bench", "Transform", nullptr);
    go->GetTransform().SetPosition(position);
    return go;
}

// The static flag matters because each benchmark run comes through here. The internal call hook is
// assigned before the script engine starts, so that it is already in place during start-up.
void StartContactsBench()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
    StartScriptBenchEngine({"TavixEngine.dll", "TavixPhysicsBench.dll"});
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->Reset();
    time->SetFixedDeltaTime(0.02f);
}

// The scene: a floor with resting boxes, and trigger zones each holding a
// weightless body (with a receiver when asked).
std::vector<GameObject*> BuildContactsScene(bool receivers)
{
    // Drops the scene of the previous run first, so bodies and contacts do not carry over between
    // runs.
    ReleasePhysicsScene();
    CreatePhysicsScene(false);
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        Object::Produce(kClassPhysicsManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    manager->Reset();
    std::vector<GameObject*> objects;
    // The floor is 1 unit thick and centred at -0.5, which puts its top at y = 0. The boxes are 1
    // unit high and centred at 0.5, so they begin in touch with it instead of falling.
    GameObject* floor = MakeContactsBenchObject(Vector3f(0.0f, -0.5f, 0.0f));
    AddContactsBenchBox(*floor, Vector3f(200.0f, 1.0f, 200.0f), false);
    objects.push_back(floor);
    for (int i = 0; i < kRestingBoxes; ++i)
    {
        GameObject* go = MakeContactsBenchObject(Vector3f(float(i % 10) * 3.0f - 15.0f, 0.5f, float(i / 10) * 3.0f));
        AddContactsBenchBox(*go, Vector3f(1.0f, 1.0f, 1.0f), false);
        AddComponent(*go, kClassRigidbody);
        objects.push_back(go);
    }
    ScriptingClass* counter = FindScriptingClass("TavixPhysicsBench.dll", "TavixBench", "TriggerStayCounter");
    for (int i = 0; i < kTriggerPairs; ++i)
    {
        // 20 zones per row, 4 units apart: pair 45 goes to x = 5 * 4 - 40 = -20 and z = 2 * 4 - 20
        // = -12. Zones are 2 wide, so a visitor at a zone's centre overlaps that zone alone, and y
        // = 20 keeps the pairs clear of the boxes.
        const Vector3f at(float(i % 20) * 4.0f - 40.0f, 20.0f, float(i / 20) * 4.0f - 20.0f);
        GameObject* zone = MakeContactsBenchObject(at);
        AddContactsBenchBox(*zone, Vector3f(2.0f, 2.0f, 2.0f), true);
        objects.push_back(zone);
        GameObject* visitor = MakeContactsBenchObject(at);
        AddContactsBenchBox(*visitor, Vector3f(0.5f, 0.5f, 0.5f), false);
        Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*visitor, kClassRigidbody));
        // With gravity on, the visitor would drop out of its zone and the pair would stop staying.
        body->SetUseGravity(false);
        if (receivers)
        {
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
                Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            // The script instance is created before the behaviour is attached, and AwakeFromLoad
            // runs last, when the behaviour has both its instance and its GameObject.
            behaviour->CreateInstanceForClass(counter, nullptr);
            visitor->AddComponentInternal(behaviour);
            behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        objects.push_back(visitor);
    }
    // 60 steps of 0.02 s are 1.2 s of simulation, run before measuring so that first contacts and
    // trigger entries are over and the timed steps see the lasting state.
    for (int i = 0; i < 60; ++i)
        manager->FixedUpdate();
    return objects;
}

void RunContactsStep(benchmark::State& state, bool receivers)
{
    StartContactsBench();
    std::vector<GameObject*> objects = BuildContactsScene(receivers);
    PhysicsManager& manager = GetPhysicsManager();
    const uint64_t heapBefore = GetMemoryManager().GetHeapAllocationCount();
    for (auto _ : state)
        manager.FixedUpdate();
    const uint64_t heapBlocks = GetMemoryManager().GetHeapAllocationCount() - heapBefore;
    // Averaged over the measured steps: 50 blocks over 1000 iterations would show as 0.05, so even
    // a rare allocation is visible.
    state.counters["heap blocks per step"] = double(heapBlocks) / double(state.iterations());
    // Read before the objects are destroyed, while the pairs still exist; it shows that the scene
    // really holds the overlaps meant to be measured.
    state.counters["stay pairs"] = double(manager.GetStayPairCount());
    for (GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
    // The manager goes after the GameObjects, so it still exists while their physics components
    // are being destroyed.
    Object::DestroySingleObject(&manager);
}

void BM_TriggerStayReceivers(benchmark::State& state) { RunContactsStep(state, true); }
void BM_NoReceivers_Baseline(benchmark::State& state) { RunContactsStep(state, false); }
}

BENCHMARK(BM_NoReceivers_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggerStayReceivers)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
