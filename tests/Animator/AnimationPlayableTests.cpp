// The animation playables over a small evaluation constant: 2 floats
// (defaults 0 and 2), a position (default (1, 2, 3)), a rotation and an int
// (default 7) with the int table {101, 102, 103}; clips built in code with
// constant or dense curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Evaluation/ClipSampling.h"
#include "Runtime/Director/Memory/ControllerMemory.h"
#include "Runtime/Director/Memory/ValueArrays.h"
#include "Runtime/Director/Playables/AnimationClipPlayable.h"
#include "Runtime/Director/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Director/Playables/AnimationMixerPlayable.h"
#include "Runtime/Director/Playables/AnimationPosePlayable.h"
#include "Runtime/Director/PlayableConnectionsPool.h"

using kinovar::float4;

namespace
{
enum : uint32_t
{
    // Must equal the number of kValueFloat rows that SetUp puts in the table, since the comparison
    // of two outputs loops up to it.
    kPlayableTestFloats = 2,
};

// One clip with its entry of the clip list: constant (or dense) curves and
// maps the test fills.
struct PlayableTestClip
{
    // Destroyed by the fixture's TearDown. A test that destroys the clip itself sets this to null,
    // and TearDown then skips it.
    AnimationClip* clip = nullptr;
    kinovar::AnimationSetClip entry;
    // One slot per value of that type in the table, holding the index of the value's first curve,
    // or -1 for no curve. A position takes three curves in a row, so {1} means curves 1 to 3.
    // Scale is empty because the table has no scale row.
    std::vector<int16_t> position{-1}, quaternion{-1}, euler{-1}, order{-1}, scale{}, floats{-1, -1}, ints{-1};

