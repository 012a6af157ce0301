// Particle collisions, same run as their baselines:
// - planes mode, 10,000 particles against one plane (half of them just past
//   it), the module's update against a plain loop of the same test, the
//   same three draws and the same reflection, goal at most 1.5x;
// - the world through a stand-in query (a sphere swept against the ground
//   and sixteen boxes per query) at quality 1 (a budget of 1,000 queries,
//   the rest from the voxel cache) against quality 0 (every particle
//   queried), 10,000 particles: queries per update reported, goal at most
//   0.5x of the time.
// Each iteration first puts the particles back where they started (both
// sides of each comparison pay the same copy).

#include "bench/BenchEngineStart.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
constexpr size_t kCollisionParticles = 10000;

// A sphere swept against the ground y = 0 and a row of boxes, as a physics
// query stands in for; counts the queries.
class CollisionBenchWorld : public IRaycast
{
public:
    CollisionBenchWorld()
    {
        for (int b = 0; b < 16; ++b)
            boxes.push_back({Vector3f(float(b) * 3.0f - 24.0f, 0.0f, 6.0f), Vector3f(float(b) * 3.0f - 23.0f, 2.0f, 7.0f)});
    }
    int32_t BatchIntersect(const RaycastSegment* segments, size_t count, RaycastSegmentHit* hits, int32_t, bool,
                           int32_t, int32_t, bool) override
    {
        queries += count;
        int32_t written = 0;
        for (size_t j = 0; j < count; ++j)
        {
            float radius;
            std::memcpy(&radius, &segments[j].userData1, sizeof(radius));
            const Vector3f a = segments[j].start, d = segments[j].end - segments[j].start;
            float best = 2.0f;
            Vector3f normal;
            if (a.y - radius >= 0.0f && a.y + d.y - radius < 0.0f)
            {
                best = (a.y - radius) / -d.y;
                normal = Vector3f(0, 1, 0);
            }
            for (const Box& box : boxes)
            {
                float enter = 0.0f, leave = 1.0f;
                int axis = -1;
                for (int k = 0; k < 3; ++k)
                {
                    const float lo = box.min[k] - radius, hi = box.max[k] + radius;
                    if (d[k] == 0.0f)
                    {
                        if (a[k] < lo || a[k] > hi)
                            leave = -1.0f;
                        continue;
                    }
                    float t0 = (lo - a[k]) / d[k], t1 = (hi - a[k]) / d[k];
                    if (t0 > t1)
                        std::swap(t0, t1);
                    if (t0 > enter)
                    {
                        enter = t0;
                        axis = k;
                    }
                    leave = std::min(leave, t1);
                }
                if (axis >= 0 && enter <= leave && enter < best)
                {
                    best = enter;
                    normal = Vector3f();
                    normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
                }
            }
            if (best <= 1.0f)
                hits[written++] = RaycastSegmentHit{int32_t(j), a + d * best - normal * radius, normal, 3, 3};
        }
        return written;
    }

    struct Box
    {
        Vector3f min, max;
    };
    std::vector<Box> boxes;
    size_t queries = 0;
};

struct CollisionBenchStart
{
    std::vector<Vector3f> position, velocity;
};

ParticleSystem* MakeCollisionBenchSystem(int32_t type, CollisionBenchStart& start)
{
    bench_engine::StartOptions options;
    options.quietConsole = true;
    bench_engine::StartBenchEngine(options);
    GameObject* go = CreateGameObjectWithComponents("Particles", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem));
    system.GetMainSettings().moveWithTransform = false;
    CollisionModule& collision = system.GetCollisionModule();
    collision.enabled = true;
    collision.type = type;
    MakeConstantCurve(collision.m_Dampen, 0.1f);
    MakeConstantCurve(collision.m_Bounce, 0.8f);
    ParticleSystemParticles& p = system.GetParticles();
    p.Resize(kCollisionParticles);
    ParticleRandom random(11);
    start.position.resize(kCollisionParticles);
    start.velocity.resize(kCollisionParticles);
    for (size_t i = 0; i < kCollisionParticles; ++i)
    {
        // Falling at 5-10 units a second; every other one just past y = 0.
        const float height = i % 2 == 0 ? -0.02f * random.GetFloat() : 0.5f + 3.0f * random.GetFloat();
        start.position[i] = Vector3f(random.GetFloat() * 50.0f - 25.0f, height, random.GetFloat() * 10.0f);
        start.velocity[i] = Vector3f(random.GetFloat() - 0.5f, -5.0f - 5.0f * random.GetFloat(), random.GetFloat() - 0.5f);
        p.animatedVelocity[i] = Vector3f();
        p.rotation[i] = 0.0f;
        p.size[i] = 0.1f;
        p.color[i] = 0xFFFFFFFFu;
        p.randomSeed[i] = random.Get();
        p.agePercent[i] = 10.0f;
        p.invStartLifetime[i] = 0.2f;
    }
    return &system;
}

// A constant curve's value as the response takes it: after one draw.
inline float ConstantWithDraw(float value, ParticleRandom& random)
{
    const float r = random.GetFloat();
    return r >= 0.0f ? value : 0.0f;
}

void ResetCollisionBenchParticles(ParticleSystemParticles& p, const CollisionBenchStart& start)
{
    std::memcpy(p.position.data(), start.position.data(), sizeof(Vector3f) * kCollisionParticles);
    std::memcpy(p.velocity.data(), start.velocity.data(), sizeof(Vector3f) * kCollisionParticles);
}

