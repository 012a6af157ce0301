#pragma once
// The value types of the animation blobs: float4 (four floats, 16-byte
// aligned for the vector kernels) and xform (translation, rotation
// quaternion, scale). Stored as "float4" {"x", "y", "z", "w"} and "xform"
// {"t", "q", "s"}; the identity xform is t (0, 0, 0, 0), q (0, 0, 0, 1),
// s (1, 1, 1, 1).

#include <cstddef>

namespace kinovar
{
struct alignas(16) float4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    float4() = default;
    float4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    bool operator==(const float4& other) const = default;

    static const char* GetTypeString() { return "float4"; }
    static constexpr size_t kMinimumStoredSize = 16;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

struct xform
{
    float4 t{0.0f, 0.0f, 0.0f, 0.0f};
    float4 q{0.0f, 0.0f, 0.0f, 1.0f};
    float4 s{1.0f, 1.0f, 1.0f, 1.0f};

    bool operator==(const xform& other) const = default;

    static const char* GetTypeString() { return "xform"; }
    static constexpr size_t kMinimumStoredSize = 48;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};
}
