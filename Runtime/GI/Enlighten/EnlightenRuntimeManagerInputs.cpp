// The frame step's material and environment inputs.
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"
#include "Runtime/GI/Enlighten/GIInputHashing.h"
#include "Runtime/GI/LightmapSettings.h"

// Turns queued material changes and a changed environment into work for the kit. A system whose
// textures render joins m_PendingAlbedoUpdates, which Update issues later in the same frame, so
// this must run before that step; InsertUnique keeps a system already waiting from being listed
// twice.
void EnlightenRuntimeManager::RenderPendingMaterials()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const bool emission = settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps;
    for (const Hash128& guid : m_PendingMaterials)
        if (UpdateSystemAlbedoAndEmission(guid, emission))
            m_PendingAlbedoUpdates.InsertUnique(guid);
    // Systems that failed wait until they are asked for again.
    m_PendingMaterials.clear();
}

// Does nothing until the environment's hash differs from the last one handled.
void EnlightenRuntimeManager::UpdateEnvironment()
{
    const Hash128 hash = GetRealtimeEnvironmentHash();
    if (hash == m_EnvironmentHash)
        return;
    const Geo::GeoGuid guid{m_EnvironmentGuid.u64[0], m_EnvironmentGuid.u64[1]};
    if (hash != Hash128())
    {
        const int32_t resolution = m_EnvironmentResolution;
        // At the default resolution of 8 this is 8 * 8 * 96 = 6144 bytes.
        const size_t bytes = size_t(resolution) * size_t(resolution) * 96;
        if (m_EnvironmentBufferSize != bytes)
        {
            TAVIX_FREE(kMemGI, m_EnvironmentBuffer);
            m_EnvironmentBuffer = AllocateMemory(bytes, 16, kMemGI, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
            // A failed allocation records size 0, so the next changed hash tries to allocate
            // again.
            m_EnvironmentBufferSize = m_EnvironmentBuffer != nullptr ? bytes : 0;
        }
        if (CaptureGIEnvironment(resolution, static_cast<float*>(m_EnvironmentBuffer)))
            m_UpdateManager->EnqueueSetEnvironment(guid, resolution, static_cast<const Geo::v128*>(m_EnvironmentBuffer));
        else
            m_UpdateManager->EnqueueEnvironmentChanged(guid);
    }
    else
    {
        m_UpdateManager->EnqueueEnvironmentChanged(guid);
    }
    m_UpdateManager->EnqueueMarkAllForUpdate();
    // Stored whichever branch ran, so a failed capture is repeated only once the hash changes.
    m_EnvironmentHash = hash;
}
