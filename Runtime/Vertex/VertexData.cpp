/*
 * Turns a channel mask, per-stream masks and per-channel formats into a stream layout, and keeps
 * one block of vertex bytes in step with it. ConfigureStreams computes layout alone and never
 * touches the bytes, so Resize saves the old layout first, then reuses the block, reallocates it,
 * or moves the values with CopyVertexChannels. That function copies channels of equal format and
 * sends the others through the component converters at the top. The layout fields, m_Data and
 * m_OwnsData must change together: a view over a caller's array shares all the code except freeing
 * and reallocation. ApplyStoredChannels and AcceptStoredSize check what a read delivered before a
 * block is allocated for it.
 */
#include "Runtime/Vertex/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
constexpr int32_t kVertexDataAlignment = 32;
// Has to be added wherever the block is allocated or reallocated, because Resize clears this many
// bytes past the data size.
constexpr uint64_t kVertexDataPadding = 16;

// IEEE half to single, exact (signed zero, subnormals, infinities, NaN).
float HalfToFloatExact(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    // Half and single differ in exponent bias by 112 (127 - 15) and in mantissa width by 13 bits.
    // For example 0x3C00 has exponent 15, which becomes 127 with a zero mantissa: 1.0.
    if (exponent == 0x1F)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // Subnormal: normalise.
        int32_t e = 113;
        // Shifts until the implicit leading one reaches bit 10, lowering the exponent once per
        // shift. The half 0x0001 takes ten shifts, so e ends at 103 and the value is 2^(103-127) =
        // 2^-24. The loop ends because a zero mantissa was handled above.
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --e;
        }
        bits = sign | (uint32_t(e) << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

uint8_t FloatToUNorm8(float x)
{
    if (!(x > 0.0f)) // below 0, and NaN
        return 0;
    if (x > 1.0f)
        return 255;
    // Adding 0.5 makes the truncating cast round to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0
    // gives 255.5, stored as 255.
    return uint8_t(x * 255.0f + 0.5f);
}

int8_t FloatToSNorm8(float x)
{
    // Must come before the clamp, which passes NaN through, and converting NaN to an integer is
    // undefined.
    if (std::isnan(x))
        return 0;
    x = std::clamp(x, -1.0f, 1.0f);
    // floor is needed for negative values, since a plain cast truncates toward zero: -1.0 gives
    // -126.5, which floor takes to -127 and a cast would take to -126. The result stays within
    // -127..127.
    return int8_t(std::floor(x * 127.0f + 0.5f));
}

float ReadFloat(const uint8_t* p)
{
    // Channels are packed without padding, so p may not be aligned for a float; memcpy avoids a
    // misaligned access.
    float value;
    std::memcpy(&value, p, 4);
    return value;
}

void WriteFloat(uint8_t* p, float value) { std::memcpy(p, &value, 4); }

// Converts count components of a channel and fills the destination's
// remaining ones: component 3 with the w default, the others with 0.
// False for a pair without a conversion.
bool ConvertComponents(const uint8_t* src, uint32_t srcFormat, uint32_t srcDimension, uint8_t* dst,
                       uint32_t dstFormat, uint32_t dstDimension, bool position)
{
    // Source components beyond the destination's dimension are dropped: a four-component colour
    // converted to three floats loses its last one.
    const uint32_t count = std::min(srcDimension, dstDimension);
    if (dstFormat == kChannelFormatFloat)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            float value;
            if (srcFormat == kChannelFormatFloat16)
            {
                uint16_t half;
                std::memcpy(&half, src + i * 2, 2);
                value = HalfToFloatExact(half);
            }
            else if (srcFormat == kChannelFormatColor)
                value = float(src[i]) / 255.0f;
            else if (srcFormat == kChannelFormatByte)
                value = float(int8_t(src[i])) * (1.0f / 127.0f);
            else
                return false;
            WriteFloat(dst + i * 4, value);
        }
        for (uint32_t i = count; i < dstDimension; ++i)
            WriteFloat(dst + i * 4, i == 3 && position ? 1.0f : 0.0f);
        return true;
    }
    if (srcFormat != kChannelFormatFloat)
        return false;
    if (dstFormat == kChannelFormatColor)
    {
        for (uint32_t i = 0; i < count; ++i)
            dst[i] = FloatToUNorm8(ReadFloat(src + i * 4));
        // 255 here, and 127 in the Byte branch below, are what the converters produce for 1.0, so
        // the default w means the same in each format.
        for (uint32_t i = count; i < dstDimension; ++i)
            dst[i] = i == 3 && position ? 255 : 0;
        return true;
    }
    if (dstFormat == kChannelFormatByte)
    {
        for (uint32_t i = 0; i < count; ++i)
            dst[i] = uint8_t(FloatToSNorm8(ReadFloat(src + i * 4)));
        for (uint32_t i = count; i < dstDimension; ++i)
            dst[i] = i == 3 && position ? 127 : 0;
        return true;
    }
    return false;
}