    // The entry keeps raw pointers into the vectors, and assigning a map may move its storage. So
    // call this after each change to a map and before Ready, which copies the entry.
    void Bind()
    {
        entry.m_Clip = clip;
        entry.m_PositionIndex = position.data();
        entry.m_QuaternionIndex = quaternion.data();
        entry.m_EulerIndex = euler.data();
        entry.m_EulerOrder = order.data();
        entry.m_ScaleIndex = scale.data();
        entry.m_FloatIndex = floats.data();
        entry.m_IntIndex = ints.data();
    }
    kinovar::Clip& Data() { return *clip->GetMuscleConstantForEditing()->m_Clip; }
    // Replaces all constant curves, using the clip's own allocator for the storage, and recounts
    // the curves. Ready must follow, because nodes work from the copied entry with the old count.
    void SetConstants(const std::vector<float>& values)
    {
        kinovar::ResizeBlobArray(Data().m_ConstantClip.data, uint32_t(values.size()), &clip->GetClipAllocator());
        for (uint32_t i = 0; i < values.size(); ++i)
            Data().m_ConstantClip.data[i] = values[i];
        entry.m_CurveCount = kinovar::GetClipCurveCount(Data());
    }
};

// SetUp builds the table, the defaults and the constant that points at them. A test then makes
// clips and nodes, connects them, calls Ready to list the clips and give the tree memory, and
// calls Evaluate. What Clip, Node and Output hand out belongs to the fixture and lives until
// TearDown.
class AnimationPlayableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pool is reached through static calls and so is shared by the tests of a process. It
        // is purged here and again once the nodes are gone.
        PlayableConnectionsPool::Purge();
        table = kinovar::CreateValueArrayConstant(uint32_t(kinovar::kValueNoType), 5, allocator);
        // The last number of a row is the index within the arrays of its type: the two floats are
        // 0 and 1, and the other types start again at 0.
        table->m_ValueArray[0] = {10, 0, kinovar::kValueFloat, 0};
        table->m_ValueArray[1] = {11, 0, kinovar::kValueFloat, 1};
        table->m_ValueArray[2] = {12, 0, kinovar::kValuePosition, 0};
        table->m_ValueArray[3] = {13, 0, kinovar::kValueRotation, 0};
        table->m_ValueArray[4] = {14, 0, kinovar::kValueInt, 0};
        defaults = kinovar::CreateValueArray(*table, allocator);
        // Float 0 is not assigned here. The tests count on it being 0 in a new array.
        defaults->m_FloatValues[1] = 2.0f;
        defaults->m_PositionValues[0] = float4(1, 2, 3, 0);
        defaults->m_QuaternionValues[0] = float4(0, 0, 0, 1);
        defaults->m_IntValues[0] = 7;
        // Only the ids matter: an int curve picks an entry of this table and the tests expect its
        // id as the value, so no objects with these ids are made.
        for (int32_t id : {101, 102, 103})
            intTable.push_back(PPtr<Object>::FromInstanceID(id));
        constant.m_ValueArrayConstant = table;
        constant.m_DefaultValues = defaults;
        constant.m_IntegerRemapStride = 4;
        output = Output();
    }
    void TearDown() override
    {
        // Nodes go first, because their memories point into the entries and were made for the
        // clips. The table goes last, as the values and outputs were created from it. Each node is
        // destroyed singly, so a node already destroyed with its tree must not be in this list.
        for (AnimationPlayable* node : m_Nodes)
            node->DestroySelf(allocator);
        for (kinovar::AnimationPlayableOutput* record : m_Outputs)
            kinovar::DestroyAnimationPlayableOutput(record, allocator);
        for (PlayableTestClip* clip : m_Clips)
        {
            if (clip->clip != nullptr)
                Object::DestroySingleObject(clip->clip);
            delete clip;
        }
        kinovar::DestroyValueArray(defaults, allocator);
        kinovar::DestroyValueArrayConstant(table, allocator);
        PlayableConnectionsPool::Purge();
    }

    kinovar::AnimationPlayableOutput* Output()
    {
        return m_Outputs.emplace_back(kinovar::CreateAnimationPlayableOutput(*table, false, false, false, allocator));
    }
    // A clip of the given length whose curves are the constants.
    PlayableTestClip& Clip(const std::vector<float>& constants, float length = 1.0f)
    {
        // Allocated singly, so the returned reference stays good when m_Clips grows with later
        // clips.
        PlayableTestClip& test = *m_Clips.emplace_back(new PlayableTestClip);
        test.clip = static_cast<AnimationClip*>(
            Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        kinovar::ClipMuscleConstant& muscle = *test.clip->CreateMuscleConstant();
        muscle.m_Clip.Set(kinovar::CreateBlobRecord<kinovar::Clip>(&test.clip->GetClipAllocator()));
        muscle.m_StopTime = length;
        test.clip->SetMuscleClipSize(1);
        test.SetConstants(constants);
        // Binds the maps with their initial -1 slots, so a clip that gets no maps from the test
        // still has valid pointers and animates nothing.
        test.Bind();
        // Points into the fixture's vector, so intTable must not grow once a clip has been made.
        test.entry.m_IntValueTable = intTable.data();
        test.entry.m_IntValueCount = uint32_t(intTable.size());
        return test;
    }
    template<class T>
    T* Node()
    {
        // Registers the node for TearDown. Use it only for nodes that the test does not destroy
        // itself.
        T* node = AnimationPlayable::Create<T>(allocator);
        m_Nodes.push_back(node);
        return node;
    }
    AnimationClipPlayable* ClipNode(PlayableTestClip& clip)
    {
        AnimationClipPlayable* node = Node<AnimationClipPlayable>();
        node->SetClip(clip.clip);
        return node;
    }
    // The constant's clip list from the clips, memory for the tree.
    void Ready(AnimationPlayable& root)
    {
        // Memories point into the entries: released before they change.
        ReleaseAnimationPlayableTree(root);
        // The entries are copies of all clips made so far, whether or not the tree uses them. A
        // later change to a clip's maps or curve count reaches the nodes only through another
        // Ready.
        m_Entries.clear();
        for (PlayableTestClip* clip : m_Clips)
            m_Entries.push_back(clip->entry);
        constant.m_Clips = m_Entries.data();
        constant.m_ClipCount = uint32_t(m_Entries.size());
        AllocateAnimationPlayableMemory(root, constant);
    }
    void Evaluate(AnimationPlayable& root, kinovar::AnimationPlayableOutput& into)
    {
        // Both steps get the same output. The first is more than setup: pose nodes take their
        // capture in it and a mixer drops its graph-changed flag.
        root.PrepareEvaluation(constant, into);
        root.Evaluate(constant, input, into);
    }
    void Connect(AnimationPlayable& input, AnimationPlayable& mixer, float weight)
    {
        // The -1 adds a new input at the end, which is why the weight goes to the last index. A
        // failed assertion leaves only this helper, so the test itself runs on.
        ASSERT_TRUE(Playable::Connect(&input, &mixer, 0, -1));
        mixer.SetInputWeight(mixer.GetInputCount() - 1, weight);
    }

    kinovar::memory::KinovarAllocator allocator{kMemAnimation};
    kinovar::ValueArrayConstant* table = nullptr;
    kinovar::ValueArray* defaults = nullptr;
    std::vector<PPtr<Object>> intTable;
    AnimationPlayableEvaluationConstant constant;
    // Reference values are set by single tests, which put the pointer back to null before they
    // destroy the array.
    AnimationPlayableEvaluationInput input;
    kinovar::AnimationPlayableOutput* output = nullptr;

private:
    std::vector<AnimationPlayable*> m_Nodes;
    std::vector<kinovar::AnimationPlayableOutput*> m_Outputs;
    std::vector<PlayableTestClip*> m_Clips;
    // Both the constant and the node memories point into this vector, so it may change only inside
    // Ready, after the tree's memory is released.
    std::vector<kinovar::AnimationSetClip> m_Entries;
};
}

