#pragma once
// StreamedResource: names a byte range of a resource file (the "m_Resource"
// field of an audio clip). Its serialized fields, in transfer order, are
// "m_Source" (string), "m_Offset" (UInt64) and "m_Size" (UInt64), each
// hidden in the editor. The transfer serves every transfer kind of the
// serialization layer above this one: the stream kinds write the string
// (aligned after it) and two 8-byte values; the versioned read finds each
// field by name and reads the 64-bit values at their stored positions.

#include <cstdint>
#include <string>

struct StreamedResource
{
    std::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    static const char* GetTypeString() { return "StreamedResource"; }
    // An empty source and two 8-byte values.
    static constexpr size_t kMinimumStoredSize = 20;
    static constexpr bool kMightContainPPtr = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The serializer's "hide in editor" meta flag.
        const uint32_t kHidden = 0x1;
        transfer.Transfer(m_Source, "m_Source", kHidden);
        transfer.Transfer(m_Offset, "m_Offset", kHidden);
        transfer.Transfer(m_Size, "m_Size", kHidden);
    }

    bool operator==(const StreamedResource& other) const
    {
        return m_Source == other.m_Source && m_Offset == other.m_Offset && m_Size == other.m_Size;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
};
