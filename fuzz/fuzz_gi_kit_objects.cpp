// The GI kit's data objects built from any bytes and run through their
// post-read routines, then, when those accept them, through everything
// that reads them (views, texture sizes, material buffers, debug points);
// and any bytes through the RGBX reader over a memory stream. The first
// byte picks the kind: 0 input workspace, 1 radiosity core, 2 material
// data, 3 probe set core, 4 visibility data, 5 RGBX container. For 0-3 the
// rest is the kind's header, then blocks {uint16 type, uint16 version,
// uint32 length, bytes} into the object's records in order. Checked: no
// read outside a block (AddressSanitizer), every kit block given back.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/GI/Kit/EnlightenKit.h"

namespace
{
using namespace Enlighten;

Geo::AnsiAllocator& FuzzAllocator()
{
    static Geo::AnsiAllocator allocator;
    return allocator;
}

// Blocks from the cursor into the records; a length past the input ends the list.
void ReadRecords(const uint8_t*& data, size_t& size, DataBlock* records, int32_t count)
{
    for (int32_t i = 0; i < count && size >= 8; ++i)
    {
        uint16_t type[2];
        uint32_t length;
        std::memcpy(type, data, 4);
        std::memcpy(&length, data + 4, 4);
        data += 8;
        size -= 8;
        if (length > size)
            return;
        records[i].m_Type = type[0];
        records[i].m_Version = type[1];
        records[i].m_Length = length;
        if (length != 0)
        {
            records[i].m_DataStart = GEO_ALIGNED_MALLOC(length, 16, "block");
            std::memcpy(records[i].m_DataStart, data, length);
        }
        data += length;
        size -= length;
    }
}

void FreeRecords(DataBlock* records, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        GEO_ALIGNED_FREE(records[i].m_DataStart, "block");
}

template<class T>
bool Build(T& object, const uint8_t* data, size_t size, size_t headerSize, int32_t records)
{
    if (size < headerSize)
        return false;
    std::memcpy(static_cast<void*>(&object), data, headerSize);
    data += headerSize;
    size -= headerSize;
    ReadRecords(data, size, object.m_Blocks, records);
    return true;
}

void UseWorkspace(const InputWorkspace* workspace)
{
    const int32_t points = GetNumberOfPointsInInputWorkspace(workspace);
    InputWorkspaceDebugPoint point;
    volatile float sink = 0.0f;
    for (int32_t i = 0; i < points && i < 64; ++i)
        if (GetInputWorkspaceDebugPoint(workspace, &point, i))
            sink = sink + point.m_Position.x + point.m_Normal.y;
    std::vector<uint8_t> albedo(CalcAlbedoBufferSize(workspace) + 16);
    std::vector<uint8_t> emissive(CalcEmissiveBufferSize(workspace) + 16);
    void* a = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(albedo.data()) + 15) & ~uintptr_t(15));
    void* e = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(emissive.data()) + 15) & ~uintptr_t(15));
    if (albedo.size() > 16 && CreateAlbedoBuffer(workspace, a) == nullptr)
        abort();
    if (emissive.size() > 16 && CreateEmissiveBuffer(workspace, e) == nullptr)
        abort();
    std::vector<uint8_t> lit(CalcInputLightingBufferSize(workspace), 0);
    InputWorkspaceLitDebugPoint litPoint;
    if (!lit.empty() && points > 0 && GetInputWorkspaceLitDebugPoint(workspace, &litPoint, 0, lit.data()))
        abort(); // nothing was copied into the buffer
}

void UseMaterials(const ClusterAlbedoWorkspaceMaterialData* materials)
{
    std::vector<uint8_t> memory(CalcDynamicMaterialWorkspaceSize(materials) + 16);
    void* w = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(memory.data()) + 15) & ~uintptr_t(15));
    DynamicMaterialWorkspace* workspace = CreateDynamicMaterialWorkspace(materials, w);
    std::vector<uint8_t> lookup(CalcMaterialGuidsLookupWorkspaceSize(materials));
    if (workspace == nullptr || lookup.empty())
        return;
    const GeoGuid any = GeoGuid::AllOnes();
    MaterialDataView view;
    GetMaterialDataView(materials, view);
    const GeoGuid first = view.materialCount > 0 ? view.materials[0].m_InstanceGuid : any;
    InitialiseMaterialEmissiveAsDynamic(workspace, materials, first, any, any, lookup.data());
    SetMaterialEmissiveColour(workspace, materials, any, any, any, Geo::v128{1, 2, 3, 4}, lookup.data());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Geo::AnsiAllocator& allocator = FuzzAllocator();
    Geo::GeoInstallMemoryAllocator(&allocator);
    const int64_t before = allocator.GetLiveAllocationCount();
    const uint8_t kind = data[0] % 6;
    ++data;
    --size;
    switch (kind)
    {
        case 0:
        {
            InputWorkspace object;
            if (Build(object, data, size, kInputWorkspaceHeaderSize, 5) && HeaderPostRead(&object, 0) &&
                ObjectPostRead(&object, 0))
                UseWorkspace(&object);
            FreeRecords(object.m_Blocks, 5);
            break;
        }
        case 1:
        {
            RadSystemCore object;
            if (Build(object, data, size, kRadSystemCoreHeaderSize, 4) && HeaderPostRead(&object, 0) &&
                ObjectPostRead(&object, 0))
            {
                int32_t width = 0, height = 0;
                if (!GetTextureSize(&object, kTextureKindOutput, &width, &height) || width <= 0 || height <= 0)
                    abort();
            }
            FreeRecords(object.m_Blocks, 4);
            break;
        }
        case 2:
        {
            ClusterAlbedoWorkspaceMaterialData object;
            if (Build(object, data, size, kMaterialDataHeaderSize, 2) && HeaderPostRead(&object, 0) &&
                ObjectPostRead(&object, 0))
                UseMaterials(&object);
            FreeRecords(object.m_Blocks, 2);
            break;
        }
        case 3:
        {
            RadProbeSetCore object;
            if (Build(object, data, size, kRadProbeSetCoreHeaderSize, 6) && HeaderPostRead(&object, 0) &&
                ObjectPostRead(&object, 0))
            {
                ProbeSetCoreView view;
                if (!GetProbeSetCoreView(&object, view))
                    abort();
            }
            FreeRecords(object.m_Blocks, 6);
            break;
        }
        case 4:
        {
            // Exactly the input's bytes: the routine must not look past them.
            std::vector<uint8_t> block(data, data + size);
            VisibilityPostRead(block.empty() ? nullptr : block.data(), uint32_t(block.size()), 0);
            break;
        }
        default:
        {
            Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
            Geo::MemoryStream stream(data, size);
            if (texture->ReadFromStream(stream) &&
                uint64_t(texture->GetWidth()) * uint64_t(texture->GetHeight()) * 4 > size)
                abort(); // texels the input cannot have held
            texture->Release();
            break;
        }
    }
    if (allocator.GetLiveAllocationCount() != before)
        abort();
    Geo::GeoUninstallMemoryAllocator();
    return 0;
}