TEST_F(AnimationPlayableTest, ClipNodesWriteTheirCurvesAndTheDefaultsByTheRule)
{
    PlayableTestClip& clip = Clip({4});
    // Curve 0 drives float 0, and float 1 has no curve, so one evaluation shows both an animated
    // and a missing value.
    clip.floats = {0, -1};
    clip.Bind();
    AnimationClipPlayable* node = ClipNode(clip);
    Ready(*node);
    Evaluate(*node, *output);
    EXPECT_EQ(output->m_Values->m_FloatValues[0], 4.0f);
    EXPECT_TRUE(output->m_ValueMask->m_FloatValues[0]);
    EXPECT_EQ(output->m_Values->m_FloatValues[1], 2.0f) << "the default";
    EXPECT_FALSE(output->m_ValueMask->m_FloatValues[1]) << "unmarked with write defaults";
    EXPECT_EQ(output->m_Values->m_PositionValues[0], float4(1, 2, 3, 0));

    // Without write defaults: the reference values, marked.
    kinovar::ValueArray* reference = kinovar::CreateValueArray(*table, allocator);
    // Differs from the default 2, so the result tells which of the two arrays filled the missing
    // value.
    reference->m_FloatValues[1] = 9.0f;
    input.m_ReferenceValues = reference;
    node->SetWriteDefaultValues(false);
    Evaluate(*node, *output);
    EXPECT_EQ(output->m_Values->m_FloatValues[1], 9.0f);
    EXPECT_TRUE(output->m_ValueMask->m_FloatValues[1]);
    // No curve writes the position either; without write defaults the filled-in value counts as
    // written.
    EXPECT_TRUE(output->m_ValueMask->m_PositionValues[0]);
    input.m_ReferenceValues = nullptr;
    kinovar::DestroyValueArray(reference, allocator);

    // A clip without clip data clears the mask.
    AnimationClipPlayable* empty = Node<AnimationClipPlayable>();
    Ready(*empty);
    Evaluate(*empty, *output);
    // The evaluation before left these marks set in the same output, so finding them clear shows
    // that the node resets the mask and does not just skip its work.
    EXPECT_FALSE(output->m_ValueMask->m_FloatValues[0]);
    EXPECT_FALSE(output->m_ValueMask->m_PositionValues[0]);
}

// The clip is destroyed under a node whose memory was made for it: the node
// evaluates as one without clip data instead of reading the freed clip.
TEST_F(AnimationPlayableTest, AClipNodeWhoseClipIsDestroyedEvaluatesAsOneWithoutClipData)
{
    PlayableTestClip& clip = Clip({4});
    clip.floats = {0, -1};
    clip.Bind();
    AnimationClipPlayable* node = ClipNode(clip);
    Ready(*node);
    Evaluate(*node, *output);
    // Makes sure the mark was set while the clip lived, so that its absence below is a real
    // change.
    ASSERT_TRUE(output->m_ValueMask->m_FloatValues[0]);
    // Ready is not called after this, so the node goes into the next evaluation with the memory
    // made for the destroyed clip.
    Object::DestroySingleObject(clip.clip);
    clip.clip = nullptr;
    Evaluate(*node, *output);
    EXPECT_EQ(node->GetClip(), nullptr);
    EXPECT_FALSE(output->m_ValueMask->m_FloatValues[0]);
    EXPECT_EQ(output->m_Values->m_FloatValues[1], 2.0f);
}

TEST_F(AnimationPlayableTest, IntCurvesIndexTheIntTableOrCountAsUnanimated)
{
    // The table has three entries, so samples 0, 1 and 2 give 101, 102 and 103. Others leave the
    // default 7 unmarked. NaN and 1e30 do not fit an integer, and converting them is undefined in
    // C++, so the range has to be tested on the float.
    const struct
    {
        float sampled;
        int32_t value;
        bool animated;
    } cases[] = {{0.0f, 101, true},
                 {1.0f, 102, true},
                 {2.0f, 103, true},
                 {3.0f, 7, false},
                 {-1.0f, 7, false},
                 {std::numeric_limits<float>::quiet_NaN(), 7, false},
                 {1e30f, 7, false}};
    for (const auto& c : cases)
    {
        PlayableTestClip& clip = Clip({c.sampled});
        clip.ints = {0};
        clip.Bind();
        AnimationClipPlayable* node = ClipNode(clip);
        Ready(*node);
        // The cases share one output. When 3.0 is sampled, it still holds 103 and a set mark from
        // the case before, so both must be overwritten.
        Evaluate(*node, *output);
        EXPECT_EQ(output->m_Values->m_IntValues[0], c.value) << c.sampled;
        EXPECT_EQ(output->m_ValueMask->m_IntValues[0], c.animated) << c.sampled;
    }
}

