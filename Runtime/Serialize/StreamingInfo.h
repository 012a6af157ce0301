#pragma once
// The locator of data kept outside an object (for example in a resource
// file): "offset", "size" and "path"; the stream kinds align after it. The
// versioned read finds it whatever its stored type name.

#include <cstdint>
#include <string>

#include "Runtime/Serialize/SerializeTraits.h"

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string path;

    static const char* GetTypeString() { return "StreamingInfo"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
        if constexpr (TransferFunction::kIsStream)
            transfer.Align();
    }
};

template<>
struct SerializeTraits<StreamingInfo>
{
    static const char* GetTypeString(const StreamingInfo*) { return "StreamingInfo"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStoredSize() { return 12; }
    template<class TransferFunction>
    static void Transfer(StreamingInfo& data, TransferFunction& transfer) { data.Transfer(transfer); }
};
