#pragma once
// A float colour as streams store it: "ColorRGBA", four floats "r", "g",
// "b", "a". Wraps the field for its transfer:
//     StoredColorRGBAf stored{m_Color};
//     transfer.Transfer(stored, "m_Color");

#include <cstddef>

#include "Runtime/Math/Color.h"

struct StoredColorRGBAf
{
    ColorRGBAf& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr size_t kMinimumStoredSize = 16;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(color.r, "r");
        transfer.Transfer(color.g, "g");
        transfer.Transfer(color.b, "b");
        transfer.Transfer(color.a, "a");
    }
};
