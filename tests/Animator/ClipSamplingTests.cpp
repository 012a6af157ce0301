// Clip sampling (streamed, dense, constant parts and their faults), the
// generic property table, clip time, root-motion sampling and generic root
// motion, and the motion output record's operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/AnimatorSeams.h"
#include "Runtime/Director/Evaluation/ClipRootMotion.h"
#include "Runtime/Director/Evaluation/ClipSampling.h"
#include "Runtime/Director/Evaluation/ClipTime.h"
#include "Runtime/Director/Evaluation/HumanoidRootMotion.h"
#include "Runtime/Director/Evaluation/RootMotionBone.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Director/Evaluation/GenericPropertyTable.h"
#include "Runtime/Director/Constant/ControllerConstant.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/AvatarMemory.h"
#include "Runtime/Director/Memory/MotionOutput.h"
#include "Runtime/Utilities/Crc32.h"
#include "tests/Animator/Support/RigBuilder.h"

using kinovar::float4;
using kinovar::xform;

namespace
{
// One key of the stream: curve index and the cubic a, b, c, d.
struct SamplingTestKey
{
    int32_t curve;
    // d is the value at the frame's own time and c the slope per second from there: {0, 0, 0, 1,
    // 0} in a frame at time 0 reads 0.5 at 0.5 seconds.
    float a, b, c, d;
};

// A clip in its own blocks: streamed frames {time, keys}, dense frames,
// constants.
class SamplingTestClip
{
public:
    SamplingTestClip() { clip = kinovar::CreateBlobRecord<kinovar::Clip>(&m_Blocks); }
    ~SamplingTestClip()
    {
        // The memory and the output come from m_Allocator and are given back here, while that
        // member is still alive. The clip and its arrays belong to m_Blocks instead and need no
        // call of their own.
        kinovar::DestroyClipMemory(m_Memory, m_Allocator);
        kinovar::DestroyClipOutput(m_Output, m_Allocator);
    }

    // Flattens the frames into 32-bit words: the time, the key count, then five words a key
    // (curve, a, b, c, d). A frame with one key thus takes 7 words, or 28 bytes, which is the unit
    // the read positions in the tests are counted in.
    void Streamed(uint32_t curves, const std::vector<std::pair<float, std::vector<SamplingTestKey>>>& frames)
    {
        std::vector<uint32_t> words;
        // Floats and integers share one word array, so the bits are copied, not converted. The
        // size is fixed at 4, so each value passed in must be four bytes wide; this is why the key
        // count is cast from size_t to int32_t below.
        auto put = [&words](auto value) {
            uint32_t word;
            std::memcpy(&word, &value, 4);
            words.push_back(word);
        };
        for (const auto& [time, keys] : frames)
        {
            put(time);
            put(int32_t(keys.size()));
            for (const SamplingTestKey& key : keys)
            {
                put(key.curve);
                put(key.a), put(key.b), put(key.c), put(key.d);
            }
        }
        Words(words);
        clip->m_StreamedClip.curveCount = curves;
    }
    // Replaces the stream's words as they are, with no check of their layout, so a test can store
    // a damaged stream. The curve count is left alone: a caller that did not go through Streamed
    // has to set it.
    void Words(const std::vector<uint32_t>& words)
    {
        kinovar::ResizeBlobArray(clip->m_StreamedClip.data, uint32_t(words.size()), &m_Blocks);
        for (uint32_t i = 0; i < words.size(); ++i)
            clip->m_StreamedClip.data[i] = words[i];
    }
    // The samples lie frame by frame, with the values of all curves of one frame side by side: {1,
    // 10, 2, 20, 4, 40} with 2 curves is 3 frames, the first curve running 1, 2, 4. curves must
    // not be 0, as the frame count is found by dividing by it.
    void Dense(float rate, float begin, uint32_t curves, const std::vector<float>& samples)
    {
        kinovar::DenseClip& dense = clip->m_DenseClip;
        dense.m_SampleRate = rate;
        dense.m_BeginTime = begin;
        dense.m_CurveCount = curves;
        dense.m_FrameCount = int32_t(samples.size() / curves);
        kinovar::ResizeBlobArray(dense.m_SampleArray, uint32_t(samples.size()), &m_Blocks);
        for (uint32_t i = 0; i < samples.size(); ++i)
            dense.m_SampleArray[i] = samples[i];
    }
    void Constants(const std::vector<float>& values)
    {
        kinovar::ResizeBlobArray(clip->m_ConstantClip.data, uint32_t(values.size()), &m_Blocks);
        for (uint32_t i = 0; i < values.size(); ++i)
            clip->m_ConstantClip.data[i] = values[i];
    }
    // Memory for the requested curves and a buffer of every curve.
    kinovar::ClipMemory& Memory(uint32_t requested)
    {
        // Call this after the clip's parts are filled, since both objects are sized from the clip,
        // and before Sample or Output, which dereference them. A smaller request narrows the
        // memory, not the output buffer, which has a value for every curve.
        m_Memory = kinovar::CreateClipMemory(*clip, requested, m_Allocator);
        m_Output = kinovar::CreateClipOutputForClip(*clip, m_Allocator);
        return *m_Memory;
    }
    kinovar::ClipMemory& Memory() { return Memory(kinovar::GetClipCurveCount(*clip)); }
    // Returns a copy of the output buffer, but the buffer and the read cache live on between
    // calls. The order of the samples in a test therefore matters, and a curve the evaluation does
    // not write shows the value it had before.
    std::vector<float> Sample(float time)
    {
        kinovar::EvaluateClip(*clip, time, *m_Memory, *m_Output);
        return std::vector<float>(m_Output->m_Values, m_Output->m_Values + m_Output->m_Count);
    }
    kinovar::ClipOutput& Output() { return *m_Output; }

    kinovar::Clip* clip = nullptr;

private:
    kinovar::memory::ChainedAllocator m_Blocks;
    kinovar::memory::KinovarAllocator m_Allocator{kMemAnimation};
    kinovar::ClipMemory* m_Memory = nullptr;
    kinovar::ClipOutput* m_Output = nullptr;
};

// The time of an empty closing frame, so late that no sample here reaches it.
constexpr float kSamplingTestEnd = 1e30f;
}

