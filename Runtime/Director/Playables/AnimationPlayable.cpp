/*
 * Supplies the default behaviour of animation nodes, mostly forwarding a call to the connected
 * inputs in port order, and the temporary memory mixers work in. A successful connection marks the
 * node as changed and advances a global epoch; PrepareEvaluation clears the mark down the tree.
 * AllocateMemory sets the ready flag and ReleaseScriptingHandle clears it. Scratch outputs are
 * laid out twice by the same code, first to measure and then to place, so that one allocation
 * holds all records and their arrays.
 */
#include "Runtime/Director/Playables/AnimationPlayable.h"

#include <cstring>

#include "Runtime/Director/Memory/MotionOutput.h"

AnimationPlayable::AnimationPlayable()
    : Playable(static_cast<ScriptingObject*>(nullptr)), m_GraphChanged(false), m_ClipNode(false), m_Allocator(kMemAnimation), m_MemoryReady(false)
{
    MarkAnimationNode();
}

AnimationPlayable::~AnimationPlayable() = default;

void AnimationPlayable::ReleaseScriptingHandle()
{
    SetMemoryReady(false);
    Playable::ReleaseScriptingHandle();
}

namespace
{
// Shared by all graphs, so a connection in one of them moves the number the others see. It tells
// that something changed, not where.
std::atomic<uint64_t> s_PreparationEpoch{0};
}

uint64_t GetAnimationPreparationEpoch()
{
    return s_PreparationEpoch.load(std::memory_order_relaxed);
}

void AdvanceAnimationPreparationEpoch()
{
    // The atomic add loses no step when threads connect at the same time, but relaxed order makes
    // no other data visible along with it.
    s_PreparationEpoch.fetch_add(1, std::memory_order_relaxed);
}

bool AnimationPlayable::SetInputConnection(Playable* node, int32_t port)
{
    const bool connected = Playable::SetInputConnection(node, port);
    // A refused connection leaves both the mark and the epoch as they were.
    if (connected)
    {
        m_GraphChanged = true;
        AdvanceAnimationPreparationEpoch();
    }
    return connected;
}

void AnimationPlayable::AllocateMemory(const AnimationPlayableEvaluationConstant&)
{
    // An override that does not call this one has to set the flag itself, as the layer mixer does.
    SetMemoryReady(true);
}

// Writes nothing, not even the value mask, so a node that produces values has to override it.
void AnimationPlayable::Evaluate(const AnimationPlayableEvaluationConstant&, const AnimationPlayableEvaluationInput&,
                                 kinovar::AnimationPlayableOutput&)
{
}

void AnimationPlayable::CollectClips(AnimationClipVector& clips)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->CollectClips(clips);
    }
}

void AnimationPlayable::PrepareEvaluation(const AnimationPlayableEvaluationConstant& constant,
                                          kinovar::AnimationPlayableOutput& output)
{
    // Each node clears its own mark and then forwards, so an override that stops forwarding leaves
    // IsGraphChanged true for marked nodes below it.
    m_GraphChanged = false;
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->PrepareEvaluation(constant, output);
    }
}

void AnimationPlayable::CollectClipEvents(ClipEventRanges& ranges, float weight)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        // The weight goes on unscaled, unlike in the mixers: 0.5 arrives at each input as 0.5.
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->CollectClipEvents(ranges, weight);
    }
}

void AnimationPlayable::CollectControllerPlayables(AnimationPlayableList& controllers)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->CollectControllerPlayables(controllers);
    }
}

void AnimationPlayable::CreateStateMachineBehaviours(Object* animator)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->CreateStateMachineBehaviours(animator);
    }
}

void AnimationPlayable::DestroyStateMachineBehaviours()
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->DestroyStateMachineBehaviours();
    }
}

void AnimationPlayable::InvalidateMemory()
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->InvalidateMemory();
    }
}

void AnimationPlayable::LinkUserLists(UserList& users)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->LinkUserLists(users);
    }
}

bool AnimationPlayable::IsGraphChanged() const
{
    // Testing the own mark first spares the walk below. One marked node deep in the tree is enough
    // to make the root report a change.
    if (m_GraphChanged)
        return true;
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (const AnimationPlayable* input = GetAnimationInput(i); input != nullptr && input->IsGraphChanged())
            return true;
    }
    return false;
}

void AnimationPlayable::DestroyTree(kinovar::memory::Allocator& allocator)
{
    // Inputs go first, because the input list cannot be read once this node is destroyed.
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->DestroyTree(allocator);
    }
    DestroySelf(allocator);
}

void AnimationPlayable::DestroySelf(kinovar::memory::Allocator& allocator)
{
    // The node's memory belongs to the given allocator, so destruction and freeing are separate
    // steps instead of a delete. The allocator must be the one the node came from, and no member
    // may be used afterwards.
    this->~AnimationPlayable();
    allocator.Deallocate(this);
}

