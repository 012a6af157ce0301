// One 3D physics step of 1,000 boxes resting on a floor through the kit layer
// (the engine's filter shader, the layer's report diffing, the step as a
// task on the engine's job workers, the completion wait and the fetch)
// against btDiscreteDynamicsWorld::stepSimulation of the same world built
// straight on Bullet and stepped on the main thread. Argument 0: bodies may
// sleep (they do after 0.4 s of rest); 1: they are kept awake.
// Goal: the layer within 1.5x of the baseline.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <sched.h>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Physics/PhysXGlue.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"

namespace
{
const int kBoxes = 1000;
const float kStep = 0.02f;
const int kSettleSteps = 100;

// A grid of 40 x 25, 2 m apart, on the floor's middle.
PxVec3 BoxPosition(int i) { return PxVec3(float(i % 40) * 2.0f - 39.0f, 1.0f, float(i / 40) * 2.0f - 24.0f); }

void StepLayerScene(PxScene& scene)
{
    CompletionTask& completion = GetSceneCompletionTask();
    completion.Prepare(scene);
    scene.simulate(kStep, &completion);
    completion.removeReference();
    WaitForCompletionTask(completion);
    scene.fetchResults(true);
}

void BM_LayerStep(benchmark::State& state)
{
    const bool awake = state.range(0) != 0;
    InitializePhysX();
    PxPhysics& physics = *GetPhysXPhysics();
    PxScene& scene = *GetPhysXScene();
    PxMaterial& material = *GetPhysXDefaultMaterial();
    std::vector<PxActor*> actors;
    PxRigidStatic* floor = physics.createRigidStatic(PxTransform(PxVec3(0.0f, 0.0f, 0.0f)));
    floor->createShape(PxBoxGeometry(PxVec3(60.0f, 0.5f, 60.0f)), material);
    scene.addActor(*floor);
    actors.push_back(floor);
    for (int i = 0; i < kBoxes; ++i)
    {
        PxRigidDynamic* box = physics.createRigidDynamic(PxTransform(BoxPosition(i)));
        box->createShape(PxBoxGeometry(PxVec3(0.5f)), material);
        PxRigidBodyExt::setMassAndUpdateInertia(*box, 1.0f);
        if (awake)
            box->setSleepThreshold(0.0f);
        scene.addActor(*box);
        actors.push_back(box);
    }
    for (int i = 0; i < kSettleSteps; ++i)
        StepLayerScene(scene);
    for (auto _ : state)
        StepLayerScene(scene);
    for (PxActor* actor : actors)
        actor->release();
    CleanupPhysX();
}

void BM_BulletStep(benchmark::State& state)
{
    const bool awake = state.range(0) != 0;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    world.getSolverInfo().m_numIterations = 4;
    gDeactivationTime = 0.4f;
    btBoxShape floorShape(btVector3(60.0f, 0.5f, 60.0f));
    floorShape.setMargin(0.02f);
    btRigidBody floor(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &floorShape));
    world.addRigidBody(&floor);
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    boxShape.setMargin(0.02f);
    btVector3 inertia;
    boxShape.calculateLocalInertia(1.0f, inertia);
    std::vector<btRigidBody*> boxes;
    for (int i = 0; i < kBoxes; ++i)
    {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
        const PxVec3 p = BoxPosition(i);
        info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
        btRigidBody* box = new btRigidBody(info);
        box->setSleepingThresholds(0.1f, 0.1f);
        if (awake)
            box->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(box);
        boxes.push_back(box);
    }
    for (int i = 0; i < kSettleSteps; ++i)
        world.stepSimulation(kStep, 0);
    for (auto _ : state)
        world.stepSimulation(kStep, 0);
    for (btRigidBody* box : boxes)
    {
        world.removeRigidBody(box);
        delete box;
    }
    world.removeRigidBody(&floor);
}
}

BENCHMARK(BM_BulletStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    InitializeMemory();
    // One worker fewer than the processors this run may use (the queue's
    // default counts every processor of the machine, which oversubscribes a
    // run confined to fewer; spinning workers then take the stepping
    // worker's core).
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int usable = sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 2;
    StartGlobalJobQueue("Tavix Job System", "Worker Thread", usable > 1 ? usable - 1 : 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopGlobalJobQueue();
    return 0;
}
