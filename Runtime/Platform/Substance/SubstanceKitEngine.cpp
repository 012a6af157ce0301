// The stand-in generator: a handle is a parsed linked graph whose inputs are
// numbered in instance order; a compute renders each queued output's
// channels from the patterns of its sources, 2^w x 2^h as its instance's
// "$outputsize" says, with the levels below box-filtered.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Platform/Substance/SubstanceKit.h"
#include "Runtime/Platform/Substance/SubstanceKitGraph.h"
#include "Runtime/Platform/Substance/SubstanceKitHooks.h"

// Holds the callbacks by value. A handle stores a pointer to its context and compute reads the
// callbacks through it, so a context has to outlive the handles made from it.
struct SubstanceContext
{
    SubstanceContextCallbacks callbacks;
};

namespace
{
constexpr int32_t kKitDefaultSizeLog2 = 8;
constexpr int32_t kKitMaximumSizeLog2 = 12;

// The current value of one input. It starts from the default in the graph text and is changed by
// substanceHandlePushSetInput, while the parsed record behind the input pointer stays as it was
// read.
struct KitInputValue
{
    // Index into graph.instances. It keeps inputs apart when two instances each have, say, a
    // "$time".
    size_t instance = 0;
    SubstanceKitInput* input = nullptr;
    // IsSubstanceKitIntegerType of the input's type tells which member is live. Both members are
    // 16 bytes, so a copy of the whole union need not ask.
    union
    {
        float f[4];
        int32_t i[4];
    } value;
};
}

struct SubstanceHandle
{
    SubstanceContext* context = nullptr;
    SubstanceKitLinkedGraph graph;
    // One flat list over the instances; the position is the index callers pass. It is filled once
    // in substanceHandleInit and must not grow afterwards, because descriptors handed out point
    // into it and its entries point into graph.
    std::vector<KitInputValue> inputs;
    std::vector<size_t> queued; // indices of graph.outputs
    uint8_t hardware[kSubstanceKitHardwareRecordSize] = {};

    // Null means the instance has no such input, and each caller then falls back to a default of
    // its own.
    const KitInputValue* FindInput(size_t instance, const char* name) const
    {
        for (const KitInputValue& value : inputs)
            if (value.instance == instance && value.input->name == name)
                return &value;
        return nullptr;
    }
    // The instance and source of an output identifier; false when none.
    bool FindSource(uint32_t identifier, size_t& instance, const SubstanceKitSource*& found) const
    {
        // The first match in instance order wins. When nothing matches, both out parameters keep
        // what the caller put there.
        for (size_t i = 0; i < graph.instances.size(); ++i)
            for (const SubstanceKitSource& source : graph.instances[i].sources)
                if (source.identifier == identifier)
                {
                    instance = i;
                    found = &source;
                    return true;
                }
        return false;
    }
};

