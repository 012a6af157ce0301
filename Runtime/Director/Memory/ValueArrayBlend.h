#pragma once
// The blends of value arrays: weighted accumulation of a mixer's inputs and
// its completion with defaults, one layer of the layer mixer over the layers
// below (override or additive), the subtraction of a reference (additive
// clips) and the loop-pose correction. Each walks the position, quaternion,
// scale, float and int parts of records of one ValueArrayConstant; bools
// and triggers are never blended. Quaternions add with their signs aligned
// and are normalized with the refined reciprocal square root
// (Runtime/Animation/AnimationMath.h).
//
// Per Animator per frame: no allocation, no lock; the records belong to the
// evaluating thread.

#include "Runtime/Director/Memory/ValueArrays.h"

namespace kinovar
{
// Adds input I (where its mask N is set) with weight w into the sum V: the
// first write of a value zeroes it and sets its written flag M and weight A;
// positions, scales, floats and quaternions (sign-aligned) add w x I with A
// growing by w; an int takes the input of the largest weight (the earliest
// of equal weights).
void AccumulateValueArray(ValueArray& values, ValueArrayWeight& weights, ValueArrayMask& written, const ValueArray& input,
                          const ValueArrayMask& inputMask, float weight);
// With defaults D: every written value of weight below 1 gets (1 - A) x D
// added (ints left); then every written quaternion is normalized. Sums are
// not divided by their weight.
void FinishValueArrayAccumulation(ValueArray& values, const ValueArrayMask& written, const ValueArrayWeight& weights,
                                  const ValueArray* defaults);
// Blends layer L (where its mask N is set) over V with weight w; notWritten
// U marks values no layer wrote yet, whose base is then the default D, and
// is cleared for each value blended. Override: towards L (w >= 1: L);
// additive: the base plus w x L (quaternions: base x the layer's rotation
// scaled by w). Ints take the layer's value above weight 0.5.
void BlendValueArrayLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask,
                          bool additive, ValueArray& values, ValueArrayMask& notWritten, float weight);
// V - R where M is set (quaternions: conjugate(R) x V, normalized).
void SubtractValueArrayReference(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
// V + t (S - E) where M is set (quaternions: V x the rotation from E to S
// scaled by t, normalized); t 0 changes nothing.
void ApplyValueArrayLoopBlend(const ValueArray& start, const ValueArray& stop, ValueArray& values,
                              const ValueArrayMask& mask, float t);
}