TEST_F(AnimationPlayableTest, EulerCurvesBecomeRotationsByTheirOrder)
{
    // Angles are in degrees. With sin 45 = cos 45 = 0.7071, turning by 90 about x and then about y
    // gives (0.5, 0.5, -0.5, 0.5); the opposite sequence would give z = +0.5. The sign of z thus
    // pins down order 0. The other two cases turn about one axis, where the sequence makes no
    // difference.
    const struct
    {
        float x, y, z;
        int16_t order;
        float4 expected;
    } cases[] = {{90, 90, 0, 0, float4(0.5f, 0.5f, -0.5f, 0.5f)},
                 {90, 0, 0, 0, float4(0.70710678f, 0, 0, 0.70710678f)},
                 {0, 90, 0, 4, float4(0, 0.70710678f, 0, 0.70710678f)}};
    for (const auto& c : cases)
    {
        PlayableTestClip& clip = Clip({c.x, c.y, c.z});
        clip.euler = {0};
        clip.order = {c.order};
        clip.Bind();
        AnimationClipPlayable* node = ClipNode(clip);
        Ready(*node);
        Evaluate(*node, *output);
        const float4 q = output->m_Values->m_QuaternionValues[0];
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR((&q.x)[lane], (&c.expected.x)[lane], 1e-4f) << c.x << " " << c.y << " lane " << lane;
        EXPECT_TRUE(output->m_ValueMask->m_QuaternionValues[0]);
    }
    // An order outside the six counts as unanimated.
    PlayableTestClip& odd = Clip({90, 0, 0});
    odd.euler = {0};
    odd.order = {-10};
    odd.Bind();
    AnimationClipPlayable* node = ClipNode(odd);
    Ready(*node);
    Evaluate(*node, *output);
    // This is the default rotation, and it has replaced the rotation of the last case in the
    // shared output.
    EXPECT_EQ(output->m_Values->m_QuaternionValues[0], float4(0, 0, 0, 1));
    EXPECT_FALSE(output->m_ValueMask->m_QuaternionValues[0]);
}

TEST_F(AnimationPlayableTest, ClipTimeAdvancesOncePerFrameAndZeroLengthsSampleTheStart)
{
    PlayableTestClip& clip = Clip({});
    // One dense curve with two frames at one sample per second: 3 at time 0 and 5 at time 1.
    clip.Data().m_DenseClip.m_CurveCount = 1;
    clip.Data().m_DenseClip.m_FrameCount = 2;
    clip.Data().m_DenseClip.m_SampleRate = 1.0f;
    kinovar::ResizeBlobArray(clip.Data().m_DenseClip.m_SampleArray, 2, &clip.clip->GetClipAllocator());
    clip.Data().m_DenseClip.m_SampleArray[0] = 3.0f;
    clip.Data().m_DenseClip.m_SampleArray[1] = 5.0f;
    clip.clip->GetMuscleConstantForEditing()->m_StopTime = 0.0f;
    // Set by hand, because SetConstants counted the curves while the clip was still empty.
    clip.entry.m_CurveCount = 1;
    clip.floats = {0, -1};
    clip.Bind();
    AnimationClipPlayable* node = ClipNode(clip);
    // The leading 7 is the update counter. A node steps only when it changes, here by 0.25 each
    // time.
    PlayerFrameInfo frame{7, 0.5, 0.25, 1.0f, 0, 0};
    node->PrepareFrame(frame);
    node->PrepareFrame(frame);
    EXPECT_FLOAT_EQ(float(node->GetTime()), 0.25f) << "one step for one update counter";
    frame.updateCounter = 8;
    node->PrepareFrame(frame);
    EXPECT_FLOAT_EQ(float(node->GetTime()), 0.5f);
    // The previous time is the one before the last real step; the repeated call with counter 7 did
    // not move it.
    EXPECT_FLOAT_EQ(node->GetPreviousTime(), 0.25f);

    // Length 0: normalized times 0, so the start's sample (not NaN).
    node->SetTime(0.0);
    // Needed only from here on: PrepareFrame above ran without any memory allocated for the node.
    Ready(*node);
    Evaluate(*node, *output);
    EXPECT_EQ(output->m_Values->m_FloatValues[0], 3.0f);
}