namespace
{
// Mixes four numbers into 32 bits that depend on nothing else, so equal inputs give the same noise
// on every run. The arithmetic is unsigned, where overflow wraps by definition.
uint32_t KitHash(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du ^ d * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Computes one channel of one texel. channel indexes a four-entry colour and must be 0 to 3, which
// the graph parser enforces. phase lies strictly between -width and width.
uint8_t KitPatternValue(const SubstanceKitSource& source, uint32_t channel, int32_t x, int32_t y, int32_t width,
                        int32_t phase, uint32_t seed)
{
    // Wraps the scrolled column into 0..width-1. The % operator keeps the sign of its left side,
    // so negatives need width added: x 0, phase -64 and width 256 give -64 + 256 = 192. The last %
    // brings an exact 0 + width back to 0.
    const int32_t shifted = int32_t((int64_t(x) + phase) % width + (int64_t(x) + phase < 0 ? width : 0)) % width;
    switch (source.pattern)
    {
    case kSubstancePatternGradient:
    {
        // The last column reaches the second colour exactly, hence width - 1. A texture one texel
        // wide would divide by zero and takes the first colour instead.
        const float u = width > 1 ? float(shifted) / float(width - 1) : 0.0f;
        const float a = source.colors[0][channel], b = source.colors[1][channel];
        return uint8_t(std::lround(a + (b - a) * u));
    }
    case kSubstancePatternChecker:
        // An odd sum of cell indices picks the second colour. With cell 4, x 5 and y 2 give 1 + 0
        // = 1, so colors[1]. The parser refuses a cell below 1, which keeps the division valid.
        return source.colors[((uint32_t(shifted) / source.cell + uint32_t(y) / source.cell) & 1u)][channel];
    case kSubstancePatternNoise:
        // Alpha is opaque. The other channels offset the seed by 0, 7919 and 15838, so they do not
        // repeat one another. Here the phase feeds the hash, so a change of time gives new noise
        // and not a scroll.
        return channel == 3 ? 255 : uint8_t(KitHash(uint32_t(x), uint32_t(y), seed + channel * 7919u, uint32_t(phase)));
    default:
        return source.colors[0][channel];
    }
}

// Counts the levels down to 1x1 by halving the longer side: 256x64 goes 256, 128, ... 1 and gives
// 9.
int32_t KitChainLevels(int32_t width, int32_t height)
{
    int32_t levels = 1;
    for (int32_t side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

// Renders one output into pixels (level 0, then each level box-filtered from
// the one above).
void KitRenderOutput(const SubstanceHandle& handle, const SubstanceKitLinkedOutput& output, uint8_t* pixels,
                     int32_t width, int32_t height, int32_t levels)
{
    for (int32_t c = 0; c < 4; ++c)
    {
        // Channels are independent: each may come from another source, even of another instance,
        // and then uses the seed and time of that instance.
        const SubstanceLinkerChannel& channel = output.shuffle.channels[c];
        size_t instance = 0;
        const SubstanceKitSource* source = nullptr;
        if (!handle.FindSource(channel.sourceIdentifier, instance, source))
            continue;
        const KitInputValue* seedInput = handle.FindInput(instance, "$randomseed");
        const KitInputValue* timeInput = handle.FindInput(instance, "$time");
        // A float seed is truncated to a whole number first. The cast to unsigned keeps the bits
        // of a negative seed, and a missing input counts as 0.
        const uint32_t seed = seedInput != nullptr ? uint32_t(IsSubstanceKitIntegerType(seedInput->input->type)
                                                                  ? seedInput->value.i[0]
                                                                  : int32_t(seedInput->value.f[0]))
                                                   : 0u;
        const float time = timeInput != nullptr && !IsSubstanceKitIntegerType(timeInput->input->type)
                               ? timeInput->value.f[0]
                               : 0.0f;
        // Whole seconds drop out, so the pattern repeats with period 1: time 2.25 at width 256
        // gives 0.25 * 256 = 64 texels. Infinity and NaN must not reach the integer cast below,
        // where the result would be undefined.
        const float phaseValue = std::isfinite(time) ? std::fmod(time, 1.0f) * float(width) : 0.0f;
        const int32_t phase = int32_t(phaseValue);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                uint8_t value = KitPatternValue(*source, channel.sourceChannel, x, y, width, phase, seed);
                if (output.shuffle.levelsUsed != 0)
                {
                    // Levels map 0..1 onto levelA..levelB. With levelA 1 and levelB 0 the channel
                    // is inverted: 51 becomes 0.2, then 0.8, then 204. The clamp is needed because
                    // the two levels may lie outside 0..1.
                    const float v = float(value) / 255.0f;
                    const float mapped = channel.levelA + (channel.levelB - channel.levelA) * v;
                    value = uint8_t(std::lround(std::clamp(mapped, 0.0f, 1.0f) * 255.0f));
                }
                pixels[(size_t(y) * width + x) * 4 + c] = value;
            }
    }
    // The levels lie one after another without padding, the largest first. The caller must have
    // sized the block by the same halving rule used here.
    const uint8_t* above = pixels;
    int32_t aboveWidth = width, aboveHeight = height;
    uint8_t* level = pixels + size_t(width) * height * 4;
    for (int32_t l = 1; l < levels; ++l)
    {
        const int32_t w = std::max(1, aboveWidth / 2), h = std::max(1, aboveHeight / 2);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t c = 0; c < 4; ++c)
                {
                    uint32_t sum = 0;
                    for (int32_t dy = 0; dy < 2; ++dy)
                        for (int32_t dx = 0; dx < 2; ++dx)
                        {
                            // Clamping handles a side that is already 1: its single row or column
                            // is read twice, so there are still four samples to divide by.
                            const int32_t sx = std::min(aboveWidth - 1, x * 2 + dx);
                            const int32_t sy = std::min(aboveHeight - 1, y * 2 + dy);
                            sum += above[(size_t(sy) * aboveWidth + sx) * 4 + c];
                        }
                    // Adding 2 rounds to nearest: a sum of 10 gives 3 and not 2.
                    level[(size_t(y) * w + x) * 4 + c] = uint8_t((sum + 2) / 4);
                }
        above = level;
        aboveWidth = w;
        aboveHeight = h;
        level += size_t(w) * h * 4;
    }
}
}

int32_t substanceContextInit(SubstanceContext** context, const SubstanceContextCallbacks& callbacks)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallContextInit))
        return failure;
    // Compute calls these two callbacks without testing them, so a context lacking either is
    // refused here.
    if (context == nullptr || callbacks.allocate == nullptr || callbacks.outputCompleted == nullptr)
        return kSubstanceErrorInvalidArgument;
    *context = TAVIX_NEW(SubstanceContext, kMemSubstance)();
    (*context)->callbacks = callbacks;
    return kSubstanceErrorNone;
}

