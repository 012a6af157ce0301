// AnimationCurve::Evaluate of a 16-key curve at advancing times (the way a
// particle or audio curve is sampled, one value per particle or frame into
// an array), beside the bare
// cubic of the same segments with the segment found by stepping forward.
// Goal: Evaluate within 2x of the bare cubic.

#include "bench/EngineMemoryMain.h"
#include "Runtime/Math/AnimationCurve.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr int kKeys = 16;
constexpr int kSamples = 4096;

AnimationCurve MakeCurve()
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    AnimationCurve curve;
    for (int i = 0; i < kKeys; ++i)
    {
        Keyframe key(float(i), value(rng));
        key.inSlope = value(rng);
        key.outSlope = value(rng);
        curve.AddKey(key);
    }
    return curve;
}

std::vector<float> SampleTimes()
{
    std::vector<float> times(kSamples);
    for (int i = 0; i < kSamples; ++i)
        times[i] = float(kKeys - 1) * float(i) / float(kSamples);
    return times;
}

void BM_CurveEvaluate_BareCubic(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve();
    std::vector<AnimationCurve::Cache> segments(kKeys - 1);
    for (int i = 0; i + 1 < kKeys; ++i)
        curve.BuildSegmentCache(i, i + 1, 0.0f, segments[i]);
    const std::vector<float> times = SampleTimes();
    std::vector<float> values(kSamples);
    for (auto _ : state)
    {
        size_t segment = 0;
        for (int i = 0; i < kSamples; ++i)
        {
            const float t = times[i];
            while (t >= segments[segment].timeEnd)
                ++segment;
            const AnimationCurve::Cache& c = segments[segment];
            const float u = t - c.time;
            values[i] = c.coeff[3] + u * (c.coeff[2] + u * (c.coeff[1] + u * c.coeff[0]));
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_CurveEvaluate_AnimationCurve(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve();
    const std::vector<float> times = SampleTimes();
    std::vector<float> values(kSamples);
    for (auto _ : state)
    {
        for (int i = 0; i < kSamples; ++i)
            values[i] = curve.Evaluate(times[i]);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
} // namespace

BENCHMARK(BM_CurveEvaluate_BareCubic);
BENCHMARK(BM_CurveEvaluate_AnimationCurve);
int main(int argc, char** argv) { return RunBenchmarksWithEngineMemory(argc, argv); }