TEST_F(AnimationPlayableTest, MixersAccumulateWeightedInputsOverTheDefaults)
{
    PlayableTestClip& clip = Clip({4, 5, 5, 5});
    clip.floats = {0, -1};
    // Curve 0 is float 0 and curves 1 to 3 are the position (5, 5, 5).
    clip.position = {1};
    clip.Bind();
    AnimationClipPlayable* node = ClipNode(clip);
    AnimationMixerPlayable* mixer = Node<AnimationMixerPlayable>();
    Connect(*node, *mixer, 0.5f);
    Ready(*mixer);
    Evaluate(*mixer, *output);
    EXPECT_FLOAT_EQ(output->m_Values->m_FloatValues[0], 2.0f) << "half of 4 and half of the default 0";
    // The missing half of the weight comes from the default (1, 2, 3): 0.5 x 5 + 0.5 x 1 = 3, then
    // 2.5 + 1 = 3.5 and 2.5 + 1.5 = 4.
    EXPECT_EQ(output->m_Values->m_PositionValues[0], float4(3, 3.5f, 4, 0));
    EXPECT_TRUE(output->m_ValueMask->m_PositionValues[0]);
    EXPECT_FALSE(output->m_ValueMask->m_FloatValues[1]) << "no input wrote it";

    // Weights are read at evaluation, so changing one needs no new Ready. At full weight nothing
    // of the default is mixed in, hence the exact comparisons.
    mixer->SetInputWeight(0, 1.0f);
    Evaluate(*mixer, *output);
    EXPECT_EQ(output->m_Values->m_FloatValues[0], 4.0f);
    EXPECT_EQ(output->m_Values->m_PositionValues[0], float4(5, 5, 5, 0));

    mixer->SetInputWeight(0, 0.0f);
    Evaluate(*mixer, *output);
    EXPECT_FALSE(output->m_ValueMask->m_FloatValues[0]) << "no weighted input: nothing written";
    EXPECT_FALSE(output->m_ValueMask->m_PositionValues[0]);
}

