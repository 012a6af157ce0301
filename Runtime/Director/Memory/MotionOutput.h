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
// deltaTime and prevMotionX belong to no group. No pointers.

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

// Copies the fields of the groups the flags and the mask select.
void MotionOutputCopy(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool humanoid,
                      const HumanPoseMask& mask);
}