// CopyVertexChannels asks this once per channel and then ignores the result of ConvertComponents,
// so both must accept the same pairs. A pair listed only here would leave the destination
// unwritten with nothing logged. Equal formats are absent because they are copied as bytes.
bool HasConversion(uint32_t srcFormat, uint32_t dstFormat)
{
    if (dstFormat == kChannelFormatFloat)
        return srcFormat == kChannelFormatFloat16 || srcFormat == kChannelFormatColor ||
               srcFormat == kChannelFormatByte;
    return srcFormat == kChannelFormatFloat && (dstFormat == kChannelFormatColor || dstFormat == kChannelFormatByte);
}

void ReverseBytes(uint8_t* p, uint32_t size)
{
    std::reverse(p, p + size);
}
} // namespace

uint8_t* AllocateVertexDataBuffer(uint64_t size)
{
    // The option makes a failed allocation return null, so callers have to test the result.
    void* block = AllocateMemory(size + kVertexDataPadding, kVertexDataAlignment, kMemVertexData,
                                 kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    // Clears the data as well as the padding. Resize relies on this: new channels, vertices past
    // the old count and the gaps between streams read as zero without further work.
    if (block != nullptr)
        std::memset(block, 0, size + kVertexDataPadding);
    return static_cast<uint8_t*>(block);
}

VertexData::VertexData(const VertexData& source, uint32_t channelMask)
{
    uint16_t formats[kShaderChannelCount];
    uint32_t streamMasks[kMaxVertexStreams];
    source.GetChannelFormats(formats);
    source.GetStreamMasks(streamMasks);
    ConfigureStreams(source.m_VertexCount, channelMask, 0, streamMasks, formats);
    // A source with a layout but no bytes yields a copy with the same kind of layout and a null
    // m_Data.
    if (m_DataSize == 0 || source.m_Data == nullptr)
        return;
    m_Data = AllocateVertexDataBuffer(m_DataSize);
    if (m_Data == nullptr)
    {
        MakeEmpty();
        return;
    }
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyVertexChannels(m_VertexCount, m_CurrentChannels, source, *this);
}

VertexData::~VertexData() { FreeData(); }

// Leaves the layout, vertex count and m_DataSize as they are; MakeEmpty is the one that resets
// those too. m_OwnsData returns to true so that a view's flag does not carry over to the next
// block.
void VertexData::FreeData()
{
    if (m_OwnsData && m_Data != nullptr)
        FreeMemory(m_Data, kMemVertexData);
    m_Data = nullptr;
    m_OwnsData = true;
}

void VertexData::MakeEmpty()
{
    FreeData();
    for (ChannelInfo& channel : m_Channels)
        channel = ChannelInfo();
    for (StreamInfo& stream : m_Streams)
        stream = StreamInfo();
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    m_DataSize = 0;
}

// The stream masks should not share a channel: it would count in the stride of each stream naming
// it, while its record keeps only the last one. Callers that go on to allocate must look at the
// returned size, as m_DataSize cannot show an overflow.
uint64_t VertexData::ConfigureStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                                      const uint32_t* streamMasks, const uint16_t* formats)
{
    // 1.
    const uint32_t oldChannels = m_CurrentChannels;
    // Rebuilt below from the channels a stream really takes, so a requested channel that no stream
    // mask names disappears from the mask.
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint64_t end = 0;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        // 2.
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        const uint32_t mask = (addChannels | (oldChannels & ~removeChannels)) & streamMasks[s];
        if (mask == 0)
            continue;
        // 3.
        stream.channelMask = mask;
        m_CurrentChannels |= mask;
        uint32_t stride = 0;
        for (int32_t c = 0; c < kShaderChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            ChannelInfo& channel = m_Channels[c];
            // Only added channels take their format from the formats array. Kept ones retain
            // format and dimension and just get a new stream and offset.
            if ((addChannels & (1u << c)) != 0)
            {
                channel.format = ChannelFormatOf(formats[c]);
                channel.dimension = ChannelDimensionOf(formats[c]);
            }
            channel.stream = uint8_t(s);
            channel.offset = uint8_t(stride);
            stride += channel.GetSize();
        }
        // 4.
        end = (end + 15) & ~uint64_t(15);
        // With 3 vertices and strides 12 and 8, stream 0 covers bytes 0 to 36, stream 1 starts at
        // 48 and the size is 72. The end of the last stream is not rounded up.
        stream.offset = uint32_t(end);
        stream.stride = uint8_t(stride);
        m_VertexSize += stride;
        // Widened before multiplying, so a product above 32 bits reaches the caller intact.
        end += uint64_t(vertexCount) * stride;
    }
    // 5.
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels[c] = ChannelInfo();
    m_DataSize = uint32_t(end);
    return end;
}

