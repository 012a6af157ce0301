#pragma once
// The native value behind a managed RectOffset: four signed edge widths,
// stored as "RectOffset" ("m_Left", "m_Right", "m_Top", "m_Bottom", each
// "int"). Until the immediate-mode GUI module owns it, the script layer
// keeps this least form for the managed class and its serialized fields.

#include <cstdint>

struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    static const char* GetTypeString() { return "RectOffset"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};
