// One particle frame of 64 systems x 1,000 live particles (velocity and
// speed-limit modules on): the player loop's two hooks with the systems'
// updates on four job workers, against the same systems pre-updated,
// updated and post-updated one after another on the main thread. Goal: at
// most 0.45x the sequential frame on four or more cores.

#include "bench/BenchEngineStart.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Time/TimeManager.h"

#include <vector>

#include <benchmark/benchmark.h>

namespace
{
constexpr int kSystems = 64;
constexpr size_t kParticlesEach = 1000;

std::vector<ParticleSystem*>& FrameBenchSystems()
{
    static std::vector<ParticleSystem*> systems;
    return systems;
}

void FillFrameBenchParticles(ParticleSystemParticles& p, uint32_t seed)
{
    p.Resize(kParticlesEach);
    ParticleRandom random(seed);
    for (size_t i = 0; i < kParticlesEach; ++i)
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

// The engine, a time manager whose delta time stays 0.02 s, and the 64
// playing systems (made once for both benchmarks).
void StartFrameBench()
{
    bench_engine::StartOptions options;
    options.quietConsole = true;
    if (!bench_engine::StartBenchEngine(options))
        return;
    TimeManager* time =
        static_cast<TimeManager*>(Object::Produce(TimeManager::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->ResetTime(true);
    for (int i = 0; i < kSystems; ++i)
    {
        GameObject* go = CreateGameObjectWithComponents("Particles", "Transform", "ParticleSystem", nullptr);
        ParticleSystem& system = *static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem));
        system.GetShapeModule().enabled = false;
        system.GetEmissionModule().rate.SetScalar(0.0f);
        system.GetInitialModule().maxNumParticles = int32_t(kParticlesEach);
        system.GetVelocityModule().enabled = true;
        system.GetVelocityModule().x.SetMinMaxState(kMMCTwoConstants);
        system.GetClampVelocityModule().enabled = true;
        system.GetClampVelocityModule().magnitude.SetScalar(3.0f);
        system.GetMainSettings().playOnAwake = false;
        system.Play(false);
        FillFrameBenchParticles(system.GetParticles(), uint32_t(i + 1));
        FrameBenchSystems().push_back(&system);
    }
}

void BM_ParticleFrame_SequentialBaseline(benchmark::State& state)
{
    StartFrameBench();
    const float dt = GetTimeManager().GetDeltaTime();
    for (auto _ : state)
    {
        for (ParticleSystem* system : FrameBenchSystems())
        {
            system->GetState().preUpdated = true;
            system->PreUpdate(false, dt);
            system->Update(system->GetParticles(), false, false, 0, dt);
        }
        for (ParticleSystem* system : FrameBenchSystems())
            system->PostUpdate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSystems * kParticlesEach));
}

void BM_ParticleFrame_FourWorkers(benchmark::State& state)
{
    StartFrameBench();
    StartGlobalJobQueue("Particle Bench Jobs", "Worker Thread", 4);
    for (auto _ : state)
    {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
        benchmark::ClobberMemory();
    }
    StopGlobalJobQueue();
    state.SetItemsProcessed(state.iterations() * int64_t(kSystems * kParticlesEach));
}
} // namespace

BENCHMARK(BM_ParticleFrame_SequentialBaseline)->UseRealTime();
BENCHMARK(BM_ParticleFrame_FourWorkers)->UseRealTime();
BENCHMARK_MAIN();
