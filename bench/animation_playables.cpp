// The animation playables: a layer mixer over two mixers of two clip nodes
// each, every clip animating 16 floats, 8 positions, 4 rotations and an
// int (dense curves), against EvaluateClip of the same four clips and a
// hand-written weighted sum of their values (goal: within 2x).

#include "bench/BenchEngineStart.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Director/Evaluation/ClipSampling.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/ValueArrays.h"
#include "Runtime/Director/PlayableConnectionsPool.h"
#include "Runtime/Director/Playables/AnimationClipPlayable.h"
#include "Runtime/Director/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Director/Playables/AnimationMixerPlayable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t kFloats = 16, kPositions = 8, kRotations = 4, kClips = 4;
// A position takes three curves and a rotation four, so the sum is 16 + 24 + 16 + 1 = 57 curves
// per clip.
constexpr uint32_t kCurves = kFloats + 3 * kPositions + 4 * kRotations + 1;
// 61 frames at 30 per second span 60 intervals, which is exactly the 2 second stop time set in
// MakeClip.
constexpr uint32_t kFrames = 61;

// Holds everything both benchmarks need: the value table, four clips, the playable tree, and
// separate clip memories and buffers for the hand-written sum. The constant and the clip entries
// hold raw pointers to other members, so an instance must stay where it was built and its maps
// must not grow after construction.
struct PlayablesBench
{
    kinovar::memory::KinovarAllocator allocator{kMemAnimation};
    kinovar::ValueArrayConstant* table = nullptr;
    kinovar::ValueArray* defaults = nullptr;
    AnimationClip* clips[kClips] = {};
    kinovar::AnimationSetClip entries[kClips];
    // Each map gives, for the i-th value of its type, the first curve that feeds it.
    std::vector<int16_t> floatMap, positionMap, rotationMap, none, intMap;
    std::vector<PPtr<Object>> intTable;
    AnimationPlayableEvaluationConstant constant;
    AnimationPlayableEvaluationInput input;
    kinovar::AnimationPlayableOutput* output = nullptr;
    AnimationLayerMixerPlayable* root = nullptr;
    AnimationClipPlayable* nodes[kClips] = {};
    kinovar::ClipMemory* memories[kClips] = {};
    kinovar::ClipOutput* buffers[kClips] = {};

