#pragma once
// A layer mask as streams store it: "BitField" version 2 around one
// "m_Bits" ("unsigned int"). Wraps the field for its transfer:
//     StoredBitField stored{m_CullingMask};
//     transfer.Transfer(stored, "m_CullingMask");
// Version 1 masks kept only 16 layers: one whose layer 5 was set covered
// the layers above 15 too, which then did not exist, so it reads with
// bits 16 to 31 set.

#include <cstddef>
#include <cstdint>
#include <type_traits>

class VersionedRead;

struct StoredBitField
{
    uint32_t& bits;
    static const char* GetTypeString() { return "BitField"; }
    static constexpr size_t kMinimumStoredSize = 4;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(bits, "m_Bits", 0x400001);
        if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
        {
            if (transfer.IsStoredVersion(1) && (bits & 0x20u) != 0)
                bits |= 0xFFFF0000u;
        }
    }
};
