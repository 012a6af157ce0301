// The velocity, force and speed-limit modules over 10,000 particles with
// optimized curves (random between two curves), against a plain loop doing
// the same arithmetic: per particle the three streams seeded and drawn, the
// fast forms evaluated and blended, the animated velocity added, the force
// added, the speed limited. Goal: at most 1.5x the plain loop.

#include "bench/BenchEngineStart.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <cmath>

#include <benchmark/benchmark.h>

namespace
{
// Runs the same three steps on the same particles in two ways: velocity curves added, force
// applied, then speed limited, once written out by hand and once through the modules' Update
// calls. Both take their curves from MotionBenchModules and their particles from
// FillMovingParticles, so the settings match. Ages and seeds stay fixed while velocities carry
// over from one iteration to the next. The limit must come last, as it acts on the sum that the
// first two steps produce.
constexpr size_t kParticles = 10000;
constexpr float kStep = 1.0f / 60.0f;

// Random between two linear curves, optimized.
MinMaxCurve MotionBenchCurve(float low, float high)
{
    MinMaxCurve curve;
    curve.SetMinMaxState(kMMCTwoCurves);
    AnimationCurve& maxCurve = curve.GetMaxCurve();
    AnimationCurve& minCurve = curve.GetMinCurve();
    // Writes keys 0 and 1 in place, so both curves must already have two keys. With (0.5, 2) the
    // range is 0.5 to 2 at birth and narrows to exactly 1 at the end of life.
    maxCurve.GetKeysForEditing()[0] = Keyframe(0.0f, high);
    maxCurve.GetKeysForEditing()[1] = Keyframe(1.0f, high * 0.5f);
    minCurve.GetKeysForEditing()[0] = Keyframe(0.0f, low);
    minCurve.GetKeysForEditing()[1] = Keyframe(1.0f, low * 2.0f);
    // Needed after the key edits: the blend reads the optimized forms, not the keys.
    curve.RebuildOptimized();
    return curve;
}

struct MotionBenchModules
{
    MotionBenchModules()
    {
        velocity.x = MotionBenchCurve(-1.0f, 1.0f);
        velocity.y = MotionBenchCurve(0.5f, 2.0f);
        velocity.z = MotionBenchCurve(-0.5f, 0.5f);
        force.x = MotionBenchCurve(-2.0f, 2.0f);
        force.y = MotionBenchCurve(-9.0f, -3.0f);
        force.z = MotionBenchCurve(-2.0f, 2.0f);
        clamp.magnitude = MotionBenchCurve(2.0f, 4.0f);
        clamp.dampen = 0.3f;
    }
    VelocityModule velocity;
    ForceModule force;
    ClampVelocityModule clamp;
};

void FillMovingParticles(ParticleSystemParticles& p)
{
    p.Resize(kParticles);
    ParticleRandom random(9);
    for (size_t i = 0; i < kParticles; ++i)
    {
        p.position[i] = Vector3f(random.GetFloat(), random.GetFloat(), random.GetFloat());
        p.velocity[i] = Vector3f(random.GetFloat() - 0.5f, random.GetFloat() * 4.0f, random.GetFloat());
        p.animatedVelocity[i] = Vector3f();
        p.randomSeed[i] = random.Get();
        p.agePercent[i] = random.GetFloat() * 100.0f;
        p.invStartLifetime[i] = 0.2f;
    }
}

inline float MotionBenchBlend(const MinMaxCurve& curve, float t, float r)
{
    return (1.0f - r) * curve.GetMinForm().Evaluate(t) + r * curve.GetMaxForm().Evaluate(t);
}

void BM_ParticleMotion_PlainLoopBaseline(benchmark::State& state)
{
    bench_engine::StartBenchEngine();
    const MotionBenchModules m;
    ParticleSystemParticles p;
    FillMovingParticles(p);
    // Makes the damping independent of the step: 1 - 0.7^0.5 is about 0.163 per step, and two such
    // steps leave 0.7 of the excess, the full dampen of 0.3.
    const float k = 1.0f - std::pow(1.0f - m.clamp.dampen, 30.0f * kStep);
    const float* age = p.agePercent.data();
    const uint32_t* seeds = p.randomSeed.data();
    Vector3f* velocity = p.velocity.data();
    Vector3f* animated = p.animatedVelocity.data();
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float t = age[i] * 0.01f;
            // Each module adds its own offset to the particle's seed, which keeps the three
            // streams apart. The unsigned sum may wrap, which is well defined.
            ParticleRandom rv(seeds[i] + uint32_t(-520366028));
            // Drawn into named values first because the order in which constructor arguments are
            // evaluated is unspecified; this fixes x, then y, then z.
            const float v1 = rv.GetFloat(), v2 = rv.GetFloat(), v3 = rv.GetFloat();
            animated[i] += Vector3f(MotionBenchBlend(m.velocity.x, t, v1), MotionBenchBlend(m.velocity.y, t, v2),
                                    MotionBenchBlend(m.velocity.z, t, v3));
            ParticleRandom rf(seeds[i] + 306581307u);
            const float f1 = rf.GetFloat(), f2 = rf.GetFloat(), f3 = rf.GetFloat();
            // Force is an acceleration, hence the step; the animated velocity above is added
            // without one.
            velocity[i] += Vector3f(MotionBenchBlend(m.force.x, t, f1), MotionBenchBlend(m.force.y, t, f2),
                                    MotionBenchBlend(m.force.z, t, f3)) *
                           kStep;
            const Vector3f total = velocity[i] + animated[i];
            const float speed = Magnitude(total);
            ParticleRandom rc(seeds[i] + 322376503u);
            const float limit = MotionBenchBlend(m.clamp.magnitude, t, rc.GetFloat());
            // The limit applies to the total, but only the particle's own velocity is changed, so
            // the animated part is taken off again. With speed 6 and limit 3 the new total speed
            // is about 0.163 x 3 + 0.837 x 6 = 5.51. Limits here are positive, so the division
            // never sees a zero speed.
            if (speed > limit)
                velocity[i] = total / speed * (k * limit + (1.0f - k) * speed) - animated[i];
        }
        benchmark::DoNotOptimize(p.velocity.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
}

void BM_ParticleMotion_Modules(benchmark::State& state)
{
    bench_engine::StartBenchEngine();
    MotionBenchModules m;
    ParticleSystemParticles p;
    FillMovingParticles(p);
    ParticleSystemMainSettings settings;
    ParticleSystemState systemState;
    for (auto _ : state)
    {
        // Same order as the plain loop, but each module passes over the whole range before the
        // next one starts.
        m.velocity.Update(settings, systemState, p, 0, kParticles);
        m.force.Update(settings, systemState, p, 0, kParticles, kStep);
        m.clamp.Update(settings, systemState, p, 0, kParticles, kStep);
        benchmark::DoNotOptimize(p.velocity.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
}
} // namespace

BENCHMARK(BM_ParticleMotion_PlainLoopBaseline);
BENCHMARK(BM_ParticleMotion_Modules);
BENCHMARK_MAIN();