// Curve 0 climbs with slope 1 from time 0 and is a constant 5 from time 1. Reading forward takes
// in the frames that have come due; a time before the cached one cannot be served from the cache,
// so the reading starts again from the first word.
TEST(ClipSampling, StreamedCurvesReadForwardAndRestartBackward)
{
    SamplingTestClip fixture;
    fixture.Streamed(1, {{0.0f, {{0, 0, 0, 1, 0}}}, {1.0f, {{0, 0, 0, 0, 5}}}, {kSamplingTestEnd, {}}});
    kinovar::ClipMemory& memory = fixture.Memory();
    EXPECT_FLOAT_EQ(fixture.Sample(0.5f)[0], 0.5f);
    EXPECT_FLOAT_EQ(fixture.Sample(1.5f)[0], 5.0f);
    const uint32_t position = memory.m_ReadPosition;
    EXPECT_EQ(position, 56u) << "both keyed frames read, the end frame not";
    fixture.Sample(1.5f);
    EXPECT_EQ(memory.m_ReadPosition, position) << "the same time reads nothing";
    EXPECT_FLOAT_EQ(fixture.Sample(0.25f)[0], 0.25f) << "restarted, as a fresh cache";
    // After the restart only the frame at time 0 is due at 0.25, so the position is one frame of
    // 28 bytes and not the 56 it had reached.
    EXPECT_EQ(memory.m_ReadPosition, 28u);
    EXPECT_FLOAT_EQ(kinovar::EvaluateClipCurve(*fixture.clip, 1.25f, memory, 0), 5.0f);
}

TEST(ClipSampling, DamagedStreamsStopInsideTheirWords)
{
    // Keys of curves -1 and 1,000 in a clip of 2, then a frame announcing
    // 1,000 keys with one in the words.
    SamplingTestClip fixture;
    fixture.Streamed(2, {{0.0f, {{-1, 0, 0, 0, 9}, {1000, 0, 0, 0, 9}, {1, 0, 0, 0, 2}}}, {0.5f, {{0, 0, 0, 0, 3}}}});
    std::vector<uint32_t> words(fixture.clip->m_StreamedClip.data.begin(), fixture.clip->m_StreamedClip.data.end());
    // The words number 24: 2 + 3 * 5 = 17 for the first frame and 2 + 5 = 7 for the second. Index
    // 24 - 6 = 18 is therefore the second frame's key count, right after its time at index 17.
    words[words.size() - 6] = 1000;
    fixture.Words(words);
    kinovar::ClipMemory& memory = fixture.Memory();
    // Curve 1 has its 2 from the first frame, whose two other keys name curves outside the clip,
    // and curve 0 has its 3 from the one key really present in the second.
    EXPECT_EQ(fixture.Sample(2.0f), (std::vector<float>{3, 2})) << "the keys that fit, none outside";
    EXPECT_EQ(memory.m_ReadPosition, words.size() * 4) << "stopped at the end of the words";
    EXPECT_EQ(fixture.Sample(3.0f), (std::vector<float>{3, 2})) << "the cache keeps what it has";

    // A frame header cut in half: nothing past it.
    SamplingTestClip cut;
    // The single word is the bits of 1.0f, a frame time with no key count behind it. Sampling at 5
    // makes that frame due, so the reader does meet the cut, and the curve stays at 0.
    cut.Words({0x3F800000u});
    cut.clip->m_StreamedClip.curveCount = 1;
    cut.Memory();
    EXPECT_EQ(cut.Sample(5.0f), (std::vector<float>{0}));
}

// The three frames stand at 1, 1 + 1/30 and 1 + 2/30 seconds. A time of begin + 0.05 is 0.05 * 30
// = 1.5 frames in, halfway from (2, 20) to (4, 40), hence (3, 30). Less than one interval before
// the first frame the line through the first two frames is carried on backward; earlier still, the
// first frame holds.
TEST(ClipSampling, DenseFramesInterpolateAndClampAtTheEnds)
{
    SamplingTestClip fixture;
    const float begin = 1.0f;
    fixture.Dense(30.0f, begin, 2, {1, 10, 2, 20, 4, 40});
    kinovar::ClipMemory& memory = fixture.Memory();
    const struct
    {
        float time;
        float first;
        float second;
    } cases[] = {
        {begin + 0.05f, 3.0f, 30.0f},           // halfway between frames 1 and 2
        {begin - 1.0f / 60.0f, 0.5f, 5.0f},     // A - 0.5 (B - A)
        {begin - 1.0f / 30.0f, 1.0f, 10.0f},    // a whole interval before: A
        {begin - 5.0f, 1.0f, 10.0f},
        {begin + 10.0f, 4.0f, 40.0f},           // after the last frame
    };
    for (const auto& c : cases)
    {
        const std::vector<float> values = fixture.Sample(c.time);
        EXPECT_NEAR(values[0], c.first, 1e-4f) << c.time;
        // The second curve is ten times the first, so its tolerance is ten times as wide.
        EXPECT_NEAR(values[1], c.second, 1e-3f) << c.time;
        // Reading curve 1 by itself has to agree with the value from sampling the whole clip.
        EXPECT_NEAR(kinovar::EvaluateClipCurve(*fixture.clip, c.time, memory, 1), c.second, 1e-3f);
    }

    // No frames: the curves keep the buffer's values.
    SamplingTestClip empty;
    empty.Dense(30.0f, 0.0f, 2, {1, 2});
    // The curve count stays 2, so the output still has two entries although there is no frame to
    // read them from.
    empty.clip->m_DenseClip.m_FrameCount = 0;
    empty.Memory();
    // A value the clip does not contain: finding it again after the sampling proves that the entry
    // was not written, not even with 0.
    empty.Output().m_Values[1] = 7.0f;
    EXPECT_EQ(empty.Sample(0.0f), (std::vector<float>{0, 7}));
    // Fewer samples than the frames announce: the same.
    empty.clip->m_DenseClip.m_FrameCount = 5;
    // Five frames of 2 curves would need 10 samples and the array holds 2, so the dense part is
    // left out as a whole and not read as far as it goes.
    EXPECT_EQ(empty.Sample(1.0f), (std::vector<float>{0, 7}));
}

