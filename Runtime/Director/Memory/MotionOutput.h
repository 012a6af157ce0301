#pragma once
// The root motion of an evaluated animation playable: how far and how fast
// the character's root moved and turned over the frame, the transforms
// sampled along the way for the avatar's pivot and feet, and per-frame
// weights. A new record is reset: zero times and velocities, identity
// transforms, zero weights and foot speeds.
//
// Three groups of fields travel together, chosen by the evaluation's
// root-motion and humanoid flags and the layer's HumanPoseMask:
// - the root-motion group (velocity, angular velocity, gravity weight):
//   with the root-motion flag, or the humanoid flag and mask bit 0;
// - the motion transforms (motionX, motionStartX, motionStopX): with the
//   root-motion flag;
// - the humanoid group, with the humanoid flag: prevRootX and targetX under
//   bit 0, prevLeftFootX under bit 53, prevRightFootX under bit 54, and
//   always rootMotionXZWeight and the four foot speeds.
// deltaTime and prevMotionX belong to no group: no operation below but the
// reset touches them. No pointers; nothing here allocates.

#include "Runtime/Animation/BlobMath.h"
#include "Runtime/Director/Constant/ControllerConstant.h"

namespace kinovar
{
struct MotionOutput
{
    float deltaTime = 0.0f;
    float4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
    float4 angularVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    xform prevMotionX;
    xform motionX;
    xform motionStartX;
    xform motionStopX;
    xform prevRootX;
    xform prevLeftFootX;
    xform prevRightFootX;
    xform targetX;
    float gravityWeight = 0.0f;
    float rootMotionXZWeight = 0.0f;
    float leftFootSpeed = 0.0f;
    float leftFootAngularSpeed = 0.0f;
    float rightFootSpeed = 0.0f;
    float rightFootAngularSpeed = 0.0f;
};

// The HumanPoseMask bits of the root and the two foot goals.
enum : uint32_t
{
    kHumanPoseMaskRootBit = 0,
    kHumanPoseMaskLeftFootBit = 53,
    kHumanPoseMaskRightFootBit = 54,
};

inline bool HumanPoseMaskHasLeftFoot(const HumanPoseMask& mask)
{
    return mask.Test(kHumanPoseMaskLeftFootBit);
}
inline bool HumanPoseMaskHasRightFoot(const HumanPoseMask& mask)
{
    return mask.Test(kHumanPoseMaskRightFootBit);
}

// deltaTime 0, zero velocities, the seven transforms motionX..targetX
// identity, zero weights; the foot speeds and prevMotionX stay.
void MotionOutputReset(MotionOutput& output);
// Ready for accumulation: zero velocities, weights and foot speeds; the
// seven transforms t 0, q (0, 0, 0, 0), s 1. deltaTime and prevMotionX stay.
void MotionOutputClearForAdd(MotionOutput& output);
// Copies the fields of the groups the flags and the mask select.
void MotionOutputCopy(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool humanoid,
                      const HumanPoseMask& mask);
// accumulator += weight x source over the selected groups (rotations sign
// aligned to the sum, scales left alone, foot speeds by maximum).
void MotionOutputAdd(MotionOutput& accumulator, const MotionOutput& source, bool rootMotion, bool humanoid,
                     const HumanPoseMask& mask, float weight);
// Finishes an accumulation of total weight weightSum: the weights divided
// by it (when positive), the missing weight given to the identity rotation
// and every rotation normalized; velocities and translations stay sums.
void MotionOutputNormalize(MotionOutput& accumulator, bool rootMotion, bool humanoid, const HumanPoseMask& mask,
                           const float& weightSum);
// source over destination by weight: a copy from weight 1 (or NaN) on,
// else lerp (rotations normalized and sign aligned); foot speeds by maximum.
void MotionOutputBlend(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool humanoid,
                       const HumanPoseMask& mask, float weight);

// The frame's displacement and turn from the velocities, and back.
float4 DeltaPositionFromVelocity(const MotionOutput& output);
// Exactly the identity for a zero turn.
float4 DeltaRotationFromVelocity(const MotionOutput& output);
xform DeltaXFromVelocities(const MotionOutput& output);
// Zero when deltaTime is 0.
void SetVelocityFromDisplacement(MotionOutput& output, const float4& displacement);
// The rotation's axis times its angle (0..pi, the sign of w ignored) over
// deltaTime; zero when deltaTime is 0.
void SetAngularVelocityFromRotation(MotionOutput& output, const float4& rotation);
void SetVelocitiesFromDeltaX(MotionOutput& output, const xform& delta);
}
