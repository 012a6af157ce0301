#pragma once
// Operations on whole human poses: reset, copy (through a mask), blend,
// add, subtract, scale, mirror, weighted accumulation, and the pose read
// from a clip's stored curve values. Poses may alias unless said otherwise;
// nothing allocates.
//
// Mask bits (HumanPoseMask): 0 the root, 1-52 the body muscles, 53-56 the
// goals (left foot, right foot, left hand, right hand), 57 and 58 the left
// and right fingers, 59-65 the translation degrees of freedom.

#include <cstdint>

#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/ValueArrayConstant.h"
#include "Runtime/Director/Constant/ControllerConstant.h"
#include "Runtime/Director/Memory/MotionOutput.h"

namespace kinovar
{
struct ClipMuscleConstant;

enum : uint32_t
{
    kHumanPoseMaskMuscleBit = 1,
    kHumanPoseMaskGoalBit = 53,
    kHumanPoseMaskLeftHandBit = 57,
    kHumanPoseMaskRightHandBit = 58,
    kHumanPoseMaskTDoFBit = 59,
    kHumanPoseMaskBitCount = 66,
};

// Every one of the 66 bits.
HumanPoseMask FullHumanPoseMask();

void InitHumanPose(HumanPose& pose);
void ResetHandPose(HandPose& hand);
void CopyHandPoseMuscles(HandPose& destination, const HandPose& source);
// Root and goal xforms identity; body, finger and translation values 0.
void ResetHumanPose(HumanPose& pose);
// Root and goal xforms t 0, q (0, 0, 0, 0), s 1; values 0: the start of a
// weighted accumulation.
void ZeroHumanPose(HumanPose& pose);
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly = false);
// Masked parts copied, the others reset.
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
// The parts whose bit is clear reset.
void ApplyHumanPoseMask(HumanPose& pose, const HumanPoseMask& mask);
void AddHumanPose(HumanPose& output, const HumanPose& a, const HumanPose& b);
void SubtractHumanPose(HumanPose& output, const HumanPose& a, const HumanPose& b);
void ScaleHumanPose(HumanPose& output, const HumanPose& pose, float weight);
// Left and right exchanged across the x = 0 plane; twice gives the pose back.
void MirrorHumanPose(HumanPose& pose);
void AccumulateHumanPose(HumanPose& output, const HumanPose& input, float weight);
// The missing weight (1 - total, clamped to 0..1) filled with the identity
// rotation, root and goal rotations normalized.
void FinishHumanPoseAccumulation(HumanPose& pose, float totalWeight);
// Override layer: nothing unless weight > 0; at weight >= 1 the masked parts
// are copied exactly.
void BlendHumanPoseLayer(HumanPose& output, const HumanPose& input, const HumanPoseMask& mask, float weight);
// Additive layer: nothing unless weight > 0.
void AddHumanPoseLayer(HumanPose& output, const HumanPose& input, const HumanPoseMask& mask, float weight);
// The pose of a clip's stored values (one per curve, count of them): a
// curve the clip lacks (or an index past the values) reads 0, a missing
// quaternion w 1.
void HumanPoseFromCurveValues(const ClipMuscleConstant& constant, const float* values, uint32_t count,
                              HumanPose& pose);
void HumanPoseFromCurveValues(const ClipMuscleConstant& constant, const ValueDelta* values, uint32_t count,
                              HumanPose& pose);
// The reference pose of an additive clip: its stored reference values, else
// the starts of its value deltas.
void HumanPoseFromReference(const ClipMuscleConstant& constant, HumanPose& pose);
}
