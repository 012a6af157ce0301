#pragma once
// The keyframed curve records of a clip: rotation curves (quaternion keys),
// Euler, position and scale curves (3-vector keys) by transform path, float
// curves of single properties and object-reference curves, each naming what
// it animates (attribute, path, class, script). A new record has no keys,
// both wrap modes clamp, rotation order 4, invalid caches, class 0 and no
// script.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializeAllocator.h"

struct QuaternionCurve
{
    AnimationCurveQuaternion curve;
    CurvePathString path;
};

struct Vector3Curve
{
    AnimationCurveVec3 curve;
    CurvePathString path;
};

struct FloatCurve
{
    AnimationCurve curve;
    CurvePathString attribute;
    CurvePathString path;
    int32_t classID = 0;
    PPtr<MonoScript> script;
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;
};

struct PPtrCurve
{
    std::vector<PPtrKeyframe, StlAllocator<PPtrKeyframe, kMemDynamicArray>> curve;
    CurvePathString attribute;
    CurvePathString path;
    int32_t classID = 0;
    PPtr<MonoScript> script;
};

// The clip's lists: label "Animation", 16-byte aligned storage.
template<class T>
using AnimationClipList = std::vector<T, LabeledAllocator<T>>;
