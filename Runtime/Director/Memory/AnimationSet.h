#pragma once
// The animation set of a controller (or of an Animator's clip list): per
// clip its entry (the clip, the number of its curves the bindings use, and
// its binding table: for every animated value of each kind the index of the
// clip curve that drives it, -1 for none, with the Euler rotations' orders
// and the table of object references behind int values), per parameter the
// animated value that drives it (-1: none), the value-array constant of the
// animated values, one value mask per layer, the index of the gravity-weight
// value, the int table's stride and whether a clip has root motion. Made
// empty here and filled by the set bindings' builder; released with the
// allocator it was made in. Read-only while Animators evaluate it.
//
// AnimationSetMemory is an Animator's sampling memory for a set: per clip
// entry the clip's sampling memory (null without clip data) and one curve
// buffer for the largest entry; the clip sampling code makes and releases
// it.

#include <cstdint>

#include "Runtime/Animation/ValueArrayConstant.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Director/Memory/ValueArrays.h"

class AnimationClip;
class Object;

namespace kinovar
{
struct AnimationSetClip
{
    AnimationClip* m_Clip = nullptr;
    uint32_t m_CurveCount = 0;
    // Per value of each kind of the set, the clip curve driving it or -1.
    int16_t* m_PositionIndex = nullptr;
    int16_t* m_QuaternionIndex = nullptr;
    int16_t* m_EulerIndex = nullptr;
    int16_t* m_EulerOrder = nullptr;
    int16_t* m_ScaleIndex = nullptr;
    int16_t* m_FloatIndex = nullptr;
    int16_t* m_IntIndex = nullptr;
    // The objects int values stand for (the clip's own list).
    const PPtr<Object>* m_IntValueTable = nullptr;
    uint32_t m_IntValueCount = 0;
};

struct AnimationSet
{
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_ClipArray = nullptr;
    uint32_t m_ParameterCount = 0;
    int32_t* m_ParameterMap = nullptr;
    ValueArrayConstant* m_ValueArrayConstant = nullptr;
    ValueArrayMask** m_LayerMaskArray = nullptr;
    int32_t m_GravityWeightIndex = -1;
    int32_t m_IntegerRemapStride = -1;
    bool m_HasRootMotion = false;
};

// Empty entries, a parameter map of -1, no masks yet; null when refused.
AnimationSet* CreateAnimationSet(uint32_t clipCount, uint32_t layerCount, uint32_t parameterCount,
                                 memory::Allocator& allocator);
// Each layer mask, each entry's binding arrays, the entries, the parameter
// map, the mask array, the value-array constant, the record. Null is
// ignored.
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator);

struct ClipMemory;
struct ClipOutput;

struct AnimationSetMemory
{
    uint32_t m_ClipCount = 0;
    ClipMemory** m_ClipMemory = nullptr;
    ClipOutput* m_ClipOutput = nullptr;
};
}
