#pragma once
// The IK pass of a humanoid rig, run after its human pose became a skeleton
// pose: the look-at over spine, chest, neck, head and eyes, then each limb
// goal (stretch, two-bone solve, hint) and each end rotation. Goals, hints
// and the look-at position are in the avatar's space already. Works in
// place on the local and global poses (kept in step); weights are clamped
// to 0..1; nothing allocates.

#include <cstdint>

#include "Runtime/Animation/BlobMath.h"
#include "Runtime/Director/Human/Human.h"

namespace kinovar
{
struct HumanPose;

// reference: the rig's neutral local pose (the eyes' offsets from the head).
void EvaluateHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                     const SkeletonPose& reference);

// Skeleton nodes below. Lengthens the middle and end segments by up to
// 1 + stretch when the target lies beyond reach (true then: their local
// translations changed, their globals not yet).
bool StretchLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& target, float stretch,
                 SkeletonPose& local, SkeletonPose& global);
// Bends the middle joint and swings the top one so the end reaches goal
// (weight 0..1). A limb with a zero-length segment is left as posed.
void SolveTwoBoneLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& goal,
                      float weight, SkeletonPose& local, SkeletonPose& global);
// Turns the limb plane about the top-to-end axis toward the hint; nothing
// for an almost straight limb (bend at most minimumRatio of its length),
// fading in up to twice that.
void ApplyLimbHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& hint,
                   SkeletonPose& local, SkeletonPose& global, float weight, float minimumRatio);
// Gives the end bone of goal 0-3 the global rotation, then moves its twist
// onto the middle bone.
void SetLimbEndRotation(const Human& human, const float4& rotation, uint32_t goal, SkeletonPose& local,
                        SkeletonPose& global);
void RebalanceLimbTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, uint32_t middleBone,
                        uint32_t endBone, int32_t passes, float minimumDegrees);
// The weighted rotation turning a pivot bone so that the looking point's
// gaze (along -axis of frame) meets the target; only weights.x is used.
float4 AimBone(const float4& pivot, const float4& lookingPoint, const float4& frame, const float4& axis,
               const float4& target, const float4& weights);
}