void BM_ParticleCollision_PlanesPlainLoopBaseline(benchmark::State& state)
{
    CollisionBenchStart start;
    ParticleSystem* system = MakeCollisionBenchSystem(kCollisionTypePlanes, start);
    ParticleSystemParticles& p = system->GetParticles();
    // The plane and settings as the module has them: values in memory, not
    // constants the compiler could fold into the arithmetic.
    Plane plane(Vector3f(0, 1, 0), 0.0f);
    benchmark::DoNotOptimize(plane);
    const CollisionModule& collision = system->GetCollisionModule();
    const float bounce = collision.m_Bounce.GetScalar(), dampen = collision.m_Dampen.GetScalar();
    const float loss = collision.m_EnergyLossOnCollision.GetScalar(), radiusScale = collision.radiusScale;
    ParticleRandom random(3);
    for (auto _ : state)
    {
        ResetCollisionBenchParticles(p, start);
        for (size_t i = 0; i < kCollisionParticles; ++i)
        {
            const float r = p.size[i] * 0.5f * radiusScale;
            const float g = plane.GetDistanceToPoint(p.position[i]);
            if (g > r)
                continue;
            const Vector3f v = p.velocity[i] + p.animatedVelocity[i];
            const Vector3f& n = plane.normal;
            const float towards = Dot(n, v);
            if (!(std::fabs(towards) >= 1.1920929e-7f))
                continue;
            const Vector3f c = p.position[i] + v * ((r - g) / towards);
            // Bounce, energy loss and dampen: constants, one draw each.
            const float b = ConstantWithDraw(bounce, random);
            const float l = ConstantWithDraw(loss, random);
            const float k = 1.0f - ConstantWithDraw(dampen, random);
            const Vector3f e = p.position[i] - c;
            const Vector3f reflected = (e - n * (2.0f * Dot(e, n))) * k;
            p.position[i] = c + reflected - n * ((1.0f - b) * Dot(reflected, n));
            const Vector3f turned = (v - n * (2.0f * Dot(v, n))) * k;
            p.velocity[i] = turned - n * ((1.0f - b) * Dot(turned, n)) - p.animatedVelocity[i];
            p.agePercent[i] += l * 100.0f;
        }
        benchmark::DoNotOptimize(p.position.data());
        benchmark::DoNotOptimize(random);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCollisionParticles));
    DestroyObjectHighLevel(&system->GetGameObject(), true);
}

void BM_ParticleCollision_PlanesModule(benchmark::State& state)
{
    CollisionBenchStart start;
    ParticleSystem* system = MakeCollisionBenchSystem(kCollisionTypePlanes, start);
    GameObject* ground = CreateGameObjectWithComponents("Ground", "Transform", nullptr);
    CollisionModule& collision = system->GetCollisionModule();
    collision.planes[0] = PPtr<Transform>(&ground->GetTransform());
    ParticleSystemParticles& p = system->GetParticles();
    ParticleSystemState& s = system->GetState();
    for (auto _ : state)
    {
        ResetCollisionBenchParticles(p, start);
        collision.PreparePlanes(system->GetMainSettings(), s);
        collision.Update(system->GetMainSettings(), s, p, 0, 0.02f);
        CollisionModule::FreePlanes(s);
        benchmark::DoNotOptimize(p.position.data());
        benchmark::ClobberMemory();
        // The frame's end: the temporary allocator starts again.
        GetMemoryManager().FrameMaintenance(false);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCollisionParticles));
    DestroyObjectHighLevel(ground, true);
    DestroyObjectHighLevel(&system->GetGameObject(), true);
}

// One world update at the quality given by the benchmark's argument.
void BM_ParticleCollision_World(benchmark::State& state)
{
    CollisionBenchWorld world;
    IRaycast* previous = GetIRaycast();
    SetIRaycast(&world);
    CollisionBenchStart start;
    ParticleSystem* system = MakeCollisionBenchSystem(kCollisionTypeWorld, start);
    CollisionModule& collision = system->GetCollisionModule();
    collision.quality = int32_t(state.range(0));
    ParticleSystemParticles& p = system->GetParticles();
    ParticleSystemState& s = system->GetState();
    const int64_t budget = collision.quality == 0 ? int64_t(kCollisionParticles) : 1000;
    size_t updates = 0;
    for (auto _ : state)
    {
        ResetCollisionBenchParticles(p, start);
        s.collisionBudget = budget;
        collision.Update(system->GetMainSettings(), s, p, 0, 0.02f);
        ++updates;
        benchmark::DoNotOptimize(p.position.data());
        benchmark::ClobberMemory();
        GetMemoryManager().FrameMaintenance(false);
    }
    state.counters["queries_per_update"] = double(world.queries) / double(std::max<size_t>(updates, 1));
    state.SetItemsProcessed(state.iterations() * int64_t(kCollisionParticles));
    DestroyObjectHighLevel(&system->GetGameObject(), true);
    SetIRaycast(previous);
}
} // namespace

BENCHMARK(BM_ParticleCollision_PlanesPlainLoopBaseline);
BENCHMARK(BM_ParticleCollision_PlanesModule);
BENCHMARK(BM_ParticleCollision_World)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
