#pragma once
// A clip's root-motion curves: the transforms its motion ("MotionT.x" ..
// "MotionQ.w", generic properties 0-6), root (7-13) and goal (14 + 7g ..
// 20 + 7g) curves describe at a clip time, at its start and at its stop
// (m_ValueArrayDelta), and the motion between two samples across loop
// boundaries. A property without a curve takes its default (0, and 1 for
// Q.w); rotations come out normalized, scales 1. Per frame: no allocation.

#include <cstdint>

#include "Runtime/Animation/BlobMath.h"
#include "Runtime/Animation/ClipMuscleConstant.h"

namespace kinovar
{
struct ClipMemory;

bool HasMotionCurves(const ClipMuscleConstant& constant);
bool HasRootCurves(const ClipMuscleConstant& constant);

xform SampleMotionX(const ClipMuscleConstant& constant, ClipMemory& memory, float time);
xform SampleRootX(const ClipMuscleConstant& constant, ClipMemory& memory, float time);
// goal 0 left foot, 1 right foot, 2 left hand, 3 right hand.
xform SampleGoalX(const ClipMuscleConstant& constant, ClipMemory& memory, uint32_t goal, float time);

xform GetMotionStartX(const ClipMuscleConstant& constant);
xform GetMotionStopX(const ClipMuscleConstant& constant);
xform GetRootStartX(const ClipMuscleConstant& constant);
xform GetRootStopX(const ClipMuscleConstant& constant);

// x composed with itself count times (translation and rotation); the
// identity for a count below 1.
xform XformPower(const xform& x, int32_t count);
// The motion from previous to current across loops boundaries (start and
// stop exchanged by the caller for backward play); scale ignored.
xform LoopDeltaX(const xform& current, const xform& previous, const xform& start, const xform& stop, int32_t loops);
}