// A mixer adds its clip nodes straight into its sum; a node of another kind
// (here a one-input mixer at weight 1 over the same clip) is evaluated into
// an output of its own and added from there. Both roads give the same bits:
// first writes from either input, completion of weights below 1, rotations
// aligned to the sum, ints by the largest (then the earliest) weight, values
// unanimated without write defaults taken from the reference values, and a
// loop-blending clip (which always takes the second road) among the others.
TEST_F(AnimationPlayableTest, MixersAddClipNodesAsTheyAddOutputsOfTheirOwn)
{
    // a: float 0, the position, a quaternion opposite to b's rotation, int 103.
    PlayableTestClip& a = Clip({4, 1, 2, 3, -0.1f, -0.7f, -0.1f, -0.7f, 2});
    a.floats = {0, -1};
    a.position = {1};
    // Curves 4 to 7 are a unit quaternion. Its dot product with b's rotation, about (0.68, 0.18,
    // -0.18, 0.68), is negative, so one of them must change sign before they can be added.
    a.quaternion = {4};
    // Curve 8 holds 2, the index of the third table entry, 103.
    a.ints = {8};
    a.Bind();
    // b: both floats, an Euler rotation, int 101.
    PlayableTestClip& b = Clip({6, 8, 90, 30, 0, 0});
    b.floats = {0, 1};
    b.euler = {2};
    b.order = {0};
    b.ints = {5};
    b.Bind();
    // c: float 1 only, looping with its loop pose blended.
    PlayableTestClip& c = Clip({3});
    // Curve 0 drives float 1 here; float 0 has no curve.
    c.floats = {-1, 0};
    c.Bind();
    c.clip->GetMuscleConstantForEditing()->m_LoopTime = true;
    c.clip->GetMuscleConstantForEditing()->m_LoopBlend = true;

    kinovar::ValueArray* reference = kinovar::CreateValueArray(*table, allocator);
    // These differ from the defaults 2, (1, 2, 3) and 7, so a mix-up of the two sources changes
    // the result. Float 0 stays 0 in both.
    reference->m_FloatValues[1] = 9.0f;
    reference->m_PositionValues[0] = float4(-1, -2, -3, 0);
    reference->m_IntValues[0] = 5;
    // The weights sum to 1 in the first and third case and to less in the others. Equal weights of
    // a and b make a tie for the int, and a weight of 0 for a leaves the first write to b.
    const struct
    {
        float a, b, c;
        bool writeDefaults;
    } cases[] = {{0.3f, 0.7f, 0.0f, true},  {0.25f, 0.25f, 0.0f, true}, {0.5f, 0.5f, 0.0f, false},
                 {0.2f, 0.6f, 0.0f, false}, {0.0f, 0.4f, 0.3f, true},   {0.3f, 0.3f, 0.3f, false}};
    for (const auto& w : cases)
    {
        SCOPED_TRACE(testing::Message() << w.a << " " << w.b << " " << w.c << (w.writeDefaults ? "" : " without defaults"));
        AnimationMixerPlayable* direct = Node<AnimationMixerPlayable>();
        AnimationMixerPlayable* wrapped = Node<AnimationMixerPlayable>();
        const float weights[] = {w.a, w.b, w.c};
        PlayableTestClip* clips[] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i)
        {
            AnimationClipPlayable* plain = ClipNode(*clips[i]);
            // A second node for the same clip, so the two trees share no node and each has its own
            // memory.
            AnimationClipPlayable* inner = ClipNode(*clips[i]);
            plain->SetWriteDefaultValues(w.writeDefaults);
            inner->SetWriteDefaultValues(w.writeDefaults);
            // A mixer with one input at weight 1 passes the clip's values on unchanged, so only
            // the way they reach the outer sum differs.
            AnimationMixerPlayable* alone = Node<AnimationMixerPlayable>();
            Connect(*inner, *alone, 1.0f);
            Connect(*plain, *direct, weights[i]);
            Connect(*alone, *wrapped, weights[i]);
        }
        input.m_ReferenceValues = w.writeDefaults ? nullptr : reference;
        // New outputs for each case, so no value or mark of an earlier case can hide a missing
        // write.
        kinovar::AnimationPlayableOutput* viaSum = Output();
        kinovar::AnimationPlayableOutput* viaOutputs = Output();
        Ready(*direct);
        // This refills m_Entries while direct's memory still points there. Clearing a vector keeps
        // its capacity, so the same number of clips lands at the same addresses. Making another
        // clip between the two calls could move them.
        Ready(*wrapped);
        Evaluate(*direct, *viaSum);
        Evaluate(*wrapped, *viaOutputs);
        const kinovar::ValueArray& x = *viaSum->m_Values;
        const kinovar::ValueArray& y = *viaOutputs->m_Values;
        const kinovar::ValueArrayMask& m = *viaSum->m_ValueMask;
        const kinovar::ValueArrayMask& n = *viaOutputs->m_ValueMask;
        for (uint32_t i = 0; i < kPlayableTestFloats; ++i)
        {
            EXPECT_EQ(m.m_FloatValues[i], n.m_FloatValues[i]) << "float " << i;
            // Compares the bits, which is stricter than ==: 0 and -0 would count as different.
            EXPECT_EQ(std::memcmp(&x.m_FloatValues[i], &y.m_FloatValues[i], sizeof(float)), 0)
                << "float " << i << ": " << x.m_FloatValues[i] << " against " << y.m_FloatValues[i];
        }
        EXPECT_EQ(m.m_PositionValues[0], n.m_PositionValues[0]);
        EXPECT_EQ(std::memcmp(&x.m_PositionValues[0], &y.m_PositionValues[0], sizeof(float4)), 0);
        EXPECT_EQ(m.m_QuaternionValues[0], n.m_QuaternionValues[0]);
        EXPECT_EQ(std::memcmp(&x.m_QuaternionValues[0], &y.m_QuaternionValues[0], sizeof(float4)), 0);
        EXPECT_EQ(m.m_IntValues[0], n.m_IntValues[0]);
        EXPECT_EQ(x.m_IntValues[0], y.m_IntValues[0]);
        // And both are the weighted sum (c gives float 0 nothing or the
        // reference 0; what is missing comes from the default 0).
        EXPECT_TRUE(m.m_FloatValues[0]);
        // For weights 0.25 and 0.25 this is 1 + 1.5 = 2.5, with the missing half adding 0.5 x 0.
        EXPECT_FLOAT_EQ(x.m_FloatValues[0], 4 * w.a + 6 * w.b);
    }
    input.m_ReferenceValues = nullptr;
    kinovar::DestroyValueArray(reference, allocator);
}

