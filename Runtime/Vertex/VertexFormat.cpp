/*
 * Provides the default channel tables and lays out one packed vertex from a mask and a format
 * table. Both functions walk the channels in index order and give each present channel the summed
 * size of those before it as its offset, so they return the same stride for the same input.
 */
#include "Runtime/Vertex/VertexFormat.h"

const uint16_t kDefaultChannelFormats[kShaderChannelCount] = {
    MakeChannelFormat(kChannelFormatFloat, 3), MakeChannelFormat(kChannelFormatFloat, 3),
    MakeChannelFormat(kChannelFormatColor, 4), MakeChannelFormat(kChannelFormatFloat, 2),
    MakeChannelFormat(kChannelFormatFloat, 2), MakeChannelFormat(kChannelFormatFloat, 2),
    MakeChannelFormat(kChannelFormatFloat, 2), MakeChannelFormat(kChannelFormatFloat, 4),
};

const uint32_t kSingleStreamMasks[kMaxVertexStreams] = {0xFF, 0, 0, 0};
const uint32_t kSplitStreamMasks[kMaxVertexStreams] = {0x83, 0x7C, 0, 0};

// With the default formats, mask 0x0D puts position at 0, colour at 12 and texcoord 0 at 16, for a
// stride of 24. Entries of offsets for absent channels keep their old values.
uint32_t CalculateVertexStride(uint32_t channelMask, const uint16_t* formats, uint32_t* offsets)
{
    uint32_t stride = 0;
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        if (offsets != nullptr)
            offsets[c] = stride;
        stride += GetVertexFormatSize(ChannelFormatOf(formats[c])) * ChannelDimensionOf(formats[c]);
    }
    return stride;
}

uint32_t BuildDefaultChannelInfos(uint32_t channelMask, const uint16_t* formats, ChannelInfo* channels)
{
    uint32_t offset = 0;
    // Once the channel's bit exceeds the mask no higher bit can be set, so the loop ends early; an
    // empty mask never enters it.
    for (int32_t c = 0; c < kShaderChannelCount && (1u << c) <= channelMask; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        ChannelInfo& channel = channels[c];
        channel.stream = 0;
        channel.offset = uint8_t(offset);
        channel.format = ChannelFormatOf(formats[c]);
        channel.dimension = ChannelDimensionOf(formats[c]);
        offset += channel.GetSize();
    }
    return offset;
}