    PlayablesBench()
    {
        bench_engine::StartBenchEngine({.quietConsole = true});
        // One entry per value, not per curve: 16 + 8 + 4 + 1 = 29. The entries are made without a
        // type and get theirs in the loops below.
        table = kinovar::CreateValueArrayConstant(uint32_t(kinovar::kValueNoType), kFloats + kPositions + kRotations + 1, allocator);
        uint32_t v = 0;
        // The right side of an assignment is evaluated before the left, so the v inside the braces
        // is the value before the increment: entry 0 gets 0, entry 1 gets 1. The last field
        // restarts from 0 for each type, while v runs on through the whole table.
        for (uint32_t i = 0; i < kFloats; ++i)
            table->m_ValueArray[v++] = {v, 0, kinovar::kValueFloat, i};
        for (uint32_t i = 0; i < kPositions; ++i)
            table->m_ValueArray[v++] = {v, 0, kinovar::kValuePosition, i};
        for (uint32_t i = 0; i < kRotations; ++i)
            table->m_ValueArray[v++] = {v, 0, kinovar::kValueRotation, i};
        table->m_ValueArray[v] = {v, 0, kinovar::kValueInt, 0};
        // Created from the table, so the table's types have to be filled in first.
        defaults = kinovar::CreateValueArray(*table, allocator);
        // Counts curves in the order the samples are laid out: floats use 0 to 15, positions start
        // at 16, 19 and so on up to 37, rotations at 40, 44, 48 and 52, and the int is curve 56.
        int16_t curve = 0;
        for (uint32_t i = 0; i < kFloats; ++i)
            floatMap.push_back(curve++);
        for (uint32_t i = 0; i < kPositions; ++i, curve += 3)
            positionMap.push_back(curve);
        for (uint32_t i = 0; i < kRotations; ++i, curve += 4)
            rotationMap.push_back(curve);
        intMap.push_back(curve);
        // An index of -1 for each of the four rotations, used for both Euler maps because the
        // rotations here come from quaternion curves.
        none.assign(kRotations, -1);
        // Three references, one for each value 0, 1 and 2 that the int curve takes.
        for (int32_t id : {101, 102, 103})
            intTable.push_back(PPtr<Object>::FromInstanceID(id));
        // MakeClip stores pointers into the maps and the reference table, so these must be
        // complete by now; a later push_back could move their storage.
        for (uint32_t c = 0; c < kClips; ++c)
            MakeClip(c);
        constant.m_ValueArrayConstant = table;
        constant.m_DefaultValues = defaults;
        constant.m_Clips = entries;
        constant.m_ClipCount = kClips;
        output = kinovar::CreateAnimationPlayableOutput(*table, false, false, false, allocator);

        root = AnimationPlayable::Create<AnimationLayerMixerPlayable>(allocator);
        // Clip m * 2 + k hangs on input k of mixer m, so nodes 0 and 1 belong to the first layer
        // and nodes 2 and 3 to the second.
        for (uint32_t m = 0; m < 2; ++m)
        {
            AnimationMixerPlayable* mixer = AnimationPlayable::Create<AnimationMixerPlayable>(allocator);
            for (uint32_t k = 0; k < 2; ++k)
            {
                AnimationClipPlayable* node = AnimationPlayable::Create<AnimationClipPlayable>(allocator);
                node->SetClip(clips[2 * m + k]);
                Playable::Connect(node, mixer, 0, -1);
                // The weight is set after the connection, on the input that this step of the loop
                // has just added.
                mixer->SetInputWeight(int32_t(k), k == 0 ? 0.3f : 0.7f);
                nodes[2 * m + k] = node;
            }
            Playable::Connect(mixer, root, 0, -1);
            root->SetInputWeight(int32_t(m), m == 0 ? 1.0f : 0.5f);
        }
        // Done once the tree is fully connected and the constant is filled, since the allocation
        // works from both.
        AllocateAnimationPlayableMemory(*root, constant);
        // These memories and buffers serve only the hand-written sum, which calls EvaluateClip
        // directly instead of going through the nodes.
        for (uint32_t c = 0; c < kClips; ++c)
        {
            const kinovar::Clip& data = *clips[c]->GetClipMuscleConstant()->m_Clip;
            memories[c] = kinovar::CreateClipMemory(data, kCurves, allocator);
            buffers[c] = kinovar::CreateClipOutput(kCurves, allocator);
        }
    }
    ~PlayablesBench()
    {
        // The tree goes first, while the clips and the table it was set up with still exist. The
        // values then go before the table they were created from, and the connection pool is
        // purged once no tree uses it.
        root->DestroyTree(allocator);
        for (uint32_t c = 0; c < kClips; ++c)
        {
            kinovar::DestroyClipMemory(memories[c], allocator);
            kinovar::DestroyClipOutput(buffers[c], allocator);
            Object::DestroySingleObject(clips[c]);
        }
        kinovar::DestroyAnimationPlayableOutput(output, allocator);
        kinovar::DestroyValueArray(defaults, allocator);
        kinovar::DestroyValueArrayConstant(table, allocator);
        PlayableConnectionsPool::Purge();
    }
    // Fills clip c with dense samples and describes its curve layout in entries[c]. The clip's
    // data comes from the clip's own allocator, so the destructor has no separate step to free it.
    void MakeClip(uint32_t c)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        kinovar::ClipMuscleConstant& muscle = *clip->CreateMuscleConstant();
        kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&clip->GetClipAllocator());
        muscle.m_Clip.Set(data);
        muscle.m_StopTime = 2.0f;
        muscle.m_LoopTime = true;
        clip->SetMuscleClipSize(1);
        kinovar::DenseClip& dense = data->m_DenseClip;
        dense.m_CurveCount = kCurves;
        dense.m_FrameCount = int32_t(kFrames);
        dense.m_SampleRate = 30.0f;
        // Samples are stored frame by frame: curve k of frame f is at f * 57 + k, which gives 57 *
        // 61 = 3,477 floats. The array must have its size before the loop writes to it.
        kinovar::ResizeBlobArray(dense.m_SampleArray, kCurves * kFrames, &clip->GetClipAllocator());
        // The last curve, k = 56, is the int and cycles through 0, 1, 2. The others follow a sine
        // shifted by the clip number, so the four clips differ and blending them has an effect.
        for (uint32_t f = 0; f < kFrames; ++f)
            for (uint32_t k = 0; k < kCurves; ++k)
                dense.m_SampleArray[f * kCurves + k] = k + 1 == kCurves ? float(f % 3) : std::sin(0.1f * float(f + k + c));
        clips[c] = clip;
        kinovar::AnimationSetClip& entry = entries[c];
        entry.m_Clip = clip;
        entry.m_CurveCount = kCurves;
        // The maps are shared by all four entries, since every clip has the same curve layout.
        entry.m_FloatIndex = floatMap.data();
        entry.m_PositionIndex = positionMap.data();
        entry.m_QuaternionIndex = rotationMap.data();
        entry.m_EulerIndex = none.data();
        entry.m_EulerOrder = none.data();
        entry.m_IntIndex = intMap.data();
        entry.m_IntValueTable = intTable.data();
        entry.m_IntValueCount = uint32_t(intTable.size());
    }
};

