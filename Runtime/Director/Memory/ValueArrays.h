#pragma once
// The operations on value arrays (the ValueArray record, Constant/
// ControllerConstant.h) and the records that travel with one during an
// evaluation: ValueArrayMask (one flag per value) and ValueArrayWeight (one
// float per value). All three have the six parts of a ValueArray, laid out
// for one ValueArrayConstant: the value of entry e is element e.m_Index of
// the part of e.m_Type (1 float, 3 int, 4 and 9 bool, 6 position, 7
// quaternion, 8 scale; other types have no storage and are skipped).
// Masks and weights never have bool flags: bools and triggers are neither
// masked nor blended.
//
// Defaults: floats and ints 0, bools false, positions (0, 0, 0, 0),
// quaternions (0, 0, 0, 1), scales (1, 1, 1, 1).
//
// Creators and destroyers take the allocator the record lives in (bind time
// only); a created record and its parts are one block, which only its
// destroyer frees (parts are never replaced). Copies and mask operations
// allocate nothing and lock nothing (they run per Animator per frame). An "m_Index" past its part is a fault of the
// caller's data: asserted in debug builds, skipped otherwise (controller
// constants arrive checked).

#include <cstdint>

#include "Runtime/Animation/ValueArrayConstant.h"
#include "Runtime/Director/Constant/ControllerConstant.h"

namespace kinovar
{
struct ValueArrayMask
{
    BlobArray<bool> m_BoolValues;
    BlobArray<bool> m_IntValues;
    BlobArray<bool> m_FloatValues;
    BlobArray<bool> m_PositionValues;
    BlobArray<bool> m_QuaternionValues;
    BlobArray<bool> m_ScaleValues;
};

struct ValueArrayWeight
{
    BlobArray<float> m_BoolValues;
    BlobArray<float> m_IntValues;
    BlobArray<float> m_FloatValues;
    BlobArray<float> m_PositionValues;
    BlobArray<float> m_QuaternionValues;
    BlobArray<float> m_ScaleValues;
};

// ---- Value arrays ----
// Parts sized by the constant's entries of each type, filled with defaults;
// null when refused.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
// Part by part, the first min(source, destination) elements.
void CopyValueArray(const ValueArray& source, ValueArray& destination);
// Int, float, position, quaternion and scale elements whose flag is set;
// bools are left.
void CopyValueArrayMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
// For each target entry t with map[t] != -1: source entry s = map[t] of the
// same type copies its value to t's.
void CopyValueArrayByTargetMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                               const ValueArrayConstant& targetConstant, ValueArray& target, const int32_t* map);
// For each source entry s with map[s] != -1: target entry t = map[s].
void CopyValueArrayBySourceMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                               const ValueArrayConstant& targetConstant, ValueArray& target, const int32_t* map);

// ---- Masks ----
// One flag per int, float, position, quaternion and scale entry, all clear.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
void FillValueArrayMask(ValueArrayMask& mask, bool flag);
void ClearValueArrayMask(ValueArrayMask& mask);
// Over the destination's counts.
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void InvertValueArrayMask(ValueArrayMask& mask);

// ---- Weights ----
// One weight per int, float, position, quaternion and scale entry, all 0.
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator);
void FillValueArrayWeight(ValueArrayWeight& weights, float value);
}
