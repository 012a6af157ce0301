#pragma once
// Muscle space: a mapped bone turns through up to three muscles whose values
// are normalized so that -1..1 covers its limits (x the twist about the bone
// axis, then y and z), composed as the node's axes record says. Also the
// twist shares along arms and legs and the seven translation degrees of
// freedom. Everything works in place on caller poses.

#include <cstdint>

#include "Runtime/Animation/BlobMath.h"
#include "Runtime/Director/Human/Human.h"

namespace kinovar
{
struct HumanPose;

// The body muscle index of each bone's x, y and z axis, -1 for an absent
// axis (which reads 0).
int32_t BoneMuscleIndex(uint32_t bone, uint32_t axis);
// Presence of each axis over the bone index (bit b for bone b).
enum : uint32_t
{
    kBoneMuscleXMask = 0x1E79E,
    kBoneMuscleYMask = 0xE67FE6,
    kBoneMuscleZMask = 0xFFFFFE,
};

// The node's local rotation from its three muscle values (x, y, z).
void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& local, const float4& muscles, int32_t node);
// The muscle values of the node's local rotation; the inverse of the above.
float4 RotationToMuscles(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);

// Moves share of the lower bone's twist onto the upper bone (human bone
// indices); global is scratch. An unmapped bone is skipped.
void DistributeTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, uint32_t upperBone,
                     uint32_t lowerBone, float share);
// Forearm and upper-arm shares, left then right, then the lower-leg and
// upper-leg shares.
void ApplyTwistShares(const Human& human, SkeletonPose& local, SkeletonPose& global);
// The bone each translation degree of freedom moves relative to (0, 7, 8,
// 0, 0, 8, 8).
int32_t TranslationDoFParentBone(int32_t i);
// Moves the seven translation bones by the pose's m_TDoFArray (scaled by
// the human scale, in the parent's frame).
void ApplyTranslationDoF(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global);
}
