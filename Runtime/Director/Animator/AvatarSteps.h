#pragma once
// The avatar-side steps an Animator runs around and after its tree's
// evaluation: preparing and finishing the output, the humanoid pivot,
// root-motion integration, humanoid retargeting, the IK step and the
// skeleton output. The humanoid steps act only on an avatar whose human has
// skeleton nodes; for any other avatar they do nothing (and no such avatar
// can be built before the human skeleton code exists, which fills them in
// Seam<HumanoidAvatarSteps>()).
//
// Threads: the thread of the Animator's update, one Animator at a time.

#include "Runtime/Director/Memory/AvatarMemory.h"
#include "Runtime/Director/Playables/AnimationPlayable.h"
#include "Runtime/Utilities/Seam.h"

namespace kinovar
{
// Clears the value mask; resets the motion output (root motion or humanoid)
// and the human poses (humanoid).
void PrepareAvatarOutput(const AnimationPlayableEvaluationConstant& constant, const AvatarInput& input,
                         AnimationPlayableOutput& output);
// Values no node wrote take the defaults; the motion output gets the frame's
// delta time and, unless velocities are blended linearly, its blended
// displacements become velocities again (0 for a zero delta time).
void FinishAvatarOutput(const AnimationPlayableEvaluationConstant& constant, const AvatarInput& input,
                        AnimationPlayableOutput& output);
// Moves the character root by the motion output's delta (scaled by the
// human's scale for a humanoid).
void IntegrateRootMotion(const AvatarConstant& avatar, const AvatarInput& input, const MotionOutput& motion,
                         AvatarMemory& memory);

// The humanoid steps, a seam the human skeleton code fills at start-up
// (Seam<HumanoidAvatarSteps>()); an empty entry skips its step.
TAVIX_SEAMS(HumanoidAvatarSteps,
    // Moves the avatar's pivot to the human's body centre.
    void (*applyHumanPivot)(const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                            AvatarWorkspace& workspace, AvatarOutput& output);
    // The evaluated human pose onto the avatar's skeleton.
    void (*retargetHumanPose)(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                              AvatarMemory& memory, AvatarWorkspace& workspace, bool singlePose);
    // The human's IK goals, look-at and hints on the retargeted pose.
    void (*evaluateIKStep)(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                           AvatarMemory& memory, AvatarWorkspace& workspace, bool computeHints);
    // The skeleton pose into the avatar's output values.
    void (*writeSkeletonOutput)(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                                const xform& root, AvatarWorkspace& workspace);
)

// Each runs its entry for a humanoid avatar and does nothing otherwise.
void ApplyHumanPivot(const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                     AvatarWorkspace& workspace, AvatarOutput& output);
void RetargetHumanPose(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace, bool singlePose);
void EvaluateIKStep(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                    AvatarWorkspace& workspace, bool computeHints);
void WriteSkeletonOutput(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, const xform& root,
                         AvatarWorkspace& workspace);
}