TEST_F(AnimationPlayableTest, LayerMixersBlendOverrideAndAdditiveLayers)
{
    // Layer 0 writes float 0 = 2 and the position; layer 1 float 0 and float 1.
    PlayableTestClip& base = Clip({2, 8, 8, 8});
    base.floats = {0, -1};
    base.position = {1};
    base.Bind();
    PlayableTestClip& top = Clip({10, 10});
    top.floats = {0, 1};
    top.Bind();
    AnimationLayerMixerPlayable* layers = Node<AnimationLayerMixerPlayable>();
    Connect(*ClipNode(base), *layers, 0.2f);
    Ready(*layers);
    Evaluate(*layers, *output);
    EXPECT_EQ(output->m_Values->m_FloatValues[0], 2.0f) << "a single layer ignores its weight";

    AnimationClipPlayable* topNode = ClipNode(top);
    Connect(*topNode, *layers, 0.5f);
    // With a second layer the first layer's weight counts again, so 0.2 is raised to 1 to get its
    // full value 2 as the base.
    layers->SetInputWeight(0, 1.0f);
    // The new input has no memory yet, and the mixer now needs an output for each layer.
    Ready(*layers);
    ASSERT_EQ(layers->GetLayerOutputCount(), 2u);
    Evaluate(*layers, *output);
    EXPECT_FLOAT_EQ(output->m_Values->m_FloatValues[0], 6.0f) << "override: 2 + 0.5 (10 - 2)";
    // Layer 0 has no curve for float 1, so the blend starts from the default: 2 + 0.5 (10 - 2).
    EXPECT_FLOAT_EQ(output->m_Values->m_FloatValues[1], 6.0f) << "from the default 2";

    layers->GetLayerInfo(1).m_Additive = true;
    // The new constants may move the curve data, so Bind and Ready follow before the next
    // evaluation.
    top.SetConstants({4, 10});
    top.Bind();
    Ready(*layers);
    Evaluate(*layers, *output);
    EXPECT_FLOAT_EQ(output->m_Values->m_FloatValues[0], 4.0f) << "additive: 2 + 0.5 x 4";

    // Float 1 (default 0 here) written by layer 1 alone; the position kept
    // from layer 0 where layer 1's value mask excludes it; what no layer
    // writes stays unwritten.
    layers->GetLayerInfo(1).m_Additive = false;
    // The constant points at this array. SetUp builds a new one for each test, so the change stays
    // within this test.
    defaults->m_FloatValues[1] = 0.0f;
    kinovar::ValueArrayMask* onlyFloats = kinovar::CreateValueArrayMask(*table, allocator);
    // All values are allowed first and then only the position is shut out. Rotation and int stay
    // allowed and remain unmarked below just because no layer has curves for them.
    kinovar::FillValueArrayMask(*onlyFloats, true);
    onlyFloats->m_PositionValues[0] = false;
    layers->GetLayerInfo(1).m_LayerValueMask = onlyFloats;
    // Curves 2 to 4 give layer 1 the position (1, 1, 1). If the mask were ignored, the result
    // would be 8 + 0.5 (1 - 8) = 4.5 in each lane instead of 8.
    top.position = {2};
    top.SetConstants({10, 10, 1, 1, 1});
    top.Bind();
    Ready(*layers);
    Evaluate(*layers, *output);
    EXPECT_FLOAT_EQ(output->m_Values->m_FloatValues[1], 5.0f) << "0 + 0.5 (10 - 0)";
    EXPECT_EQ(output->m_Values->m_PositionValues[0], float4(8, 8, 8, 0)) << "layer 1 may not write it";
    EXPECT_TRUE(output->m_ValueMask->m_PositionValues[0]);
    EXPECT_FALSE(output->m_ValueMask->m_QuaternionValues[0]) << "no layer wrote it";
    EXPECT_FALSE(output->m_ValueMask->m_IntValues[0]);
    // The layer keeps the bare pointer, so it is cleared before the mask is destroyed.
    layers->GetLayerInfo(1).m_LayerValueMask = nullptr;
    kinovar::DestroyValueArrayMask(onlyFloats, allocator);
}

