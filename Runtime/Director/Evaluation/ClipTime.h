#pragma once
// From a clip playable's normalized times to the clip time its curves are
// sampled at (loops, cycle offsets, backward play), and the root motion of a
// generic clip between two evaluations: from its motion curves, else from
// its root curves with the clip's import settings (yaw only, level and
// orientation offsets, originals kept, loop blends). Per frame: no
// allocation, no lock.

#include <cstdint>

#include "Runtime/Animation/BlobMath.h"
#include "Runtime/Animation/ClipMuscleConstant.h"

namespace kinovar
{
struct ClipMemory;
struct MotionOutput;

struct ClipMotionInput
{
    // Playable times over the clip's length (0 for a zero length).
    float normalizedTime = 0.0f;
    float prevNormalizedTime = 0.0f;
    // Match target body part, 0..5: root, body, left foot, right foot, left
    // hand, right hand.
    int32_t targetIndex = 0;
    float targetNormalizedTime = 0.0f;
    // Its sign bit plays backwards (-0 too); its magnitude divides deltaTime.
    float speed = 1.0f;
    bool mirror = false;
    // The state's, added to the clip's.
    float cycleOffset = 0.0f;
};

// The clip time of normalized time n: n + cycleOffset split into whole and
// fraction; w = n clamped to 0..1 (NaN stays), or the fraction when looping
// (+1 when looping and negative, the flag telling n < 0); 1 - w when the
// speed's sign bit is set; startTime + (stopTime - startTime) w. Writes w,
// the whole cycles and the duration (stopTime - startTime).
float ComputeClipTime(bool loop, float& wrappedTime, float& cycles, bool negative, float normalizedTime, float startTime,
                      float stopTime, float cycleOffset, float speed, float& duration);

// q reduced to its turn about y.
float4 YawOnlyRotation(const float4& q);
// The turn about y by m_OrientationOffsetY degrees.
float4 OrientationOffsetRotation(float degrees);

// motionX, motionStartX, motionStopX, deltaTime, velocity and angular
// velocity of a generic clip; nothing but zero velocities and an identity
// motionX for a clip without motion or root curves.
void EvaluateGenericRootMotion(const ClipMuscleConstant& constant, const ClipMotionInput& input, MotionOutput& output,
                               ClipMemory& memory);
// prevMotionX, prevRootX and the two feet at the previous time, as sampled.
void SamplePreviousHumanoidX(const ClipMuscleConstant& constant, const ClipMotionInput& input, MotionOutput& output,
                             ClipMemory& memory);
}
