// EnlightenRuntimeManager's frame step (the player loop's GI hook, after
// pending renderer updates and before cameras render).
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Runtime/GI/Enlighten/GIInputHashing.h"
#include "Runtime/GI/Enlighten/GILightRecords.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Logging/LogAssert.h"

// Feeds the kit one frame of input and then collects its output. Rendered materials, the
// environment and the light differences are queued first, then the kit's manager is updated, and
// dirty atlas textures are uploaded last. The early returns come before any pending set is
// touched, so waiting materials are kept for a later frame.
void EnlightenRuntimeManager::Update()
{
    // 1.
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr || !settings->GetGISettings().m_EnableRealtimeLightmaps || m_UpdateManager == nullptr)
        return;
    // 2.
    if (GetRealtimeGIWorkerCount(m_ProcessorCount) != m_WorkerCount)
        CreateUpdateManager();
    // CreateUpdateManager may have just changed the pointer, so it is tested again.
    if (m_UpdateManager == nullptr)
        return;
    // 3. A worker that is behind gets nothing new this frame.
    if (m_UpdateManager->IsWorkerSaturated())
        return;
    // 4 - 8.
    RenderPendingMaterials();
    UpdateEnvironment();
    UpdateLights();
    UpdateWorkerProperties(false);
    if (!m_PendingAlbedoUpdates.empty())
    {
        for (const Hash128& guid : m_PendingAlbedoUpdates)
            if (!IssueAlbedoUpdate(guid))
                ErrorString("Failed to issue albedo update.");
        // Goes up once per batch, however many systems it held, and even if some could not be
        // issued.
        ++m_AlbedoCounter;
        m_PendingAlbedoUpdates.clear();
    }
    // 9 - 11.
    m_UpdateManager->Update();
    if (UploadDirtyTextures())
        ++m_TextureCounter;
    ReleaseUnusedAtlasTextures();
}

// Lights are keyed by the hash of their state, so a light whose state goes from hash A to hash B
// shows up as A removed and B added. No separate path for changed lights is needed.
void EnlightenRuntimeManager::UpdateLights()
{
    m_FrameLights.clear();
    CollectRealtimeGILights(m_FrameLights, kLightmappingRealtimeOnly, false);
    m_WantedLights.ClearKeepingStorage();
    for (Light* light : m_FrameLights)
        m_WantedLights.PushBack({ComputeLightStateHash(*light), light->GetInstanceID()});
    if (m_Lights.GetContentHash() == m_WantedLights.GetContentHash())
        return;
    m_LightDifference.Clear();
    Difference(m_Lights, m_WantedLights, m_LightDifference);
    for (const Hash128MapEntry<int32_t>& removed : m_LightDifference.removed)
    {
        m_UpdateManager->EnqueueRemoveLight(Geo::GeoGuid{removed.key.u64[0], removed.key.u64[1]});
        m_Lights.Erase(removed.key);
    }
    for (const Hash128MapEntry<int32_t>& added : m_LightDifference.added)
    {
        // Recorded even if the light is not found below, which keeps m_Lights equal to the wanted
        // set for the next comparison.
        m_Lights.PushBack(added);
        if (const Light* light = FindLightByID(added.value))
            SendLightToGI(added.key, *light, m_UpdateManager);
    }
}

// Refreshes both buffers from the system's dynamic materials, then queues them for the system;
// false when its data or a buffer is absent.
bool EnlightenRuntimeManager::IssueAlbedoUpdate(const Hash128& guid)
{
    RadiosityData* data = m_DataRegistry.FindSystem(GetRadiosityHash(guid));
    if (data == nullptr)
        return false;
    Enlighten::AlbedoBuffer* albedo = data->GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* emissive = data->GetEmissiveBuffer();
    Enlighten::DynamicMaterialWorkspace* workspace = data->GetDynamicMaterialWorkspace();
    if (albedo == nullptr || emissive == nullptr || workspace == nullptr || data->materialData == nullptr)
        return false;
    Enlighten::UpdateAlbedoBuffer(workspace, data->materialData, albedo);
    Enlighten::UpdateEmissiveBuffer(workspace, data->materialData, emissive);
    Enlighten::SystemAlbedoData albedoData;
    albedoData.m_AlbedoBuffer = albedo;
    albedoData.m_EmissiveBuffer = emissive;
    // The command carries the buffers' addresses, so they must outlive its execution.
    m_UpdateManager->EnqueueOrExecute(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>(
        Geo::GeoGuid{guid.u64[0], guid.u64[1]}, albedoData, &Enlighten::BaseSystem::SetAlbedoData));
    return true;
}