int32_t substanceContextRelease(SubstanceContext* context)
{
    if (context == nullptr)
        return kSubstanceErrorInvalidArgument;
    TAVIX_DELETE(context, kMemSubstance);
    return kSubstanceErrorNone;
}

int32_t substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* bytes, size_t size,
                            void*)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallHandleInit))
        return failure;
    // The graph bytes must be 8-byte aligned. A null pointer passes this test but is refused by
    // the parser, so it comes back as kSubstanceErrorBadGraph.
    if (handle == nullptr || context == nullptr || (reinterpret_cast<uintptr_t>(bytes) & 7) != 0)
        return kSubstanceErrorInvalidArgument;
    SubstanceHandle* made = TAVIX_NEW(SubstanceHandle, kMemSubstance)();
    if (!ParseSubstanceKitLinkedGraph(bytes, size, made->graph))
    {
        TAVIX_DELETE(made, kMemSubstance);
        return kSubstanceErrorBadGraph;
    }
    made->context = context;
    // Walks instances, then inputs, in text order, which fixes the index of each input. The loop
    // takes references because the value records keep pointers into the graph, so the graph may
    // not be changed after this.
    for (size_t i = 0; i < made->graph.instances.size(); ++i)
        for (SubstanceKitInput& input : made->graph.instances[i].inputs)
        {
            KitInputValue value;
            value.instance = i;
            value.input = &input;
            for (int c = 0; c < 4; ++c)
            {
                // The text holds floats for each type, so integer inputs are converted once here;
                // 8.0 is stored as the integer 8.
                if (IsSubstanceKitIntegerType(input.type))
                    value.value.i[c] = int32_t(input.values[c]);
                else
                    value.value.f[c] = input.values[c];
            }
            made->inputs.push_back(value);
        }
    *handle = made;
    return kSubstanceErrorNone;
}

int32_t substanceHandleRelease(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    TAVIX_DELETE(handle, kMemSubstance);
    return kSubstanceErrorNone;
}

int32_t substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* desc)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallGetInputDesc))
        return failure;
    if (handle == nullptr || desc == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (index >= handle->inputs.size())
        return kSubstanceErrorIndexOutOfRange;
    const KitInputValue& value = handle->inputs[index];
    desc->identifier = value.input->identifier;
    desc->type = value.input->type;
    // Points at the live value, not a copy: a later substanceHandlePushSetInput shows through it,
    // and it is valid until the handle is released.
    desc->value = &value.value;
    return kSubstanceErrorNone;
}

int32_t substanceHandlePushSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type,
                                    const void* value, void*)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallPushSetInput))
        return failure;
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (index >= handle->inputs.size())
        return kSubstanceErrorIndexOutOfRange;
    KitInputValue& input = handle->inputs[index];
    // The caller must name the type the graph has. Nothing is converted, so another type would
    // have its bits read wrongly.
    if (input.input->type != type)
        return kSubstanceErrorInvalidArgument;
    // A null value is accepted as a hint or for an image input, and changes nothing. For other
    // inputs it is an error.
    if (value == nullptr)
        return (flags & kSubstanceInputFlagHint) != 0 || type == 5 ? kSubstanceErrorNone
                                                                   : kSubstanceErrorInvalidArgument;
    // Image inputs take a descriptor the stand-in does not read; constants
    // of the linked graph keep their values.
    if (type != 5 && !input.input->constant)
        std::memcpy(&input.value, value, sizeof(input.value));
    return kSubstanceErrorNone;
}

int32_t substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t, const uint32_t* identifiers, uint32_t count,
                                   void*)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallPushOutputs))
        return failure;
    if (handle == nullptr || (identifiers == nullptr && count != 0))
        return kSubstanceErrorInvalidArgument;
    // Matching is on base, the pushed output an entry was made from, and not on the entry's own
    // identifier. One identifier can therefore queue several outputs. An unknown one ends the
    // call, but those queued before it stay queued.
    for (uint32_t i = 0; i < count; ++i)
    {
        bool found = false;
        for (size_t o = 0; o < handle->graph.outputs.size(); ++o)
            if (handle->graph.outputs[o].base == identifiers[i])
            {
                found = true;
                // Queuing an output twice would render it and call back twice in one compute.
                if (std::find(handle->queued.begin(), handle->queued.end(), o) == handle->queued.end())
                    handle->queued.push_back(o);
            }
        if (!found)
            return kSubstanceErrorUnknownIdentifier;
    }
    return kSubstanceErrorNone;
}

