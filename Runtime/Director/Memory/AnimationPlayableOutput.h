#pragma once
// What an animation playable's evaluation produces: its values with the mask
// of those it wrote, its root motion (with the root-motion or humanoid
// flag) and its human poses (humanoid; a second one unless single-pose).

#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Director/Memory/MotionOutput.h"
#include "Runtime/Director/Memory/ValueArrays.h"

namespace kinovar
{
struct AnimationPlayableOutput
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValueMask = nullptr;
    MotionOutput* m_MotionOutput = nullptr;
    HumanPose* m_HumanPose = nullptr;
    HumanPose* m_SecondHumanPose = nullptr;
};

// Null when refused.
AnimationPlayableOutput* CreateAnimationPlayableOutput(const ValueArrayConstant& constant, bool rootMotion, bool humanoid,
                                                       bool singlePose, memory::Allocator& allocator);
void DestroyAnimationPlayableOutput(AnimationPlayableOutput* output, memory::Allocator& allocator);
// Values, mask flags and the motion output's selected groups; for a humanoid
// the first human pose and, when both have one, the second, through the
// mask.
void CopyAnimationPlayableOutput(const AnimationPlayableOutput& source, AnimationPlayableOutput& destination,
                                 bool rootMotion, bool humanoid, const HumanPoseMask& humanPoseMask);
}
