#pragma once
// Writes GPU program blobs in the layout ReadGpuProgramBlob reads, for the
// tests and the fuzz seeds. Values are appended in the order given; the
// caller lays out the sections.

#include <cstdint>
#include <string>
#include <vector>

class GpuProgramBlobWriter
{
public:
    GpuProgramBlobWriter& U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    GpuProgramBlobWriter& Padded(const void* data, uint32_t length)
    {
        U32(length);
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + length);
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    GpuProgramBlobWriter& String(const std::string& text) { return Padded(text.data(), uint32_t(text.size())); }

    // Sections 1-5: magic, type, three skipped values, keywords, program data.
    GpuProgramBlobWriter& Header(uint32_t type, const std::vector<std::string>& keywords, const std::string& data)
    {
        U32(0xC02C8A6u).U32(type).U32(11).U32(22).U32(33).U32(uint32_t(keywords.size()));
        for (const std::string& keyword : keywords)
            String(keyword);
        return String(data);
    }
    // Section 7's pairs follow with Binding.
    GpuProgramBlobWriter& Bindings(uint32_t channelMask, uint32_t count) { return U32(channelMask).U32(count); }
    GpuProgramBlobWriter& Binding(uint32_t source, int32_t target) { return U32(source).U32(uint32_t(target)); }
    // Section 8: the group count (U32), then each group; a group's
    // parameters follow it with Parameter.
    GpuProgramBlobWriter& Group(const std::string& name, uint32_t size, uint32_t parameterCount)
    {
        return String(name).U32(size).U32(parameterCount);
    }
    GpuProgramBlobWriter& Parameter(const std::string& name, uint32_t index, uint32_t b, uint32_t c, bool matrix,
                                    uint32_t a)
    {
        return String(name).U32(index).U32(b).U32(c).U32(matrix ? 1 : 0).U32(0xDEAD).U32(a);
    }
    // Section 9: the resource count (U32), then each resource.
    GpuProgramBlobWriter& Resource(const std::string& name, uint32_t kind, uint32_t index, uint32_t extra)
    {
        return String(name).U32(kind).U32(index).U32(extra);
    }

    std::vector<uint8_t> bytes;
};
