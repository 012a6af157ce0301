// The 2D contact path: 200 awake bodies, each with a box collider resting in
// a trigger on the ground body, so every step filters, keeps 200 pairs in
// the listener's table and reports 200 stays. Measured: the world step with
// the engine's contact filter and listener plus ReportContacts, and the whole
// Physics2DManager::FixedUpdate; baseline: the same world built in plain
// Box2D (default filter, empty listener) stepped alone. Goal: the step with
// filter, listener and report within 1.3x of the baseline.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
const int kBodies = 200;

b2Vec2 Place(int i) { return b2Vec2(float(i % 20) * 3.0f, float(i / 20) * 3.0f); }

void StartEngineAndWorld()
{
    if (!bench_engine::StartBenchEngine())
        return;

    TimeManager* time = static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->Reset();
    time->SetFixedDeltaTime(0.02f);
    Physics2DSettings* settings = static_cast<Physics2DSettings*>(
        Object::Produce(kClassPhysics2DSettings, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
    settings->Reset();
    settings->SetGravity(Vector2f(0.0f, 0.0f));
    if (GetPhysics2DManagerPtr() == nullptr)
        SetPhysics2DManager(new Physics2DManager());

    for (int i = 0; i < kBodies; ++i)
    {
        const b2Vec2 p = Place(i);
        GameObject* trigger = CreateGameObjectWithComponents("trigger", "Transform", nullptr);
        trigger->GetTransform().SetPosition(Vector3f(p.x, p.y, 0.0f));
        BoxCollider2D* zone = static_cast<BoxCollider2D*>(AddComponent(*trigger, kClassBoxCollider2D));
        zone->SetIsTrigger(true);
        zone->SetSize(Vector2f(2.0f, 2.0f));
        zone->AwakeFromLoad(0);

        GameObject* go = CreateGameObjectWithComponents("body", "Transform", nullptr);
        go->GetTransform().SetPosition(Vector3f(p.x, p.y, 0.0f));
        Rigidbody2D* body = static_cast<Rigidbody2D*>(AddComponent(*go, kClassRigidbody2D));
        body->SetSleepMode(Rigidbody2D::kNeverSleep);
        AddComponent(*go, kClassBoxCollider2D);
    }
    GetPhysics2DManagerPtr()->FixedUpdate();
}

// The same bodies and triggers in a world of Box2D's own.
b2World& PlainWorld()
{
    static b2World* s_World = nullptr;
    if (s_World != nullptr)
        return *s_World;
    s_World = new b2World(b2Vec2(0.0f, 0.0f));
    b2BodyDef groundDef;
    b2Body* ground = s_World->CreateBody(&groundDef);
    for (int i = 0; i < kBodies; ++i)
    {
        b2PolygonShape zone;
        zone.SetAsBox(1.0f, 1.0f, Place(i), 0.0f);
        b2FixtureDef sensor;
        sensor.shape = &zone;
        sensor.isSensor = true;
        ground->CreateFixture(&sensor);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = Place(i);
        def.allowSleep = false;
        b2Body* body = s_World->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&box, 1.0f);
    }
    s_World->Step(0.02f, 8, 3);
    return *s_World;
}

void BM_StepWithFilterListenerAndReport(benchmark::State& state)
{
    StartEngineAndWorld();
    b2World& world = *GetPhysics2DWorld();
    CollisionListener2D& listener = *GetCollisionListener2D();
    for (auto _ : state)
    {
        world.Step(0.02f, 8, 3);
        listener.ReportContacts();
    }
    state.counters["pairs"] = double(listener.GetPairCount());
}
BENCHMARK(BM_StepWithFilterListenerAndReport);

void BM_FixedUpdate(benchmark::State& state)
{
    StartEngineAndWorld();
    Physics2DManager& manager = *GetPhysics2DManagerPtr();
    for (auto _ : state)
        manager.FixedUpdate();
}
BENCHMARK(BM_FixedUpdate);

void BM_Baseline_PlainWorldStep(benchmark::State& state)
{
    b2World& world = PlainWorld();
    for (auto _ : state)
        world.Step(0.02f, 8, 3);
    state.counters["contacts"] = double(world.GetContactCount());
}
BENCHMARK(BM_Baseline_PlainWorldStep);
}

BENCHMARK_MAIN();
