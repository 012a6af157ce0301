#pragma once
// The humanoid avatar steps an Animator runs around its tree's evaluation
// (Animator/AvatarSteps.h dispatches to them; they are handed over at
// start-up): the pivot between the feet, retargeting the evaluated poses
// onto the rig with foot stabilisation, the IK step and the skeleton output.
// Pose A is the output's first human pose (the body), pose B its second (the
// tree's pose with the goals, look-at and IK data). Each acts only on an
// avatar whose human has skeleton nodes. Per frame: no heap allocation.

#include "Runtime/Director/Memory/AvatarMemory.h"

namespace kinovar
{
void HumanApplyPivot(const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                     AvatarWorkspace& workspace, AvatarOutput& output);
void HumanRetargetPose(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                       AvatarWorkspace& workspace, bool singlePose);
void HumanEvaluateIKStep(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                         AvatarMemory& memory, AvatarWorkspace& workspace, bool computeHints);
void HumanWriteSkeletonOutput(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                              const xform& root, AvatarWorkspace& workspace);
// One foot goal (0 left, 1 right) of pose B held in place while the
// character barely moves; then carried beside the body line by the feet
// spacing.
void StabilizeFoot(const AvatarConstant& avatar, const AvatarInput& input, const AvatarMemory& memory,
                   const AvatarWorkspace& workspace, const MotionOutput& motion, HumanPose& pose, uint32_t goal);
// Clears the goal weights and the look-at weight.
void ClearHumanPoseIKWeights(HumanPose& pose);
}
