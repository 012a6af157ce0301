#pragma once
// The layout of a vertex format: per engine vertex channel (0 position,
// 1 normal, 2 colour, 3-6 texture coordinates 0-3, 7 tangent) the stream it
// is read from, its byte offset in the stream's vertex, its component format
// and its dimension (component count; 0 means the channel is absent).
// 32 bytes; layouts compare as bytes, so a device keeps one vertex
// declaration per distinct layout (VertexDeclarationCache.h).
//
// Plain data: any thread.

#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/VertexChannelBindings.h"

enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,    // 4 x 8-bit, normalised
    kChannelFormatByte = 3,
    kChannelFormatUInt32 = 4,   // integer
};

struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = kChannelFormatFloat;
    uint8_t dimension = 0;

    bool IsValid() const { return dimension != 0; }
};

struct VertexChannelLayout
{
    ChannelInfo channels[kShaderChannelCount];

    // Bit c set for every channel present.
    uint32_t GetChannelMask() const
    {
        uint32_t mask = 0;
        for (int32_t c = 0; c < kShaderChannelCount; ++c)
            if (channels[c].IsValid())
                mask |= 1u << c;
        return mask;
    }
    // The same layout with the channels outside the mask removed.
    VertexChannelLayout Restricted(uint32_t channelMask) const
    {
        VertexChannelLayout result = *this;
        for (int32_t c = 0; c < kShaderChannelCount; ++c)
            if ((channelMask & (1u << c)) == 0)
                result.channels[c] = ChannelInfo();
        return result;
    }

    bool operator==(const VertexChannelLayout& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
    bool operator<(const VertexChannelLayout& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }
};
static_assert(sizeof(VertexChannelLayout) == 32);
