#pragma once
// What the GI runtime loaded of the precomputed data: per system a
// RadiosityData (its six files' objects and, once an albedo or emission
// update asks, five runtime buffers), per probe set a ProbeSetData, keyed
// by the hash the scene names them by (a system's radiosity system hash, a
// probe set's hash). The sets say which hashes were loaded before the
// current synchronisation (m_Loaded*) and during it (m_New*).
//
// Threads: main thread. The kit's worker uses loaded data only through the
// systems and probe sets registered with it; the runtime removes those
// (and flushes) before it unloads their data here.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/Hash128Set.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"

struct RadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;
    void* visibilityData = nullptr;
    Enlighten::RadSystemCore* systemCore = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    Geo::GeoRGBXTexture* rgbxTexture = nullptr;
    GIChartMask* chartMask = nullptr;
    uint8_t* albedoTextureData = nullptr;
    uint8_t* emissionTextureData = nullptr;
    Enlighten::DynamicMaterialWorkspace* dynamicMaterialWorkspace = nullptr;
    Enlighten::AlbedoBuffer* albedoBuffer = nullptr;
    Enlighten::EmissiveBuffer* emissiveBuffer = nullptr;

    // The member, the runtime buffers made first when it is missing (null
    // when they cannot be: no core, material data or workspace, or an
    // allocation failed).
    uint8_t* GetAlbedoTextureData();
    uint8_t* GetEmissionTextureData();
    Enlighten::DynamicMaterialWorkspace* GetDynamicMaterialWorkspace();
    Enlighten::AlbedoBuffer* GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* GetEmissiveBuffer();
    // The core's albedo texture size; false without a core.
    bool GetTextureSize(int32_t& width, int32_t& height) const;

    bool CreateRuntimeBuffers();
    void ReleaseRuntimeBuffers();
    // Frees everything; the record is empty afterwards.
    void Release();
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* probeSetCore = nullptr;
    ProbeSetPositions* positions = nullptr;
    void Release();
};

class GIDataRegistry
{
public:
    GIDataRegistry();
    ~GIDataRegistry();
    GIDataRegistry(const GIDataRegistry&) = delete;
    GIDataRegistry& operator=(const GIDataRegistry&) = delete;

    bool LoadSystemInputWorkspace(const std::string& path, const Hash128& hash);
    bool LoadSystemVisibility(const std::string& path, const Hash128& hash);
    bool LoadSystemMaterialData(const std::string& path, const Hash128& hash);
    // "rsc", then "rgb" and "ecm" (a failure of either unloads the system);
    // on success the hash joins m_NewSystems.
    bool LoadSystemCore(const std::string& path, const Hash128& hash);
    // "rpc", then "pos" (a failure unloads the probe set); on success the
    // hash joins m_NewProbeSets.
    bool LoadProbeSet(const std::string& path, const Hash128& hash);
    void UnloadSystem(const Hash128& hash);
    void UnloadProbeSet(const Hash128& hash);
    void CommitNewEntries();
    void UnloadSystemsNotIn(Hash128Set& wanted);
    void UnloadProbeSetsNotIn(Hash128Set& wanted);
    RadiosityData* FindSystem(const Hash128& hash);
    ProbeSetData* FindProbeSet(const Hash128& hash);
    // Everything unloaded, both set pairs empty.
    void Clear();

    Hash128Set m_LoadedSystems;
    Hash128Set m_NewSystems;
    Hash128Set m_LoadedProbeSets;
    Hash128Set m_NewProbeSets;

private:
    RadiosityData& SystemRecord(const Hash128& hash);

    typedef StlAllocator<std::pair<const Hash128, RadiosityData*>, kMemGI> SystemAllocator;
    typedef StlAllocator<std::pair<const Hash128, ProbeSetData*>, kMemGI> ProbeSetAllocator;
    std::map<Hash128, RadiosityData*, Hash128LessOrder, SystemAllocator> m_Systems;
    std::map<Hash128, ProbeSetData*, Hash128LessOrder, ProbeSetAllocator> m_ProbeSets;
};