// False means nothing was added and the caller has to evaluate the node itself. An override must
// therefore leave the sums untouched when it returns false, or the mixer would count the node
// twice.
bool AnimationPlayable::AccumulateWeighted(const AnimationPlayableEvaluationConstant&, const AnimationPlayableEvaluationInput&,
                                           kinovar::ValueArray&, kinovar::ValueArrayWeight&, kinovar::ValueArrayMask&, float)
{
    return false;
}

void AllocateAnimationPlayableMemory(AnimationPlayable& root, const AnimationPlayableEvaluationConstant& constant)
{
    root.AllocateMemory(constant);
    for (int32_t i = 0; i < root.GetInputCount(); ++i)
    {
        if (AnimationPlayable* input = root.GetAnimationInput(i))
            AllocateAnimationPlayableMemory(*input, constant);
    }
}

void ReleaseAnimationPlayableTree(AnimationPlayable& root)
{
    for (int32_t i = 0; i < root.GetInputCount(); ++i)
    {
        if (AnimationPlayable* input = root.GetAnimationInput(i))
            ReleaseAnimationPlayableTree(*input);
    }
    // Comes after the loop so that the inputs are visited while this node is still unreleased.
    root.ReleaseScriptingHandle();
}

kinovar::memory::Allocator& GetAnimationEvaluationTempAllocator()
{
    // Built on first use, and that initialization is thread-safe by the language. Scratch blocks
    // are both taken from and returned to this one allocator.
    static kinovar::memory::KinovarAllocator s_Temp(kMemTempAlloc);
    return s_Temp;
}

namespace
{
// Bump layout of one block: offsets first (a null base), then the records.
class ScratchLayout
{
public:
    explicit ScratchLayout(uint8_t* base) : m_Base(base) {}
    template<class T>
    T* Take(size_t count, size_t alignment = alignof(T))
    {
        // Rounds up to the next multiple of the alignment, which must be a power of two. At size
        // 20 and alignment 16, 20 + 15 = 35 is masked down to 32.
        m_Size = (m_Size + alignment - 1) & ~(alignment - 1);
        // Measuring yields null but advances the size just the same, so both passes arrive at
        // equal offsets.
        T* at = m_Base != nullptr ? reinterpret_cast<T*>(m_Base + m_Size) : nullptr;
        m_Size += count * sizeof(T);
        return at;
    }
    template<class T>
    void Part(kinovar::BlobArray<T>& part, uint32_t count, size_t alignment)
    {
        T* at = Take<T>(count, alignment);
        if (m_Base != nullptr)
        {
            part.count = count;
            // For an empty part the address would be that of whatever follows it, so null is
            // stored instead.
            part.data.Set(count != 0 ? at : nullptr);
        }
    }
    size_t Size() const { return m_Size; }

private:
    uint8_t* m_Base;
    size_t m_Size = 0;
};

template<class Record>
void LayOutParts(ScratchLayout& layout, Record* record, const kinovar::ValueArray& shape, size_t alignment)
{
    // Stands in for the record while measuring. Part leaves it unwritten then, as the base is
    // null.
    Record dummy;
    Record& target = record != nullptr ? *record : dummy;
    layout.Part(target.m_BoolValues, shape.m_BoolValues.count, alignment);
    layout.Part(target.m_IntValues, shape.m_IntValues.count, alignment);
    layout.Part(target.m_FloatValues, shape.m_FloatValues.count, alignment);
    layout.Part(target.m_PositionValues, shape.m_PositionValues.count, alignment);
    layout.Part(target.m_QuaternionValues, shape.m_QuaternionValues.count, alignment);
    layout.Part(target.m_ScaleValues, shape.m_ScaleValues.count, alignment);
}

// Lays the records and parts out from base (null: only measures).
size_t LayOutScratch(uint8_t* base, const kinovar::AnimationPlayableOutput& shape, bool withWeights,
                     kinovar::AnimationPlayableOutput& output, kinovar::ValueArrayWeight*& weights)
{
    ScratchLayout layout(base);
    // Measuring sets these pointers to null, so they are still null if the allocation that follows
    // fails.
    output.m_Values = layout.Take<kinovar::ValueArray>(1, 16);
    output.m_ValueMask = layout.Take<kinovar::ValueArrayMask>(1, 16);
    weights = withWeights ? layout.Take<kinovar::ValueArrayWeight>(1, 16) : nullptr;
    output.m_MotionOutput = shape.m_MotionOutput != nullptr ? layout.Take<kinovar::MotionOutput>(1, 16) : nullptr;
    output.m_HumanPose = shape.m_HumanPose != nullptr ? layout.Take<kinovar::HumanPose>(1, 16) : nullptr;
    output.m_SecondHumanPose = shape.m_SecondHumanPose != nullptr ? layout.Take<kinovar::HumanPose>(1, 16) : nullptr;
    // The records must be constructed before their parts are laid out; constructing them later
    // would wipe the counts and pointers set below.
    if (base != nullptr)
    {
        new (output.m_Values) kinovar::ValueArray();
        new (output.m_ValueMask) kinovar::ValueArrayMask();
        if (weights != nullptr)
            new (weights) kinovar::ValueArrayWeight();
        if (output.m_MotionOutput != nullptr)
            new (output.m_MotionOutput) kinovar::MotionOutput();
        for (kinovar::HumanPose* pose : {output.m_HumanPose, output.m_SecondHumanPose})
        {
            if (pose != nullptr)
                new (pose) kinovar::HumanPose();
        }
    }
    // Values, mask and weights all take their counts from the shape's values, so one index refers
    // to the same value in all three.
    const kinovar::ValueArray& parts = *shape.m_Values;
    LayOutParts<kinovar::ValueArray>(layout, output.m_Values, parts, 16);
    LayOutParts<kinovar::ValueArrayMask>(layout, output.m_ValueMask, parts, 1);
    if (withWeights)
        LayOutParts<kinovar::ValueArrayWeight>(layout, weights, parts, 4);
    return layout.Size();
}
}

