/*
 * Owns the loaded GI data, one heap record per system hash and one per probe set hash, and the
 * run-time buffers built from a system's data. A load reads a file first and puts the result into
 * the record only on success. LoadSystemCore and LoadProbeSet also queue the hash as new.
 * CommitNewEntries moves queued hashes to the loaded sets, and the two calls that unload what is
 * not wanted look only at those sets, so a commit has to come first for a fresh entry to be
 * considered.
 */
#include "Runtime/GI/Enlighten/GIDataRegistry.h"

#include <cstring>
#include <new>

#include "Runtime/GI/Kit/GeoMemory.h"

namespace
{
const char* const kRadiosityDataSource = "Runtime/GI/Enlighten/RadiosityData";

void* KitAllocate(size_t size, const char* expression)
{
    return Geo::GeoAlignedMalloc(size, 16, kRadiosityDataSource, __LINE__, expression);
}

void KitFree(void* ptr, const char* expression)
{
    Geo::GeoAlignedFree(ptr, kRadiosityDataSource, __LINE__, expression);
}
} // namespace

// ---- RadiosityData ----

bool RadiosityData::GetTextureSize(int32_t& width, int32_t& height) const
{
    return systemCore != nullptr && Enlighten::GetTextureSize(systemCore, Enlighten::kTextureKindAlbedo, &width, &height);
}

// Builds what is missing and can be called again. The three kit objects are kept if present, but
// both texture buffers are replaced by zeroed ones whenever the texture size is known, so their
// old contents and any pointer to them are gone after the call. A getter that finds its own member
// null has the same effect.
bool RadiosityData::CreateRuntimeBuffers()
{
    using namespace Enlighten;
    if (systemCore == nullptr || materialData == nullptr || inputWorkspace == nullptr)
        return false;
    if (dynamicMaterialWorkspace == nullptr)
    {
        const uint32_t size = CalcDynamicMaterialWorkspaceSize(materialData);
        void* memory = size == 0 ? nullptr : KitAllocate(size, "dynamicMaterialWorkspaceSize 16");
        // The kit builds the object in the memory passed in. On null the memory is freed here;
        // otherwise ReleaseRuntimeBuffers frees it through the object's pointer, which relies on
        // the object starting at that memory. The two buffers below follow the same pattern.
        dynamicMaterialWorkspace = CreateDynamicMaterialWorkspace(materialData, memory);
        if (dynamicMaterialWorkspace == nullptr)
            KitFree(memory, "dynamicMaterialWorkspaceSize 16");
    }
    if (albedoBuffer == nullptr)
    {
        const uint32_t size = CalcAlbedoBufferSize(inputWorkspace);
        void* memory = size == 0 ? nullptr : KitAllocate(size, "albedoBuffersSize 16");
        albedoBuffer = CreateAlbedoBuffer(inputWorkspace, memory);
        if (albedoBuffer == nullptr)
            KitFree(memory, "albedoBuffersSize 16");
    }
    if (emissiveBuffer == nullptr)
    {
        const uint32_t size = CalcEmissiveBufferSize(inputWorkspace);
        void* memory = size == 0 ? nullptr : KitAllocate(size, "emissiveBuffersSize 16");
        emissiveBuffer = CreateEmissiveBuffer(inputWorkspace, memory);
        if (emissiveBuffer == nullptr)
            KitFree(memory, "emissiveBuffersSize 16");
    }
    int32_t width = 0;
    int32_t height = 0;
    // Without a texture size the kit objects made so far stay, and the next call goes on from
    // them.
    if (!GetTextureSize(width, height))
        return false;
    KitFree(albedoTextureData, "width*height*4 16");
    KitFree(emissionTextureData, "width*height*4 16");
    // Four bytes per texel: 64 x 32 takes 8192 bytes.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    albedoTextureData = static_cast<uint8_t*>(KitAllocate(bytes, "width*height*4 16"));
    emissionTextureData = static_cast<uint8_t*>(KitAllocate(bytes, "width*height*4 16"));
    if (albedoTextureData != nullptr)
        std::memset(albedoTextureData, 0, bytes);
    if (emissionTextureData != nullptr)
        std::memset(emissionTextureData, 0, bytes);
    return dynamicMaterialWorkspace != nullptr && albedoBuffer != nullptr && emissiveBuffer != nullptr &&
           albedoTextureData != nullptr && emissionTextureData != nullptr;
}

// Builds everything when the member asked for is missing. The result of CreateRuntimeBuffers is
// ignored, so a getter returns its own member even if another one failed, and null if its own did;
// callers must test for null.
#define TAVIX_RADIOSITY_GETTER(Type, Name, member) \
    Type RadiosityData::Name()                      \
    {                                               \
        if (member == nullptr)                      \
            CreateRuntimeBuffers();                 \
        return member;                              \
    }