// The baseline: samples each clip into its own buffer, then blends the values type by type into
// the same kind of output array that the tree writes.
void BM_Playables_ClipsAndWeightedSum(benchmark::State& state)
{
    PlayablesBench bench;
    // The mixer weights multiplied by the layer weight: clips 2 and 3 get 0.5 * 0.3 = 0.15 and 0.5
    // * 0.7 = 0.35.
    const float weights[kClips] = {0.3f, 0.7f, 0.5f * 0.3f, 0.5f * 0.7f};
    float time = 0.0f;
    kinovar::ValueArray& values = *bench.output->m_Values;
    for (auto _ : state)
    {
        // Advances by a 60 Hz frame and wraps at the 2 second clip length, so the time passed on
        // stays below 2.
        time = std::fmod(time + 1.0f / 60.0f, 2.0f);
        for (uint32_t c = 0; c < kClips; ++c)
            kinovar::EvaluateClip(*bench.clips[c]->GetClipMuscleConstant()->m_Clip, time, *bench.memories[c], *bench.buffers[c]);
        // Layer 0 at 1, layer 1 at 0.5 over it: each clip's share.
        for (uint32_t i = 0; i < kFloats; ++i)
        {
            float sum = 0.0f;
            for (uint32_t c = 0; c < kClips; ++c)
                sum += weights[c] * bench.buffers[c]->m_Values[bench.floatMap[i]];
            values.m_FloatValues[i] = sum;
        }
        for (uint32_t i = 0; i < kPositions; ++i)
        {
            kinovar::float4 sum;
            for (uint32_t c = 0; c < kClips; ++c)
            {
                const float* p = bench.buffers[c]->m_Values + bench.positionMap[i];
                sum += weights[c] * kinovar::float4(p[0], p[1], p[2], 0.0f);
            }
            values.m_PositionValues[i] = sum;
        }
        for (uint32_t i = 0; i < kRotations; ++i)
        {
            kinovar::float4 sum;
            for (uint32_t c = 0; c < kClips; ++c)
            {
                const float* q = bench.buffers[c]->m_Values + bench.rotationMap[i];
                // A quaternion and its negative are the same rotation, but they cancel when added.
                // Blending (0,0,0,1) at 0.3 with (0,0,0,-1) at 0.7 would give -0.4 in w; with the
                // sign matched to the running sum it gives 1.0.
                sum += weights[c] * kinovar::math::alignSign(sum, kinovar::float4(q[0], q[1], q[2], q[3]));
            }
            // The weighted sum does not have unit length in general, so it is scaled back before
            // it is stored as a rotation.
            values.m_QuaternionValues[i] = kinovar::math::normalize4(sum);
        }
        // Integers are not blended. The value is taken whole from clip 1, which has the larger
        // weight, 0.7, in the first layer.
        values.m_IntValues[0] = int32_t(bench.buffers[1]->m_Values[bench.intMap[0]]);
        benchmark::DoNotOptimize(values.m_FloatValues[0]);
        benchmark::ClobberMemory();
    }
}

// Uses the same clock as the baseline, but a single Evaluate on the root does both the sampling
// and the blending.
void BM_Playables_LayerMixerTree(benchmark::State& state)
{
    PlayablesBench bench;
    float time = 0.0f;
    for (auto _ : state)
    {
        time = std::fmod(time + 1.0f / 60.0f, 2.0f);
        // Each clip node keeps its own time, so all four are set before the root is evaluated.
        for (AnimationClipPlayable* node : bench.nodes)
            node->SetTime(time);
        bench.root->Evaluate(bench.constant, bench.input, *bench.output);
        benchmark::DoNotOptimize(bench.output->m_Values->m_FloatValues[0]);
        benchmark::ClobberMemory();
    }
}
}

BENCHMARK(BM_Playables_ClipsAndWeightedSum);
BENCHMARK(BM_Playables_LayerMixerTree);

BENCHMARK_MAIN();
