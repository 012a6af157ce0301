#pragma once
// The stored form of a Hash128 ("Hash128"): sixteen "UInt8" fields
// "bytes[0]" to "bytes[15]" in memory order, never byte-swapped. A small
// wrapper type, so the engine-wide hash type gains no transfer rule of its
// own: TransferWrapped<Hash128Field>(transfer, hash, "m_Hash"), which
// transfers any value through such a wrapper.

#include <cstring>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/Hash128.h"

struct Hash128Field
{
    Hash128& value;
    static const char* GetTypeString() { return "Hash128"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",
                                               "bytes[6]", "bytes[7]", "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        uint8_t bytes[16];
        std::memcpy(bytes, value.u64, 16);
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
        if constexpr (TransferFunction::kIsReading)
            std::memcpy(value.u64, bytes, 16);
    }
};

// Transfers a value through its wrapper (a named field of the wrapper's type).
template<class Wrapper, class TransferFunction, class T>
void TransferWrapped(TransferFunction& transfer, T& value, const char* name, uint32_t metaFlags = 0)
{
    Wrapper wrapper{value};
    transfer.Transfer(wrapper, name, metaFlags);
}
