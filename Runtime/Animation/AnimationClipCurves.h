#pragma once
// The keyframed curve records of a clip: rotation curves (quaternion keys),
// Euler, position and scale curves (3-vector keys) by transform path, float
// curves of single properties and object-reference curves, each naming what
// it animates (attribute, path, class, script). A new record has no keys,
// both wrap modes clamp, rotation order 4, invalid caches, class 0 and no
// script.
//
// Stored forms: "QuaternionCurve" and "Vector3Curve" {"curve", "path"}, their
// keys' "value", "inSlope" and "outSlope" flagged as vectors (0x200000);
// "FloatCurve" {"curve", "attribute", "path", "classID", "script"};
// "PPtrCurve" {"curve" (of "PPtrKeyframe" {"time", "value"}), "attribute",
// "path", "classID", "script"}; "GenericBinding" {"path", "attribute",
// "script" ("PPtr<Object>"), "classID" ("UInt16"), "customType",
// "isPPtrCurve" ("UInt8")} without alignment. A native read takes a curve's
// keys as one block.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializeAllocator.h"
#include "Runtime/Serialize/TransferMath.h"
#include "Runtime/Serialize/TransferPPtr.h"

// Keys of vectors and rotations: the value and both slopes are vector
// nodes; whole key lists read as one block.
template<class T>
struct VectorKeyframeSerializeTraits
{
    typedef KeyframeTpl<T> value_type;
    static const char* GetTypeString(const value_type*) { return "Keyframe"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStoredSize() { return value_type::kMinimumStoredSize; }
    static constexpr bool kStoredAsInMemory = value_type::kStoredAsInMemory;
    template<class TransferFunction>
    static void Transfer(value_type& key, TransferFunction& transfer)
    {
        transfer.Transfer(key.time, "time");
        transfer.Transfer(key.value, "value", kVectorNodeFlag);
        transfer.Transfer(key.inSlope, "inSlope", kVectorNodeFlag);
        transfer.Transfer(key.outSlope, "outSlope", kVectorNodeFlag);
    }
};
template<>
struct SerializeTraits<KeyframeTpl<Quaternionf>> : VectorKeyframeSerializeTraits<Quaternionf>
{
};
template<>
struct SerializeTraits<KeyframeTpl<Vector3f>> : VectorKeyframeSerializeTraits<Vector3f>
{
};

struct QuaternionCurve
{
    AnimationCurveQuaternion curve;
    CurvePathString path;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    static constexpr size_t kMinimumStoredSize = 20;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct Vector3Curve
{
    AnimationCurveVec3 curve;
    CurvePathString path;

    static const char* GetTypeString() { return "Vector3Curve"; }
    static constexpr size_t kMinimumStoredSize = 20;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct FloatCurve
{
    AnimationCurve curve;
    CurvePathString attribute;
    CurvePathString path;
    int32_t classID = 0;
    PPtr<MonoScript> script;

    static const char* GetTypeString() { return "FloatCurve"; }
    static constexpr size_t kMinimumStoredSize = 40;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    static constexpr size_t kMinimumStoredSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    std::vector<PPtrKeyframe, StlAllocator<PPtrKeyframe, kMemDynamicArray>> curve;
    CurvePathString attribute;
    CurvePathString path;
    int32_t classID = 0;
    PPtr<MonoScript> script;

    static const char* GetTypeString() { return "PPtrCurve"; }
    static constexpr size_t kMinimumStoredSize = 28;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

template<>
struct SerializeTraits<GenericBinding>
{
    static const char* GetTypeString(const GenericBinding*) { return "GenericBinding"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr size_t MinimumStoredSize() { return 24; }
    template<class TransferFunction>
    static void Transfer(GenericBinding& binding, TransferFunction& transfer)
    {
        transfer.Transfer(binding.path, "path");
        transfer.Transfer(binding.attribute, "attribute");
        PPtr<Object> script = PPtr<Object>::FromInstanceID(binding.script);
        transfer.Transfer(script, "script");
        binding.script = script.GetInstanceID();
        // Stored as 16 bits; the class IDs of the engine fit.
        uint16_t classID = uint16_t(binding.classID);
        transfer.Transfer(classID, "classID");
        if constexpr (TransferFunction::kIsReading)
            binding.classID = classID;
        transfer.Transfer(binding.customType, "customType");
        transfer.Transfer(binding.isPPtrCurve, "isPPtrCurve");
    }
};

// The clip's lists: label "Animation", 16-byte aligned storage.
template<class T>
using AnimationClipList = std::vector<T, LabeledAllocator<T>>;
