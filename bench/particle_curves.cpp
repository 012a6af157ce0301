// Particle parameters evaluated for 10,000 particles, each beside the way it
// would go without the particle system's own forms:
// - MinMaxCurve::Evaluate of an optimized random-between-two-curves
//   parameter (the fast cubic forms) against EvaluateUncached of its two
//   keyed curves with the same blend. Goal: at most 0.4x the keyed time.
// - A MergedGradient lookup (LookUpGradientTable, the colour modules' way)
//   against GradientNEW::Evaluate at the same
//   times. Goal: at most 0.6x the direct evaluation's time.

#include "bench/EngineMemoryMain.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kParticles = 10000;

// Builds a parameter whose upper curve has three keys (two segments) and whose lower curve has two
// (one segment), both scaled by 3.
MinMaxCurve MakeTwoCurves()
{
    MinMaxCurve curve;
    AnimationCurve& maxCurve = curve.GetMaxCurve();
    AnimationCurve& minCurve = curve.GetMinCurve();
    // The curves are emptied first so that only the keys added below shape the result, whatever a
    // new MinMaxCurve starts with.
    maxCurve.EraseKeys(0, maxCurve.GetKeyCount());
    minCurve.EraseKeys(0, minCurve.GetKeyCount());
    Keyframe a(0.0f, 0.0f), b(0.5f, 2.0f), c(1.0f, 1.0f);
    a.outSlope = 1.0f;
    b.inSlope = b.outSlope = -0.5f;
    maxCurve.AddKey(a);
    maxCurve.AddKey(b);
    maxCurve.AddKey(c);
    minCurve.AddKey(Keyframe(0.0f, 1.0f));
    minCurve.AddKey(Keyframe(1.0f, 0.0f));
    curve.SetScalar(3.0f);
    curve.SetMinMaxState(kMMCTwoCurves);
    // Comes last, once keys, scalar and state are final, since the optimized forms are derived
    // from them.
    curve.RebuildOptimized();
    return curve;
}

// Inputs and output of one curve benchmark. The fixed seed gives both curve benchmarks the same
// ages and blend factors, so they evaluate the same points.
struct Particles
{
    std::vector<float> ages;
    std::vector<float> randoms;
    std::vector<float> out;
    Particles() : ages(kParticles), randoms(kParticles), out(kParticles)
    {
        ParticleRandom random(9);
        for (int i = 0; i < kParticles; ++i)
        {
            ages[i] = random.GetFloat();
            randoms[i] = random.GetFloat();
        }
    }
};

void BM_ParticleCurve_KeyedBaseline(benchmark::State& state)
{
    const MinMaxCurve curve = MakeTwoCurves();
    const AnimationCurve& maxCurve = curve.GetMaxCurve();
    const AnimationCurve& minCurve = curve.GetMinCurve();
    const float scalar = curve.GetScalar();
    Particles p;
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
        {
            const float t = p.ages[i];
            const float r = p.randoms[i];
            // The random value weighs the upper curve against the lower. At t = 0 the keys give 0
            // and 1, scaled to 0 and 3; with r = 0.25 the result is 0.25 * 0 + 0.75 * 3 = 2.25.
            p.out[i] = r * (maxCurve.EvaluateUncached(t) * scalar) + (1.0f - r) * (minCurve.EvaluateUncached(t) * scalar);
        }
        // Together with the clobber below, this forces the results to be stored, so the loop
        // cannot be dropped as dead code.
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_ParticleCurve_MinMaxCurveEvaluate(benchmark::State& state)
{
    const MinMaxCurve curve = MakeTwoCurves();
    Particles p;
    for (auto _ : state)
    {
        // The scalar and the blend are applied inside Evaluate, which is why the baseline
        // multiplies and blends by hand.
        for (int i = 0; i < kParticles; ++i)
            p.out[i] = curve.Evaluate(p.ages[i], p.randoms[i]);
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

// Colour and alpha keys share one key array but have separate times and counts. Times are 16-bit,
// ascending, and cover the full range from 0 to 65535 at uneven spacing.
GradientNEW MakeGradient()
{
    GradientNEW gradient;
    const uint16_t colorTimes[5] = {0, 9000, 30000, 47000, 65535};
    const uint16_t alphaTimes[4] = {0, 20000, 52000, 65535};
    for (int i = 0; i < 5; ++i)
    {
        gradient.GetKey(i) = ColorRGBA32(uint8_t(40 * i), uint8_t(255 - 50 * i), uint8_t(17 * i), 255);
        gradient.GetColorTime(i) = colorTimes[i];
    }
    for (int i = 0; i < 4; ++i)
    {
        // Must follow the colour loop, which writes whole keys with alpha 255 and would overwrite
        // these values. Alphas become 255, 195, 135 and 75; key 4 keeps 255 but lies beyond the
        // four alpha keys.
        gradient.GetKey(i).a = uint8_t(255 - 60 * i);
        gradient.GetAlphaTime(i) = alphaTimes[i];
    }
    gradient.SetNumColorKeys(5);
    gradient.SetNumAlphaKeys(4);
    return gradient;
}

// The fixed seed hands both gradient benchmarks the same times, in random order rather than
// sorted.
std::vector<uint32_t> GradientTimes()
{
    std::vector<uint32_t> times(kParticles);
    ParticleRandom random(3);
    // The remainder folds each draw into the range of the key times: 70000 becomes 4464.
    for (uint32_t& t : times)
        t = random.Get() % 65536u;
    return times;
}

void BM_ParticleGradient_DirectBaseline(benchmark::State& state)
{
    const GradientNEW gradient = MakeGradient();
    const std::vector<uint32_t> times = GradientTimes();
    std::vector<uint32_t> out(kParticles);
    for (auto _ : state)
    {
        // Packed to 32 bits so that the output has the same form as the table lookup's.
        for (int i = 0; i < kParticles; ++i)
            out[i] = gradient.Evaluate(times[i]).GetUInt32();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_ParticleGradient_MergedTable(benchmark::State& state)
{
    const GradientNEW gradient = MakeGradient();
    const std::vector<uint32_t> times = GradientTimes();
    std::vector<uint32_t> out(kParticles);
    for (auto _ : state)
    {
        // The table is built once per pass, as the colour modules do.
        MergedGradient table;
        // Built inside the timed loop, so its cost counts and is shared by the 10,000 lookups that
        // follow.
        MergedGradient::Build(gradient, table);
        for (int i = 0; i < kParticles; ++i)
            out[i] = LookUpGradientTable(table, times[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
} // namespace

// Registration order is run order, so each baseline is reported just before the form it is
// compared with.
BENCHMARK(BM_ParticleCurve_KeyedBaseline);
BENCHMARK(BM_ParticleCurve_MinMaxCurveEvaluate);
BENCHMARK(BM_ParticleGradient_DirectBaseline);
BENCHMARK(BM_ParticleGradient_MergedTable);
int main(int argc, char** argv) { return RunBenchmarksWithEngineMemory(argc, argv); }