// Naming a channel that already exists in addChannels with another format converts its values,
// since it is in both the old and the new mask. If the formats have no conversion, the channel
// reads as zero in the new block.
bool VertexData::Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                        const uint32_t* streamMasks, const uint16_t* formats)
{
    // 1.
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    // ConfigureStreams overwrites these arrays in place, and the old layout is needed afterwards
    // both for the comparison and to find the old values.
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldSize = m_DataSize;
    uint8_t* oldData = m_Data;
    const bool ownsOld = m_OwnsData;
    const uint64_t size = ConfigureStreams(vertexCount, addChannels, removeChannels, streamMasks, formats);

    // 2.
    if (vertexCount == 0 || size == 0)
    {
        FreeData();
        return true;
    }
    // Checked before any allocation, because m_DataSize and the stream offsets hold only 32 bits
    // and would already have wrapped.
    if (size > 0xFFFFFFFFull)
    {
        ErrorString(FormatString("Vertex data of %u vertices would take %llu bytes, more than 4 GB; it is left empty",
                                 vertexCount, (unsigned long long)size));
        MakeEmpty();
        return false;
    }

    // 3. The same layout keeps its block.
    const bool sameLayout = std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
                            std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0;
    // Stream offsets are part of the comparison. With one stream a new vertex count leaves the
    // layout equal, but with several it usually moves the later streams, and the values must then
    // be copied one channel at a time. A view is excluded because its memory belongs to the caller
    // and must not be reallocated or written past its end.
    if (oldData != nullptr && ownsOld && sameLayout)
    {
        // Of the same size it is the block itself (a reallocation may copy).
        if (size == oldSize)
        {
            std::memset(m_Data + size, 0, kVertexDataPadding);
            return true;
        }
        m_Data = static_cast<uint8_t*>(ReallocateMemory(oldData, size + kVertexDataPadding, kVertexDataAlignment,
                                                        kMemVertexData, kAllocateOptionReturnNullIfOutOfMemory));
        if (m_Data == nullptr)
        {
            MakeEmpty();
            return false;
        }
        if (oldSize < size + kVertexDataPadding)
            std::memset(m_Data + oldSize, 0, size_t(size + kVertexDataPadding - oldSize));
        return true;
    }

    // 4.
    m_Data = AllocateVertexDataBuffer(size);
    m_OwnsData = true;
    if (oldData != nullptr)
    {
        // The smaller count keeps the copy inside both blocks, and the mask limits it to channels
        // that have a place in both layouts.
        if (m_Data != nullptr)
            CopyVertexChannels(std::min(oldCount, vertexCount), oldMask & m_CurrentChannels, oldStreams, oldChannels,
                               oldData, m_Streams, m_Channels, m_Data);
        // Done even when the new allocation failed, since m_Data no longer refers to the old block
        // and MakeEmpty could not free it.
        if (ownsOld)
            FreeMemory(oldData, kMemVertexData);
    }
    if (m_Data == nullptr)
    {
        MakeEmpty();
        return false;
    }
    return true;
}

// The caller must keep the array alive while the view is in use. A channel index out of range
// leaves the object empty.
void VertexData::InitSingleChannel(void* data, uint32_t vertexCount, int32_t channel, uint16_t format)
{
    MakeEmpty();
    if (channel < 0 || channel >= kShaderChannelCount)
        return;
    ChannelInfo& info = m_Channels[channel];
    info.format = ChannelFormatOf(format);
    info.dimension = ChannelDimensionOf(format);
    const uint32_t stride = info.GetSize();
    m_Data = static_cast<uint8_t*>(data);
    m_OwnsData = false;
    m_VertexCount = vertexCount;
    m_CurrentChannels = 1u << channel;
    m_Streams[0].channelMask = m_CurrentChannels;
    m_Streams[0].stride = uint8_t(stride);
    m_VertexSize = stride;
    m_DataSize = vertexCount * stride;
}

