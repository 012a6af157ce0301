#pragma once
// VertexData: a block of vertices in up to four interleaved streams, laid
// out from a channel mask, per-stream channel masks and per-channel formats
// (VertexFormat.h). Meshes keep their vertices in one.
//
// Layout (ConfigureStreams): for each stream i, its channels are
// (add | (current & ~remove)) & streamMasks[i], packed in index order
// without padding; each used stream starts at a multiple of 16; the data
// size is the end of the last stream. Channels in no stream mask are
// dropped. Resize keeps the values of the channels present before and
// after; a layout that did not change keeps its block (reallocated).
//
// The block is allocated under kMemVertexData, 32-byte aligned, with 16
// zeroed bytes after the data.
//
// Stored form ("m_CurrentChannels", "m_VertexCount", "m_Channels",
// "m_DataSize" as a byte blob): the read accepts 0 channel records (old
// data: six-channel mask, one stream, default formats), 6 (the old tangent
// in record 5) or 8. Stored data is untrusted: a present channel with a
// format or dimension above 4 or a stream above 3, or a stored byte count
// below what the layout needs, leaves the vertex data empty (logged). A
// stream stored in the other byte order is read with the swapped kind and
// then given SwapEndianness.
//
// One thread at a time per object.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Vertex/VertexFormat.h"

// A channel's bytes in the data block: the first vertex's address and the
// distance between vertices.
struct VertexChannelIterator
{
    uint8_t* address = nullptr;
    uint32_t stride = 1;
};

// Zeroed block of size + 16 bytes under kMemVertexData, 32-byte aligned;
// null when it cannot be had.
uint8_t* AllocateVertexDataBuffer(uint64_t size);

class VertexData
{
public:
    VertexData() = default;
    // A copy holding only the channels of the mask, in the source's stream
    // assignment and formats.
    VertexData(const VertexData& source, uint32_t channelMask);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Recomputes the layout (not the bytes); returns the data size in 64
    // bits (the stored size is its low 32 bits).
    uint64_t ConfigureStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                              const uint32_t* streamMasks, const uint16_t* formats);
    // Changes count and layout keeping the existing vertex values; false
    // (data left empty, logged) when the block cannot be had or would pass
    // 4 GB.
    bool Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const uint32_t* streamMasks,
                const uint16_t* formats);
    // Describes a caller's tightly packed array of one channel without
    // copying; such a view is never freed here (FreeData forgets it).
    void InitSingleChannel(void* data, uint32_t vertexCount, int32_t channel, uint16_t format);
    // 0xFF bytes for the colour channel, 0 for the others, over the range.
    void SetChannelsToDefault(uint32_t firstVertex, uint32_t count, uint32_t channelMask);
    // Reverses Float words and Float16 halves in place.
    void SwapEndianness();
    void Swap(VertexData& other);
    // Frees the block (a single-channel view is only forgotten).
    void FreeData();

    const ChannelInfo* GetChannels() const { return m_Channels; }
    const ChannelInfo& GetChannel(int32_t channel) const { return m_Channels[channel]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    const StreamInfo& GetStream(int32_t stream) const { return m_Streams[stream]; }
    uint64_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool HasChannel(int32_t channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }

    // The eight {format, dimension} entries; the four stream masks.
    void GetChannelFormats(uint16_t* formats) const;
    void GetStreamMasks(uint32_t* masks) const;
    // {null, 1} for channel -1, no data or an absent channel.
    VertexChannelIterator GetChannelIterator(int32_t channel, uint32_t vertex = 0) const;

    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The read's checks and layout after the channel records: false when
    // the data must be left empty.
    bool ApplyStoredChannels(const ChannelInfo* stored, size_t count, uint64_t& computedSize);
    void MakeEmpty();
    // Whether the stored byte count fits the layout; else empties (logged).
    bool AcceptStoredSize(int64_t storedSize, uint64_t computedSize);
    template<class TransferFunction>
    void ReadStored(TransferFunction& transfer);

    ChannelInfo m_Channels[kShaderChannelCount] = {};
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    uint64_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    bool m_OwnsData = true;
};

// Copies or converts every channel of the mask for count vertices (see
// VertexData.cpp for the conversions). A pair of formats without a
// conversion logs "Unsupported conversion of vertex formats" once per
// channel and call and keeps the destination's bytes.
void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* srcStreams,
                        const ChannelInfo* srcChannels, const uint8_t* srcData, const StreamInfo* dstStreams,
                        const ChannelInfo* dstChannels, uint8_t* dstData);
inline void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source,
                               VertexData& destination)
{
    CopyVertexChannels(vertexCount, channelMask, source.GetStreams(), source.GetChannels(), source.GetData(),
                       destination.GetStreams(), destination.GetChannels(), destination.GetData());
}

// Found-flag of the last byte blob of a read kind: the versioned read says
// whether the stored tree had it, the stream reads always do.
template<class TransferFunction>
bool DidReadTypelessData(const TransferFunction& transfer)
{
    if constexpr (requires { transfer.DidFindTypelessData(); })
        return transfer.DidFindTypelessData();
    else
        return true;
}

template<class TransferFunction>
void VertexData::ReadStored(TransferFunction& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
    transfer.Transfer(m_VertexCount, "m_VertexCount");
    std::vector<ChannelInfo> stored;
    transfer.Transfer(stored, "m_Channels");

    const int64_t oldSize = m_Data != nullptr ? int64_t(m_DataSize) : -1;
    uint64_t computedSize = 0;
    const bool valid = ApplyStoredChannels(stored.data(), stored.size(), computedSize);

    int32_t storedSize = 0;
    transfer.TransferTypelessDataSize(storedSize, "m_DataSize");
    const bool found = DidReadTypelessData(transfer);
    if (!found)
    {
        // The block and size stay, when they still hold the layout.
        if (!valid || !AcceptStoredSize(oldSize, computedSize))
            MakeEmpty();
        else
            m_DataSize = uint32_t(oldSize);
        return;
    }
    FreeData();
    if (!valid || !AcceptStoredSize(storedSize, computedSize))
    {
        MakeEmpty();
        transfer.TransferTypelessDataBytes(storedSize, nullptr);
        return;
    }
    m_DataSize = uint32_t(storedSize);
    m_Data = AllocateVertexDataBuffer(m_DataSize);
    transfer.TransferTypelessDataBytes(storedSize, m_Data);
    if (m_Data == nullptr)
        MakeEmpty();
}

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsReading)
        ReadStored(transfer);
    else
    {
        transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
        transfer.Transfer(m_VertexCount, "m_VertexCount");
        std::vector<ChannelInfo> channels(m_Channels, m_Channels + kShaderChannelCount);
        transfer.Transfer(channels, "m_Channels");
        int32_t size = m_Data != nullptr ? int32_t(m_DataSize) : 0;
        transfer.TransferTypelessDataSize(size, "m_DataSize");
        transfer.TransferTypelessDataBytes(size, m_Data);
    }
}
