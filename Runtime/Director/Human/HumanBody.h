#pragma once
// The body of a humanoid rig: the centre of mass of its mapped bones and the
// orientation taken from its hips and shoulders (together its body xform),
// the muscles-to-skeleton conversion of a whole pose (muscles of optional
// bones the rig lacks folded into their neighbours first), the IK hint and
// the fixed axis rotation of each goal, and the step that turns a human
// pose into a skeleton pose of the rig. Pure functions of their inputs that
// write only the poses given; nothing allocates.

#include <cstdint>

#include "Runtime/Animation/BlobMath.h"
#include "Runtime/Director/Human/Human.h"

namespace kinovar
{
struct HumanPose;
struct HandPose;

enum : uint32_t
{
    kHumanGoalCount = 4,
};

// The point that stands for bone b in the centre of mass (positions from
// the global pose).
float4 BoneMassCentre(const Human& human, const SkeletonPose& global, uint32_t bone);
// The body frame from the hips and shoulders, relative to the human's root.
float4 ComputeBodyRotation(const Human& human, const SkeletonPose& global);
// The mass-weighted centre of the mapped bones with the body rotation. A rig
// whose mapped bones weigh nothing in total is centred on its hips.
xform ComputeBodyX(const Human& human, const SkeletonPose& global);

// The muscles of an unmapped Neck, Chest or shoulder moved into the Head,
// the Spine and the upper arms, and cleared.
void FoldUnmappedBoneMuscles(const Human& human, HumanPose& pose);
// Every mapped bone 1-23 turned by its muscles, then the fingers of each
// hand the human has.
void ApplyBodyMuscles(const Human& human, const HumanPose& pose, SkeletonPose& local);
void ApplyFingerMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local);

// The fixed rotation of goal 0-3 (left foot, right foot, left hand, right
// hand); identity for any other index.
float4 GoalAxisRotation(uint32_t goal);
// The IK hint position of a goal: the elbow for a hand, the knee pushed a
// quarter of the human scale along the foot's y axis for a foot.
float4 ComputeGoalHint(const Human& human, const SkeletonPose& global, uint32_t goal);

// The rig's local pose (and its global pose, as scratch and result) for the
// human pose, placed under root. The bone rotations come from second when
// given (its goals too), the Hips placement always from pose. working is
// scratch the caller owns.
void HumanPoseToSkeletonPose(const Human& human, const HumanPose& pose, const HumanPose* second, const xform& root,
                             HumanPose& working, SkeletonPose& local, SkeletonPose& global);
}