void VertexData::SetChannelsToDefault(uint32_t firstVertex, uint32_t count, uint32_t channelMask)
{
    if (m_Data == nullptr)
        return;
    // Absent channels have no bytes to fill. The vertex range itself is not checked against
    // m_VertexCount, so it has to lie within it.
    channelMask &= m_CurrentChannels;
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const VertexChannelIterator it = GetChannelIterator(c, firstVertex);
        const uint32_t size = m_Channels[c].GetSize();
        const int value = c == kShaderChannelColor ? 0xFF : 0;
        for (uint32_t v = 0; v < count; ++v)
            std::memset(it.address + size_t(v) * it.stride, value, size);
    }
}

// Applies to the bytes only and needs the layout in place already, in native order. A second call
// restores the first state.
void VertexData::SwapEndianness()
{
    if (m_Data == nullptr)
        return;
    for (const StreamInfo& stream : m_Streams)
    {
        if (stream.stride == 0 || m_VertexCount == 0)
            continue;
        uint8_t* vertex = m_Data + stream.offset;
        for (uint32_t v = 0; v < m_VertexCount; ++v, vertex += stream.stride)
        {
            // Counted up in channel index order, the order in which ConfigureStreams packs a
            // stream; the two must stay in agreement.
            uint32_t offset = 0;
            for (int32_t c = 0; c < kShaderChannelCount; ++c)
            {
                if ((stream.channelMask & (1u << c)) == 0)
                    continue;
                const ChannelInfo& channel = m_Channels[c];
                // Color and Byte components are single bytes with no order to reverse. They get
                // size 0, but their channel still advances the offset.
                const uint32_t componentSize =
                    channel.format == kChannelFormatFloat ? 4 : channel.format == kChannelFormatFloat16 ? 2 : 0;
                for (uint32_t i = 0; componentSize != 0 && i < channel.dimension; ++i)
                    ReverseBytes(vertex + offset + i * componentSize, componentSize);
                offset += channel.GetSize();
            }
        }
    }
}

void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    // Must travel with m_Data, or a view's memory would be freed and an owned block leaked.
    std::swap(m_OwnsData, other.m_OwnsData);
}

void VertexData::GetChannelFormats(uint16_t* formats) const
{
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
        formats[c] = MakeChannelFormat(m_Channels[c].format, m_Channels[c].dimension);
}

void VertexData::GetStreamMasks(uint32_t* masks) const
{
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        masks[s] = m_Streams[s].channelMask;
}

// The vertex index is not checked against the count. With stream offset 48, channel offset 12 and
// stride 20, vertex 2 is at byte 48 + 12 + 40 = 100.
VertexChannelIterator VertexData::GetChannelIterator(int32_t channel, uint32_t vertex) const
{
    VertexChannelIterator it;
    if (channel < 0 || channel >= kShaderChannelCount || m_Data == nullptr || m_Channels[channel].dimension == 0)
        return it;
    const ChannelInfo& info = m_Channels[channel];
    const StreamInfo& stream = m_Streams[info.stream];
    it.stride = stream.stride;
    it.address = m_Data + stream.offset + info.offset + size_t(vertex) * stream.stride;
    return it;
}

