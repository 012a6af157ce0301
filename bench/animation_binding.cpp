// SetBoundFloatValue over 1,000 float-field curves (the animator's write-back
// of a frame's values) beside a plain loop storing the same floats at the
// same addresses. Goal: within 2x of the plain loop.

#include "bench/EngineMemoryMain.h"
#include "Runtime/Animation/GenericAnimationBinding.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kCurves = 1000;

// Values of one field each, 16 bytes apart as fields of separate components.
struct Targets
{
    std::vector<float> storage = std::vector<float>(kCurves * 4, 0.0f);
    std::vector<float> values = std::vector<float>(kCurves);
    Targets()
    {
        for (int i = 0; i < kCurves; ++i)
            values[i] = float(i) * 0.25f;
    }
    float* Address(int i) { return &storage[size_t(i) * 4]; }
};

void BM_BoundFloats_PlainStores(benchmark::State& state)
{
    Targets targets;
    std::vector<float*> addresses(kCurves);
    for (int i = 0; i < kCurves; ++i)
        addresses[i] = targets.Address(i);
    float offset = 0.0f;
    for (auto _ : state)
    {
        offset += 1.0f;
        for (int i = 0; i < kCurves; ++i)
            *addresses[i] = targets.values[i] + offset;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCurves);
}

void BM_BoundFloats_SetBoundFloatValue(benchmark::State& state)
{
    Targets targets;
    std::vector<BoundCurve> curves(kCurves);
    for (int i = 0; i < kCurves; ++i)
    {
        curves[i].targetPtr = targets.Address(i);
        curves[i].bindType = kBindFloatField;
    }
    float offset = 0.0f;
    int changed = 0;
    for (auto _ : state)
    {
        offset += 1.0f;
        for (int i = 0; i < kCurves; ++i)
            changed += SetBoundFloatValue(curves[i], targets.values[i] + offset) ? 1 : 0;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(changed);
    state.SetItemsProcessed(state.iterations() * kCurves);
}
}

BENCHMARK(BM_BoundFloats_PlainStores);
BENCHMARK(BM_BoundFloats_SetBoundFloatValue);

int main(int argc, char** argv)
{
    return RunBenchmarksWithEngineMemory(argc, argv);
}