AnimationScratchOutput::AnimationScratchOutput(const kinovar::AnimationPlayableOutput& shape, bool withWeights, bool needed)
    : m_Block(nullptr), m_Output(), m_Weights(nullptr)
{
    // Lets a caller declare the object unconditionally and pay for a block only when it is used.
    if (!needed)
        return;
    const size_t size = LayOutScratch(nullptr, shape, withWeights, m_Output, m_Weights);
    m_Block = GetAnimationEvaluationTempAllocator().Allocate(size, 16);
    if (m_Block == nullptr)
        return;
    // Must come before the placing pass, or it would erase the constructed records. The arrays are
    // not constructed at all and start as these zero bytes.
    std::memset(m_Block, 0, size);
    LayOutScratch(static_cast<uint8_t*>(m_Block), shape, withWeights, m_Output, m_Weights);
}

AnimationScratchOutput::~AnimationScratchOutput()
{
    if (m_Block != nullptr)
        GetAnimationEvaluationTempAllocator().Deallocate(m_Block);
}

AnimationScratchWeights::AnimationScratchWeights(const kinovar::ValueArray& shape) : m_Block(nullptr)
{
    // Bools are never blended: their part stays empty. Every part is set
    // once whatever happens (clearing the record first cost a string store
    // per mixer).
    const uint32_t ints = shape.m_IntValues.count, floats = shape.m_FloatValues.count,
                   positions = shape.m_PositionValues.count, rotations = shape.m_QuaternionValues.count,
                   scales = shape.m_ScaleValues.count;
    // Widened to 64 bits so that the sum of five 32-bit counts cannot wrap.
    const uint64_t total = uint64_t(ints) + floats + positions + rotations + scales;
    float* at = m_Inline;
    // Up to and including kInlineWeights the floats live inside the object and cost no allocation.
    if (total > kInlineWeights)
        at = static_cast<float*>(GetAnimationEvaluationTempAllocator().Allocate(size_t(total) * sizeof(float), 16));
    // Kept before the parts are handed out, since that moves the pointer and the destructor needs
    // the start of the block.
    m_Block = at;
    // Deals out adjoining stretches of the block in call order: 2 ints, 5 floats and 3 positions
    // start at 0, 2 and 7. After a failed allocation each part gets count 0 and a null pointer.
    auto part = [&at](kinovar::BlobArray<float>& weights, uint32_t count) {
        weights.count = at != nullptr ? count : 0;
        weights.data.Set(at != nullptr && count != 0 ? at : nullptr);
        if (at != nullptr)
            at += count;
    };
    part(m_Weights.m_BoolValues, 0);
    part(m_Weights.m_IntValues, ints);
    part(m_Weights.m_FloatValues, floats);
    part(m_Weights.m_PositionValues, positions);
    part(m_Weights.m_QuaternionValues, rotations);
    part(m_Weights.m_ScaleValues, scales);
}

AnimationScratchWeights::~AnimationScratchWeights()
{
    // The inline array is part of the object and must not be handed to the allocator.
    if (m_Block != nullptr && m_Block != m_Inline)
        GetAnimationEvaluationTempAllocator().Deallocate(m_Block);
}

void ResetAnimationOutputMotionAndPoses(const AnimationPlayableEvaluationConstant& constant,
                                        kinovar::AnimationPlayableOutput& output)
{
    // Either flag is enough to reset motion, while poses need the humanoid one. Values and their
    // mask are left to the caller.
    if ((constant.m_RootMotion || constant.m_Humanoid) && output.m_MotionOutput != nullptr)
        kinovar::MotionOutputReset(*output.m_MotionOutput);
    if (!constant.m_Humanoid)
        return;
    const HumanoidEvaluationFunctions& human = Seam<HumanoidEvaluationFunctions>();
    // Without a reset function the poses keep their contents.
    if (human.resetHumanPose == nullptr)
        return;
    if (output.m_HumanPose != nullptr)
        human.resetHumanPose(*output.m_HumanPose);
    if (output.m_SecondHumanPose != nullptr)
        human.resetHumanPose(*output.m_SecondHumanPose);
}
