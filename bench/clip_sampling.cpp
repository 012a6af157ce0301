// Clip sampling: EvaluateClip of 64 streamed curves stepped at 60 Hz (every
// frame crosses into the next key, as forward play does) against sampling
// the same curves stored dense (goal: within 2x); and the refined reciprocal
// square root against 1.0f / sqrtf (goal: not slower).

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Director/Evaluation/ClipSampling.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Compares the cost of evaluating one set of 64 sine curves stored as streamed keys and as dense
// samples, and separately two ways of computing a reciprocal square root. SamplingBench builds
// both clips from the same values, so the sampling benchmarks do equal work on different storage.
// Each sampling benchmark makes its own bench and steps through time with SamplingBenchTime. The
// evaluation memory is kept across iterations, as in continuous playback.
constexpr uint32_t kCurves = 64;
// 600 steps of 1/60 s make a 10-second loop.
constexpr uint32_t kFrames = 600;
constexpr float kStep = 1.0f / 60.0f;

struct SamplingBench
{
    kinovar::memory::ChainedAllocator blocks;
    kinovar::memory::KinovarAllocator allocator{kMemAnimation};
    kinovar::Clip* streamed = nullptr;
    kinovar::Clip* dense = nullptr;
    kinovar::ClipMemory* memory = nullptr;
    kinovar::ClipMemory* denseMemory = nullptr;
    kinovar::ClipOutput* output = nullptr;

    SamplingBench()
    {
        // One frame of keys per 1/60 s, every curve keyed, then an end frame.
        std::vector<uint32_t> words;
        // Copies the bits of a value into a stream word without converting it, so floats and
        // integers can share the array. Values must be 4 bytes wide, which is why the callers
        // cast.
        auto put = [&words](auto value) {
            uint32_t word;
            std::memcpy(&word, &value, 4);
            words.push_back(word);
        };
        std::vector<float> samples;
        // The bound is inclusive, giving 601 frames: the last sampled time, 599.5 steps, lies
        // between frames 599 and 600.
        for (uint32_t f = 0; f <= kFrames; ++f)
        {
            // Each frame is a time, a key count and then 5 words per curve, so 2 + 64 x 5 = 322
            // words.
            put(float(f) * kStep);
            put(int32_t(kCurves));
            for (uint32_t c = 0; c < kCurves; ++c)
            {
                const float value = std::sin(0.01f * float(f) + float(c));
                const float next = std::sin(0.01f * float(f + 1) + float(c));
                put(int32_t(c));
                // The two leading coefficients are zero, leaving slope and value: a straight line
                // to the next frame. Half a step in, it gives value + (next - value) / 2, the
                // midpoint of two neighbouring dense samples.
                put(0.0f), put(0.0f), put((next - value) / kStep), put(value);
                // Stored frame by frame, so curve c of frame f is at f x 64 + c.
                samples.push_back(value);
            }
        }
        // The end frame holds no keys and lies far beyond any time the benchmarks ask for, so
        // sampling does not reach it.
        put(1e30f);
        put(int32_t(0));
        streamed = kinovar::CreateBlobRecord<kinovar::Clip>(&blocks);
        kinovar::ResizeBlobArray(streamed->m_StreamedClip.data, uint32_t(words.size()), &blocks);
        std::memcpy(streamed->m_StreamedClip.data.begin(), words.data(), words.size() * 4);
        streamed->m_StreamedClip.curveCount = kCurves;
        dense = kinovar::CreateBlobRecord<kinovar::Clip>(&blocks);
        dense->m_DenseClip.m_CurveCount = kCurves;
        dense->m_DenseClip.m_FrameCount = int32_t(kFrames + 1);
        dense->m_DenseClip.m_SampleRate = 60.0f;
        kinovar::ResizeBlobArray(dense->m_DenseClip.m_SampleArray, uint32_t(samples.size()), &blocks);
        std::memcpy(dense->m_DenseClip.m_SampleArray.begin(), samples.data(), samples.size() * 4);
        // Each clip gets its own memory, so the state of one evaluation cannot disturb the other.
        // The output can be shared, because a benchmark evaluates only one of the clips.
        memory = kinovar::CreateClipMemory(*streamed, kCurves, allocator);
        denseMemory = kinovar::CreateClipMemory(*dense, kCurves, allocator);
        output = kinovar::CreateClipOutput(kCurves, allocator);
    }
    // Runs before the members are destroyed, so the allocator these objects came from still exists
    // when they are returned to it.
    ~SamplingBench()
    {
        kinovar::DestroyClipMemory(memory, allocator);
        kinovar::DestroyClipMemory(denseMemory, allocator);
        kinovar::DestroyClipOutput(output, allocator);
    }
};

// Half-way between frames, looping over the clip (one restart per 600 steps).
float SamplingBenchTime(uint32_t step)
{
    // Step 0 gives 0.5 / 60 s, step 599 gives 599.5 / 60 s, and step 600 is back at the first
    // time. Staying half a frame away from the keys keeps rounding from deciding which key
    // applies.
    return (float(step % kFrames) + 0.5f) * kStep;
}

void BM_ClipSampling_Dense(benchmark::State& state)
{
    SamplingBench bench;
    uint32_t step = 0;
    for (auto _ : state)
    {
        kinovar::EvaluateClip(*bench.dense, SamplingBenchTime(step++), *bench.denseMemory, *bench.output);
        benchmark::DoNotOptimize(bench.output->m_Values[kCurves - 1]);
    }
}

// Matches the dense loop except for the clip and its memory, so the gap between the two is the
// cost of the storage format.
void BM_ClipSampling_Streamed(benchmark::State& state)
{
    SamplingBench bench;
    uint32_t step = 0;
    for (auto _ : state)
    {
        kinovar::EvaluateClip(*bench.streamed, SamplingBenchTime(step++), *bench.memory, *bench.output);
        benchmark::DoNotOptimize(bench.output->m_Values[kCurves - 1]);
    }
}

// Inputs run from 0.5 to 10.73. All are positive, so neither method meets zero or a negative
// number.
std::vector<float> RsqrtBenchInputs()
{
    std::vector<float> inputs(1024);
    for (size_t i = 0; i < inputs.size(); ++i)
        inputs[i] = 0.5f + float(i) * 0.01f;
    return inputs;
}

void BM_ClipSampling_DivideSqrt(benchmark::State& state)
{
    const std::vector<float> inputs = RsqrtBenchInputs();
    std::vector<float> outputs(inputs.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < inputs.size(); ++i)
            outputs[i] = 1.0f / sqrtf(inputs[i]);
        // Together with the clobber below, this makes the compiler treat the outputs as read, so
        // the loop's stores are not removed.
        benchmark::DoNotOptimize(outputs.data());
        benchmark::ClobberMemory();
    }
}

// Same inputs and loop as the division version, so only the expression for the reciprocal root
// differs.
void BM_ClipSampling_RefinedRsqrt(benchmark::State& state)
{
    const std::vector<float> inputs = RsqrtBenchInputs();
    std::vector<float> outputs(inputs.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < inputs.size(); ++i)
            outputs[i] = kinovar::math::rsqrt(inputs[i]);
        benchmark::DoNotOptimize(outputs.data());
        benchmark::ClobberMemory();
    }
}
}

BENCHMARK(BM_ClipSampling_Dense);
BENCHMARK(BM_ClipSampling_Streamed);
BENCHMARK(BM_ClipSampling_DivideSqrt);
BENCHMARK(BM_ClipSampling_RefinedRsqrt);

BENCHMARK_MAIN();
