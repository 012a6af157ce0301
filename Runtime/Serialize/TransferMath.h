#pragma once
// How the math value types are stored, each a run of 4-byte "float" members
// back to back: "Vector2f" ("x", "y"), "Vector3f" ("x", "y", "z"),
// "Vector4f" and "Quaternionf" ("x", "y", "z", "w"), "Rectf" version 2
// ("x", "y", "width", "height"). Fields of these types usually carry
// kVectorNodeFlag in type trees; the caller passes it with the field.

#include <cstddef>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

// The rules every float-run type shares.
template<size_t kFloats>
struct FloatRunSerializeTraits
{
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStoredSize() { return kFloats * 4; }
};

template<>
struct SerializeTraits<Vector2f> : FloatRunSerializeTraits<2>
{
    static const char* GetTypeString(const Vector2f*) { return "Vector2f"; }
    template<class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template<>
struct SerializeTraits<Vector3f> : FloatRunSerializeTraits<3>
{
    static const char* GetTypeString(const Vector3f*) { return "Vector3f"; }
    template<class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template<>
struct SerializeTraits<Vector4f> : FloatRunSerializeTraits<4>
{
    static const char* GetTypeString(const Vector4f*) { return "Vector4f"; }
    template<class TransferFunction>
    static void Transfer(Vector4f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template<>
struct SerializeTraits<Quaternionf> : FloatRunSerializeTraits<4>
{
    static const char* GetTypeString(const Quaternionf*) { return "Quaternionf"; }
    template<class TransferFunction>
    static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template<>
struct SerializeTraits<Rectf> : FloatRunSerializeTraits<4>
{
    static const char* GetTypeString(const Rectf*) { return "Rectf"; }
    template<class TransferFunction>
    static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};
