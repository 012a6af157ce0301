// A mixer's blend of 4 inputs over 64 floats, 32 positions and 32
// quaternions (AccumulateValueArray for each input, then
// FinishValueArrayAccumulation with defaults) against a plain weighted sum
// of the same data as float4s. Goal: the blend within 2x of the plain loop.

#include "bench/BenchEngineStart.h"
#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/ValueArrayBlend.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Two benchmarks build the same BlendBenchData and blend its four inputs, one with a hand-written
// loop over float4s and one with the kinovar calls. The fixture lays out one constant, and the
// inputs, masks, weights and output are all created from it, so an index means the same value in
// each array. Setup and the plain loop's copies happen before timing starts. Each timed iteration
// resets what it accumulates into, adds the inputs in order and ends by making the result visible
// to the compiler.
constexpr uint32_t kFloats = 64;
constexpr uint32_t kPositions = 32;
constexpr uint32_t kQuaternions = 32;
constexpr int kInputs = 4;
// The weights add up to 1, so the blend is an average of the inputs. Float i is i + k in input k
// and comes to i + 0.2 + 0.6 + 1.2 = i + 2.
const float kWeights[kInputs] = {0.1f, 0.2f, 0.3f, 0.4f};

struct BlendBenchData
{
    kinovar::memory::KinovarAllocator allocator{kMemAnimation};
    kinovar::ValueArrayConstant* constant = nullptr;
    kinovar::ValueArray* inputs[kInputs] = {};
    kinovar::ValueArrayMask* inputMask = nullptr;
    kinovar::ValueArray* defaults = nullptr;
    kinovar::ValueArray* output = nullptr;
    kinovar::ValueArrayWeight* weights = nullptr;
    kinovar::ValueArrayMask* written = nullptr;

    BlendBenchData()
    {
        bench_engine::StartBenchEngine({.quietConsole = true});
        constant = kinovar::CreateValueArrayConstant(kinovar::kValueNoType, kFloats + kPositions + kQuaternions, allocator);
        for (uint32_t i = 0; i < constant->m_ValueArray.count; ++i)
        {
            // Values are laid out by type: 0 to 63 are floats, 64 to 95 positions, 96 to 127
            // rotations. The index restarts at 0 in each type's own array, so value 70 is position
            // 6 and value 100 is rotation 4.
            const uint32_t type = i < kFloats ? kinovar::kValueFloat : i < kFloats + kPositions ? kinovar::kValuePosition
                                                                                                : kinovar::kValueRotation;
            const uint32_t index = i < kFloats ? i : i < kFloats + kPositions ? i - kFloats : i - kFloats - kPositions;
            constant->m_ValueArray[i] = {i, 0, type, index};
        }
        for (int k = 0; k < kInputs; ++k)
        {
            inputs[k] = kinovar::CreateValueArray(*constant, allocator);
            for (uint32_t i = 0; i < kFloats; ++i)
                inputs[k]->m_FloatValues[i] = float(i + k);
            for (uint32_t i = 0; i < kPositions; ++i)
                inputs[k]->m_PositionValues[i] = kinovar::float4(float(i), float(k), 1.0f, 0.0f);
            // The fixed w of 1 before normalizing rules out a zero length. No component is
            // negative, so the dot product of any two inputs' quaternions is positive and they lie
            // in the same hemisphere.
            for (uint32_t i = 0; i < kQuaternions; ++i)
                inputs[k]->m_QuaternionValues[i] =
                    kinovar::math::normalize4(kinovar::float4(0.1f * float(k), 0.01f * float(i), 0.2f, 1.0f));
        }
        inputMask = kinovar::CreateValueArrayMask(*constant, allocator);
        kinovar::FillValueArrayMask(*inputMask, true);
        defaults = kinovar::CreateValueArray(*constant, allocator);
        output = kinovar::CreateValueArray(*constant, allocator);
        weights = kinovar::CreateValueArrayWeight(*constant, allocator);
        written = kinovar::CreateValueArrayMask(*constant, allocator);
    }
};

void BM_ValueArrayBlend_PlainWeightedSum(benchmark::State& state)
{
    BlendBenchData data;
    // The same data as float4 runs: the floats four by four, then the
    // positions and the quaternions.
    const uint32_t count = kFloats / 4 + kPositions + kQuaternions;
    std::vector<std::vector<kinovar::float4>> inputs(kInputs);
    for (int k = 0; k < kInputs; ++k)
    {
        const kinovar::ValueArray& input = *data.inputs[k];
        // Reads four floats a step, so kFloats must stay a multiple of 4; the last step starts at
        // 60 and reads up to 63. Each row ends up with 16 + 32 + 32 = 80 entries, the count the
        // timed loop runs to.
        for (uint32_t i = 0; i < kFloats; i += 4)
            inputs[k].push_back(kinovar::float4(input.m_FloatValues[i], input.m_FloatValues[i + 1],
                                                input.m_FloatValues[i + 2], input.m_FloatValues[i + 3]));
        inputs[k].insert(inputs[k].end(), input.m_PositionValues.begin(), input.m_PositionValues.end());
        inputs[k].insert(inputs[k].end(), input.m_QuaternionValues.begin(), input.m_QuaternionValues.end());
    }
    std::vector<kinovar::float4> output(count);
    for (auto _ : state)
    {
        // The sum below uses +=, so without this reset every iteration would add to the result of
        // the one before.
        for (kinovar::float4& value : output)
            value = kinovar::float4(0, 0, 0, 0);
        for (int k = 0; k < kInputs; ++k)
        {
            const kinovar::float4* in = inputs[k].data();
            for (uint32_t i = 0; i < count; ++i)
                output[i] += kWeights[k] * in[i];
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
}

void BM_ValueArrayBlend_AccumulateAndFinish(benchmark::State& state)
{
    BlendBenchData data;
    for (auto _ : state)
    {
        // Only the written mask is cleared between iterations, and it has to come before the first
        // input, or the marks of the previous blend would still stand.
        kinovar::ClearValueArrayMask(*data.written);
        for (int k = 0; k < kInputs; ++k)
            kinovar::AccumulateValueArray(*data.output, *data.weights, *data.written, *data.inputs[k], *data.inputMask,
                                          kWeights[k]);
        // Runs once, after the last input, because it works on the weights and marks that all four
        // calls have gathered.
        kinovar::FinishValueArrayAccumulation(*data.output, *data.written, *data.weights, data.defaults);
        benchmark::DoNotOptimize(data.output->m_QuaternionValues.begin());
        benchmark::ClobberMemory();
    }
}
}

BENCHMARK(BM_ValueArrayBlend_PlainWeightedSum);
BENCHMARK(BM_ValueArrayBlend_AccumulateAndFinish);

BENCHMARK_MAIN();
