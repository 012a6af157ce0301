// The 3D fixed step: PhysicsManager::FixedUpdate of 500 awake bodies (100
// of them interpolated) against the kit layer's simulate and fetch of the
// same scene plus a plain loop writing each body's pose to its Transform.
// Goal: FixedUpdate within 1.25x of the baseline.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <cmath>
#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Physics/PhysXGlue.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Both benchmarks steer and step the same 500 bodies, which are created once and kept in a static
// list. One leaves the whole step to the manager; the other runs the PhysX simulate, wait and
// fetch sequence itself and then copies the poses. Steering is inside the timed loop in both, and
// each run starts from the poses the last one left.
const int kBodies = 500;
const int kInterpolated = 100;

std::vector<Rigidbody*>& FixedUpdateBodies()
{
    static std::vector<Rigidbody*> s_Bodies;
    return s_Bodies;
}

void StartEngineAndScene()
{
    // A false return skips the whole setup, so entering a benchmark function again does not add a
    // second set of bodies or restart the job queue.
    if (!bench_engine::StartBenchEngine())
        return;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // Counts the processors this process may run on, not those in the machine. With 8 usable there
    // are 7 workers, leaving one for the main thread; with 1, or if the query fails, there is 1
    // worker.
    const int usable = sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 2;
    StartGlobalJobQueue("Tavix Job System", "Worker Thread", usable > 1 ? usable - 1 : 1);
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->Reset();
    time->SetFixedDeltaTime(0.02f);
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        Object::Produce(kClassPhysicsManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    manager->Reset();
    manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    for (int i = 0; i < kBodies; ++i)
    {
        GameObject* go = CreateGameObjectWithComponents("body", "Transform", nullptr);
        go->GetTransform().SetPosition(Vector3f(float(i % 25) * 3.0f, float(i / 25) * 3.0f, 0.0f));
        Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*go, kClassRigidbody));
        if (i < kInterpolated)
            body->SetInterpolation(Rigidbody::kInterpolate);
        // The shape goes straight onto the actor without a collider component, so the mass has to
        // be updated by hand afterwards. PxBoxGeometry takes half extents, which makes a cube of
        // side 1.
        body->GetActor()->createShape(PxBoxGeometry(PxVec3(0.5f)), *GetPhysXDefaultMaterial());
        body->UpdateMassDistribution();
        body->SetAngularVelocity(Vector3f(0.0f, 0.0f, 0.3f));
        FixedUpdateBodies().push_back(body);
    }
}

// The bodies circle slowly so every step moves each of them.
void SteerBodies(int64_t step)
{
    // Goes round once in 628 steps, as 628 * 0.01 is about two pi. All bodies share the velocity,
    // so their 3 unit spacing holds and they do not collide.
    const float a = float(step % 628) * 0.01f;
    const Vector3f v(std::cos(a), std::sin(a), 0.0f);
    for (Rigidbody* body : FixedUpdateBodies())
        body->SetVelocity(v);
}

void BM_FixedUpdate(benchmark::State& state)
{
    StartEngineAndScene();
    PhysicsManager& manager = GetPhysicsManager();
    int64_t step = 0;
    for (auto _ : state)
    {
        SteerBodies(step++);
        manager.FixedUpdate();
    }
}
BENCHMARK(BM_FixedUpdate)->Unit(benchmark::kMicrosecond);

void BM_Baseline_SimulateFetchAndPlainWrite(benchmark::State& state)
{
    StartEngineAndScene();
    PxScene& scene = *GetPhysXScene();
    int64_t step = 0;
    for (auto _ : state)
    {
        SteerBodies(step++);
        CompletionTask& completion = GetSceneCompletionTask();
        // The task is prepared before simulate, which holds it until the step is done. PhysX runs
        // a task only once its reference count reaches zero, so the wait depends on the
        // removeReference call before it. Results are fetched last, and only then are the new
        // poses readable.
        completion.Prepare(scene);
        scene.simulate(0.02f, &completion);
        completion.removeReference();
        WaitForCompletionTask(completion);
        scene.fetchResults(true);
        // A plain write: the bodies do not hear of it.
        GetMessageHandler().SetMessageCallbackSupported(kClassRigidbody, kTransformChanged.messageID, false);
        for (Rigidbody* body : FixedUpdateBodies())
        {
            const PxTransform pose = body->GetActor()->getGlobalPose();
            body->GetGameObject().GetTransform().SetPositionAndRotation(ToVector3f(pose.p), ToQuaternionf(pose.q));
        }
        // Turned back on in each iteration, since the setting belongs to the shared message
        // handler and would otherwise stay off for later FixedUpdate runs.
        GetMessageHandler().SetMessageCallbackSupported(kClassRigidbody, kTransformChanged.messageID, true);
    }
}
BENCHMARK(BM_Baseline_SimulateFetchAndPlainWrite)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
