#pragma once
// EnlightenRuntimeManager: the one object that runs real-time GI over the
// kit. It keeps the kit's systems and probe sets equal to what the loaded
// scenes' lightmap settings describe ("m_EnlightenSceneMapping" and the
// light probes), loads their data (GIDataRegistry), gives the kit atlas
// texture rectangles to write into and publishes the textures to the
// lightmap settings, and each frame feeds the kit lights, the environment
// and material colours. The engine reaches it through IEnlighten
// (SetIEnlighten at runtime initialisation), the GI code through
// GetEnlightenRuntimeManager.
//
// Identities: a system's GUID (its radiosity core's first 16 bytes, equal
// to its "inputSystemHash"), its radiosity system hash (its data files'
// key); a probe set's GUID and hash. Keys compare as unsigned word pairs.
//
// The flush rule: the kit's command queue is flushed (blocking) before the
// probe output buffer is resized or zeroed and before a removed system's or
// probe set's data is unloaded.
//
// Threads: main thread. The kit's worker destroys systems it removes.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/Enlighten/GIDataRegistry.h"
#include "Runtime/GI/Enlighten/GIOutputTextures.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/Hash128Set.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Modules/ModuleInterfaces.h"

class Light;
class Texture2D;

// One light probe's real-time output: L0 and L1 of red, green, blue.
struct GIProbeOutputRecord
{
    float values[12];
};

class EnlightenRuntimeManager final : public IEnlighten
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    // ---- IEnlighten ----
    bool SetEmissive(Object& renderer, const float* colour) override;
    bool UpdateSystemMaterials(InstanceID renderer) override;
    void OnSceneLoaded(int32_t sceneHandle) override;
    void SyncWithScene(const std::string& folder) override;
    void UpdateAllMaterials() override;

    // The scene's GI folder: Levels/Castle.tavix -> Levels/GI/Castle.
    static std::string GetSceneGIFolder(const std::string& scenePath);

    // The frame step (hook 33).
    void Update();
    // Its steps.
    void RenderPendingMaterials();
    void UpdateEnvironment();
    void UpdateLights();
    bool IssueAlbedoUpdate(const Hash128& guid);

    Hash128 GetRadiosityHash(const Hash128& guid) const;
    // Made on first call: entries 0, 1 = 0; 2 - 14 the engine's attenuation.
    Enlighten::LightFalloffTable* GetFalloffTable();

    void CreateUpdateManager();
    void RemoveAll(bool unload);
    void SyncSystems(Hash128Set& wanted, bool unload);
    void SyncProbeSets(Hash128Set& wanted, bool unload, const dynamic_array<LightProbeSetIndexRecord>& lookup);
    bool AddProbeSet(const Hash128& hash, ProbeSetData& data, const dynamic_array<LightProbeSetIndexRecord>& lookup);
    void AddLoaded(const dynamic_array<LightProbeSetIndexRecord>& lookup);
    void UpdateWorkerProperties(bool force);
    void Shutdown();

    // ---- Output textures ----
    void PublishOutputTextures();
    // The atlas texture of the slot written by the system of the hash; null when there is none.
    Texture2D* FindAtlasTexture(const Hash128& radiositySystemHash, int32_t slot);
    // Applies every dirty atlas texture; true when any was dirty.
    bool UploadDirtyTextures();
    void ReleaseUnusedAtlasTextures();
    void ReleaseAtlasRecord(GIAtlasTextures& record);
    void ReleaseAllAtlasTextures();
    // The record of the atlas hash, made with use count 1 when missing
    // (made) or with its use count raised.
    GIAtlasTextures& AcquireAtlasRecord(const Hash128& atlasHash);

    // ---- Debug textures (GIDebugTextures.h) ----
    // A texture of the debug type (0-4, 7) for the system of the input
    // system hash, named "Tavix GI textype:<type> (<w>x<h>)"; null when
    // anything it needs is missing.
    Texture2D* CreateDebugTexture(const Hash128& systemGuid, int32_t type);
    // Changes whenever the texture of (system, type) would change: the type
    // and the albedo counter (types 1, 2) or the texture counter (3, 4, 7)
    // hashed with the GUID as seeds.
    Hash128 GetDebugTextureHash(const Hash128& systemGuid, int32_t type) const;

    // ---- State (for the frame step, the debug textures and tests) ----
    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    GIDataRegistry& GetDataRegistry() { return m_DataRegistry; }
    int32_t GetWorkerCount() const { return m_WorkerCount; }
    uint32_t GetAlbedoCounter() const { return m_AlbedoCounter; }
    uint32_t GetTextureCounter() const { return m_TextureCounter; }
    const SortedGuidVector& GetPendingMaterials() const { return m_PendingMaterials; }
    const SortedGuidVector& GetPendingAlbedoUpdates() const { return m_PendingAlbedoUpdates; }
    Hash128GuidEntrySet& GetSystemEntries() { return m_SystemEntries; }
    Hash128GuidEntrySet& GetProbeSetEntries() { return m_ProbeSetEntries; }
    LightEntrySet& GetLightEntries() { return m_Lights; }
    AtlasedSystem* FindSystemByGuid(const Hash128& guid) const;
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }
    size_t GetAtlasRecordCount() const { return m_AtlasTextures.size(); }
    const dynamic_array<GIProbeOutputRecord>& GetProbeOutput() const { return m_ProbeOutput; }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    const Hash128& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    const Enlighten::UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    void SetProcessorCount(int32_t count) { m_ProcessorCount = count; }

private:
    friend class EnlightenRuntimeManagerFrame;

    template<class K, class V> using GIMap = std::map<K, V, Hash128LessOrder, StlAllocator<std::pair<const K, V>, kMemGI>>;

    SortedGuidVector m_PendingMaterials;
    SortedGuidVector m_PendingAlbedoUpdates;
    uint32_t m_AlbedoCounter = 0;
    uint32_t m_TextureCounter = 0;
    GIDataRegistry m_DataRegistry;
    int32_t m_WorkerCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    TavixGPUTextureAllocator m_TextureAllocator;
    GIMap<Hash128, Hash128> m_GuidToHash;
    GIMap<Hash128, AtlasedSystem*> m_Systems;
    GIMap<Hash128, GIAtlasTextures*> m_AtlasTextures;
    LightEntrySet m_Lights;
    GIMap<Hash128, Enlighten::BaseProbeSet*> m_ProbeSets;
    dynamic_array<GIProbeOutputRecord> m_ProbeOutput;
    Hash128GuidEntrySet m_SystemEntries;
    Hash128GuidEntrySet m_ProbeSetEntries;
    Hash128 m_EnvironmentHash;
    int32_t m_EnvironmentResolution = 8;
    void* m_EnvironmentBuffer = nullptr;
    size_t m_EnvironmentBufferSize = 0;
    Hash128 m_EnvironmentGuid;
    int32_t m_ProcessorCount = 1;
    Enlighten::LightFalloffTable* m_FalloffTable = nullptr;

    // The per-frame update's scratch, kept between frames.
    dynamic_array<Light*> m_FrameLights;
    LightEntrySet m_WantedLights;
    Hash128Difference<Hash128MapEntry<int32_t>, Hash128MapEntry<int32_t>> m_LightDifference{kMemGI};
};

// The global manager: null outside InitializeRealtimeGI .. CleanupRealtimeGI.
EnlightenRuntimeManager* GetEnlightenRuntimeManager();
bool HasEnlightenRuntimeManager();
void InitializeRealtimeGI(void* userData = nullptr);
void CleanupRealtimeGI();
