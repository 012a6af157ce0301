/*
 * Points GL's vertex attributes at the streams a draw reads. Each bound input slot leads to a
 * shader channel, the channel to its entry in the declaration, and that entry to a caller's stream
 * or a device default stream. Slots that resolve to a buffer and a usable location are set and
 * recorded in a mask; the final loop disables the other locations, so no array from an earlier
 * draw stays enabled by mistake.
 */
#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
constexpr int32_t kUnspecifiedTexCoordSlot = 3;
constexpr int32_t kFirstTexCoordSlot = 4;
constexpr int32_t kFirstGenericSlot = 12;
constexpr int32_t kMaxLocations = 32;  // bits of the used-location mask

// Per input slot: its attribute location and whether it reads normalised.
struct SlotInput
{
    int8_t location;
    bool normalized;
};
// Slots 0 to 2 keep their number, 4 to 11 become locations 3 to 10, and 12 upward restart at 0.
// Slot 12 therefore shares location 0 with slot 0; if both are bound, the higher slot is set last.
constexpr SlotInput MakeSlotInput(int32_t slot)
{
    if (slot >= kFirstGenericSlot)
        return SlotInput{int8_t(slot - kFirstGenericSlot), true};
    if (slot >= kFirstTexCoordSlot)
        return SlotInput{int8_t(slot - 1), false};
    return SlotInput{int8_t(slot), slot == 1};
}
struct SlotInputTable
{
    SlotInput slots[VertexChannelBindings::kInputSlotCount];
    constexpr SlotInputTable() : slots()
    {
        for (int32_t slot = 0; slot < VertexChannelBindings::kInputSlotCount; ++slot)
            slots[slot] = MakeSlotInput(slot);
    }
};
constexpr SlotInputTable kSlotInputs;
}

void SetVertexInputGLES(ApiGLES& api, DeviceServicesGLES* device, const VertexChannelBindings& bindings,
                        const ChannelLayoutKey& declaration, const VertexStreamGLES* streams, uint32_t firstVertex,
                        int32_t streamCount, uint32_t defaultStreamVertexCount)
{
    const int32_t maxAttributes = api.GetCaps().gles.maxVertexAttributes;
    VertexStreamGLES defaultStreams[2];
    bool haveDefaultStream[2] = {false, false};
    uint32_t usedLocations = 0;

    // The bound slots in rising order.
    for (uint32_t slots = bindings.slotMask & ((1u << VertexChannelBindings::kInputSlotCount) - 1u); slots != 0;
         slots &= slots - 1u)
    {
        const int32_t slot = __builtin_ctz(slots);
        const uint32_t channel = bindings.slots[slot];
        if (channel >= uint32_t(kShaderChannelCount))
            continue;
        const ChannelInfo& info = declaration.channels[channel];
        // A dimension of 0 means the declaration lacks this channel. A stream index equal to
        // streamCount selects the default stream, and anything higher is skipped.
        if (info.dimension == 0 || int32_t(info.stream) > streamCount)
            continue;

        VertexStreamGLES stream;
        if (int32_t(info.stream) == streamCount)
        {
            if (defaultStreamVertexCount == 0 || device == nullptr)
                continue;
            const int32_t kind = channel == kShaderChannelNormal || channel == kShaderChannelTangent ? 1 : 0;
            // Each kind is fetched from the device at most once per call, however many channels
            // need it.
            if (!haveDefaultStream[kind])
            {
                defaultStreams[kind] = device->GetDefaultVertexStream(kind, defaultStreamVertexCount);
                haveDefaultStream[kind] = true;
            }
            stream = defaultStreams[kind];
        }
        else
            stream = streams[info.stream];
        // Skipping leaves the location out of usedLocations, so the loop at the end can disable
        // it.
        if (stream.buffer == 0)
            continue;

        if (slot == kUnspecifiedTexCoordSlot)
        {
            PrintConsoleMessage("Warning: unspecified texcoord bound\n");
            continue;
        }
        const int32_t location = kSlotInputs.slots[slot].location;
        const bool normalized = kSlotInputs.slots[slot].normalized;
        if (location >= maxAttributes || location >= kMaxLocations)
        {
            PrintConsoleMessage("Warning: Exceeds maximum vertex attributes.\n");
            continue;
        }
        // The integer format is tested first, so it overrides the slot's normalised setting.
        const int32_t kind = info.format == kChannelFormatUInt32 ? kVertexAttribInteger
                             : normalized                          ? kVertexAttribNormalized
                                                                   : kVertexAttribFloat;
        // The colour format is read as four components whatever dimension the channel declares.
        const int32_t componentCount = info.format == kChannelFormatColor ? 4 : info.dimension;
        // The first vertex is folded into the offset: channel offset 12, first vertex 100 and
        // stride 32 give 3212. Widening before the multiplication keeps the product from wrapping
        // at 32 bits where pointers are 64-bit.
        api.SetVertexAttrib(uint32_t(location), stream.buffer, kind, componentCount, info.format, stream.stride,
                            uintptr_t(info.offset) + uintptr_t(firstVertex) * stream.stride);
        usedLocations |= 1u << location;
    }

    // Location 0 stays enabled (GL treats it specially); with caching on only
    // the enabled locations can need a call.
    const int32_t limit = maxAttributes < kMaxLocations ? maxAttributes : kMaxLocations;
    // Shifting a 32-bit value by 32 is undefined, so a full mask is a separate case; a limit of 16
    // gives 0xFFFF.
    const uint32_t inRange = limit <= 0 ? 0u : limit >= 32 ? ~0u : (1u << limit) - 1u;
    // With caching, enabled 1011 and used 0001 (binary) leave 1010, so locations 1 and 3 are
    // disabled. Without it, every unused location in range except 0 gets a call.
    uint32_t disable = (api.IsCaching() ? api.GetEnabledVertexAttribs() : ~0u) & inRange & ~usedLocations & ~1u;
    while (disable != 0)
    {
        const int32_t location = __builtin_ctz(disable);
        api.DisableVertexAttrib(uint32_t(location));
        disable &= disable - 1u;
    }
}
