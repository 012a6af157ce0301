/*
 * Turns shader channel names into channel numbers and records which channel feeds each vertex
 * input slot.
 */
#include "Runtime/GfxDevice/VertexChannelBindings.h"

#include <strings.h>

#include <cstring>

ShaderChannel GetShaderChannelFromName(const char* name)
{
    // In ShaderChannel order, since the index of the match is returned as the channel.
    static const char* const kNames[kShaderChannelCount] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                                            "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
    if (name == nullptr)
        return kShaderChannelNone;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        if (strcasecmp(name, kNames[channel]) == 0)
            return ShaderChannel(channel);
    return kShaderChannelNone;
}

void VertexChannelBindings::Bind(ShaderChannel channel, int32_t slot)
{
    if (channel < 0 || channel >= kShaderChannelCount)
        return;
    if (slot >= 0 && slot < kInputSlotCount)
    {
        slots[slot] = uint8_t(channel);
        slotMask |= 1u << slot;
    }
    // Reached for slot -1 too: channel 3 on slot 5 sets slots[5], slotMask bit 5 and channelMask
    // bit 3, on slot -1 just the last.
    channelMask |= 1u << channel;
}

ShaderChannel VertexChannelBindings::GetChannel(int32_t slot) const
{
    if (slot < 0 || slot >= kInputSlotCount || slots[slot] == kUnbound)
        return kShaderChannelNone;
    return ShaderChannel(slots[slot]);
}

bool VertexChannelBindings::operator==(const VertexChannelBindings& other) const
{
    // Comparing bytes works because 4 + 4 + 28 fills the 36 bytes without padding.
    return std::memcmp(this, &other, sizeof(*this)) == 0;
}