// Curve numbers run through the parts in the order streamed, dense, constant. With one streamed
// curve S and one dense curve D, curve 0 is streamed, curve 1 dense, and the constants 3 and 4 are
// curves 2 and 3.
TEST(ClipSampling, ConstantsFollowTheSampledParts)
{
    SamplingTestClip fixture;
    fixture.Streamed(1, {{0.0f, {{0, 0, 0, 0, 1}}}, {kSamplingTestEnd, {}}});
    // Both frames hold 2, so the dense curve reads 2 at 0.5, whatever the interpolation does
    // between them.
    fixture.Dense(1.0f, 0.0f, 1, {2, 2});
    fixture.Constants({3, 4});
    EXPECT_EQ(kinovar::GetClipCurveCount(*fixture.clip), 4u);
    kinovar::ClipMemory& all = fixture.Memory();
    EXPECT_EQ(fixture.Sample(0.5f), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(kinovar::EvaluateClipCurve(*fixture.clip, 0.5f, all, 2), 3.0f) << "S + D: the first constant";
    EXPECT_EQ(kinovar::EvaluateClipCurve(*fixture.clip, 0.5f, all, 9), 0.0f) << "past the curves";

    SamplingTestClip sampledOnly;
    sampledOnly.Streamed(1, {{0.0f, {{0, 0, 0, 0, 1}}}, {kSamplingTestEnd, {}}});
    sampledOnly.Dense(1.0f, 0.0f, 1, {2, 2});
    sampledOnly.Constants({3, 4});
    // The request of 2 is used up by the streamed and the dense curve, which leaves no constants
    // in the memory. The buffer still has four entries, and the last two stay 0.
    EXPECT_EQ(sampledOnly.Memory(2).m_ConstantCount, 0u);
    EXPECT_EQ(sampledOnly.Sample(0.5f), (std::vector<float>{1, 2, 0, 0})) << "S + D requested: no constants";
}

// Each clip really has 5 constant curves, while its set entry stores a smaller count, 2 or 3. The
// two sources differ on purpose, so the counts found in the memory tell which one was used.
TEST(ClipSampling, SetMemoriesTakeStoredOrOwnCountsAndOneBuffer)
{
    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    AnimationClip* clips[2];
    for (AnimationClip*& clip : clips)
    {
        clip = static_cast<AnimationClip*>(Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        kinovar::ClipMuscleConstant& muscle = *clip->CreateMuscleConstant();
        kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&clip->GetClipAllocator());
        muscle.m_Clip.Set(data);
        kinovar::ResizeBlobArray(data->m_ConstantClip.data, 5, &clip->GetClipAllocator());
        clip->SetMuscleClipSize(1);
    }
    // Three entries for two clips: the third has no clip, and must get no clip memory while still
    // being counted.
    kinovar::AnimationSet* set = kinovar::CreateAnimationSet(3, 1, 0, allocator);
    set->m_ClipArray[0].m_Clip = clips[0];
    set->m_ClipArray[0].m_CurveCount = 2;
    set->m_ClipArray[1].m_Clip = clips[1];
    set->m_ClipArray[1].m_CurveCount = 3;
    for (const bool stored : {true, false})
    {
        kinovar::AnimationSetMemory* memory = kinovar::CreateAnimationSetMemory(*set, stored, allocator);
        ASSERT_EQ(memory->m_ClipCount, 3u);
        EXPECT_EQ(memory->m_ClipMemory[0]->m_ConstantCount, stored ? 2u : 5u);
        EXPECT_EQ(memory->m_ClipMemory[2], nullptr) << "an entry without a clip";
        // One output buffer serves all clips of the set, so it has to fit the largest: max(2, 3) =
        // 3 with the stored counts, 5 with the clips' own.
        EXPECT_EQ(memory->m_ClipOutput->m_Count, stored ? 3u : 5u) << "the largest";
        kinovar::DestroyAnimationSetMemory(memory, allocator);
    }
    // The set's entries point at the clips, so the set goes first and the clips after it.
    kinovar::DestroyAnimationSet(set, allocator);
    for (AnimationClip* clip : clips)
        Object::DestroySingleObject(clip);
}

// Checks the table in both directions: index to name, and name hash back to index. The later tests
// rely on this numbering when they map curves to properties, for example 7 for RootT.x, just
// before the RootT.y at 8 listed here.
TEST(GenericProperties, NamesHashesAndLookups)
{
    const struct
    {
        uint32_t index;
        const char* name;
    } names[] = {{0, "MotionT.x"},
                 {8, "RootT.y"},
                 {14, "LeftFootT.x"},
                 {41, "RightHandQ.w"},
                 {42, "Spine Front-Back"},
                 {93, "Right Hand In-Out"},
                 {94, "LeftHand.Thumb.1 Stretched"},
                 {95, "LeftHand.Thumb.Spread"},
                 {114, "RightHand.Thumb.1 Stretched"},
                 {134, "SpineTDOF.x"},
                 {154, "RightShoulderTDOF.z"}};
    for (const auto& entry : names)
        EXPECT_STREQ(kinovar::GetGenericPropertyName(entry.index), entry.name) << entry.index;
    EXPECT_EQ(ComputeCrc32("MotionT.x", 9), 154468001u);
    const kinovar::GenericPropertyPair* pairs = kinovar::GetGenericPropertyPairs();
    // With 155 pairs, 155 distinct hashes and 155 distinct indices mean that no two names collide
    // and no property is missing or listed twice.
    std::set<uint32_t> hashes, indices;
    for (uint32_t i = 0; i < kinovar::kGenericPropertyCount; ++i)
    {
        hashes.insert(pairs[i].hash);
        indices.insert(pairs[i].index);
        if (i > 0)
        {
            // The comparison is strict, so two equal hashes side by side would fail as well as two
            // in the wrong order.
            EXPECT_LT(pairs[i - 1].hash, pairs[i].hash) << "sorted, unsigned";
        }
        EXPECT_EQ(pairs[i].hash, ComputeCrc32(kinovar::GetGenericPropertyName(pairs[i].index),
                                              std::strlen(kinovar::GetGenericPropertyName(pairs[i].index))));
    }
    EXPECT_EQ(hashes.size(), 155u);
    EXPECT_EQ(indices.size(), 155u);
    EXPECT_EQ(kinovar::FindGenericPropertyIndex(ComputeCrc32("RootT.y", 7)), 8);
    // A property of some other object is no error: the lookup answers -1 for a hash that the table
    // lacks.
    EXPECT_EQ(kinovar::FindGenericPropertyIndex(ComputeCrc32("m_Color.r", 9)), -1);
    EXPECT_EQ(Seam<AnimatorSeams>().findAnimatorPropertyIndex, &kinovar::FindGenericPropertyIndex) << "published at start-up";
}

TEST(ClipTime, WrapsLoopsOffsetsAndDirection)
{
    // The clip runs from 0 to 2 seconds, so time is twice wrapped. Without a loop the normalized
    // time is clamped: 1.7 gives 1. With one, the offset is added before wrapping: 0.9 + 0.25 =
    // 1.15 gives 0.15. A negative time is moved up by one cycle and not wrapped again, so -0.1 +
    // 0.3 + 1 stays 1.2.
    const struct
    {
        bool loop;
        float offset;
        float normalized;
        // A negative speed plays the clip from its end: 0.25 becomes 1 - 0.25 = 0.75. The sign bit
        // decides, so -0.0f reverses too, although -0.0f < 0 is false.
        float speed;
        float wrapped;
        float time;
    } cases[] = {
        {false, 0.0f, 1.7f, 1.0f, 1.0f, 2.0f},   {false, 0.0f, -0.2f, 1.0f, 0.0f, 0.0f},
        {true, 0.25f, 0.9f, 1.0f, 0.15f, 0.3f},  {true, 0.0f, -0.1f, 1.0f, 0.9f, 1.8f},
        {true, 0.3f, -0.1f, 1.0f, 1.2f, 2.4f},   // past the stop time, as the rule says
        {false, 0.0f, 0.25f, -1.0f, 0.75f, 1.5f}, {false, 0.0f, 0.25f, -0.0f, 0.75f, 1.5f},
    };
    for (const auto& c : cases)
    {
        float wrapped = 0.0f, cycles = 0.0f, duration = 0.0f;
        // Whether the time is negative is passed as a flag of its own beside the time.
        const float time = kinovar::ComputeClipTime(c.loop, wrapped, cycles, c.normalized < 0.0f, c.normalized, 0.0f, 2.0f,
                                                    c.offset, c.speed, duration);
        EXPECT_NEAR(wrapped, c.wrapped, 1e-5f) << c.normalized << " offset " << c.offset;
        EXPECT_NEAR(time, c.time, 1e-5f) << c.normalized << " offset " << c.offset;
        EXPECT_EQ(duration, 2.0f);
    }
    float wrapped = 0.0f, cycles = 0.0f, duration = 0.0f;
    // At 2.5 times the length of a looping clip, cycles counts the 2 whole loops already played.
    kinovar::ComputeClipTime(true, wrapped, cycles, false, 2.5f, 0.0f, 1.0f, 0.0f, 1.0f, duration);
    EXPECT_EQ(cycles, 2.0f);
}

namespace
{
// A muscle constant over a SamplingTestClip with properties mapped to curves.
struct RootMotionTestClip
{
    SamplingTestClip data;
    kinovar::memory::ChainedAllocator blocks;
    kinovar::ClipMuscleConstant* constant = nullptr;

    RootMotionTestClip()
    {
        constant = kinovar::CreateBlobRecord<kinovar::ClipMuscleConstant>(&blocks, 16);
        // The constant refers to the clip and does not copy it, so parts added to data afterwards
        // are seen through the constant too. Tests therefore fill data after constructing this.
        constant->m_Clip.Set(data.clip);
    }
    // Starts and stops of the curves.
    void Deltas(const std::vector<std::pair<float, float>>& values)
    {
        // The pairs are indexed by curve, not by property. A property finds its pair through
        // m_IndexArray: with MotionT.y mapped to curve 0, {1, 4} makes y start at 1 and stop at 4.
        kinovar::ResizeBlobArray(constant->m_ValueArrayDelta, uint32_t(values.size()), &blocks);
        for (uint32_t i = 0; i < values.size(); ++i)
            constant->m_ValueArrayDelta[i] = {values[i].first, values[i].second};
    }
};

xform RootMotionTestTranslation(float x)
{
    xform result;
    result.t = float4(x, 0.0f, 0.0f, 0.0f);
    return result;
}
}

// A transform is put together property by property, with the identity's value for each one that
// has no curve. With MotionT.y alone mapped to a constant 3, the motion is (0, 3, 0) with the
// rotation (0, 0, 0, 1).
TEST(RootMotion, TransformsFromCurvesAndDefaults)
{
    RootMotionTestClip none;
    none.data.Constants({1});
    kinovar::ClipMemory& noneMemory = none.data.Memory();
    EXPECT_FALSE(kinovar::HasMotionCurves(*none.constant));
    EXPECT_EQ(kinovar::SampleMotionX(*none.constant, noneMemory, 0.3f), xform());

    RootMotionTestClip lifted;
    lifted.data.Constants({3});
    lifted.constant->m_IndexArray[1] = 0;   // MotionT.y
    // Whether root curves exist is told from the mapping alone, so HasRootCurves is true here. The
    // sampling then finds no curve 40 in a clip of one curve, and that component reads 0.
    lifted.constant->m_IndexArray[9] = 40;  // RootT.z, a curve the clip lacks
    lifted.Deltas({{1.0f, 4.0f}});
    kinovar::ClipMemory& memory = lifted.data.Memory();
    EXPECT_TRUE(kinovar::HasMotionCurves(*lifted.constant));
    EXPECT_TRUE(kinovar::HasRootCurves(*lifted.constant));
    const xform motion = kinovar::SampleMotionX(*lifted.constant, memory, 0.0f);
    EXPECT_EQ(motion.t, float4(0, 3, 0, 0));
    EXPECT_EQ(motion.q, float4(0, 0, 0, 1));
    EXPECT_EQ(kinovar::SampleRootX(*lifted.constant, memory, 0.0f), xform()) << "a missing curve reads 0";
    // The start and stop transforms come from the stored delta pairs, not from sampling: the curve
    // itself is a constant 3, yet these read 1 and 4.
    EXPECT_EQ(kinovar::GetMotionStartX(*lifted.constant).t.y, 1.0f);
    EXPECT_EQ(kinovar::GetMotionStopX(*lifted.constant).t.y, 4.0f);
}

TEST(RootMotion, LoopDeltasAndPowers)
{
    const xform start = RootMotionTestTranslation(0), stop = RootMotionTestTranslation(10);
    // One loop runs from 0 to 10. From 8 to 3 with one loop passed is (10 - 8) + (3 - 0) = 5, and
    // each further loop adds a whole 10, so two loops give 15. With no loop passed the delta is
    // the plain difference, 8 - 3 = 5.
    const struct
    {
        float previous;
        float current;
        int32_t loops;
        float expected;
    } cases[] = {{8, 3, 2, 15}, {8, 3, 1, 5}, {3, 8, 0, 5}};
    for (const auto& c : cases)
    {
        const xform delta = kinovar::LoopDeltaX(RootMotionTestTranslation(c.current), RootMotionTestTranslation(c.previous),
                                                start, stop, c.loops);
        EXPECT_NEAR(delta.t.x, c.expected, 1e-5f) << c.loops;
    }
    EXPECT_NEAR(kinovar::XformPower(RootMotionTestTranslation(1), 3).t.x, 3.0f, 1e-6f);
    // A very large count has to give a finite, close result. The tolerance of 1 allows a rounding
    // error of about one part in a million.
    EXPECT_NEAR(kinovar::XformPower(RootMotionTestTranslation(1), 1000001).t.x, 1000001.0f, 1.0f);
    for (int32_t n : {0, -1})
        EXPECT_EQ(kinovar::XformPower(RootMotionTestTranslation(1), n), xform()) << n;
}

namespace
{
// A clip whose root moves along x and z and turns about y over 2 seconds
// (dense, one frame a second): the root curves 7 (T.x), 9 (T.z), 11 (Q.y)
// and 13 (Q.w).
struct RootCurveTestClip : RootMotionTestClip
{
    RootCurveTestClip()
    {
        std::vector<float> samples;
        // Frame f has x = f and z = 2f. The quaternion holds the sine and cosine of half the
        // angle, so 0.1f there is a turn of 0.2f radians: the root turns 0.2 radians a second.
        for (int f = 0; f < 3; ++f)
            samples.insert(samples.end(), {float(f), 2.0f * f, std::sin(0.1f * f), std::cos(0.1f * f)});
        data.Dense(1.0f, 0.0f, 4, samples);
        // Curve i drives the i-th property listed, so the order here has to match the order of the
        // values in each sample above.
        const int32_t properties[4] = {7, 9, 11, 13};
        for (int32_t i = 0; i < 4; ++i)
            constant->m_IndexArray[properties[i]] = i;
        // The first and the last frame of each curve, repeated by hand. They have to follow the
        // samples: at f = 2 x is 2, z is 4 and the half angle is 0.2.
        Deltas({{0, 2}, {0, 4}, {0, std::sin(0.2f)}, {1, std::cos(0.2f)}});
        constant->m_StartTime = 0.0f;
        constant->m_StopTime = 2.0f;
    }
};
}

// The normalized times 0.25 and 0.75 of a 2 second clip are 0.5 and 1.5 seconds, so the step lasts
// 1 second and the velocities equal the deltas. Each loop blend flag takes its own part, the turn
// or the x and z movement, out of the root motion and leaves the other.
TEST(RootMotion, GenericRootMotionFromRootCurves)
{
    kinovar::ClipMotionInput input;
    input.prevNormalizedTime = 0.25f;
    input.normalizedTime = 0.75f;
    const struct
    {
        bool orientation;
        bool positionXZ;
    } settings[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& setting : settings)
    {
        // A fresh clip for each setting, since the flags are written into its constant and its
        // read cache would carry over.
        RootCurveTestClip clip;
        clip.constant->m_LoopBlendOrientation = setting.orientation;
        clip.constant->m_LoopBlendPositionXZ = setting.positionXZ;
        kinovar::ClipMemory& memory = clip.data.Memory();
        kinovar::MotionOutput output;
        kinovar::EvaluateGenericRootMotion(*clip.constant, input, output, memory);
        EXPECT_FLOAT_EQ(output.deltaTime, 1.0f);
        const bool turns = !setting.orientation, moves = !setting.positionXZ;
        // At 1.5 seconds the sampled x is 1.5; with the flag set it is held at the start value, 0.
        EXPECT_NEAR(output.motionX.t.x, moves ? 1.5f : 0.0f, 1e-5f) << "the start's x with the XZ loop blend";
        EXPECT_EQ(output.angularVelocity.y != 0.0f, turns) << setting.orientation;
        // 0.2 radians in the second (the arcsine's polynomial is within 1 %).
        EXPECT_NEAR(output.angularVelocity.y, turns ? 0.2f : 0.0f, 3e-3f);
        EXPECT_EQ(output.angularVelocity.x, 0.0f);
        EXPECT_EQ(output.velocity.x != 0.0f, moves);
        EXPECT_EQ(output.velocity.z != 0.0f, moves);
    }

    // Equal times on a clip that does not loop, and speed 0: no motion.
    for (const float speed : {1.0f, 0.0f})
    {
        RootCurveTestClip clip;
        kinovar::ClipMemory& memory = clip.data.Memory();
        kinovar::ClipMotionInput still = input;
        still.speed = speed;
        // In the run with speed 0 the two times stay different, so there it is the speed alone
        // that stops the motion.
        if (speed != 0.0f)
            still.prevNormalizedTime = still.normalizedTime;
        kinovar::MotionOutput output;
        // A value that no step here produces, so the 0 expected below must have been written by
        // the evaluation.
        output.deltaTime = 5.0f;
        kinovar::EvaluateGenericRootMotion(*clip.constant, still, output, memory);
        EXPECT_EQ(output.velocity, float4()) << speed;
        EXPECT_EQ(output.angularVelocity, float4()) << speed;
        if (speed == 0.0f)
        {
            EXPECT_EQ(output.deltaTime, 0.0f);
        }
    }
}

TEST(MotionOutputs, AccumulateNormalizeAndBlend)
{
    const kinovar::HumanPoseMask mask{};
    // A turn of 45 degrees about y. q and -q are the same rotation, and adding them component by
    // component would give zero, so the adding has to bring the signs into line first.
    const float4 q = kinovar::math::normalize4(float4(0.0f, 0.3826834f, 0.0f, 0.9238795f));
    kinovar::MotionOutput a, b;
    a.motionX.q = q;
    b.motionX.q = -q;
    a.velocity = b.velocity = float4(4, 0, 0, 0);
    a.gravityWeight = b.gravityWeight = 0.6f;

    kinovar::MotionOutput sum;
    kinovar::MotionOutputClearForAdd(sum);
    kinovar::MotionOutputAdd(sum, a, true, false, mask, 0.5f);
    kinovar::MotionOutputAdd(sum, b, true, false, mask, 0.5f);
    float total = 1.0f;
    kinovar::MotionOutputNormalize(sum, true, false, mask, total);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR((&sum.motionX.q.x)[lane], (&q.x)[lane], 1e-5f) << "q and -q add to q";

    kinovar::MotionOutputClearForAdd(sum);
    kinovar::MotionOutputAdd(sum, a, true, false, mask, 0.25f);
    kinovar::MotionOutputAdd(sum, a, true, false, mask, 0.25f);
    // The total is the sum of the weights added, 0.25 + 0.25. The missing half of the rotation is
    // filled up with the identity: 0.5 q + 0.5 (0, 0, 0, 1), then normalized.
    total = 0.5f;
    kinovar::MotionOutputNormalize(sum, true, false, mask, total);
    const float4 halfway = kinovar::math::normalize4(0.5f * q + float4(0, 0, 0, 0.5f));
    EXPECT_NEAR(sum.motionX.q.y, halfway.y, 1e-5f) << "half way to the identity";
    // The velocity stays the weighted sum, 2 * 0.25 * 4 = 2, while the gravity weight is divided
    // by the total: 2 * 0.25 * 0.6 = 0.3, and 0.3 / 0.5 = 0.6.
    EXPECT_NEAR(sum.velocity.x, 2.0f, 1e-6f) << "half the average velocity";
    EXPECT_NEAR(sum.gravityWeight, 0.6f, 1e-6f);

    kinovar::MotionOutputClearForAdd(sum);
    kinovar::MotionOutputAdd(sum, a, true, false, mask, 0.0f);
    // Set by hand, so that a division by the total of 0 would show as something other than 0.3.
    sum.gravityWeight = 0.3f;
    total = 0.0f;
    kinovar::MotionOutputNormalize(sum, true, false, mask, total);
    EXPECT_EQ(sum.gravityWeight, 0.3f) << "W 0 divides nothing";

    // Blends: weight 1 copies, weight 0 changes only the foot speeds.
    kinovar::MotionOutput destination, source;
    // The two outputs differ in velocity, position and the speed of one foot each, so it can be
    // told for each value which side it came from.
    source.velocity = float4(1, 2, 3, 0);
    source.motionX.t = float4(5, 0, 0, 0);
    source.leftFootSpeed = 9.0f;
    destination.rightFootSpeed = 4.0f;
    kinovar::MotionOutput copied = destination, blended = destination;
    kinovar::MotionOutputCopy(copied, source, true, true, mask);
    kinovar::MotionOutputBlend(blended, source, true, true, mask, 1.0f);
    EXPECT_EQ(copied.velocity, blended.velocity);
    EXPECT_EQ(copied.motionX, blended.motionX);
    EXPECT_EQ(copied.leftFootSpeed, blended.leftFootSpeed);
    EXPECT_EQ(copied.rightFootSpeed, blended.rightFootSpeed);
    kinovar::MotionOutput still = destination;
    kinovar::MotionOutputBlend(still, source, true, true, mask, 0.0f);
    EXPECT_EQ(still.velocity, destination.velocity);
    EXPECT_EQ(still.motionX.t, destination.motionX.t);
    EXPECT_NEAR(still.motionX.q.w, 1.0f, 1e-6f);
    // The foot speeds are not weighted: even at weight 0 each foot ends with the larger of the two
    // values, the left with the source's 9 and the right with the destination's own 4.
    EXPECT_EQ(still.leftFootSpeed, 9.0f);
    EXPECT_EQ(still.rightFootSpeed, 4.0f);
}

TEST(MotionOutputs, VelocitiesAndDeltas)
{
    kinovar::MotionOutput output;
    output.deltaTime = 0.5f;
    EXPECT_EQ(kinovar::DeltaRotationFromVelocity(output), float4(0, 0, 0, 1)) << "exactly the identity";
    const float half = 0.70710678f;
    // The quaternion (0, half, 0, half) is a turn of 90 degrees about y. Made within 0.5 seconds,
    // that is pi / 2 / 0.5 = pi radians a second, and multiplying by the same delta time leads
    // back to the rotation.
    kinovar::SetAngularVelocityFromRotation(output, float4(0, half, 0, half));
    // The arcsine's polynomial is within 2.5e-4 here.
    EXPECT_NEAR(output.angularVelocity.y, 3.14159265f, 3e-4f);
    EXPECT_EQ(output.angularVelocity.x, 0.0f);
    const float4 back = kinovar::DeltaRotationFromVelocity(output);
    EXPECT_NEAR(back.y, half, 2e-4f);
    EXPECT_NEAR(back.w, half, 2e-4f);

    kinovar::SetVelocityFromDisplacement(output, float4(1, 0, 0, 0));
    // A displacement of 1 within 0.5 seconds is a velocity of 2, and 2 * 0.5 gives the 1 back.
    EXPECT_EQ(output.velocity.x, 2.0f);
    EXPECT_EQ(kinovar::DeltaPositionFromVelocity(output).x, 1.0f);
    // Both velocities are non-zero at this point. With no time passed the delta is the identity,
    // and turning it back into velocities must give exact zeros, not the result of a division by
    // 0.
    output.deltaTime = 0.0f;
    kinovar::SetVelocitiesFromDeltaX(output, kinovar::DeltaXFromVelocities(output));
    EXPECT_EQ(output.velocity, float4());
    EXPECT_EQ(output.angularVelocity, float4());

    // The reset keeps the foot speeds; the polynomial sine and cosine.
    output.leftFootSpeed = 3.0f;
    output.motionX.t = float4(1, 1, 1, 0);
    kinovar::MotionOutputReset(output);
    EXPECT_EQ(output.leftFootSpeed, 3.0f);
    EXPECT_EQ(output.motionX, xform());
    // The angles cover both signs and, with 10, more than a whole turn, so the polynomials must
    // also hold for angles outside one period.
    for (const float angle : {0.0f, 0.5f, 1.5707963f, 3.0f, -2.0f, 10.0f})
    {
        EXPECT_NEAR(kinovar::math::polySin(angle), std::sin(angle), 5e-4f) << angle;
        EXPECT_NEAR(kinovar::math::polyCos(angle), std::cos(angle), 5e-4f) << angle;
    }
}

namespace
{
// The humanoid root motion of a RootCurveTestClip (root curves only), or,
// with motion, of the same curves read as the motion transform too; the
// pose's root as the clip's sampled root at the current time.
struct HumanoidMotionRun
{
    kinovar::MotionOutput output;
    // Goes in holding the clip's root and is changed by the evaluation when there are motion
    // curves. sampledRoot keeps the root as it was sampled.
    kinovar::HumanPose pose;
    xform sampledRoot;
};

// Runs the steps in the order the evaluation needs. It changes the clip's index array and creates
// its memory, so give it a clip that has not been run before.
HumanoidMotionRun RunHumanoidRootMotion(RootCurveTestClip& clip, const kinovar::ClipMotionInput& input, bool motion)
{
    if (motion)
    {
        // MotionT.x, MotionT.z, MotionQ.y and MotionQ.w, each 7 below its root counterpart. They
        // share the root's curves, which makes the motion transform and the body root the same at
        // every time.
        const int32_t properties[4] = {0, 2, 4, 6};
        for (int32_t i = 0; i < 4; ++i)
            clip.constant->m_IndexArray[properties[i]] = i;
    }
    kinovar::ClipMemory& memory = clip.data.Memory();
    HumanoidMotionRun run;
    kinovar::MotionOutputReset(run.output);
    float wrapped = 0.0f, cycles = 0.0f, duration = 0.0f;
    // Turns the normalized time into clip seconds, 0.75 into 1.5, so that the root is sampled at
    // the current time of the step. The wrapped time, cycles and duration are not needed further.
    const float time = kinovar::ComputeClipTime(clip.constant->m_LoopTime, wrapped, cycles, false, input.normalizedTime,
                                                clip.constant->m_StartTime, clip.constant->m_StopTime, 0.0f, input.speed,
                                                duration);
    run.sampledRoot = kinovar::SampleRootX(*clip.constant, memory, time);
    run.pose.m_RootX = run.sampledRoot;
    // The previous time is sampled into the same output that the evaluation then works on, so this
    // call has to come first.
    kinovar::SamplePreviousHumanoidX(*clip.constant, input, run.output, memory);
    kinovar::EvaluateHumanoidRootMotion(*clip.constant, input, run.output, run.pose, memory);
    return run;
}
}

TEST(RootMotion, HumanoidRootMotionFromTheBodyOrTheMotionCurves)
{
    kinovar::ClipMotionInput input;
    input.prevNormalizedTime = 0.25f;
    input.normalizedTime = 0.75f;

    // The body root reduced to its turn: no x or z turn, the XZ weight 1.
    {
        RootCurveTestClip clip;
        // Without motion curves the movement comes from the body root: from 0.5 to 1.5 seconds, a
        // step of 1 second with a turn of 0.2 radians.
        const HumanoidMotionRun run = RunHumanoidRootMotion(clip, input, false);
        EXPECT_FLOAT_EQ(run.output.deltaTime, 1.0f);
        EXPECT_EQ(run.output.angularVelocity.x, 0.0f);
        EXPECT_EQ(run.output.angularVelocity.z, 0.0f);
        EXPECT_NEAR(run.output.angularVelocity.y, 0.2f, 3e-3f);
        EXPECT_EQ(run.output.rootMotionXZWeight, 1.0f);
        EXPECT_NE(run.output.velocity.x, 0.0f);
    }
    {
        RootCurveTestClip clip;
        // Taking x and z out of the root motion also brings its weight down from 1 to 0, and the
        // velocities are exact zeros.
        clip.constant->m_LoopBlendPositionXZ = true;
        const HumanoidMotionRun run = RunHumanoidRootMotion(clip, input, false);
        EXPECT_EQ(run.output.rootMotionXZWeight, 0.0f);
        EXPECT_EQ(run.output.velocity.x, 0.0f);
        EXPECT_EQ(run.output.velocity.z, 0.0f);
    }

    // Motion curves on a clip that does not loop, equal times: no motion;
    // motionX the motion curves' transform, the pose root relative to it.
    {
        RootCurveTestClip clip;
        kinovar::ClipMotionInput still = input;
        still.prevNormalizedTime = still.normalizedTime;
        const HumanoidMotionRun run = RunHumanoidRootMotion(clip, still, true);
        EXPECT_EQ(run.output.velocity, float4());
        EXPECT_EQ(run.output.angularVelocity, float4());
        // At 1.5 seconds x is 1.5 and z is 2 * 1.5 = 3. The transform is filled in even though the
        // velocities are zero.
        EXPECT_NEAR(run.output.motionX.t.x, 1.5f, 1e-5f);
        EXPECT_NEAR(run.output.motionX.t.z, 3.0f, 1e-5f);
        // The motion is the sampled root itself: the pose root is the identity.
        EXPECT_NEAR(run.pose.m_RootX.t.x, 0.0f, 1e-5f);
        // The absolute value is taken because w = 1 and w = -1 are both the identity rotation.
        EXPECT_NEAR(std::fabs(run.pose.m_RootX.q.w), 1.0f, 1e-5f);
        EXPECT_EQ(run.output.leftFootSpeed, 0.0f) << "a zero delta time leaves the feet's speeds 0";
        EXPECT_EQ(run.output.rightFootAngularSpeed, 0.0f);
    }
}

// Mirroring reflects across the plane x = 0: the velocity along x and the turn about y change sign
// and the velocity along z stays. The motion transform itself is left as sampled.
TEST(RootMotion, HumanoidMirrorFlipsTheDeltaButNotTheMotionTransform)
{
    kinovar::ClipMotionInput input;
    input.prevNormalizedTime = 0.25f;
    input.normalizedTime = 0.75f;
    RootCurveTestClip plainClip;
    const HumanoidMotionRun plain = RunHumanoidRootMotion(plainClip, input, true);

    kinovar::ClipMotionInput mirrored = input;
    mirrored.mirror = true;
    RootCurveTestClip mirroredClip;
    const HumanoidMotionRun flipped = RunHumanoidRootMotion(mirroredClip, mirrored, true);
    EXPECT_NEAR(flipped.output.velocity.x, -plain.output.velocity.x, 1e-5f);
    EXPECT_NEAR(flipped.output.velocity.z, plain.output.velocity.z, 1e-5f);
    EXPECT_NEAR(flipped.output.angularVelocity.y, -plain.output.angularVelocity.y, 1e-5f);
    EXPECT_EQ(flipped.output.motionX, plain.output.motionX);
    // Were the plain velocity 0, its negation would compare equal and the mirror check above would
    // prove nothing.
    ASSERT_NE(plain.output.velocity.x, 0.0f);

    // Mirrored by the clip and by the state: not mirrored.
    RootCurveTestClip twiceClip;
    // The clip's flag and the input's flag cancel each other, so mirroring takes place when
    // exactly one of them is set.
    twiceClip.constant->m_Mirror = true;
    const HumanoidMotionRun twice = RunHumanoidRootMotion(twiceClip, mirrored, true);
    EXPECT_NEAR(twice.output.velocity.x, plain.output.velocity.x, 1e-6f);
    EXPECT_NEAR(twice.output.angularVelocity.y, plain.output.angularVelocity.y, 1e-6f);
}

// The bone's position is taken to the space of the avatar, made relative to the motion, and
// brought back under the bone's parent. In the first case (2, 0, 3) - (1, 0, 1) = (1, 0, 2), and
// undoing the 90 degree turn gives (-2, 0, 1).
TEST(RootMotion, TheRootMotionBoneKeepsOnlyWhatItDoesRelativeToTheMotion)
{
    const float h = std::sqrt(0.5f);
    const kinovar::float4 turnY(0.0f, h, 0.0f, h);  // 90 degrees about y
    struct Case
    {
        const char* name;
        std::vector<int32_t> parents;
        kinovar::float4 motionT, motionQ;
        kinovar::float4 boneT;
        bool rotationBound;
        kinovar::float4 boneQ;
        kinovar::float4 expectedT, expectedQ;
    } cases[] = {
        {"the bone under the root, moved and turned", {-1, 0}, {1, 0, 1, 0}, turnY, {2, 0, 3, 0}, true, turnY,
         {-2, 0, 1, 0}, {0, 0, 0, 1}},
        {"an unbound parent from the default pose", {-1, 0, 1}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0.5f, 0, 0, 0}, false,
         {0, 0, 0, 1}, {0.5f, 0, -1, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t count = uint32_t(c.parents.size());
        rig_builder::Rig rig(c.parents);
        kinovar::SkeletonPose* defaults = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
        // This applies to the second case alone. Its bone stands at (0, 1, -0.5) in all, and less
        // the motion at (-1, 1, -0.5); taking the parent's offset and turn off again gives the
        // expected (0.5, 0, -1).
        if (count > 2)
        {
            // The parent stands 1 up, turned about y.
            defaults->m_X[1].t = kinovar::float4(0.0f, 1.0f, 0.0f, 0.0f);
            defaults->m_X[1].q = turnY;
        }
        kinovar::memory::KinovarAllocator allocator(kMemAnimation);
        // The root motion bone is the last node, count - 1. The default pose is handed over
        // because a parent with no animated values takes its transform from it.
        kinovar::AvatarConstant* avatar = kinovar::CreateAvatarConstant(&rig.skeleton(), &rig.ReferencePose(), defaults, nullptr,
                                                                        &rig.skeleton(), int32_t(count - 1), kinovar::xform(),
                                                                        allocator);
        ASSERT_NE(avatar, nullptr);
        // Only the bone's position (and rotation) are animated.
        std::vector<int32_t> indices(count * 3, -1);
        // Each node has three slots, the position first and the rotation second, and -1 marks a
        // slot as not animated. The 0 is the place in the value array, not a node.
        indices[(count - 1) * 3] = 0;
        if (c.rotationBound)
            indices[(count - 1) * 3 + 1] = 0;
        kinovar::ValueArray values;
        kinovar::ResizeBlobArray(values.m_PositionValues, 1, &rig.blocks());
        // An unbound rotation gets no quaternion at all, in step with its slot staying -1.
        kinovar::ResizeBlobArray(values.m_QuaternionValues, c.rotationBound ? 1 : 0, &rig.blocks());
        values.m_PositionValues[0] = c.boneT;
        if (c.rotationBound)
            values.m_QuaternionValues[0] = c.boneQ;
        kinovar::xform motion;
        motion.t = c.motionT;
        motion.q = c.motionQ;
        kinovar::memory::KinovarAllocator scratch(kMemTempAlloc);
        // Changes the bone's entries in values in place, so the results are read from the arrays
        // that held the input.
        kinovar::RemoveRootMotionBoneMotion(*avatar, indices.data(), count, motion, values, scratch);
        const kinovar::float4 t = values.m_PositionValues[0];
        EXPECT_NEAR(t.x, c.expectedT.x, 1e-5f);
        EXPECT_NEAR(t.y, c.expectedT.y, 1e-5f);
        EXPECT_NEAR(t.z, c.expectedT.z, 1e-5f);
        if (c.rotationBound)
        {
            // A dot product of 1 or -1 means the same rotation, since q and -q turn alike.
            EXPECT_NEAR(std::fabs(kinovar::math::dot(values.m_QuaternionValues[0], c.expectedQ)), 1.0f, 1e-5f);
        }
        kinovar::DestroyAvatarConstant(avatar, allocator);
    }
}
