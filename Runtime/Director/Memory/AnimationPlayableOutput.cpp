/*
 * Builds, releases and copies the group of buffers that one playable's evaluation fills. The flags
 * given at creation decide which buffers exist, and those left out stay null. Release and copy go
 * by these pointers, so a partly built output can be released the same way as a full one. Copying
 * makes no buffer that the destination lacks.
 */
#include "Runtime/Director/Memory/AnimationPlayableOutput.h"

#include "Runtime/Director/Human/HumanPoseOperations.h"


namespace kinovar
{
AnimationPlayableOutput* CreateAnimationPlayableOutput(const ValueArrayConstant& constant, bool rootMotion, bool humanoid,
                                                       bool singlePose, memory::Allocator& allocator)
{
    AnimationPlayableOutput* output = CreateBlobRecord<AnimationPlayableOutput>(&allocator);
    if (output == nullptr)
        return nullptr;
    output->m_Values = CreateValueArray(constant, allocator);
    output->m_ValueMask = CreateValueArrayMask(constant, allocator);
    // From here each step runs only while the earlier ones succeeded. Root motion alone adds a
    // motion output; a humanoid adds the motion output even without root motion, plus one pose
    // when single-pose and two otherwise.
    bool complete = output->m_Values != nullptr && output->m_ValueMask != nullptr;
    if (complete && (rootMotion || humanoid))
        complete = (output->m_MotionOutput = CreateBlobRecord<MotionOutput>(&allocator, 16)) != nullptr;
    if (complete && humanoid)
        complete = (output->m_HumanPose = CreateBlobRecord<HumanPose>(&allocator, 16)) != nullptr;
    if (complete && humanoid && !singlePose)
        complete = (output->m_SecondHumanPose = CreateBlobRecord<HumanPose>(&allocator, 16)) != nullptr;
    if (!complete)
    {
        // Steps that were not reached left their pointers null, which the release relies on to
        // skip them.
        DestroyAnimationPlayableOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyAnimationPlayableOutput(AnimationPlayableOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyValueArray(output->m_Values, allocator);
    DestroyValueArrayMask(output->m_ValueMask, allocator);
    // These blocks go back as plain memory, without a destructor call, and before the output
    // itself, because their pointers are read from it.
    for (void* record : {static_cast<void*>(output->m_MotionOutput), static_cast<void*>(output->m_HumanPose),
                         static_cast<void*>(output->m_SecondHumanPose)})
    {
        if (record != nullptr)
            allocator.Deallocate(record);
    }
    allocator.Deallocate(output);
}

void CopyAnimationPlayableOutput(const AnimationPlayableOutput& source, AnimationPlayableOutput& destination,
                                 bool rootMotion, bool humanoid, const HumanPoseMask& humanPoseMask)
{
    // Mind the argument order: this call takes the source first, while the mask, motion and pose
    // copies below take the destination first. A buffer missing on either side is skipped, so the
    // destination then keeps what it had.
    if (source.m_Values != nullptr && destination.m_Values != nullptr)
        CopyValueArray(*source.m_Values, *destination.m_Values);
    if (source.m_ValueMask != nullptr && destination.m_ValueMask != nullptr)
        CopyValueArrayMask(*destination.m_ValueMask, *source.m_ValueMask);
    if (source.m_MotionOutput != nullptr && destination.m_MotionOutput != nullptr)
        MotionOutputCopy(*destination.m_MotionOutput, *source.m_MotionOutput, rootMotion, humanoid, humanPoseMask);
    if (!humanoid)
        return;
    if (source.m_HumanPose != nullptr && destination.m_HumanPose != nullptr)
        CopyHumanPoseMasked(*destination.m_HumanPose, *source.m_HumanPose, humanPoseMask);
    if (source.m_SecondHumanPose != nullptr && destination.m_SecondHumanPose != nullptr)
        CopyHumanPoseMasked(*destination.m_SecondHumanPose, *source.m_SecondHumanPose, humanPoseMask);
}
}
