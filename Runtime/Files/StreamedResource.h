#pragma once
// StreamedResource: names a byte range of a resource file (the "m_Resource"
// field of an audio clip). Its serialized fields, in transfer order, are
// "m_Source" (string), "m_Offset" (UInt64) and "m_Size" (UInt64); the
// serialization area supplies the transfer functions over this record.

#include <cstdint>
#include <string>

struct StreamedResource
{
    std::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    bool operator==(const StreamedResource& other) const
    {
        return m_Source == other.m_Source && m_Offset == other.m_Offset && m_Size == other.m_Size;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
};