int32_t substanceHandleCompute(SubstanceHandle* handle, uint32_t)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallCompute))
        return failure;
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    int32_t result = kSubstanceErrorNone;
    std::vector<size_t> queued;
    // Takes the queue over before any callback runs. A callback that pushes outputs then fills the
    // handle's empty queue for the next compute and does not disturb this loop.
    queued.swap(handle->queued);
    for (size_t index : queued)
    {
        const SubstanceKitLinkedOutput& output = handle->graph.outputs[index];
        // Only format code 0 is rendered. A failed output is skipped and the others still run, so
        // result holds the last failure and does not say which output it was.
        if (output.formatCode != 0)
        {
            result = kSubstanceErrorUnsupportedFormat;
            continue;
        }
        size_t instance = 0;
        const SubstanceKitSource* base = nullptr;
        if (!handle->FindSource(output.base, instance, base))
        {
            result = kSubstanceErrorBadGraph;
            continue;
        }
        // The size comes from the instance that owns the base output, even when other channels
        // come from elsewhere. The input holds exponents: 9 and 8 mean 512x256. Clamping to 0..12
        // keeps sides within 1..4096, which also fit the 16-bit texture fields.
        int32_t sizeLog2[2] = {kKitDefaultSizeLog2, kKitDefaultSizeLog2};
        if (const KitInputValue* size = handle->FindInput(instance, "$outputsize"))
            for (int c = 0; c < 2; ++c)
                sizeLog2[c] = std::clamp(IsSubstanceKitIntegerType(size->input->type) ? size->value.i[c]
                                                                                      : int32_t(size->value.f[c]),
                                         0, kKitMaximumSizeLog2);
        const int32_t width = 1 << sizeLog2[0], height = 1 << sizeLog2[1];
        const int32_t chain = KitChainLevels(width, height);
        // Setting 0 asks for the full chain; a larger request is cut to what the size allows, so
        // 32 at 256x256 gives 9.
        const int32_t levels = output.mipSetting == 0 ? chain : std::min(output.mipSetting, chain);
        // Adds up four bytes a texel over the levels. A 4x2 output with its full chain has 8 + 2 +
        // 1 = 11 texels, so 44 bytes.
        size_t bytes = 0;
        for (int32_t l = 0; l < levels; ++l)
            bytes += size_t(std::max(1, width >> l)) * size_t(std::max(1, height >> l)) * 4;
        const SubstanceContextCallbacks& callbacks = handle->context->callbacks;
        void* pixels = callbacks.allocate(callbacks.userData, bytes, 16);
        if (pixels == nullptr)
        {
            result = kSubstanceErrorOutOfMemory;
            continue;
        }
        // KitRenderOutput skips a channel whose source is not found, and such a channel must read
        // as 0 and not as leftover memory.
        std::memset(pixels, 0, bytes);
        KitRenderOutput(*handle, output, static_cast<uint8_t*>(pixels), width, height, levels);
        SubstanceKitTexture texture;
        texture.pixels = pixels;
        texture.width = uint16_t(width);
        texture.height = uint16_t(height);
        texture.formatBytes[0] = uint8_t(output.formatCode);
        texture.formatBytes[1] = 0;
        // A full chain is reported as 0, the same convention as the mip setting, and not as its
        // number of levels.
        texture.mipCount = uint8_t(output.mipSetting == 0 ? 0 : levels);
        // Hands the pixels to the callback under the linked output's own identifier, not the base
        // that was pushed. The block is not touched or freed here afterwards.
        callbacks.outputCompleted(callbacks.userData, handle, output.identifier, texture);
    }
    return result;
}

int32_t substanceHandleEndBatch(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    // Drops outputs that were pushed but not computed, so they do not leak into the next batch.
    // Input values stay.
    handle->queued.clear();
    return kSubstanceErrorNone;
}

int32_t substanceHandleSetHardwareResources(SubstanceHandle* handle, uint32_t, const void* record, void*, uint32_t)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallSetHardwareResources))
        return failure;
    if (handle == nullptr || record == nullptr)
        return kSubstanceErrorInvalidArgument;
    // Copies the full record size, so record must point at that many bytes and may be discarded
    // after the call.
    std::memcpy(handle->hardware, record, sizeof(handle->hardware));
    return kSubstanceErrorNone;
}

const uint8_t* substanceHandleGetHardwareResources(SubstanceHandle* handle)
{
    return handle != nullptr ? handle->hardware : nullptr;
}
