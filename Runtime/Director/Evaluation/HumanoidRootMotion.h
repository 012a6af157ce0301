#pragma once
// The root motion of a humanoid clip: the transform that carries the
// character (the motion curves, else the body root reduced to its turn about
// y and shaped by the import settings), the delta between the previous and
// the current evaluation across loops, the pose's body root and goals
// re-expressed relative to it, the mirror, the match-target transform and
// the feet's speeds. SamplePreviousHumanoidX fills the previous transforms
// just before; the pose was built from the same sampled values. No
// allocation.

#include "Runtime/Director/Evaluation/ClipTime.h"

namespace kinovar
{
struct HumanPose;

// Writes motionX, deltaTime, velocity, angularVelocity, targetX, the four
// foot speeds and (without motion curves) rootMotionXZWeight; rewrites
// prevLeftFootX, prevRightFootX and the pose's root and goals.
void EvaluateHumanoidRootMotion(const ClipMuscleConstant& constant, const ClipMotionInput& input, MotionOutput& output,
                                HumanPose& pose, ClipMemory& memory);
}
