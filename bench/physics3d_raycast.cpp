// PhysicsQuery::Raycast over 1,000 static boxes (the engine's filter, the
// layer's broadphase walk and shape tests) against btCollisionWorld::rayTest
// with a closest-hit callback over the same boxes built straight on Bullet,
// in one run: the same 64 rays, each ending in a box. Goal: within 1.3x, and
// no heap block allocated per query ("heap blocks" over the measured loop).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQuery.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Casts the same rays at the same box grid through PhysicsQuery and through a bare Bullet world.
// The position and ray functions depend only on their index, so both sides get equal geometry
// without sharing state. Each benchmark builds its scene and ray list first, and its timed loop
// then casts one ray per iteration and adds up the hits.
const int kBoxes = 1000;
const int kRays = 64;

// The decimal digits of i pick the cell, with x running fastest: box 437 stands at (21, 9, 12).
Vector3f RaycastBenchBoxPosition(int i) { return Vector3f(float(i % 10) * 3.0f, float((i / 10) % 10) * 3.0f, float(i / 100) * 3.0f); }

Ray RaycastBenchRay(int i)
{
    // 37 shares no factor with 1000, so the 64 rays aim at 64 different boxes; ray 3 aims at box
    // 111.
    const Vector3f target = RaycastBenchBoxPosition((i * 37) % kBoxes);
    // The sideways shift is smaller than the baseline box's half width of 0.5, so a ray aimed at a
    // deeper box meets the first box of that column: ray 3 stops at box 11.
    const Vector3f origin(target.x + 0.2f, target.y - 0.1f, -10.0f);
    const Vector3f d = target - origin;
    return Ray(origin, d / Magnitude(d));
}

void StartRaycastBenchScene()
{
    // Google Benchmark may call a benchmark function several times to settle its iteration count;
    // the scene is built only when this returns true.
    if (!bench_engine::StartBenchEngine())
        return;
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        Object::Produce(kClassPhysicsManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    manager->Reset();
    for (int i = 0; i < kBoxes; ++i)
    {
        GameObject* go = CreateGameObjectWithComponents("box", "Transform", nullptr);
        go->GetTransform().SetPosition(RaycastBenchBoxPosition(i));
        AddComponent(*go, kClassBoxCollider);
    }
}

void BM_PhysicsQueryRaycast(benchmark::State& state)
{
    StartRaycastBenchScene();
    PhysicsQuery& query = GetPhysicsQuery();
    std::vector<Ray> rays;
    for (int i = 0; i < kRays; ++i)
        rays.push_back(RaycastBenchRay(i));
    RaycastHit hit{};
    int hits = 0, n = 0;
    // One query runs before the count is read, so blocks allocated only on first use stay out of
    // it.
    query.Raycast(rays[0], hit, -1, 0, 100.0f);
    const uint64_t heapBefore = GetMemoryManager().GetHeapAllocationCount();
    for (auto _ : state)
        hits += query.Raycast(rays[size_t(n++ % kRays)], hit, -1, 0, 100.0f);
    state.counters["heap blocks"] = double(GetMemoryManager().GetHeapAllocationCount() - heapBefore);
    state.counters["hit share"] = double(hits) / double(state.iterations());
}

void BM_BulletRayTest_Baseline(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    // btBoxShape takes the margin out of its inner box, so the outer half extents stay 0.5.
    shape.setMargin(0.02f);
    std::vector<btCollisionObject*> objects;
    for (int i = 0; i < kBoxes; ++i)
    {
        btCollisionObject* object = new btCollisionObject();
        object->setCollisionShape(&shape);
        const Vector3f p = RaycastBenchBoxPosition(i);
        btTransform pose;
        pose.setIdentity();
        pose.setOrigin(btVector3(p.x, p.y, p.z));
        object->setWorldTransform(pose);
        world.addCollisionObject(object);
        objects.push_back(object);
    }
    world.updateAabbs();
    std::vector<std::pair<btVector3, btVector3>> rays;
    for (int i = 0; i < kRays; ++i)
    {
        const Ray ray = RaycastBenchRay(i);
        // The direction has unit length, so this end point gives the 100 units that the other
        // benchmark passes as its distance.
        const Vector3f from = ray.GetOrigin(), to = ray.GetOrigin() + ray.GetDirection() * 100.0f;
        rays.push_back({btVector3(from.x, from.y, from.z), btVector3(to.x, to.y, to.z)});
    }
    int hits = 0, n = 0;
    for (auto _ : state)
    {
        const auto& ray = rays[size_t(n++ % kRays)];
        // The callback keeps the closest fraction found so far, so a reused one would reject
        // farther hits and still report the old one.
        btCollisionWorld::ClosestRayResultCallback callback(ray.first, ray.second);
        world.rayTest(ray.first, ray.second, callback);
        hits += callback.hasHit();
    }
    state.counters["hit share"] = double(hits) / double(state.iterations());
    for (btCollisionObject* object : objects)
    {
        // The world holds plain pointers, so each object leaves it before being deleted.
        world.removeCollisionObject(object);
        delete object;
    }
}
}

BENCHMARK(BM_BulletRayTest_Baseline);
BENCHMARK(BM_PhysicsQueryRaycast);

BENCHMARK_MAIN();
