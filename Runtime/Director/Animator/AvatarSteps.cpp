/*
 * Runs the avatar's share of an Animator update around the evaluation of its tree. A cleared mask
 * goes in, the flags mark what gets written, and the finishing step fills the unmarked values from
 * the defaults and turns blended displacements into velocities. Root-motion integration takes a
 * motion output and moves the transform kept in the avatar memory. The four humanoid steps forward
 * to function pointers in a seam and do nothing while a pointer is null.
 */
#include "Runtime/Director/Animator/AvatarSteps.h"

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Director/Memory/MotionOutput.h"
#include "Runtime/Director/Memory/ValueArrays.h"

namespace kinovar
{
void PrepareAvatarOutput(const AnimationPlayableEvaluationConstant& constant, const AvatarInput&,
                         AnimationPlayableOutput& output)
{
    if (output.m_ValueMask != nullptr)
        ClearValueArrayMask(*output.m_ValueMask);
    ResetAnimationOutputMotionAndPoses(constant, output);
}

void FinishAvatarOutput(const AnimationPlayableEvaluationConstant& constant, const AvatarInput& input,
                        AnimationPlayableOutput& output)
{
    if (output.m_ValueMask != nullptr && output.m_Values != nullptr)
    {
        // Flags mark the values that were written, so inverted they select the unwritten ones for
        // the copy below. The mask is left inverted on return, even when there are no defaults.
        InvertValueArrayMask(*output.m_ValueMask);
        if (constant.m_DefaultValues != nullptr)
            CopyValueArrayMasked(*constant.m_DefaultValues, *output.m_Values, *output.m_ValueMask);
    }
    if (!(constant.m_RootMotion || constant.m_Humanoid) || output.m_MotionOutput == nullptr)
        return;
    MotionOutput& motion = *output.m_MotionOutput;
    motion.deltaTime = input.m_DeltaTime;
    if (input.m_LinearVelocityBlending)
        return;
    // A zero step has no rate, and the division below would give infinities or NaN.
    if (input.m_DeltaTime == 0.0f)
    {
        motion.velocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
        motion.angularVelocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    // A blended displacement of 0.1 over 0.05 seconds becomes a velocity of 2 per second.
    const float inverse = 1.0f / input.m_DeltaTime;
    motion.velocity = motion.velocity * inverse;
    motion.angularVelocity = motion.angularVelocity * inverse;
}

void IntegrateRootMotion(const AvatarConstant& avatar, const AvatarInput&, const MotionOutput& motion, AvatarMemory& memory)
{
    xform delta = DeltaXFromVelocities(motion);
    if (avatar.IsHuman())
        delta.t = delta.t * avatar.m_Human->m_Scale;
    xform& x = memory.m_AvatarX;
    // The move is turned and scaled by the values held before this update, so it has to come
    // before the rotation and scale change. Normalizing the rotation keeps rounding errors from
    // building up over many frames.
    x.t = x.t + math::quatRotate(x.q, delta.t * x.s);
    x.q = math::normalize4(math::quatMul(x.q, delta.q));
    x.s = x.s * delta.s;
}

void ApplyHumanPivot(const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                     AvatarWorkspace& workspace, AvatarOutput& output)
{
    if (avatar.IsHuman() && Seam<HumanoidAvatarSteps>().applyHumanPivot != nullptr)
        Seam<HumanoidAvatarSteps>().applyHumanPivot(avatar, input, memory, workspace, output);
}

void RetargetHumanPose(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace, bool singlePose)
{
    if (avatar.IsHuman() && Seam<HumanoidAvatarSteps>().retargetHumanPose != nullptr)
        Seam<HumanoidAvatarSteps>().retargetHumanPose(avatar, input, output, memory, workspace, singlePose);
}

void EvaluateIKStep(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                    AvatarWorkspace& workspace, bool computeHints)
{
    if (avatar.IsHuman() && Seam<HumanoidAvatarSteps>().evaluateIKStep != nullptr)
        Seam<HumanoidAvatarSteps>().evaluateIKStep(avatar, input, output, memory, workspace, computeHints);
}

void WriteSkeletonOutput(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, const xform& root,
                         AvatarWorkspace& workspace)
{
    if (avatar.IsHuman() && Seam<HumanoidAvatarSteps>().writeSkeletonOutput != nullptr)
        Seam<HumanoidAvatarSteps>().writeSkeletonOutput(avatar, input, output, root, workspace);
}
}