// Expects m_CurrentChannels and m_VertexCount to have been read already. On false the members are
// partly overwritten, and ReadStored then calls MakeEmpty.
bool VertexData::ApplyStoredChannels(const ChannelInfo* stored, size_t count, uint64_t& computedSize)
{
    // 2. The stored channel records.
    if (count == 0)
    {
        const uint32_t old = m_CurrentChannels;
        // Moves the old mask's bit 5 to bit 7 and keeps bits 0 to 4, so 0x3F becomes 0x9F. Bits
        // that land above bit 7 are cut off.
        m_CurrentChannels = (((old >> 5) << 7) & 0xFF) | (old & 0x1F);
        for (ChannelInfo& channel : m_Channels)
        channel = ChannelInfo();
    }
    else if (count == 6)
    {
        std::memcpy(m_Channels, stored, 5 * sizeof(ChannelInfo));
        // The six-record form has nothing for these two channels, so they are cleared of whatever
        // the object held before.
        m_Channels[5] = m_Channels[6] = ChannelInfo();
        m_Channels[kShaderChannelTangent] = stored[5];
        if (m_Channels[kShaderChannelColor].format == kChannelFormatColor)
            m_Channels[kShaderChannelColor].dimension = 4;
    }
    else if (count == kShaderChannelCount)
        std::memcpy(m_Channels, stored, sizeof(m_Channels));
    else
    {
        ErrorString("Unknown shader channel count");
        m_CurrentChannels = 0;
    }

    // Untrusted records: the layout must be one this engine can address.
    for (const ChannelInfo& channel : m_Channels)
    {
        // The stream number indexes streamMasks below, so it must be checked first. Records of
        // dimension 0 are skipped there and need no check, and stored offsets do not matter
        // because ConfigureStreams computes them anew.
        if (channel.dimension != 0 &&
            (channel.format >= kChannelFormatCount || channel.dimension > 4 || channel.stream >= kMaxVertexStreams))
        {
            ErrorString(FormatString("Vertex data has a channel of format %u, dimension %u in stream %u; it is left "
                                     "empty",
                                     channel.format, channel.dimension, channel.stream));
            return false;
        }
    }

    // 3. Streams from the present channels.
    uint32_t streamMasks[kMaxVertexStreams] = {0, 0, 0, 0};
    uint32_t present = 0;
    uint16_t formats[kShaderChannelCount];
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        formats[c] = MakeChannelFormat(m_Channels[c].format, m_Channels[c].dimension);
        if (m_Channels[c].dimension == 0)
            continue;
        streamMasks[m_Channels[c].stream] |= 1u << c;
        present |= 1u << c;
    }
    // The records decide which channels exist, not the stored mask: removing ~present drops mask
    // bits that have no record.
    if (present != 0)
        computedSize = ConfigureStreams(m_VertexCount, present, ~present, streamMasks, formats);
    else
    {
        // No record describes a channel, so the mask alone decides. Passing it as the added
        // channels makes ConfigureStreams take the default formats.
        const uint32_t channels = m_CurrentChannels;
        computedSize = ConfigureStreams(m_VertexCount, channels, ~channels, kSingleStreamMasks, kDefaultChannelFormats);
    }
    return true;
}

bool VertexData::AcceptStoredSize(int64_t storedSize, uint64_t computedSize)
{
    // The sign is tested first because a negative count cast to unsigned would look huge and pass.
    // More bytes than the layout needs are accepted. This only judges and logs; ReadStored does
    // the emptying.
    if (storedSize < 0 ? computedSize == 0 : uint64_t(storedSize) >= computedSize)
        return true;
    ErrorString(FormatString("Vertex data holds %lld bytes, fewer than the %llu its layout of %u vertices needs; it "
                             "is left empty",
                             (long long)std::max<int64_t>(storedSize, 0), (unsigned long long)computedSize,
                             m_VertexCount));
    return false;
}

void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* srcStreams,
                        const ChannelInfo* srcChannels, const uint8_t* srcData, const StreamInfo* dstStreams,
                        const ChannelInfo* dstChannels, uint8_t* dstData)
{
    if (srcData == nullptr || dstData == nullptr)
        return;
    // Stops once the channel's bit exceeds the mask, as no higher bit can be set; a zero mask ends
    // it at once.
    for (int32_t c = 0; c < kShaderChannelCount && (1u << c) <= channelMask; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& srcChannel = srcChannels[c];
        const ChannelInfo& dstChannel = dstChannels[c];
        const StreamInfo& srcStream = srcStreams[srcChannel.stream];
        const StreamInfo& dstStream = dstStreams[dstChannel.stream];
        const uint8_t* src = srcData + srcStream.offset + srcChannel.offset;
        uint8_t* dst = dstData + dstStream.offset + dstChannel.offset;
        const uint32_t srcStride = srcStream.stride;
        const uint32_t dstStride = dstStream.stride;

        if (srcChannel.format == dstChannel.format)
        {
            const uint32_t srcBytes = srcChannel.GetSize();
            const uint32_t dstBytes = dstChannel.GetSize();
            // Equal formats can still differ in dimension: three floats into two copy 8 bytes, and
            // two into three copy 8 and clear 4. Source and destination blocks must not overlap.
            const uint32_t copy = std::min(srcBytes, dstBytes);
            for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
            {
                std::memcpy(dst, src, copy);
                if (dstBytes > copy)
                    std::memset(dst + copy, 0, dstBytes - copy);
            }
            continue;
        }
        // Tested before the vertex loop, so the error is logged once and not for each vertex, and
        // the remaining channels are still copied.
        if (!HasConversion(srcChannel.format, dstChannel.format))
        {
            ErrorString("Unsupported conversion of vertex formats");
            continue;
        }
        // Only positions get 1 as a missing fourth component; other converted channels get 0.
        const bool position = c == kShaderChannelVertex;
        for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
            ConvertComponents(src, srcChannel.format, srcChannel.dimension, dst, dstChannel.format,
                              dstChannel.dimension, position);
    }
}
