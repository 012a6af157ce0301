// One frame of one particle system with 10,000 live particles, gravity and
// the default modules (ParticleSystem::Update, bounds included), against a
// plain loop doing the same arithmetic over the same arrays: gravity into
// the velocities, the animated velocities cleared, aging and death,
// p += (v + a) dt. Goal: at most 1.5x the plain loop.

#include "bench/BenchEngineStart.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr size_t kParticles = 10000;
constexpr float kFrame = 1.0f / 60.0f;

void FillLiveParticles(ParticleSystemParticles& p)
{
    p.Resize(kParticles);
    ParticleRandom random(4);
    for (size_t i = 0; i < kParticles; ++i)
    {
        p.position[i] = Vector3f(random.GetFloat(), random.GetFloat(), random.GetFloat());
        p.velocity[i] = Vector3f(random.GetFloat() - 0.5f, random.GetFloat() * 4, random.GetFloat());
        p.animatedVelocity[i] = Vector3f();
        p.rotation[i] = 0.0f;
        p.size[i] = 1.0f;
        p.color[i] = 0xFFFFFFFFu;
        p.randomSeed[i] = random.Get();
        p.agePercent[i] = random.GetFloat() * 10.0f;
        p.invStartLifetime[i] = 1e-5f; // long lives: nothing dies while measuring
    }
}

void StartQuietEngine()
{
    bench_engine::StartOptions options;
    options.quietConsole = true; // the one-time gravity warning
    bench_engine::StartBenchEngine(options);
}

void BM_ParticleUpdate_PlainLoopBaseline(benchmark::State& state)
{
    StartQuietEngine();
    ParticleSystemParticles p;
    FillLiveParticles(p);
    const Vector3f gravity(0.0f, -9.81f * kFrame, 0.0f);
    for (auto _ : state)
    {
        size_t count = p.GetParticleCount();
        for (size_t i = 0; i < count; ++i)
        {
            p.velocity[i] += gravity;
            p.animatedVelocity[i] = Vector3f();
        }
        for (size_t i = 0; i < count;)
        {
            p.agePercent[i] += kFrame * 100.0f * p.invStartLifetime[i];
            if (p.agePercent[i] > 100.0f)
                p.Copy(i, --count);
            else
                ++i;
        }
        p.Resize(count);
        for (size_t i = 0; i < count; ++i)
            p.position[i] += (p.velocity[i] + p.animatedVelocity[i]) * kFrame;
        benchmark::DoNotOptimize(p.position.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
}

void BM_ParticleUpdate_SystemFrame(benchmark::State& state)
{
    StartQuietEngine();
    GameObject* go = CreateGameObjectWithComponents("Particles", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem));
    system.GetShapeModule().enabled = false;
    system.GetEmissionModule().rate.SetScalar(0.0f);
    system.GetInitialModule().gravityModifier = 1.0f;
    system.GetInitialModule().maxNumParticles = int32_t(kParticles);
    system.GetMainSettings().playOnAwake = false;
    system.GetMainSettings().prewarm = false;
    system.Play(true);
    system.Update(system.GetParticles(), false, false, 0, kFrame); // the first update's start delay
    FillLiveParticles(system.GetParticles());
    for (auto _ : state)
    {
        system.Update(system.GetParticles(), false, false, 0, kFrame);
        benchmark::DoNotOptimize(system.GetParticles().position.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
    DestroyObjectHighLevel(go, true);
}
} // namespace

BENCHMARK(BM_ParticleUpdate_PlainLoopBaseline);
BENCHMARK(BM_ParticleUpdate_SystemFrame);
BENCHMARK_MAIN();
