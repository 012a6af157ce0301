/*
 * Turns raw data blocks into typed views, and refuses blocks whose type, version, length,
 * alignment or indices do not fit the layout. Each view function goes from block identity to
 * counts to exact lengths, and only then reads arrays, since each step relies on the one before.
 * The post-read routines and GetTextureSize are built on these views or on the header tag. Views
 * point into the blocks and own nothing, so they last only as long as the block data.
 */
#include "Runtime/GI/Kit/GIKitData.h"

#include <cstring>

namespace Enlighten
{
namespace
{
bool BlockIs(const DataBlock& block, uint16_t type)
{
    // A null start is accepted only for an empty block, so a caller that has also required a
    // length above zero may read from it.
    return block.m_Type == type && block.m_Version == kBlockLayoutVersion &&
           (block.m_Length == 0 || block.m_DataStart != nullptr);
}

uint32_t ReadU32(const DataBlock& block, uint32_t index)
{
    uint32_t value;
    // Copied bytewise, so the count blocks need no alignment. The caller must have checked that
    // the block is long enough for index.
    std::memcpy(&value, static_cast<const uint8_t*>(block.m_DataStart) + size_t(index) * 4, 4);
    return value;
}

bool HasLength(const DataBlock& block, uint64_t length)
{
    // Compared in 64 bits so that a huge count cannot wrap to a small length: 0x10000000 points x
    // 16 is 2^32, which 32 bits would cut to 0 and match an empty block.
    return uint64_t(block.m_Length) == length;
}

bool IsAligned(const void* ptr, size_t alignment)
{
    // The mask works only for a power of two: for 16 it is 15, and any low bit left over means
    // misaligned.
    return (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0;
}

bool ValidEdge(int32_t edge)
{
    return edge > 0 && edge <= kMaxTextureEdge;
}
} // namespace

bool GetInputWorkspaceView(const InputWorkspace* workspace, InputWorkspaceView& view)
{
    // Cleared first and filled only after the last check, so a failed call leaves an empty view.
    view = InputWorkspaceView();
    if (workspace == nullptr)
        return false;
    const DataBlock* blocks = workspace->m_Blocks;
    if (!BlockIs(blocks[0], kBlockInputCounts) || !HasLength(blocks[0], 8) || !BlockIs(blocks[1], kBlockInputPositions) ||
        !BlockIs(blocks[2], kBlockInputNormals) || !BlockIs(blocks[3], kBlockInputAlbedoUVs) ||
        !BlockIs(blocks[4], kBlockInputMaterials))
        return false;
    const uint64_t n = ReadU32(blocks[0], 0);
    if (!HasLength(blocks[1], n * 16) || !HasLength(blocks[2], n * 16) || !HasLength(blocks[3], n * 8) ||
        !HasLength(blocks[4], n * 16))
        return false;
    // Geo::v128 is declared with 16-byte alignment; the other arrays are held to the same rule.
    // Empty blocks are exempt.
    for (int i = 1; i < 5; ++i)
        if (n != 0 && !IsAligned(blocks[i].m_DataStart, 16))
            return false;
    view.pointCount = uint32_t(n);
    view.positions = static_cast<const Geo::v128*>(blocks[1].m_DataStart);
    view.normals = static_cast<const Geo::v128*>(blocks[2].m_DataStart);
    view.albedoUVs = static_cast<const float*>(blocks[3].m_DataStart);
    view.instanceHashes = static_cast<const GeoGuid*>(blocks[4].m_DataStart);
    return true;
}

bool GetRadSystemCoreView(const RadSystemCore* core, RadSystemCoreView& view, bool checkTexels)
{
    view = RadSystemCoreView();
    if (core == nullptr || core->m_Header.m_Tag != kRadSystemCoreTag)
        return false;
    const DataBlock& sizes = core->m_Blocks[0];
    const DataBlock& texels = core->m_Blocks[2];
    if (!BlockIs(sizes, kBlockCoreSizes) || !HasLength(sizes, 20) || !BlockIs(texels, kBlockCoreTexelPoints))
        return false;
    // Read into a local, so view stays empty if a later check fails.
    RadSystemCoreView read;
    read.outputWidth = int32_t(ReadU32(sizes, 0));
    read.outputHeight = int32_t(ReadU32(sizes, 1));
    read.albedoWidth = int32_t(ReadU32(sizes, 2));
    read.albedoHeight = int32_t(ReadU32(sizes, 3));
    read.flags = ReadU32(sizes, 4);
    // Edges of 1 to 4096 keep the product below at 16777216 texels or fewer. A stored 0xFFFFFFFF
    // arrives here as -1 and is refused.
    if (!ValidEdge(read.outputWidth) || !ValidEdge(read.outputHeight) || !ValidEdge(read.albedoWidth) ||
        !ValidEdge(read.albedoHeight))
        return false;
    const uint64_t texelCount = uint64_t(read.outputWidth) * uint64_t(read.outputHeight);
    if (!HasLength(texels, texelCount * 4) || !IsAligned(texels.m_DataStart, 4))
        return false;
    read.texelPoints = static_cast<const int32_t*>(texels.m_DataStart);
    // -1 marks a texel without a point. The upper bound needs the input's point count, so
    // BaseSystem::Initialise tests it.
    for (uint64_t i = 0; checkTexels && i < texelCount; ++i)
        if (read.texelPoints[i] < -1)
            return false;
    view = read;
    return true;
}

bool GetMaterialDataView(const ClusterAlbedoWorkspaceMaterialData* materialData, MaterialDataView& view)
{
    view = MaterialDataView();
    if (materialData == nullptr)
        return false;
    const DataBlock& list = materialData->m_Blocks[0];
    const DataBlock& points = materialData->m_Blocks[1];
    // The list must hold its 8-byte count header before the count can be read.
    if (!BlockIs(list, kBlockMaterialList) || list.m_Length < 8 || !BlockIs(points, kBlockMaterialPoints) ||
        points.m_Length % 4 != 0)
        return false;
    const uint64_t m = ReadU32(list, 0);
    // Two materials need 8 + 2 x 48 = 104 bytes. The records start 8 bytes in, so an 8-aligned
    // block keeps their 64-bit GUID words aligned.
    if (!HasLength(list, 8 + m * sizeof(MaterialGuids)) || !IsAligned(list.m_DataStart, 8) ||
        (points.m_Length != 0 && !IsAligned(points.m_DataStart, 4)))
        return false;
    MaterialDataView read;
    read.materialCount = uint32_t(m);
    read.materials = reinterpret_cast<const MaterialGuids*>(static_cast<const uint8_t*>(list.m_DataStart) + 8);
    read.pointCount = points.m_Length / 4;
    read.pointMaterials = static_cast<const uint32_t*>(points.m_DataStart);
    // Makes each index usable on materials without a further test. With no materials, a single
    // point is enough to fail.
    for (uint32_t i = 0; i < read.pointCount; ++i)
        if (read.pointMaterials[i] >= read.materialCount)
            return false;
    view = read;
    return true;
}

bool GetProbeSetCoreView(const RadProbeSetCore* core, ProbeSetCoreView& view)
{
    view = ProbeSetCoreView();
    if (core == nullptr || core->m_Header.m_Tag != kRadProbeSetCoreTag)
        return false;
    const DataBlock& counts = core->m_Blocks[0];
    const DataBlock& ranges = core->m_Blocks[2];
    const DataBlock& points = core->m_Blocks[3];
    if (!BlockIs(counts, kBlockProbeCounts) || !HasLength(counts, 8) || !BlockIs(ranges, kBlockProbeRanges) ||
        !BlockIs(points, kBlockProbePoints))
        return false;
    ProbeSetCoreView read;
    read.probeCount = ReadU32(counts, 0);
    read.referenceCount = ReadU32(counts, 1);
    if (!HasLength(ranges, uint64_t(read.probeCount) * 8) || !HasLength(points, uint64_t(read.referenceCount) * 4) ||
        (ranges.m_Length != 0 && !IsAligned(ranges.m_DataStart, 4)) ||
        (points.m_Length != 0 && !IsAligned(points.m_DataStart, 4)))
        return false;
    read.ranges = static_cast<const uint32_t*>(ranges.m_DataStart);
    read.points = static_cast<const uint32_t*>(points.m_DataStart);
    // The sum is taken in 64 bits, as first 0xFFFFFFFF with count 1 would wrap to 0 in 32. With 7
    // references, first 4 and count 3 just fit, while count 4 fails.
    for (uint32_t p = 0; p < read.probeCount; ++p)
        if (uint64_t(read.ranges[2 * p]) + read.ranges[2 * p + 1] > read.referenceCount)
            return false;
    view = read;
    return true;
}

bool HeaderPostRead(InputWorkspace* workspace, int32_t)
{
    // A new object's GUID starts as all ones, so this value means that no header was read into it.
    return workspace != nullptr && workspace->m_Guid != GeoGuid::AllOnes();
}

bool HeaderPostRead(RadSystemCore* core, int32_t)
{
    // The tag starts at 0 in a new core, so an unread header fails here too.
    return core != nullptr && core->m_Header.m_Tag == kRadSystemCoreTag;
}

bool HeaderPostRead(ClusterAlbedoWorkspaceMaterialData* materialData, int32_t)
{
    return materialData != nullptr && materialData->m_Guid != GeoGuid::AllOnes();
}

bool HeaderPostRead(RadProbeSetCore* probeSetCore, int32_t)
{
    return probeSetCore != nullptr && probeSetCore->m_Header.m_Tag == kRadProbeSetCoreTag;
}

bool ObjectPostRead(InputWorkspace* workspace, int32_t)
{
    InputWorkspaceView view;
    return GetInputWorkspaceView(workspace, view);
}

bool ObjectPostRead(RadSystemCore* core, int32_t)
{
    RadSystemCoreView view;
    // Uses the default for checkTexels, so the whole texel list is walked; the view itself is
    // dropped.
    return GetRadSystemCoreView(core, view);
}

bool ObjectPostRead(ClusterAlbedoWorkspaceMaterialData* materialData, int32_t)
{
    MaterialDataView view;
    return GetMaterialDataView(materialData, view);
}

bool ObjectPostRead(RadProbeSetCore* probeSetCore, int32_t)
{
    ProbeSetCoreView view;
    return GetProbeSetCoreView(probeSetCore, view);
}

bool VisibilityPostRead(const void* data, uint32_t length, int32_t)
{
    if (data == nullptr || length < 8)
        return false;
    uint32_t header[2];
    std::memcpy(header, data, 8);
    // The length is known to be at least 8, so the subtraction cannot wrap. 100 points need 108
    // bytes, and a longer buffer is accepted.
    return header[0] == kVisibilityTag && uint64_t(header[1]) <= uint64_t(length) - 8;
}

bool GetTextureSize(const RadSystemCore* core, int32_t kind, int32_t* width, int32_t* height)
{
    RadSystemCoreView view;
    // Only the sizes are wanted, so the pass over all texels is skipped. On failure width and
    // height keep their old values, as they do for an unknown kind.
    if (width == nullptr || height == nullptr || !GetRadSystemCoreView(core, view, false))
        return false;
    if (kind == kTextureKindOutput)
    {
        *width = view.outputWidth;
        *height = view.outputHeight;
        return true;
    }
    if (kind == kTextureKindAlbedo)
    {
        *width = view.albedoWidth;
        *height = view.albedoHeight;
        return true;
    }
    return false;
}
} // namespace Enlighten
