/*
 * Describes three math types to the serializer, so that a transfer object can visit their floats
 * one by one. Each specialization pairs constant traits with a Transfer template that works for
 * whatever transfer type it is given. Transfer takes the value by reference, so the same calls can
 * serve a transfer that reads the floats and one that fills them in.
 */
#pragma once
// How the pose types are stored: "Quaternionf" with "x", "y", "z", "w",
// "Vector3f" with "x", "y", "z" and "Vector2f" with "x", "y", each a
// "float", back to back.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

template<>
struct SerializeTraits<Quaternionf>
{
    static const char* GetTypeString(const Quaternionf*) { return "Quaternionf"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    // Four floats of 4 bytes: 4 * 4 = 16. Keep it in step with the fields Transfer visits.
    static constexpr size_t MinimumStoredSize() { return 16; }
    template<class TransferFunction>
    static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        // The order of these calls is the order the transfer object sees, so moving or renaming
        // one changes the stored layout.
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template<>
struct SerializeTraits<Vector3f>
{
    static const char* GetTypeString(const Vector3f*) { return "Vector3f"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    // Three floats: 3 * 4 = 12.
    static constexpr size_t MinimumStoredSize() { return 12; }
    template<class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template<>
struct SerializeTraits<Vector2f>
{
    static const char* GetTypeString(const Vector2f*) { return "Vector2f"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    // Two floats: 2 * 4 = 8.
    static constexpr size_t MinimumStoredSize() { return 8; }
    template<class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};
