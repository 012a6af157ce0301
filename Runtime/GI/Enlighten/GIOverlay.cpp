/*
 * Keeps one heap-allocated overlay object and hooks a draw callback into the render loop's
 * updateGI slot while it exists. Each callback may first advance the selection, then brings the
 * debug texture up to date and draws it for the selected object. Step fills in the selected
 * instance ID and system hash from a list rebuilt out of the lightmap settings' scene mapping, and
 * RefreshTexture turns that hash and the texture type into the texture to draw.
 */
#include "Runtime/GI/Enlighten/GIOverlay.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDebugTextures.h"
#include "Runtime/GI/Enlighten/GIInputHashing.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
GIOverlay* s_GIOverlay = nullptr;

void DrawGIOverlayAfterCamera()
{
    GIOverlay::DrawAfterCamera();
}

void CreateGIOverlayAtStartup(void*)
{
    CreateGIOverlay();
}

void DestroyGIOverlayAtCleanup(void*)
{
    DestroyGIOverlay();
}

RuntimeInitializeAndCleanup s_GIOverlayRegistration(&CreateGIOverlayAtStartup, &DestroyGIOverlayAtCleanup, 0);
} // namespace

// A repeated call keeps the existing object and its selection. The updateGI slot is taken only
// when empty, so a callback already installed there stays.
void CreateGIOverlay()
{
    if (s_GIOverlay == nullptr)
    {
        void* memory = TAVIX_MALLOC_ALIGNED(kMemGI, sizeof(GIOverlay), 16);
        s_GIOverlay = new (memory) GIOverlay();
    }
    RenderLoopLighting& lighting = GetRenderLoopLighting();
    if (lighting.updateGI == nullptr)
        lighting.updateGI = &DrawGIOverlayAfterCamera;
}

void DestroyGIOverlay()
{
    // Unhooked even when no overlay exists, but only if the slot still holds this callback;
    // another owner's callback is left alone.
    RenderLoopLighting& lighting = GetRenderLoopLighting();
    if (lighting.updateGI == &DrawGIOverlayAfterCamera)
        lighting.updateGI = nullptr;
    if (s_GIOverlay == nullptr)
        return;
    ReleaseGIDebugMaterials();
    if (Texture2D* texture = s_GIOverlay->m_Texture)
        Object::DestroySingleObject(texture);
    s_GIOverlay->~GIOverlay();
    TAVIX_FREE(kMemGI, s_GIOverlay);
    s_GIOverlay = nullptr;
}

bool GIOverlay::Exists()
{
    return s_GIOverlay != nullptr;
}

// Dereferences without a check, so callers need Exists() to be true first.
GIOverlay& GIOverlay::Get()
{
    return *s_GIOverlay;
}

void GIOverlay::DrawAfterCamera()
{
    if (s_GIOverlay == nullptr || !IsWorldPlaying() || !HasEnlightenRuntimeManager())
        return;
    GIOverlay& overlay = *s_GIOverlay;
    if (overlay.m_AutoCycle && !overlay.m_Paused)
    {
        const double now = GetTimeSinceStartup();
        if (now > overlay.m_NextCycleTime)
        {
            // Counted from now, not from the missed due time: with an interval of 2, due at 10 and
            // reached at 17, the next step comes after 19, so a stall gives one step and not a
            // burst.
            overlay.m_NextCycleTime = now + double(overlay.m_Interval);
            overlay.Step(1);
        }
    }
    // Looked up by ID on every call, because the object may have been destroyed since Step
    // selected it.
    Object* object = overlay.m_InstanceID != 0 ? InstanceIDToObject(overlay.m_InstanceID) : nullptr;
    if (object == nullptr)
        return;
    overlay.RefreshTexture();
    Texture2D* texture = overlay.m_Texture;
    if (texture == nullptr)
        return;
    // The texture's own filter mode is saved here and put back after the draw.
    const int32_t filterMode = texture->GetSettings().m_FilterMode;
    texture->SetFilterMode(overlay.m_FilterMode);
    // Bounds are drawn only when the mesh renderer lookup returns this same object; other objects
    // still get the texture.
    if (FindMeshRendererByID(overlay.m_InstanceID) == object)
        if (Renderer* renderer = dynamic_cast<Renderer*>(object))
        {
            AABB bounds;
            renderer->GetTransformInfo(bounds);
            DrawGIDebugBounds(bounds);
        }
    DrawGIDebugTexture(texture, 1, object, overlay.m_TextureType, 1.0f);
    texture->SetFilterMode(filterMode);
}

void GIOverlay::BuildRendererList(dynamic_array<RendererEntry>& list) const
{
    list.clear();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    dynamic_array<InstanceID> terrainsListed(kMemTempAlloc);
    for (const EnlightenRendererInformation& entry : mapping.m_Renderers)
    {
        int32_t firstSystem = 0, chunksX = 0, chunksY = 0;
        if (mapping.GetTerrainChunks(entry.renderer, firstSystem, chunksX, chunksY))
        {
            // A terrain has one mapping entry per system it covers, so entries after its first are
            // skipped.
            bool listed = false;
            for (InstanceID id : terrainsListed)
                listed = listed || id == entry.renderer;
            if (listed)
                continue;
            terrainsListed.push_back(entry.renderer);
        }
        RendererEntry record;
        // An ID that no longer resolves is still listed, with a null renderer, so list positions
        // keep following the mapping.
        record.renderer = InstanceIDToObject(entry.renderer);
        if (entry.systemId >= 0 && size_t(entry.systemId) < mapping.m_Systems.size())
            record.systemHash = mapping.m_Systems[size_t(entry.systemId)].inputSystemHash;
        list.push_back(record);
    }
}

void GIOverlay::Step(int32_t steps)
{
    dynamic_array<RendererEntry> list(kMemTempAlloc);
    BuildRendererList(list);
    const int32_t n = int32_t(list.size());
    if (n <= 0)
        return;
    // With n = 5 and index 4, one step gives 5 and wraps to 0; with index 1, -7 steps give -2 + 1
    // = -1 and wrap to 4.
    int32_t i = steps % n + m_Index;
    if (i >= n)
        i -= n;
    if (i < 0)
        i += n;
    // m_Index may come from a longer list: index 9 with n = 3 and one step gives 10, then 7 after
    // one wrap, and is clamped to 2.
    m_Index = i < 0 ? 0 : i > n - 1 ? n - 1 : i;
    const RendererEntry& entry = list[size_t(m_Index)];
    // For a null renderer the index still moves on, so the next step gets past it, while the
    // previous selection stays.
    if (entry.renderer != nullptr)
    {
        m_InstanceID = entry.renderer->GetInstanceID();
        m_SystemHash = entry.systemHash;
    }
}

void GIOverlay::RefreshTexture()
{
    EnlightenRuntimeManager* runtime = GetEnlightenRuntimeManager();
    if (runtime == nullptr)
        return;
    const Hash128 key = runtime->GetDebugTextureHash(m_SystemHash, m_TextureType);
    if (key == m_TextureKey)
        return;
    m_TextureKey = Hash128();
    if (Texture2D* texture = m_Texture)
        Object::DestroySingleObject(texture);
    m_Texture = PPtr<Texture2D>();
    m_Texture = runtime->CreateDebugTexture(m_SystemHash, m_TextureType);
    // Stored even when no texture was made, so a failed make is not tried again for each camera
    // until the key changes.
    m_TextureKey = key;
}
