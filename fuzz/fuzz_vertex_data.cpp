// Stored vertex data read from untrusted bytes through the three reads, then
// copied with conversion into other layouts and byte-swapped: whatever the
// channel records, counts and sizes hold, nothing is read or written outside
// the blocks.
// Input: one mode byte (bits 0-1: binary, swapped, versioned, versioned
// swapped; bits 2-7 pick the conversion target's formats), then the stream
// of one VertexData.

#include <cstdint>
#include <vector>

#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Vertex/VertexData.h"

namespace
{
template<class Kind>
void Read(MemoryCacherReadBlocks& source, size_t size, VertexData& data)
{
    Kind transfer(0, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, size);
    TransferRoot(transfer, data, "VertexData");
    transfer.GetCachedReader().End();
}

void ReadVersioned(MemoryCacherReadBlocks& source, size_t size, bool swap, VertexData& data)
{
    static TypeTree* tree = []
    {
        TypeTree* generated = new TypeTree();
        VertexData sample;
        GenerateTypeTree(sample, "VertexData", *generated, 0);
        return generated;
    }();
    VersionedRead transfer;
    transfer.InitRead(tree->Root(), 0, size, swap ? uint32_t(kSwapEndianess) : 0u, kMemSerialization).InitRead(source, 0, size);
    TransferRoot(transfer, data, "VertexData");
    transfer.GetCachedReader().End();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const size_t streamSize = size - 1;
    const size_t kBlockSize = 256;
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < streamSize; at += kBlockSize)
        blocks.push_back(const_cast<uint8_t*>(data + 1) + at);
    MemoryCacherReadBlocks source(blocks.data(), streamSize, kBlockSize);

    VertexData read;
    switch (mode & 3)
    {
        case 0: Read<BinaryRead>(source, streamSize, read); break;
        case 1: Read<BinaryReadSwapped>(source, streamSize, read); break;
        default: ReadVersioned(source, streamSize, (mode & 3) == 3, read); break;
    }

    // Convert every channel into a layout of other formats and streams.
    uint16_t formats[kShaderChannelCount];
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        const uint32_t format = ((mode >> 2) + uint32_t(c)) % kChannelFormatCount;
        formats[c] = MakeChannelFormat(format, 1 + ((mode >> 5) + uint32_t(c)) % 4);
    }
    VertexData converted;
    if (read.GetVertexCount() <= 0x10000 &&
        converted.Resize(read.GetVertexCount(), read.GetChannelMask(), 0, (mode & 4) ? kSplitStreamMasks
                                                                                    : kSingleStreamMasks,
                         formats))
        CopyVertexChannels(read.GetVertexCount(), read.GetChannelMask(), read, converted);
    converted.SwapEndianness();
    VertexData subset(read, read.GetChannelMask() & 0x0F);
    read.SwapEndianness();
    return 0;
}