TEST_F(AnimationPlayableTest, ClipEventRangesByWeightAndStateMessages)
{
    PlayableTestClip& clip = Clip({}, 2.0f);
    clip.clip->GetEvents().push_back(AnimationEvent());
    // Events are collected without Ready or Evaluate anywhere in this test; the node's clip, time
    // and state messages are enough.
    AnimationClipPlayable* node = ClipNode(clip);
    node->SetTime(0.5);
    ClipEventRanges ranges(kMemTempAlloc);
    node->CollectClipEvents(ranges, 0.75f);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].m_Clip, clip.clip);
    EXPECT_EQ(ranges[0].m_Weight, 0.75f);
    // The clip is 2 long, so this is clip time and not the fraction 0.25 of its length.
    EXPECT_FLOAT_EQ(ranges[0].m_Time, 0.5f);

    ranges.clear();
    node->CollectClipEvents(ranges, 0.0f);
    EXPECT_TRUE(ranges.empty()) << "weight 0 without a state message";
    // A state message lets a clip report its events at weight 0, where the call before reported
    // none.
    node->SetStateMessages(AnimationClipPlayable::kStateExit);
    node->CollectClipEvents(ranges, 0.0f);
    EXPECT_EQ(ranges.size(), 1u) << "while exiting";

    ranges.clear();
    node->SetStateMessages(AnimationClipPlayable::kStateEnter);
    node->SetTime(0.0);
    node->CollectClipEvents(ranges, 0.0f);
    ASSERT_EQ(ranges.size(), 1u);
    // The start lies just below 0, so the range up to time 0 is not empty.
    EXPECT_EQ(ranges[0].m_PreviousTime, -0.000001f) << "entered at clip time 0";

    // A clip of length 0 divides by 1.
    PlayableTestClip& still = Clip({}, 0.0f);
    still.clip->GetEvents().push_back(AnimationEvent());
    AnimationClipPlayable* stillNode = ClipNode(still);
    ranges.clear();
    stillNode->CollectClipEvents(ranges, 1.0f);
    ASSERT_EQ(ranges.size(), 1u);
    // Dividing by the length 0 itself would give 0 / 0, which is NaN.
    EXPECT_FALSE(std::isnan(ranges[0].m_Time));

    // Mixers pass their input weights on.
    AnimationMixerPlayable* mixer = Node<AnimationMixerPlayable>();
    // Takes back the enter message, so the range below comes from the weight alone.
    node->SetStateMessages(AnimationClipPlayable::kStateNone);
    node->SetTime(0.5);
    Connect(*node, *mixer, 0.5f);
    ranges.clear();
    mixer->CollectClipEvents(ranges, 0.5f);
    ASSERT_EQ(ranges.size(), 1u);
    // The weight handed to the mixer times that of its input: 0.5 x 0.5.
    EXPECT_EQ(ranges[0].m_Weight, 0.25f);
}

TEST_F(AnimationPlayableTest, PoseNodesReplayTheirFirstCapture)
{
    PlayableTestClip& clip = Clip({4});
    clip.floats = {0, -1};
    clip.Bind();
    AnimationPosePlayable* pose = Node<AnimationPosePlayable>();
    Ready(*pose);
    // The output is filled by hand to stand for a pose already present: float 0 is 6 and is the
    // only value marked.
    output->m_Values->m_FloatValues[0] = 6.0f;
    kinovar::FillValueArrayMask(*output->m_ValueMask, false);
    output->m_ValueMask->m_FloatValues[0] = true;
    pose->PrepareEvaluation(constant, *output);
    EXPECT_FALSE(pose->IsCapturePending());

    kinovar::AnimationPlayableOutput* later = Output();
    later->m_Values->m_FloatValues[0] = 1.0f;
    // The capture is no longer pending, so this second call must leave the stored pose alone
    // although the output now holds 1.
    pose->PrepareEvaluation(constant, *later);
    pose->Evaluate(constant, input, *later);
    EXPECT_EQ(later->m_Values->m_FloatValues[0], 6.0f) << "the first capture, not the second output";
    EXPECT_TRUE(later->m_ValueMask->m_FloatValues[0]);
    // The mask is replayed with the values, so what was unmarked at capture stays unmarked.
    EXPECT_FALSE(later->m_ValueMask->m_PositionValues[0]);
}

TEST_F(AnimationPlayableTest, MemoryIsAllocatedOnceAndTreesGoTogether)
{
    PlayableTestClip& clip = Clip({4});
    // Made without the fixture's Node, because DestroyTree at the end destroys both nodes and
    // TearDown would destroy them a second time.
    AnimationMixerPlayable* mixer = AnimationPlayable::Create<AnimationMixerPlayable>(allocator);
    AnimationClipPlayable* node = AnimationPlayable::Create<AnimationClipPlayable>(allocator);
    node->SetClip(clip.clip);
    ASSERT_TRUE(Playable::Connect(node, mixer, 0, -1));
    EXPECT_TRUE(mixer->IsGraphChanged()) << "an attached input";
    Ready(*mixer);
    EXPECT_TRUE(mixer->IsMemoryReady());
    ASSERT_NE(node->GetMemory(), nullptr);
    const AnimationClipPlayable::Memory* first = node->GetMemory();
    // Called directly, since Ready would release the memory first and the pointer comparison would
    // prove nothing.
    AllocateAnimationPlayableMemory(*mixer, constant);
    EXPECT_EQ(node->GetMemory(), first) << "allocated once";
    mixer->PrepareEvaluation(constant, *output);
    EXPECT_FALSE(mixer->IsGraphChanged());
    // Called on the root, yet it releases the memory of the connected clip node too.
    mixer->InvalidateMemory();
    EXPECT_EQ(node->GetMemory(), nullptr);
    AnimationClipVector clips(kMemTempAlloc);
    // Finds the clip through the mixer's input, even with the memory gone.
    mixer->CollectClips(clips);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], PPtr<AnimationClip>(clip.clip));
    // Destroying the tree gives back every block (ASan would report a leak).
    mixer->DestroyTree(allocator);
}
