#pragma once
// The binding of the engine's vertex channels (VertexFormat.h) to a
// device's vertex inputs. VertexChannelBindings says which channel feeds
// each of the device's 28 vertex input slots, with a mask of the bound slots
// and a mask of the channels in use (36 bytes; the threaded command stream
// copies it whole).
//
// Plain data: any thread.

#include <cstdint>

#include "Runtime/Vertex/VertexFormat.h"

// The channel a shader binding names: "VERTEX", "NORMAL", "COLOR",
// "TEXCOORD", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT", compared
// without regard to ASCII case; kShaderChannelNone for any other name.
ShaderChannel GetShaderChannelFromName(const char* name);

struct VertexChannelBindings
{
    enum { kInputSlotCount = 28, kUnbound = 0xFF };

    uint32_t slotMask = 0;      // bit s: slot s is bound
    uint32_t channelMask = 0;   // bit c: channel c is used
    uint8_t slots[kInputSlotCount] = {kUnbound, kUnbound, kUnbound, kUnbound, kUnbound, kUnbound, kUnbound,
                                      kUnbound, kUnbound, kUnbound, kUnbound, kUnbound, kUnbound, kUnbound,
                                      kUnbound, kUnbound, kUnbound, kUnbound, kUnbound, kUnbound, kUnbound,
                                      kUnbound, kUnbound, kUnbound, kUnbound, kUnbound, kUnbound, kUnbound};

    // Binds the channel to the slot (slot -1: the channel is used but feeds
    // no slot). A slot outside 0-27 binds nothing.
    void Bind(ShaderChannel channel, int32_t slot);
    // The channel bound to a slot, kShaderChannelNone when none.
    ShaderChannel GetChannel(int32_t slot) const;
    void Reset() { *this = VertexChannelBindings(); }

    bool operator==(const VertexChannelBindings& other) const;
};
static_assert(sizeof(VertexChannelBindings) == 36);
