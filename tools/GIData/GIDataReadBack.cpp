/*
 * Turns file bytes into heap objects in stages: ReadCommon checks magic and version, reads the
 * header over a fresh object, has ReadBlocks fill its block records and lets the post-read
 * routines accept or refuse the result. The four common-layout readers differ only in the
 * constants they pass, while visibility data takes its own path as one length-prefixed block. The
 * object and its blocks are separate allocations owned by the caller, so a result must go back
 * through its matching free function, whose record count has to equal the reader's.
 */
#include "tools/GIData/GIDataReadBack.h"

#include <new>

#include "tools/GIData/GIDataWriter.h"

namespace GIDataWriter
{
namespace
{
using namespace Enlighten;

// The header is read straight over the start of T, so T must begin with the file's header fields.
// recordCount is how many records m_Blocks gets, which is less than fileBlocks when a skipped
// block holds no slot.
template<class T>
T* ReadCommon(const uint8_t* data, size_t size, uint32_t version, uint32_t headerSize, int32_t fileBlocks,
              uint32_t keptMask, bool keepSkippedSlots, int32_t recordCount)
{
    Geo::MemoryStream stream(data, size);
    uint32_t word[2];
    if (stream.Read(word, 4, 2) != 2 || word[0] != kMagic || word[1] != version)
        return nullptr;
    void* memory = GEO_ALIGNED_MALLOC(sizeof(T), 16, "readBack");
    if (memory == nullptr)
        return nullptr;
    T* object = new (memory) T();
    if (stream.Read(object, 1, headerSize) != headerSize || !HeaderPostRead(object, 0) ||
        !ReadBlocks(stream, fileBlocks, keptMask, object->m_Blocks, keepSkippedSlots) || !stream.IsOk())
    {
        FreeBlocks(object->m_Blocks, recordCount);
        GEO_ALIGNED_FREE(object, "readBack");
        return nullptr;
    }
    if (!ObjectPostRead(object, 0))
    {
        FreeBlocks(object->m_Blocks, recordCount);
        GEO_ALIGNED_FREE(object, "readBack");
        return nullptr;
    }
    return object;
}

template<class T>
void FreeCommon(T* object, int32_t count)
{
    if (object == nullptr)
        return;
    FreeBlocks(object->m_Blocks, count);
    GEO_ALIGNED_FREE(object, "readBack");
}
} // namespace

// On false, the blocks allocated so far stay in records, and ReadCommon passes them to FreeBlocks.
bool ReadBlocks(Geo::IGeoStream& stream, int32_t fileBlocks, uint32_t keptMask, DataBlock* records, bool keepSkippedSlots)
{
    int32_t record = 0;
    for (int32_t i = 0; i < fileBlocks; ++i)
    {
        uint16_t type[2];
        uint32_t length = 0;
        if (stream.Read(type, 2, 2) != 2 || stream.Read(&length, 4, 1) != 1)
            return false;
        const bool kept = (keptMask >> i) & 1u;
        if (!kept)
        {
            stream.Seek(stream.Tell() + int64_t(length));
            if (keepSkippedSlots)
                ++record;
            continue;
        }
        DataBlock& block = records[record++];
        block.m_Type = type[0];
        block.m_Version = type[1];
        block.m_Length = length;
        // An empty block gets no allocation, as with the probe set's two reserved blocks.
        if (length != 0)
        {
            block.m_DataStart = GEO_ALIGNED_MALLOC(length, 16, "block->m_DataStart");
            if (block.m_DataStart == nullptr || stream.Read(block.m_DataStart, 1, length) != length)
                return false;
        }
    }
    return true;
}

void FreeBlocks(DataBlock* records, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        GEO_ALIGNED_FREE(records[i].m_DataStart, "block->m_DataStart");
        records[i] = DataBlock();
    }
}

InputWorkspace* ReadBackInputWorkspace(const uint8_t* data, size_t size)
{
    return ReadCommon<InputWorkspace>(data, size, kInputWorkspaceVersion, kInputWorkspaceHeaderSize, 5, 0x1F, true, 5);
}

RadSystemCore* ReadBackRadiosityCore(const uint8_t* data, size_t size)
{
    // 0x5 keeps file blocks 0 and 2. The skipped blocks 1 and 3 still hold their slots, so the
    // texel points land in record 2.
    return ReadCommon<RadSystemCore>(data, size, kRadiosityCoreVersion, kRadSystemCoreHeaderSize, 4, 0x5, true, 4);
}

ClusterAlbedoWorkspaceMaterialData* ReadBackMaterialData(const uint8_t* data, size_t size)
{
    // 0x6 drops file block 0 without a slot, so the list becomes record 0 and the points record 1:
    // three blocks, two records.
    return ReadCommon<ClusterAlbedoWorkspaceMaterialData>(data, size, kMaterialDataVersion, kMaterialDataHeaderSize, 3,
                                                          0x6, false, 2);
}

RadProbeSetCore* ReadBackProbeSetCore(const uint8_t* data, size_t size)
{
    return ReadCommon<RadProbeSetCore>(data, size, kProbeSetCoreVersion, kRadProbeSetCoreHeaderSize, 6, 0x3D, true, 6);
}

void* ReadBackVisibility(const uint8_t* data, size_t size, uint32_t* length)
{
    Geo::MemoryStream stream(data, size);
    uint32_t bytes = 0;
    // The subtraction cannot wrap, because the read before it fails on fewer than 4 bytes.
    if (stream.Read(&bytes, 4, 1) != 1 || bytes > size - 4)
        return nullptr;
    void* block = GEO_ALIGNED_MALLOC(bytes == 0 ? 1 : bytes, 16, "visibilityData");
    if (block == nullptr || stream.Read(block, 1, bytes) != bytes || !VisibilityPostRead(block, bytes, 0))
    {
        GEO_ALIGNED_FREE(block, "visibilityData");
        return nullptr;
    }
    if (length != nullptr)
        *length = bytes;
    return block;
}

void FreeReadBack(InputWorkspace* object) { FreeCommon(object, 5); }
void FreeReadBack(RadSystemCore* object) { FreeCommon(object, 4); }
void FreeReadBack(ClusterAlbedoWorkspaceMaterialData* object) { FreeCommon(object, 2); }
void FreeReadBack(RadProbeSetCore* object) { FreeCommon(object, 6); }

void FreeReadBackVisibility(void* data)
{
    GEO_ALIGNED_FREE(data, "visibilityData");
}
} // namespace GIDataWriter
