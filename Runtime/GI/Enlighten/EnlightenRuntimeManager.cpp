/*
 * Keeps the realtime GI kit in step with the loaded scene. A scene load turns the lightmap
 * settings and light probes into sets of wanted hashes, loads the data that is not held yet, and
 * then queues additions and removals for the difference from what the kit already has. Entries are
 * found by radiosity hash, while the kit and the lookup maps go by the guid in each core's header.
 * Removal commands have to be flushed before the data or the probe output they refer to is freed.
 * Finished atlas textures are handed back to the lightmap settings by texture ID.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include <cstring>
#include <new>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/SceneManager/RuntimeScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/GI/Enlighten/GIOverlay.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Null outside the time between InitializeRealtimeGI and CleanupRealtimeGI; both test it, so
// repeated calls of either do nothing.
EnlightenRuntimeManager* s_Manager = nullptr;
// Has to outlive the manager, whose destructor still releases kit objects.
Geo::AnsiAllocator* s_KitAllocator = nullptr;

// Copies the two 64-bit halves in order, with no byte swapping, so a guid read by HeaderGuid
// reaches the kit with the same bits.
Geo::GeoGuid ToGeoGuid(const Hash128& hash)
{
    return Geo::GeoGuid{hash.u64[0], hash.u64[1]};
}

// The guid is the first 16 bytes of a core's header. The pointer must not be null; callers check
// the core first.
Hash128 HeaderGuid(const void* header)
{
    Hash128 hash;
    std::memcpy(hash.u64, header, 16);
    return hash;
}

LightProbes* MutableLightProbes()
{
    // Only the lighting area's data is ever attached; its owner keeps it writable.
    return const_cast<LightProbes*>(GetLightProbes());
}

// Installed as a player loop hook. The test covers a call that arrives when the manager is already
// gone.
void RunRealtimeGIUpdate()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

void CleanupRealtimeGICallback()
{
    CleanupRealtimeGI();
}

// In falling order, 13 values for entries 2 to 14 of the falloff table. GetFalloffTable squares
// them before use, and its loop bounds must change together with this count.
const float kFalloffDistances[13] = {0.68138516f, 0.5345225f,  0.44320264f, 0.37796447f, 0.32732683f,
                                     0.2857143f,  0.25f,       0.2182179f,  0.18898223f, 0.1611646f,
                                     0.13363062f, 0.10482848f, 0.071428575f};

// Harmless after the player's clean-up has run, because CleanupRealtimeGI returns at once when
// there is no manager.
void CleanupRealtimeGIAtRuntimeCleanup(void*)
{
    CleanupRealtimeGI();
}

// The runtime's clean-up frees the manager too when the player's clean-up
// did not run (programs that start the runtime without the player).
RuntimeInitializeAndCleanup s_RealtimeGIRegistration(&InitializeRealtimeGI, &CleanupRealtimeGIAtRuntimeCleanup, 0);
} // namespace

// ---- Creation and global access ----

void InitializeRealtimeGI(void*)
{
    if (s_Manager != nullptr)
        return;
    // The allocator is installed before anything here can create a kit object, and it is taken out
    // only after the manager's destructor has released them.
    s_KitAllocator = TAVIX_NEW(Geo::AnsiAllocator, kMemGI)();
    Geo::GeoInstallMemoryAllocator(s_KitAllocator);
    // The manager is built in raw aligned memory, so the clean-up must call the destructor itself
    // and free the block under the same label.
    void* memory = TAVIX_MALLOC_ALIGNED(kMemGI, sizeof(EnlightenRuntimeManager), 16);
    s_Manager = new (memory) EnlightenRuntimeManager();
    SetIEnlighten(s_Manager);
    GlobalCallbacks::Get().playerCleanup.Register(&CleanupRealtimeGICallback);
    GetPlayerLoopHooks().GlobalIlluminationUpdate = &RunRealtimeGIUpdate;
    // The overlay's state has its own start-up entry; naming it here keeps
    // it in a program that links the runtime (a second call does nothing).
    CreateGIOverlay();
}

// Undoes InitializeRealtimeGI. The outside ways in (callback, loop hook, global interface) are
// closed first, then the manager is destroyed, and the kit's allocator goes last.
void CleanupRealtimeGI()
{
    if (s_Manager == nullptr)
        return;
    GlobalCallbacks::Get().playerCleanup.Unregister(&CleanupRealtimeGICallback);
    // Cleared only while it is still ours, so a hook that someone else installed later survives.
    if (GetPlayerLoopHooks().GlobalIlluminationUpdate == &RunRealtimeGIUpdate)
        GetPlayerLoopHooks().GlobalIlluminationUpdate = nullptr;
    if (GetIEnlighten() == s_Manager)
        SetIEnlighten(nullptr);
    // The global is cleared before the destructor runs, so code reached during the teardown sees
    // no manager instead of a half-destroyed one.
    EnlightenRuntimeManager* manager = s_Manager;
    s_Manager = nullptr;
    manager->~EnlightenRuntimeManager();
    TAVIX_FREE(kMemGI, manager);
    Geo::GeoUninstallMemoryAllocator();
    s_KitAllocator->Release();
    TAVIX_DELETE(s_KitAllocator, kMemGI);
    s_KitAllocator = nullptr;
}

EnlightenRuntimeManager* GetEnlightenRuntimeManager()
{
    return s_Manager;
}

bool HasEnlightenRuntimeManager()
{
    return s_Manager != nullptr;
}

// ---- Life ----

EnlightenRuntimeManager::EnlightenRuntimeManager()
    : m_Lights(kMemGI), m_ProbeOutput(kMemGI), m_SystemEntries(kMemGI), m_ProbeSetEntries(kMemGI),
      m_FrameLights(kMemGI), m_WantedLights(kMemGI)
{
    // One fixed guid that SyncSystems and AddProbeSet give to everything they add, so that all of
    // it refers to the same environment.
    m_EnvironmentGuid.u64[0] = 0;
    m_EnvironmentGuid.u64[1] = 8;
    m_ProcessorCount = GetProcessorCount();
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // The light probes hold a pointer into m_ProbeOutput, which dies with this object, so they are
    // detached first.
    if (LightProbes* probes = MutableLightProbes())
        SetRealtimeProbeOutput(*probes, nullptr);
    // Needs the update manager alive to carry out the queued removals, hence its place before the
    // release.
    Shutdown();
    HLRTManager::Release(m_UpdateManager);
    m_UpdateManager = nullptr;
    TAVIX_FREE(kMemGI, m_EnvironmentBuffer);
    m_EnvironmentBuffer = nullptr;
    m_EnvironmentBufferSize = 0;
    Enlighten::ReleaseLightFalloffTable(m_FalloffTable);
    m_FalloffTable = nullptr;
}

// Empties the manager but keeps m_UpdateManager, so a later SyncWithScene can fill it again
// without starting new threads.
void EnlightenRuntimeManager::Shutdown()
{
    RemoveAll(true);
    if (m_UpdateManager != nullptr)
    {
        // Whatever RemoveAll left in the queue is worked off here, before the atlas textures and
        // the registry's data are freed.
        m_UpdateManager->Update();
        m_UpdateManager->FlushCommands();
    }
    m_PendingMaterials.clear();
    m_PendingAlbedoUpdates.clear();
    ReleaseAllAtlasTextures();
    m_Lights.Clear();
    m_EnvironmentHash = Hash128();
    m_DataRegistry.Clear();
}

// ---- IEnlighten ----

bool EnlightenRuntimeManager::SetEmissive(Object& renderer, const float* colour)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr || colour == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* information = mapping.GetRendererInformation(renderer.GetInstanceID());
    // A negative systemId, or one beyond the mapping's systems, counts as a renderer without
    // realtime GI.
    if (information == nullptr || information->systemId < 0 || size_t(information->systemId) >= mapping.m_Systems.size())
        return false;
    const EnlightenSystemInformation& system = mapping.m_Systems[size_t(information->systemId)];
    RadiosityData* data = m_DataRegistry.FindSystem(system.radiositySystemHash);
    const ColorRGBAf rgba(colour[0], colour[1], colour[2], colour[3]);
    if (!SetRendererDynamicEmission(information->instanceHash, data, rgba))
        return false;
    // The data is found by radiosity hash, but the pending update is noted by input system hash.
    // Several renderers of one system leave a single entry.
    m_PendingAlbedoUpdates.InsertUnique(system.inputSystemHash);
    return true;
}

// Only notes the renderer's system for a later material update. True means it was noted, not that
// the update has happened.
bool EnlightenRuntimeManager::UpdateSystemMaterials(InstanceID renderer)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* information = mapping.GetRendererInformation(renderer);
    if (information == nullptr || information->systemId < 0 || size_t(information->systemId) >= mapping.m_Systems.size())
        return false;
    m_PendingMaterials.InsertUnique(mapping.m_Systems[size_t(information->systemId)].inputSystemHash);
    return true;
}

// The GI data lies beside the scene in a folder of the scene's name: "Levels/Town.unity" gives
// "Levels/GI/Town".
std::string EnlightenRuntimeManager::GetSceneGIFolder(const std::string& path)
{
    return AppendPathName(AppendPathName(DeleteLastPathNameComponent(path), "GI"),
                          DeletePathNameExtension(GetLastPathNameComponent(path)));
}

void EnlightenRuntimeManager::OnSceneLoaded(int32_t sceneHandle)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    const RuntimeScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    if (scene == nullptr)
        return;
    std::string path = scene->GetPath();
    const int32_t index = scene->GetBuildIndex();
    // A scene with a build index takes its path from the build settings; only index -1 uses the
    // scene's own path.
    if (index != -1)
    {
        const BuildSettings* build = GetBuildSettingsPtr();
        // An index outside the build list ends the call without a sync, so the systems of the
        // earlier scene stay in place.
        if (build == nullptr || index < 0 || index >= build->GetSceneCount())
            return;
        path = build->scenes[size_t(index)];
    }
    SyncWithScene(GetSceneGIFolder(path));
}

void EnlightenRuntimeManager::UpdateAllMaterials()
{
    // The keys of m_Systems are header guids, the same key SyncSystems queues for a newly added
    // system.
    for (const auto& entry : m_Systems)
        m_PendingMaterials.InsertUnique(entry.first);
}

// Brings data, kit and outputs to the state the current settings and probes ask for. Work is by
// difference, so systems shared with the previous scene are neither reloaded nor added again. The
// steps depend on their order: data is loaded before it is added, the probe buffer has its final
// address before probe sets receive pointers into it, and textures are published once the systems
// exist.
void EnlightenRuntimeManager::SyncWithScene(const std::string& folder)
{
    // 1.
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushCommands();
    LightmapSettings* settings = GetLightmapSettingsPtr();

    // 2. Wanted systems.
    Hash128Set wantedSystems(kMemTempAlloc);
    // Without settings the wanted set stays empty, which makes step 9 remove every system.
    if (settings != nullptr)
        for (const EnlightenSystemInformation& system : settings->GetEnlightenSceneMapping().m_Systems)
            wantedSystems.PushBack(system.radiositySystemHash);

    // 3. Wanted probe sets.
    Hash128Set wantedProbeSets(kMemTempAlloc);
    LightProbes* probes = MutableLightProbes();
    if (probes != nullptr)
    {
        for (const LightProbeSet& set : probes->probeSets)
            wantedProbeSets.PushBack(set.hash);
        // Must come before step 7, which copies the rebuilt index as the source of each set's
        // offset.
        RebuildProbeSetIndex(*probes);
    }

    // 4. System data not held yet.
    for (const Hash128& hash : wantedSystems)
    {
        if (m_DataRegistry.FindSystem(hash) != nullptr)
            continue;
        // The four loads run into separate variables so that a failed one does not keep the rest
        // from being tried. A failure is only reported; SyncSystems later refuses the system if
        // its core is missing.
        const bool a = m_DataRegistry.LoadSystemInputWorkspace(folder, hash);
        const bool b = m_DataRegistry.LoadSystemVisibility(folder, hash);
        const bool c = m_DataRegistry.LoadSystemCore(folder, hash);
        const bool d = m_DataRegistry.LoadSystemMaterialData(folder, hash);
        if (!(a && b && c && d))
            ErrorString(FormatString("Failed loading system data for hash: 0x%s", Hash128ToString(hash).c_str()));
    }

    // 5. Probe set data not held yet.
    for (const Hash128& hash : wantedProbeSets)
        if (m_DataRegistry.FindProbeSet(hash) == nullptr)
            m_DataRegistry.LoadProbeSet(folder, hash);

    // 6. The probe output follows the probe count. Probe sets in the kit
    // write at their first probe: a new buffer means every one is added
    // again with its new address.
    const int32_t probeCount = probes != nullptr ? GetLightProbeCount(*probes) : 0;
    // The second test catches a change of probe sets that happens to leave the total count the
    // same.
    if (size_t(probeCount) != m_ProbeOutput.size() ||
        wantedProbeSets.GetContentHash() != m_DataRegistry.m_LoadedProbeSets.GetContentHash())
    {
        // Commands queued earlier may still refer to the present buffer, so they are finished
        // before it is touched.
        if (m_UpdateManager != nullptr)
            m_UpdateManager->FlushCommands();
        // Growing within the capacity leaves the buffer where it is. From 100 to 120 probes, a
        // capacity of 100 means a move and one of 128 does not. Having no probes also counts as a
        // move.
        const bool moves = m_ProbeOutput.capacity() < size_t(probeCount) || probeCount == 0;
        if (moves && !m_ProbeSets.empty())
        {
            // An empty wanted set removes every probe set from the kit. With unload false the
            // registry keeps their data, so step 9 can add them again without reading files.
            Hash128Set none(kMemTempAlloc);
            dynamic_array<LightProbeSetIndexRecord> noLookup(kMemTempAlloc);
            SyncProbeSets(none, false, noLookup);
            if (m_UpdateManager != nullptr)
                m_UpdateManager->FlushCommands();
        }
        // Detached while the buffer changes, so the probes never point at freed memory; step 12
        // attaches the final address.
        if (probes != nullptr)
            SetRealtimeProbeOutput(*probes, nullptr);
        m_ProbeOutput.resize_uninitialized(size_t(probeCount));
        // The resize leaves new records undefined. Zeroing gives black output until the kit writes
        // real values, and it also drops the results of the previous layout.
        if (probeCount != 0)
            std::memset(static_cast<void*>(m_ProbeOutput.data()), 0, size_t(probeCount) * sizeof(GIProbeOutputRecord));
    }

    // 7.
    dynamic_array<LightProbeSetIndexRecord> lookup(kMemTempAlloc);
    // Without probes the lookup stays empty, and AddProbeSet then finds no offset for any set.
    if (probes != nullptr)
        lookup = probes->probeSetIndex;

    // 8. The update manager and its worker threads come with the first
    // scene that has GI data: scenes without any start no thread.
    const bool kitNeeded = m_UpdateManager != nullptr || !wantedSystems.empty() || !wantedProbeSets.empty();
    if (m_UpdateManager == nullptr && kitNeeded)
        CreateUpdateManager();

    // 9.
    SyncSystems(wantedSystems, true);
    SyncProbeSets(wantedProbeSets, true, lookup);

    // 10.
    m_DataRegistry.CommitNewEntries();
    // Comes after step 9, when the kit no longer uses the systems and probe sets that are not
    // wanted.
    m_DataRegistry.UnloadSystemsNotIn(wantedSystems);
    m_DataRegistry.UnloadProbeSetsNotIn(wantedProbeSets);

    // 11.
    if (kitNeeded)
        AddLoaded(lookup);

    // 12.
    if (probes != nullptr)
    {
        // The address stays valid until the next resize of m_ProbeOutput; with no probes a null
        // pointer and a count of 0 are passed.
        const LightProbeRealtimeOutput output{m_ProbeOutput.empty() ? nullptr : m_ProbeOutput[0].values,
                                              int32_t(m_ProbeOutput.size())};
        SetRealtimeProbeOutput(*probes, &output);
    }

    // 13.
    if (settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps)
    {
        UpdateAllMaterials();
        // Drops the remembered environment hash, so the value kept from the earlier scene no
        // longer stands.
        m_EnvironmentHash.u64[0] = ~uint64_t(0);
        m_EnvironmentHash.u64[1] = ~uint64_t(0);
    }

    // 14.
    PublishOutputTextures();
}

// Makes the kit's systems match the wanted hashes. With entries A and B and wanted B and C, A is
// removed, C is added and B is left alone. A system that cannot be added is reported and skipped
// without an entry, so the next sync tries it again.
void EnlightenRuntimeManager::SyncSystems(Hash128Set& wanted, bool unload)
{
    Hash128Difference<Hash128, Hash128MapEntry<Hash128>> difference(kMemTempAlloc);
    if (Difference(m_SystemEntries, wanted, difference) == 0)
        return;
    for (const Hash128MapEntry<Hash128>& entry : difference.removed)
    {
        // Only queued here: the kit may go on reading the system's data until a flush, which is
        // why unloading waits for the end of the method.
        if (m_UpdateManager != nullptr)
            m_UpdateManager->EnqueueRemoveSystem(ToGeoGuid(entry.value));
        m_GuidToHash.erase(entry.value);
        m_Systems.erase(entry.value);
        m_SystemEntries.Erase(entry.key);
    }
    for (const Hash128& hash : difference.added)
    {
        RadiosityData* data = m_DataRegistry.FindSystem(hash);
        // Only the core is required at this point, since the guid is read from its header.
        if (data == nullptr || data->systemCore == nullptr)
        {
            ErrorString("Error adding system: Data not available.");
            continue;
        }
        const Hash128 guid = HeaderGuid(&data->systemCore->m_Header);
        // Without an update manager the result is null and takes the same path as a failed
        // allocation.
        Enlighten::CpuSystem* system =
            m_UpdateManager != nullptr
                ? m_UpdateManager->AllocateSystem(data->systemCore, data->inputWorkspace, data->visibilityData, 1)
                : nullptr;
        if (system == nullptr)
        {
            ErrorString("Error adding system: Failed to allocate system.");
            continue;
        }
        if (!m_UpdateManager->EnqueueAddSystem(system))
        {
            // The kit did not take the system, so it is still ours to release. The removal is
            // queued under its guid before the object goes.
            m_UpdateManager->EnqueueRemoveSystem(ToGeoGuid(guid));
            system->Release();
            ErrorString("Error adding system: Failed to add system to manager.");
            continue;
        }
        m_UpdateManager->EnqueueOrExecute(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>(
            ToGeoGuid(guid), ToGeoGuid(m_EnvironmentGuid), &Enlighten::BaseSystem::SetEnvironmentGuid));
        // Recorded only after the kit accepted the system. The entry list and both maps must
        // change together, because a removal starts from the entry and erases the other two by its
        // guid.
        m_SystemEntries.PushBack({hash, guid});
        // The cast is unchecked: whatever AllocateSystem returns has to be an AtlasedSystem.
        m_Systems[guid] = static_cast<AtlasedSystem*>(system);
        m_GuidToHash[guid] = hash;
        // A new system has no material update behind it yet, so one is queued.
        m_PendingMaterials.InsertUnique(guid);
    }
    if (m_UpdateManager != nullptr)
        m_UpdateManager->EnqueueSetUpdateCounterForAll(-1);
    if (unload)
    {
        for (const Hash128MapEntry<Hash128>& entry : difference.removed)
        {
            // The removal must have been carried out before its data is freed, or the workers
            // could read freed memory.
            if (m_UpdateManager != nullptr)
                m_UpdateManager->FlushCommands();
            m_DataRegistry.UnloadSystem(entry.key);
        }
    }
}

// Follows the same scheme as SyncSystems, with the lookup giving each added set its first probe in
// the output buffer.
void EnlightenRuntimeManager::SyncProbeSets(Hash128Set& wanted, bool unload,
                                            const dynamic_array<LightProbeSetIndexRecord>& lookup)
{
    Hash128Difference<Hash128, Hash128MapEntry<Hash128>> difference(kMemTempAlloc);
    if (Difference(m_ProbeSetEntries, wanted, difference) == 0)
        return;
    for (const Hash128MapEntry<Hash128>& entry : difference.removed)
    {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->EnqueueRemoveProbeSet(ToGeoGuid(entry.value));
        m_GuidToHash.erase(entry.value);
        m_ProbeSets.erase(entry.value);
        m_ProbeSetEntries.Erase(entry.key);
    }
    for (const Hash128& hash : difference.added)
    {
        ProbeSetData* data = m_DataRegistry.FindProbeSet(hash);
        if (data == nullptr || data->probeSetCore == nullptr)
        {
            ErrorString("Error adding system: Data not available.");
            continue;
        }
        // A set that AddProbeSet refuses gets no entry and therefore counts as added again in the
        // next difference.
        if (AddProbeSet(hash, *data, lookup))
            m_ProbeSetEntries.PushBack({hash, HeaderGuid(&data->probeSetCore->m_Header)});
    }
    if (m_UpdateManager != nullptr)
        m_UpdateManager->EnqueueSetUpdateCounterForAll(-1);
    if (unload)
    {
        for (const Hash128MapEntry<Hash128>& entry : difference.removed)
        {
            if (m_UpdateManager != nullptr)
                m_UpdateManager->FlushCommands();
            m_DataRegistry.UnloadProbeSet(entry.key);
        }
    }
}

// Returns false without a message when the lookup does not know the hash; the other failures are
// reported. On success the kit holds a pointer into m_ProbeOutput, so that buffer must not move
// while the set is in the kit.
bool EnlightenRuntimeManager::AddProbeSet(const Hash128& hash, ProbeSetData& data,
                                          const dynamic_array<LightProbeSetIndexRecord>& lookup)
{
    const int32_t offset = FindProbeSetOffset(lookup, hash);
    if (offset == -1)
        return false;
    const Hash128 guid = HeaderGuid(&data.probeSetCore->m_Header);
    // Missing positions count as 0 probes. The range test below adds in 64 bits so it cannot wrap:
    // offset 90 with 20 positions ends at 110 and is refused for an output of 100 probes.
    const uint32_t positions = data.positions != nullptr ? uint32_t(data.positions->GetPositions().size()) : 0;
    // The kit writes 12 floats per probe from the set's first probe on: the
    // set must lie inside the probe output.
    const bool fits = offset >= 0 && uint64_t(offset) + positions <= m_ProbeOutput.size();
    Enlighten::BaseProbeSet* probeSet =
        m_UpdateManager != nullptr && fits
            ? m_UpdateManager->AllocateProbeSet(
                  data.probeSetCore, nullptr, positions != 0 ? data.positions->GetPositions().data() : nullptr,
                  positions, 4, positions != 0 ? m_ProbeOutput[size_t(offset)].values : nullptr, ToGeoGuid(guid))
            : nullptr;
    if (probeSet == nullptr)
    {
        ErrorString("Error adding probe set: Failed to allocate probe set.");
        return false;
    }
    if (!m_UpdateManager->EnqueueAddProbeSet(probeSet))
    {
        // Not accepted by the kit, so the set is released here and neither map is touched.
        probeSet->Release();
        ErrorString("Error adding probe set: Failed to add probe set to manager.");
        return false;
    }
    m_UpdateManager->EnqueueOrExecute(Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>(
        ToGeoGuid(guid), ToGeoGuid(m_EnvironmentGuid), &Enlighten::BaseProbeSet::SetEnvironmentGuid));
    m_ProbeSets[guid] = probeSet;
    m_GuidToHash[guid] = hash;
    return true;
}

// Compares the kit with everything the registry holds. A hash whose earlier add failed has no
// entry and is tried once more here.
void EnlightenRuntimeManager::AddLoaded(const dynamic_array<LightProbeSetIndexRecord>& lookup)
{
    if (m_UpdateManager == nullptr)
    {
        // CreateUpdateManager calls back into this method with its own lookup, but only after
        // creation succeeded, so the two cannot call each other endlessly.
        CreateUpdateManager();
        return;
    }
    SyncSystems(m_DataRegistry.m_LoadedSystems, true);
    SyncProbeSets(m_DataRegistry.m_LoadedProbeSets, true, lookup);
}

// Replaces the update manager and its worker threads, then adds the data in the registry to the
// new one. If creation fails, m_UpdateManager stays null and the registry keeps its data.
void EnlightenRuntimeManager::CreateUpdateManager()
{
    // Unload is false because the same data is added to the new manager at the end.
    RemoveAll(false);
    if (m_UpdateManager != nullptr)
    {
        // The worker is stopped before its threads are released, and both happen before the
        // manager they use goes away.
        m_UpdateManager->StopWorker();
        m_UpdateManager->ReleaseWorkers();
        HLRTManager::Release(m_UpdateManager);
        m_UpdateManager = nullptr;
    }
    // The new manager knows no lights and no environment, so the remembered state starts again
    // from nothing.
    m_Lights.Clear();
    m_EnvironmentHash = Hash128();
    m_WorkerCount = GetRealtimeGIWorkerCount(m_ProcessorCount);
    Enlighten::UpdateManagerProperties properties;
    properties.m_GpuTextureAllocator = &m_TextureAllocator;
    properties.m_ThreadGroup = HLRTThreadGroup::Create(m_WorkerCount);
    m_UpdateManager = HLRTManager::Create(properties);
    if (m_UpdateManager == nullptr)
    {
        // The manager did not take over the thread group, so it is released here.
        properties.m_ThreadGroup->Release();
        return;
    }
    // Forced, because the remembered properties may equal the settings although the new manager
    // has never received them.
    UpdateWorkerProperties(true);
    dynamic_array<LightProbeSetIndexRecord> lookup(kMemTempAlloc);
    if (const LightProbes* probes = GetLightProbes())
        lookup = probes->probeSetIndex;
    AddLoaded(lookup);
}

// Two empty wanted sets turn every entry into a removal. The unload flag decides whether the
// registry's data goes too.
void EnlightenRuntimeManager::RemoveAll(bool unload)
{
    Hash128Set none(kMemTempAlloc);
    dynamic_array<LightProbeSetIndexRecord> noLookup(kMemTempAlloc);
    SyncSystems(none, unload);
    SyncProbeSets(none, unload, noLookup);
}

// Sends the GI settings to the workers only when one of them changed or the caller forces it.
// Without settings all three scales are 1. Without an update manager the values are just stored,
// and CreateUpdateManager sends them later.
void EnlightenRuntimeManager::UpdateWorkerProperties(bool force)
{
    float bounce = 1.0f, indirect = 1.0f, coherence = 1.0f;
    if (const LightmapSettings* settings = GetLightmapSettingsPtr())
    {
        const GISettings& gi = settings->GetGISettings();
        bounce = gi.m_BounceScale;
        indirect = gi.m_IndirectOutputScale;
        coherence = gi.m_TemporalCoherenceThreshold;
    }
    Enlighten::UpdateManagerWorkerProperties& p = m_WorkerProperties;
    // Exact float comparison is enough, as the stored values are plain copies of the settings and
    // not results of arithmetic.
    if (!force && p.m_Revision == 2 && p.m_BounceScale == bounce && p.m_IndirectOutputScale == indirect &&
        p.m_TemporalCoherenceThreshold == coherence)
        return;
    p.m_ProbeSolveFraction = 0.2f;
    p.m_IndirectOutputScale = indirect;
    p.m_BounceScale = bounce;
    p.m_TemporalCoherenceThreshold = coherence;
    p.m_Revision = 2;
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->EnqueueSetWorkerProperties(p);
        m_UpdateManager->EnqueueSetUpdateCounterForAll(-1);
    }
}

// An unknown guid gives a default Hash128, which callers have to tell apart from a real one.
Hash128 EnlightenRuntimeManager::GetRadiosityHash(const Hash128& guid) const
{
    auto found = m_GuidToHash.find(guid);
    return found != m_GuidToHash.end() ? found->second : Hash128();
}

// Built on first use and kept until the destructor. A failed creation returns null and is tried
// again at the next call.
Enlighten::LightFalloffTable* EnlightenRuntimeManager::GetFalloffTable()
{
    if (m_FalloffTable == nullptr)
    {
        m_FalloffTable = Enlighten::CreateLightFalloffTable();
        if (m_FalloffTable == nullptr)
            return nullptr;
        m_FalloffTable->m_Values[0] = 0.0f;
        m_FalloffTable->m_Values[1] = 0.0f;
        for (int i = 2; i <= 14; ++i)
        {
            // Entry 2 takes the first distance, 0.681, and passes its square, about 0.464. Entry 8
            // takes 0.25 and passes 0.0625.
            const float d = kFalloffDistances[i - 2];
            m_FalloffTable->m_Values[i] = ComputeLightAttenuation(d * d);
        }
    }
    return m_FalloffTable;
}

AtlasedSystem* EnlightenRuntimeManager::FindSystemByGuid(const Hash128& guid) const
{
    auto found = m_Systems.find(guid);
    return found != m_Systems.end() ? found->second : nullptr;
}

// ---- Output textures ----

GIAtlasTextures& EnlightenRuntimeManager::AcquireAtlasRecord(const Hash128& atlasHash)
{
    auto found = m_AtlasTextures.find(atlasHash);
    if (found != m_AtlasTextures.end())
    {
        // Each further system of the same atlas shares the record and counts as one more user.
        found->second->useCount.fetch_add(1, std::memory_order_acq_rel);
        return *found->second;
    }
    // The map holds pointers to separate blocks, so the returned reference stays valid while other
    // records come and go.
    void* memory = TAVIX_MALLOC_ALIGNED(kMemGI, sizeof(GIAtlasTextures), 16);
    GIAtlasTextures* record = new (memory) GIAtlasTextures();
    m_AtlasTextures.emplace(atlasHash, record);
    return *record;
}

// Goes from hash to entry, guid, system, atlas record and finally instance ID; a gap at any stage
// gives null. Slots run from 0 to 2.
Texture2D* EnlightenRuntimeManager::FindAtlasTexture(const Hash128& radiositySystemHash, int32_t slot)
{
    if (slot < 0 || slot > 2)
        return nullptr;
    const Hash128MapEntry<Hash128>* entry = m_SystemEntries.Find(radiositySystemHash);
    if (entry == m_SystemEntries.end())
        return nullptr;
    AtlasedSystem* system = FindSystemByGuid(entry->value);
    GIAtlasTextures* record = system != nullptr ? system->GetAtlasRecord() : nullptr;
    if (record == nullptr || record->textures[slot] == 0)
        return nullptr;
    // The record keeps an instance ID and not a pointer, so a texture destroyed elsewhere shows up
    // as null here. The class is checked because the cast is not.
    Object* object = InstanceIDToObject(record->textures[slot]);
    return object != nullptr && object->GetClassID() == kClassTexture2D ? static_cast<Texture2D*>(object) : nullptr;
}

// Builds one triple of texture IDs per system atlas, in the mapping's order, and replaces the
// settings' whole list. The first system of each atlas stands for the atlas.
void EnlightenRuntimeManager::PublishOutputTextures()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    dynamic_array<RealtimeLightmapTextureIDs> triples(kMemTempAlloc);
    // Left uninitialized because the loop below writes all three IDs of every triple.
    triples.resize_uninitialized(mapping.m_SystemAtlases.size());
    const TextureID black = GetBlackTextureID();
    for (size_t i = 0; i < mapping.m_SystemAtlases.size(); ++i)
    {
        const int32_t first = mapping.m_SystemAtlases[i].firstSystemId;
        Texture2D* textures[3] = {nullptr, nullptr, nullptr};
        if (first >= 0 && size_t(first) < mapping.m_Systems.size())
        {
            const EnlightenSystemInformation& system = mapping.m_Systems[size_t(first)];
            for (int32_t slot = 0; slot < 3; ++slot)
                textures[slot] = FindAtlasTexture(system.radiositySystemHash, slot);
            // Only a missing slot 0 is worth a warning; slots 1 and 2 may be absent and quietly
            // become black.
            if (textures[0] == nullptr)
                LogMessage(FormatString("GI output for inputsystem: %s (%s) is missing.",
                                        Hash128ToString(system.inputSystemHash).c_str(),
                                        Hash128ToString(system.radiositySystemHash).c_str()),
                           0, "", __LINE__, kLogScriptingWarning, 0);
        }
        for (int32_t slot = 0; slot < 3; ++slot)
            triples[i].ids[slot] = textures[slot] != nullptr ? textures[slot]->GetTextureID() : black;
    }
    settings->SetRealtimeLightmapTextureIDs(triples.data(), int32_t(triples.size()));
}

// Returns true if any slot was marked dirty, even when its texture no longer exists and nothing
// was uploaded.
bool EnlightenRuntimeManager::UploadDirtyTextures()
{
    bool any = false;
    for (auto& entry : m_AtlasTextures)
    {
        GIAtlasTextures& record = *entry.second;
        for (int32_t slot = 0; slot < 3; ++slot)
        {
            if (record.dirty[slot] == 0)
                continue;
            // Cleared whether or not a texture is found, so a lost texture does not keep its slot
            // dirty in every later call.
            record.dirty[slot] = 0;
            any = true;
            Object* object = record.textures[slot] != 0 ? InstanceIDToObject(record.textures[slot]) : nullptr;
            if (object != nullptr && object->GetClassID() == kClassTexture2D)
                static_cast<Texture2D*>(object)->Apply(false, false);
        }
    }
    return any;
}

void EnlightenRuntimeManager::ReleaseAtlasRecord(GIAtlasTextures& record)
{
    // A record with users keeps its textures and IDs untouched.
    if (record.useCount.load(std::memory_order_acquire) > 0)
    {
        ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
        return;
    }
    for (int32_t& id : record.textures)
    {
        if (id != 0)
            Object::DestroySingleObject(InstanceIDToObject(id));
        // Zero means no texture, so releasing the same record twice destroys nothing the second
        // time.
        id = 0;
    }
}

// Works in batches of up to 64, collecting first and erasing afterwards so the walk over the map
// is not disturbed. With 100 unused records the passes free 64 and 36, and a third finds none and
// returns.
void EnlightenRuntimeManager::ReleaseUnusedAtlasTextures()
{
    GIAtlasTextures* unused[64];
    for (;;)
    {
        size_t count = 0;
        for (auto& entry : m_AtlasTextures)
            if (entry.second->useCount.load(std::memory_order_acquire) == 0 && entry.second->secondCount == 0 &&
                count < 64)
                unused[count++] = entry.second;
        if (count == 0)
            return;
        for (size_t i = 0; i < count; ++i)
        {
            // The batch holds pointers without their keys, so the map entry is found by comparing
            // pointers. It is erased before the record is freed, which leaves no dangling pointer
            // in the map.
            for (auto it = m_AtlasTextures.begin(); it != m_AtlasTextures.end(); ++it)
            {
                if (it->second == unused[i])
                {
                    m_AtlasTextures.erase(it);
                    break;
                }
            }
            ReleaseAtlasRecord(*unused[i]);
            unused[i]->~GIAtlasTextures();
            TAVIX_FREE(kMemGI, unused[i]);
        }
    }
}

void EnlightenRuntimeManager::ReleaseAllAtlasTextures()
{
    for (auto& entry : m_AtlasTextures)
    {
        ReleaseAtlasRecord(*entry.second);
        entry.second->~GIAtlasTextures();
        TAVIX_FREE(kMemGI, entry.second);
    }
    // From the first free until this line the map holds dangling pointers, so nothing called in
    // the loop may look up a record.
    m_AtlasTextures.clear();
}
