// The 2D fixed step: Physics2DManager::FixedUpdate of 500 moving bodies
// (sleep off, 100 of them interpolated) against the bare library step of the
// same world plus a plain loop writing each body's pose to its Transform.
// Goal: FixedUpdate within 1.25x of the baseline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Both benchmarks drive one shared set of bodies, built by the first successful engine start and
// kept in a static list. Each iteration sets every body's velocity, then steps the world either
// through the manager or directly with a hand-written pose copy. The steering is timed on both
// sides, and each run carries on from the poses the previous one left.
const int kBodies = 500;
const int kInterpolated = 100;

std::vector<Rigidbody2D*>& Bodies()
{
    static std::vector<Rigidbody2D*> s_Bodies;
    return s_Bodies;
}

// The library may enter a benchmark function several times while it settles the iteration count.
// The early return on a false StartBenchEngine keeps such a repeat from adding another 500 bodies.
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
        GameObject* go = CreateGameObjectWithComponents("body", "Transform", nullptr);
        // 25 bodies per row, 3 units apart: body 30 lands at (15, 3). The boxes are 1 unit wide
        // and all get the same velocity, so they keep their distance and do not collide.
        go->GetTransform().SetPosition(Vector3f(float(i % 25) * 3.0f, float(i / 25) * 3.0f, 0.0f));
        Rigidbody2D* body = static_cast<Rigidbody2D*>(AddComponent(*go, kClassRigidbody2D));
        body->SetSleepMode(Rigidbody2D::kNeverSleep);
        if (i < kInterpolated)
            body->SetInterpolation(Rigidbody2D::kInterpolate);
        b2PolygonShape box;
        // Box2D takes half extents here, so this is a 1 x 1 box.
        box.SetAsBox(0.5f, 0.5f);
        b2FixtureDef def;
        def.shape = &box;
        def.density = 1.0f;
        Box2DAdapter::CreateFixture(body->GetBody(), def);
        body->GetBody()->SetAngularVelocity(0.3f);
        Bodies().push_back(body);
    }
}

// The bodies circle slowly so every step moves each of them.
void Steer(int64_t step)
{
    // 628 steps of 0.01 radians make 6.28, nearly a full turn, so the wrap to zero causes hardly
    // any jump in direction. Step 157 gives 1.57, which points almost straight up.
    const float a = float(step % 628) * 0.01f;
    const b2Vec2 v(std::cos(a), std::sin(a));
    for (Rigidbody2D* body : Bodies())
        body->GetBody()->SetLinearVelocity(v);
}

void BM_FixedUpdate(benchmark::State& state)
{
    StartEngineAndWorld();
    Physics2DManager& manager = *GetPhysics2DManagerPtr();
    int64_t step = 0;
    for (auto _ : state)
    {
        Steer(step++);
        manager.FixedUpdate();
    }
}
BENCHMARK(BM_FixedUpdate);

void BM_Baseline_WorldStepAndPlainWrite(benchmark::State& state)
{
    StartEngineAndWorld();
    b2World* world = GetPhysics2DWorld();
    int64_t step = 0;
    for (auto _ : state)
    {
        Steer(step++);
        // The step length must match the fixed delta time set on the TimeManager, or the two
        // benchmarks would simulate different motion. 8 and 3 are the velocity and position
        // iteration counts.
        world->Step(0.02f, 8, 3);
        for (Rigidbody2D* body : Bodies())
        {
            Transform& transform = body->GetGameObject().GetTransform();
            const b2Vec2 p = body->GetBody()->GetPosition();
            // A rotation about z needs the sine and cosine of half the angle: 0.6 radians gives
            // 0.3, so z is about 0.296 and w about 0.955.
            const float half = 0.5f * body->GetBody()->GetAngle();
            transform.SetPositionAndRotation(Vector3f(p.x, p.y, 0.0f),
                                             Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half)));
        }
    }
}
BENCHMARK(BM_Baseline_WorldStepAndPlainWrite);
}

BENCHMARK_MAIN();
