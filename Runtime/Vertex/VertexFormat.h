#pragma once
// The one vocabulary of every vertex buffer in the engine: eight fixed
// vertex channels (mask bit c for channel c), five component formats, a
// per-channel record {stream, offset, format, dimension} and up to four
// interleaved streams.
//
//   channel            default format x dimension   bytes
//   0 position         Float x 3                    12
//   1 normal           Float x 3                    12
//   2 colour           UNorm8 x 4                    4
//   3-6 texcoord 0-3   Float x 2                     8
//   7 tangent          Float x 4                    16
//
// Format tables are eight 16-bit entries, one per channel: low byte the
// format, high byte the dimension.
//
// Plain data and pure functions: any thread.

#include <cstdint>
#include <cstring>

enum ShaderChannel : int32_t
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTexCoord2 = 5,
    kShaderChannelTexCoord3 = 6,
    kShaderChannelTangent = 7,
    kShaderChannelCount = 8,
};

enum
{
    kMaxVertexStreams = 4,
    // The texture-coordinate channels, treated as one group by several rules.
    kTexCoordChannelsMask = 0x78,
    kAllChannelsMask = 0xFF,
};

enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,    // unsigned byte / 255
    kChannelFormatByte = 3,     // signed byte / 127
    kChannelFormatUInt32 = 4,   // integer, carried unconverted
    kChannelFormatCount = 5,
};

// Bytes per component; 0 for a number outside the enumeration.
inline uint32_t GetVertexFormatSize(uint32_t format)
{
    constexpr uint8_t kSizes[kChannelFormatCount] = {4, 2, 1, 1, 4};
    return format < kChannelFormatCount ? kSizes[format] : 0;
}

// One channel of a layout (stored as "ChannelInfo": "stream", "offset",
// "format", "dimension", each a "UInt8"). Dimension 0: the channel is absent.
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = kChannelFormatFloat;
    uint8_t dimension = 0;

    bool IsValid() const { return dimension != 0; }
    uint32_t GetSize() const { return GetVertexFormatSize(format) * dimension; }

    static const char* GetTypeString() { return "ChannelInfo"; }
    static constexpr size_t kMinimumStoredSize = 4;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};
static_assert(sizeof(ChannelInfo) == 4);

// One interleaved stream of a layout.
struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;    // of its first vertex in the data block
    uint8_t stride = 0;     // bytes per vertex (at most 255)
};

// The eight channel records of a layout as one 32-byte key: devices keep one
// vertex declaration per distinct key, and layouts are interned by it
// (VertexChannelLayout.h). Keys compare as bytes.
struct ChannelLayoutKey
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
    // The same key with the channels outside the mask removed.
    ChannelLayoutKey Restricted(uint32_t channelMask) const
    {
        ChannelLayoutKey result = *this;
        for (int32_t c = 0; c < kShaderChannelCount; ++c)
            if ((channelMask & (1u << c)) == 0)
                result.channels[c] = ChannelInfo();
        return result;
    }

    bool operator==(const ChannelLayoutKey& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
    bool operator<(const ChannelLayoutKey& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }
};
static_assert(sizeof(ChannelLayoutKey) == 32);

// A zeroed key holding the eight records.
inline ChannelLayoutKey MakeChannelLayoutKey(const ChannelInfo* channels)
{
    ChannelLayoutKey key{};
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
        key.channels[c] = channels[c];
    return key;
}

// {format, dimension} as one format-table entry, and back.
constexpr uint16_t MakeChannelFormat(uint32_t format, uint32_t dimension)
{
    return uint16_t((format & 0xFF) | ((dimension & 0xFF) << 8));
}
inline uint8_t ChannelFormatOf(uint16_t entry) { return uint8_t(entry & 0xFF); }
inline uint8_t ChannelDimensionOf(uint16_t entry) { return uint8_t(entry >> 8); }

// The default format of every channel (table above).
extern const uint16_t kDefaultChannelFormats[kShaderChannelCount];
// Stream masks: every channel in stream 0; position, normal and tangent in
// stream 0 with colour and texture coordinates in stream 1.
extern const uint32_t kSingleStreamMasks[kMaxVertexStreams];
extern const uint32_t kSplitStreamMasks[kMaxVertexStreams];

// The stride of one packed vertex of the mask's channels (index order, no
// padding), formats from the table; offsets (optional, 8 entries) receives
// each present channel's byte offset.
uint32_t CalculateVertexStride(uint32_t channelMask, const uint16_t* formats, uint32_t* offsets = nullptr);

// Writes {stream 0, running offset, format, dimension} for each channel of
// the mask in index order into channels (which the caller zero-fills) and
// returns the stride; 0 for an empty mask.
uint32_t BuildDefaultChannelInfos(uint32_t channelMask, const uint16_t* formats, ChannelInfo* channels);