TAVIX_RADIOSITY_GETTER(uint8_t*, GetAlbedoTextureData, albedoTextureData)
TAVIX_RADIOSITY_GETTER(uint8_t*, GetEmissionTextureData, emissionTextureData)
TAVIX_RADIOSITY_GETTER(Enlighten::DynamicMaterialWorkspace*, GetDynamicMaterialWorkspace, dynamicMaterialWorkspace)
TAVIX_RADIOSITY_GETTER(Enlighten::AlbedoBuffer*, GetAlbedoBuffer, albedoBuffer)
TAVIX_RADIOSITY_GETTER(Enlighten::EmissiveBuffer*, GetEmissiveBuffer, emissiveBuffer)
#undef TAVIX_RADIOSITY_GETTER

void RadiosityData::ReleaseRuntimeBuffers()
{
    KitFree(dynamicMaterialWorkspace, "dynamicMaterialWorkspace");
    KitFree(albedoBuffer, "albedoBuffer");
    KitFree(emissiveBuffer, "emissiveBuffer");
    KitFree(albedoTextureData, "albedoTextureData");
    KitFree(emissionTextureData, "emissionTextureData");
    // Null members make the getters build the buffers again on their next use, as long as the
    // loaded data is still there.
    dynamicMaterialWorkspace = nullptr;
    albedoBuffer = nullptr;
    emissiveBuffer = nullptr;
    albedoTextureData = nullptr;
    emissionTextureData = nullptr;
}

void RadiosityData::Release()
{
    FreeGIDataObject(inputWorkspace);
    FreeGIDataObject(systemCore);
    FreeGIDataObject(materialData);
    FreeVisibilityData(visibilityData);
    Geo::ReleaseRGBXTexture(rgbxTexture);
    GIChartMask::Free(chartMask);
    inputWorkspace = nullptr;
    systemCore = nullptr;
    materialData = nullptr;
    visibilityData = nullptr;
    rgbxTexture = nullptr;
    chartMask = nullptr;
    ReleaseRuntimeBuffers();
}

void ProbeSetData::Release()
{
    FreeGIDataObject(probeSetCore);
    ProbeSetPositions::Destroy(positions);
    probeSetCore = nullptr;
    positions = nullptr;
}

// ---- GIDataRegistry ----

GIDataRegistry::GIDataRegistry()
    : m_LoadedSystems(kMemDefault), m_NewSystems(kMemDefault), m_LoadedProbeSets(kMemDefault),
      m_NewProbeSets(kMemDefault)
{
}

GIDataRegistry::~GIDataRegistry()
{
    Clear();
}

// Creates an empty record at the first load of whichever kind, so no file has to come first. The
// record is a separate allocation, so the reference survives growth of the map but not
// UnloadSystem.
RadiosityData& GIDataRegistry::SystemRecord(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    if (found != m_Systems.end())
        return *found->second;
    RadiosityData* record = TAVIX_NEW(RadiosityData, kMemGI)();
    m_Systems.emplace(hash, record);
    return *record;
}

bool GIDataRegistry::LoadSystemInputWorkspace(const std::string& path, const Hash128& hash)
{
    Enlighten::InputWorkspace* workspace = nullptr;
    // Read into a local first: on failure the old workspace stays, and no empty record is made for
    // an unknown hash. The visibility and material loads work the same way.
    if (!ReadInputWorkspaceFile(workspace, path, hash))
        return false;
    RadiosityData& record = SystemRecord(hash);
    FreeGIDataObject(record.inputWorkspace);
    record.inputWorkspace = workspace;
    return true;
}

bool GIDataRegistry::LoadSystemVisibility(const std::string& path, const Hash128& hash)
{
    void* visibility = nullptr;
    if (!ReadVisibilityFile(visibility, path, hash))
        return false;
    RadiosityData& record = SystemRecord(hash);
    FreeVisibilityData(record.visibilityData);
    record.visibilityData = visibility;
    return true;
}

bool GIDataRegistry::LoadSystemMaterialData(const std::string& path, const Hash128& hash)
{
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materials = nullptr;
    if (!ReadMaterialDataFile(materials, path, hash))
        return false;
    RadiosityData& record = SystemRecord(hash);
    FreeGIDataObject(record.materialData);
    record.materialData = materials;
    return true;
}

// Queues the system as new only when the core, the RGBX texture and the chart mask have all been
// read. If the core fails, the record is untouched; if one of the other two fails, the whole
// system is unloaded, including a workspace, visibility or materials loaded earlier.
bool GIDataRegistry::LoadSystemCore(const std::string& path, const Hash128& hash)
{
    Enlighten::RadSystemCore* core = nullptr;
    if (!ReadRadiosityCoreFile(core, path, hash))
        return false;
    RadiosityData& record = SystemRecord(hash);
    FreeGIDataObject(record.systemCore);
    record.systemCore = core;
    Geo::GeoRGBXTexture* texture = nullptr;
    GIChartMask* mask = nullptr;
    if (!ReadRGBXTextureFile(texture, path, hash) || !ReadChartMaskFile(mask, path, hash))
    {
        // Only the texture can exist here, as a failed or skipped mask read leaves mask null.
        // UnloadSystem deletes the record, so the record reference is dead after it.
        Geo::ReleaseRGBXTexture(texture);
        UnloadSystem(hash);
        return false;
    }
    Geo::ReleaseRGBXTexture(record.rgbxTexture);
    GIChartMask::Free(record.chartMask);
    record.rgbxTexture = texture;
    record.chartMask = mask;
    m_NewSystems.PushBack(hash);
    return true;
}

