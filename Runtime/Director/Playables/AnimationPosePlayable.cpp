/*
 * Holds one output record from the node's own allocator, fills it in PrepareEvaluation while a
 * capture is pending and copies it out in each Evaluate.
 */
#include "Runtime/Director/Playables/AnimationPosePlayable.h"

namespace
{
kinovar::HumanPoseMask FullHumanPoseMask()
{
    kinovar::HumanPoseMask mask;
    mask.word0 = mask.word1 = mask.word2 = ~0u;
    return mask;
}
}

AnimationPosePlayable::AnimationPosePlayable() : m_Pose(nullptr), m_CapturePending(true)
{
    // A new node has a capture pending, so an owner that skips the walk while the count stands
    // still must see it change.
    AdvanceAnimationPreparationEpoch();
}

AnimationPosePlayable::~AnimationPosePlayable()
{
    // The allocator is a member of the base class, so the pose has to go back before the base
    // destructor runs.
    ReleasePose();
}

void AnimationPosePlayable::ReleasePose()
{
    kinovar::DestroyAnimationPlayableOutput(m_Pose, GetAllocator());
    m_Pose = nullptr;
}

void AnimationPosePlayable::ReleaseScriptingHandle()
{
    if (IsMemoryReady())
        ReleasePose();
    AnimationPlayable::ReleaseScriptingHandle();
}

void AnimationPosePlayable::AllocateMemory(const AnimationPlayableEvaluationConstant& constant)
{
    if (IsMemoryReady())
        return;
    // A pose still held while the ready flag is down is freed first, or the assignment below would
    // leak it.
    ReleasePose();
    m_Pose = kinovar::CreateAnimationPlayableOutput(*constant.m_ValueArrayConstant, constant.m_RootMotion, constant.m_Humanoid,
                                                    constant.m_SingleHumanPose, GetAllocator());
    SetMemoryReady(m_Pose != nullptr);
}

void AnimationPosePlayable::PrepareEvaluation(const AnimationPlayableEvaluationConstant& constant,
                                              kinovar::AnimationPlayableOutput& output)
{
    if (m_CapturePending && m_Pose != nullptr)
    {
        // Captured with all mask bits set, because the mask that counts is the one given to each
        // later Evaluate.
        kinovar::CopyAnimationPlayableOutput(output, *m_Pose, constant.m_RootMotion, constant.m_Humanoid, FullHumanPoseMask());
        m_CapturePending = false;
    }
    else if (m_CapturePending)
        AdvanceAnimationPreparationEpoch(); // no memory yet: the next preparation comes here again
    AnimationPlayable::PrepareEvaluation(constant, output);
}

void AnimationPosePlayable::Evaluate(const AnimationPlayableEvaluationConstant& constant,
                                     const AnimationPlayableEvaluationInput& input, kinovar::AnimationPlayableOutput& output)
{
    if (m_Pose == nullptr)
    {
        // With no pose to replay, an empty mask tells the reader that none of the output's values
        // were written.
        kinovar::ClearValueArrayMask(*output.m_ValueMask);
        return;
    }
    kinovar::CopyAnimationPlayableOutput(*m_Pose, output, constant.m_RootMotion, constant.m_Humanoid, input.m_HumanPoseMask);
}
