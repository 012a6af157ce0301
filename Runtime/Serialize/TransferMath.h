#pragma once
// How the math value types are stored, each a run of 4-byte "float" members
// back to back: "Vector2f" ("x", "y"), "Vector3f" ("x", "y", "z"),
// "Vector4f" and "Quaternionf" ("x", "y", "z", "w"), "Rectf" version 2
// ("x", "y", "width", "height"). Fields of these types usually carry
// kVectorNodeFlag in type trees; the caller passes it with the field. The
// 32-bit colour "ColorRGBA" (version 2) is one "rgba" word.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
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

// The colour's four bytes r, g, b, a travel as one word and keep the order
// they were stored in whatever the stream's byte order: a colour is bytes,
// not a number, so a swapped read reverses the word back once more. An
// absent "rgba" in a versioned read leaves the colour as it was.
template<>
struct SerializeTraits<ColorRGBA32>
{
    static const char* GetTypeString(const ColorRGBA32*) { return "ColorRGBA"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStoredSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba;
        std::memcpy(&rgba, &data, 4);
        bool swapped = false;
        if constexpr (TransferFunction::kIsReading && requires { transfer.ConvertEndianess(); })
            swapped = transfer.ConvertEndianess();
        if (swapped)
            SwapEndianBytes(rgba);
        transfer.Transfer(rgba, "rgba");
        if (swapped)
            SwapEndianBytes(rgba);
        if constexpr (TransferFunction::kIsReading)
            std::memcpy(static_cast<void*>(&data), &rgba, 4);
    }
};