// Works like LoadSystemCore with two files: a failed positions read drops the whole record,
// including a set already loaded under this hash.
bool GIDataRegistry::LoadProbeSet(const std::string& path, const Hash128& hash)
{
    Enlighten::RadProbeSetCore* core = nullptr;
    if (!ReadProbeSetCoreFile(core, path, hash))
        return false;
    auto found = m_ProbeSets.find(hash);
    ProbeSetData* record = found != m_ProbeSets.end() ? found->second : nullptr;
    if (record == nullptr)
    {
        record = TAVIX_NEW(ProbeSetData, kMemGI)();
        m_ProbeSets.emplace(hash, record);
    }
    FreeGIDataObject(record->probeSetCore);
    record->probeSetCore = core;
    ProbeSetPositions* positions = nullptr;
    if (!ReadProbePositionsFile(positions, path, hash))
    {
        UnloadProbeSet(hash);
        return false;
    }
    ProbeSetPositions::Destroy(record->positions);
    record->positions = positions;
    m_NewProbeSets.PushBack(hash);
    return true;
}

// Takes the hash out of both sets as well, so neither lists a system whose record is gone.
// Pointers from FindSystem to this record end here.
void GIDataRegistry::UnloadSystem(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    if (found != m_Systems.end())
    {
        found->second->Release();
        TAVIX_DELETE(found->second, kMemGI);
        m_Systems.erase(found);
    }
    m_LoadedSystems.Erase(hash);
    m_NewSystems.Erase(hash);
}

void GIDataRegistry::UnloadProbeSet(const Hash128& hash)
{
    auto found = m_ProbeSets.find(hash);
    if (found != m_ProbeSets.end())
    {
        found->second->Release();
        TAVIX_DELETE(found->second, kMemGI);
        m_ProbeSets.erase(found);
    }
    m_LoadedProbeSets.Erase(hash);
    m_NewProbeSets.Erase(hash);
}

// Until this runs, a system loaded for the first time is found by FindSystem but passed over by
// UnloadSystemsNotIn.
void GIDataRegistry::CommitNewEntries()
{
    m_NewSystems.Normalise();
    for (const Hash128& hash : m_NewSystems)
        m_LoadedSystems.PushBack(hash);
    m_NewSystems.Clear();
    m_NewProbeSets.Normalise();
    for (const Hash128& hash : m_NewProbeSets)
        m_LoadedProbeSets.PushBack(hash);
    m_NewProbeSets.Clear();
}

void GIDataRegistry::UnloadSystemsNotIn(Hash128Set& wanted)
{
    Hash128Difference<Hash128, Hash128> difference;
    if (Difference(m_LoadedSystems, wanted, difference) == 0)
        return;
    // Walks the difference's list and not m_LoadedSystems, because UnloadSystem erases from that
    // set.
    for (const Hash128& hash : difference.removed)
        UnloadSystem(hash);
}

void GIDataRegistry::UnloadProbeSetsNotIn(Hash128Set& wanted)
{
    Hash128Difference<Hash128, Hash128> difference;
    if (Difference(m_LoadedProbeSets, wanted, difference) == 0)
        return;
    for (const Hash128& hash : difference.removed)
        UnloadProbeSet(hash);
}

// The registry keeps ownership. A record exists from the first successful load of whichever kind,
// so its members, even systemCore, may still be null.
RadiosityData* GIDataRegistry::FindSystem(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    return found != m_Systems.end() ? found->second : nullptr;
}

ProbeSetData* GIDataRegistry::FindProbeSet(const Hash128& hash)
{
    auto found = m_ProbeSets.find(hash);
    return found != m_ProbeSets.end() ? found->second : nullptr;
}

// Deletes the records directly, since UnloadSystem would erase from the map while the loop walks
// it.
void GIDataRegistry::Clear()
{
    for (auto& entry : m_Systems)
    {
        entry.second->Release();
        TAVIX_DELETE(entry.second, kMemGI);
    }
    m_Systems.clear();
    for (auto& entry : m_ProbeSets)
    {
        entry.second->Release();
        TAVIX_DELETE(entry.second, kMemGI);
    }
    m_ProbeSets.clear();
    m_LoadedSystems.Clear();
    m_NewSystems.Clear();
    m_LoadedProbeSets.Clear();
    m_NewProbeSets.Clear();
}
