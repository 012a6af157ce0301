/*
 * Draws one half of a camera's items, opaque or transparent, with forward lighting. Run builds a
 * light set for each item and a list of pass entries, finds the shadow casters for the lights
 * whose shadows are received, starts the sort of the entries and hands everything to Execute,
 * which draws. The entries name their items by index and the items find their light sets by byte
 * offset, so neither array may be reordered or rebuilt in between. ForwardShadows is filled in
 * stages: receiver bounds, then caster maps or cached textures, then drawn textures, and Execute
 * releases it at its end. Execute may read the entries only after it has waited for the sort
 * fence.
 */
#include "Runtime/RenderLoops/ForwardLoop.h"

#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/RenderLoops/RenderOrdering.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/TempBufferPool.h"

namespace
{
// The reference points into the buffer's storage and is good only until the next set is appended,
// because growing may move the bytes. Keep the offset, not the reference, while sets are still
// being built.
const ForwardLightSet& LightSetAt(const dynamic_array<uint8_t>& buffer, uint32_t offset)
{
    return *reinterpret_cast<const ForwardLightSet*>(buffer.data() + offset);
}

// True when a pass of the subshader is set up with lights (every light mode
// but "Always" reads the light set: base, additional and vertex-lit passes).
bool SubShaderReadsLights(const Tessary::SubShader& sub)
{
    for (int32_t j = 0; j < sub.GetPassCount(); ++j)
        if (sub.GetPass(j)->GetLightMode() != kLightModeAlways)
            return true;
    // A subshader with no passes ends here too, so its items can take the shared set of no lights.
    return false;
}

// Appends a set of no lights (zero ambient, no main light, full fades).
uint32_t AppendUnlitLightSet(dynamic_array<uint8_t>& buffer)
{
    // The offset is read before the buffer grows: the old size is where the new set starts. The
    // caller gets this offset and not a pointer, since later appends may move the storage.
    const size_t offset = buffer.size();
    ForwardLightSet set{};
    set.mainLight = nullptr;
    set.lastLightFade = 1.0f;
    set.secondFade = 1.0f;
    buffer.resize_uninitialized(offset + sizeof(set));
    std::memcpy(buffer.data() + offset, &set, sizeof(set));
    return uint32_t(offset);
}

// Render-queue renderables of the render manager, walked once per half in
// key order.
class QueueCallbacks
{
public:
    // The iterators are set only when there is something to walk. With m_Skip true they stay
    // unset, and the calling methods return before they touch them.
    QueueCallbacks(const RenderLoopContext& context)
        : m_Manager(GetRenderManagerPtr()), m_Skip(context.GetSkipQueueCallbacks() || m_Manager == nullptr),
          m_Output(context.GetCullingOutput())
    {
        if (m_Skip)
            return;
        const RenderManager::RenderableMap& map = m_Manager->GetCustomRenderables();
        m_It = map.begin();
        m_End = map.end();
        // Keys below the half's range belong to the half before: without
        // skipping them, the transparent half would run a renderable keyed
        // in the opaque range a second time.
        SkipBelow(context.GetQueueRangeLow());
    }
    // Calls those whose key is at most queue.
    void CallUpTo(int32_t queue, ShaderKeywordSet& keywords)
    {
        if (m_Skip)
            return;
        // The iterator keeps its place between calls, so a renderable runs at most once per half.
        // With keys 2000, 2450 and 3000, CallUpTo(2450) runs the first two, a second
        // CallUpTo(2450) runs none and CallUpTo(3000) runs the last.
        for (; m_It != m_End && m_It->first <= queue; ++m_It)
            m_It->second->RenderRenderable(*m_Output, keywords);
    }
    // The end of the half: those whose key is below the range's end.
    void CallBelow(int32_t high, ShaderKeywordSet& keywords) { CallUpTo(high - 1, keywords); }

private:
    void SkipBelow(int32_t low)
    {
        while (m_It != m_End && m_It->first < low)
            ++m_It;
    }

    // Must stay declared before m_Skip: members are initialized in declaration order and m_Skip's
    // initializer tests this pointer for null.
    RenderManager* m_Manager;
    bool m_Skip;
    const CullingOutput* m_Output;
    RenderManager::RenderableMap::const_iterator m_It;
    RenderManager::RenderableMap::const_iterator m_End;
};

// Grows the light's entry by the bounds, or adds one.
void AddForwardShadowReceiver(dynamic_array<ForwardShadowedLight>& entries, const void* light, const MinMaxAABB& box)
{
    // Keeps one entry per light, so that a light gets one shadow map whose receiver bounds cover
    // the items that take its shadows. Boxes spanning 0 to 1 and 4 to 5 on an axis leave one box
    // from 0 to 5.
    for (ForwardShadowedLight& entry : entries)
        if (entry.light == light)
        {
            entry.receiverBounds.Encapsulate(box);
            return;
        }
    ForwardShadowedLight entry;
    entry.light = light;
    entry.receiverBounds = box;
    entries.push_back(entry);
}

// Step 6.5: the item's shadowed lights when it receives shadows.
void CollectForwardShadowReceivers(const CullingOutput& output, const VisibleRenderer& visible,
                                   const ForwardLightSet& set, bool additionalPasses, ForwardShadows& shadows)
{
    // isShadowReceiver and lightCastsShadows are called here without a null test; BuildPassEntries
    // has tested both as part of shadowsOn and calls this only when that holds.
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    if (!visible.renderer->GetReceiveShadows() || !lighting.isShadowReceiver(output, visible.transformInfo.worldAABB))
        return;
    const MinMaxAABB box(visible.transformInfo.worldAABB);
    if (set.mainLight != nullptr && lighting.lightCastsShadows(set.mainLight))
    {
        // The first shadow-casting main light met becomes shadows.main. A later item with the same
        // main light grows its bounds, and one with a different main light puts that light among
        // the additional entries, even in the half where shadows.additionalLights is off.
        if (!shadows.hasMain)
        {
            shadows.hasMain = true;
            shadows.main.light = set.mainLight;
            shadows.main.receiverBounds = box;
        }
        else if (shadows.main.light == set.mainLight)
            shadows.main.receiverBounds.Encapsulate(box);
        else
            AddForwardShadowReceiver(shadows.additional, set.mainLight, box);
    }
    // Additional pixel lights count only when the half allows their shadows and the subshader has
    // an additive pass to draw them with; otherwise a map would be prepared that no pass samples.
    if (!shadows.additionalLights || !additionalPasses)
        return;
    const void* const* lights = set.GetLights();
    for (int32_t k = 0; k < set.additionalPixelLightCount; ++k)
        if (lights[k] != shadows.main.light && lighting.lightCastsShadows(lights[k]))
            AddForwardShadowReceiver(shadows.additional, lights[k], box);
}

void ReleaseForwardShadows(ForwardShadows& shadows)
{
    // Gives back only what the entry owns: a texture that came from the shadow cache or was stored
    // there has ownsTexture false and stays with the cache. Both pointers are cleared afterwards,
    // so Find no longer returns the entry and a second release does nothing.
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    TempBufferPool* pool = GetTempBufferPool();
    const auto release = [&](ForwardShadowedLight& entry) {
        if (pool != nullptr && entry.sampling.texture != nullptr && entry.ownsTexture)
            pool->ReleaseTempBuffer(entry.sampling.texture);
        entry.sampling.texture = nullptr;
        if (entry.shadowMap != nullptr && lighting.releaseShadowMap != nullptr)
            lighting.releaseShadowMap(entry.shadowMap);
        entry.shadowMap = nullptr;
    };
    // A main entry whose hasMain was cleared in CullShadowCasters had neither a prepared map nor a
    // cached one, so skipping it leaves nothing behind.
    if (shadows.hasMain)
        release(shadows.main);
    for (ForwardShadowedLight& entry : shadows.additional)
        release(entry);
}
}

// Returns an entry only when there is a texture to sample. A light whose map was not drawn gives
// null, the same answer as a light without shadows, and the caller then leaves the shadow keywords
// alone. A null light is what an item without a main light asks with.
const ForwardShadowedLight* ForwardShadows::Find(const void* light) const
{
    if (light == nullptr)
        return nullptr;
    if (hasMain && main.light == light)
        return main.sampling.texture != nullptr ? &main : nullptr;
    for (const ForwardShadowedLight& entry : additional)
        if (entry.light == light)
            return entry.sampling.texture != nullptr ? &entry : nullptr;
    return nullptr;
}

namespace ForwardLoop
{
bool IsPassUsable(uint32_t requirementMask, uint32_t passRequirementMask, int32_t lightMode, bool lightmapped,
                  bool rgbmLightmaps, bool vertexLit, bool hasAdditionalLights)
{
    // The pass's requirements must all be in the mask. A soft-vegetation pass has mask 1: against
    // a level mask of 0 the result is 0, not 1, and the pass is dropped. A pass with mask 0 gets
    // through at either level.
    if ((requirementMask & passRequirementMask) != passRequirementMask)
        return false;
    if (vertexLit)
    {
        // The three vertex modes exclude each other, so a vertex-lit item uses just one of them:
        // Vertex without a lightmap, otherwise VertexLM or VertexLMRGBM by the lightmap encoding.
        // "Always" passes are added whichever it is.
        switch (lightMode)
        {
        case kLightModeAlways: return true;
        case kLightModeVertex: return !lightmapped;
        case kLightModeVertexLM: return lightmapped && !rgbmLightmaps;
        case kLightModeVertexLMRGBM: return lightmapped && rgbmLightmaps;
        default: return false;
        }
    }
    switch (lightMode)
    {
    case kLightModeAlways:
    case kLightModeForwardBase: return true;
    // Without additional lights the pass gets no entry. It also stays out of the usable count, so
    // it does not mark the item's other entries as multi-pass, which can break batches in Execute.
    case kLightModeForwardAdd: return hasAdditionalLights;
    default: return false;
    }
}

// Fills lightSetOffsets with one offset per item and entries with zero or more per item, in item
// order and then pass order. It also changes the items: a subshader chosen here is written back
// into subshaderAndMirror. With shadows not null, the receivers and their bounds are collected on
// the way.
void BuildPassEntries(const RenderLoopContext& context, dynamic_array<RenderItem>& items, const void* lightCullingData,
                      dynamic_array<PassEntry>& entries, dynamic_array<uint8_t>& lightSets,
                      dynamic_array<uint32_t>& lightSetOffsets, ForwardShadows* shadows)
{
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const CullingOutput* output = context.GetCullingOutput();

    // 1-4. Quality level, lightmap encoding, the light-setup record.
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the loop still runs, with no pixel lights and without
    // soft-vegetation passes.
    const QualitySetting* level = quality != nullptr ? &quality->GetCurrent() : nullptr;
    const bool rgbmLightmaps = caps.shaderCaps >= 30 && caps.hasRGBMLightmaps;
    const uint32_t requirementMask = level != nullptr && level->softVegetation ? 1u : 0u;
    ForwardLightSetup setup;
    setup.flags = lighting.getLightProbeFlags != nullptr ? lighting.getLightProbeFlags() : 0;
    setup.pixelLightCount = level != nullptr ? level->pixelLightCount : 0;
    setup.ambientSH = lighting.getAmbientSH != nullptr ? lighting.getAmbientSH() : nullptr;
    const bool vertexLit = output != nullptr && output->renderingPath == kRenderPathVertexLit;
    if (vertexLit)
        setup.pixelLightCount = 0;
    // Receivers of shadows: the camera may receive them (its projection is
    // not oblique), the device and quality level draw them.
    const Matrix4x4f& projection = context.GetCamera()->GetProjectionMatrix();
    // The function pointers needed for receivers are tested once here, and the code that depends
    // on this flag calls them directly. A vertex-lit camera collects no shadow receivers.
    const bool shadowsOn = shadows != nullptr && output != nullptr && !vertexLit &&
                           lighting.shadowsArePossible != nullptr && lighting.shadowsArePossible() &&
                           lighting.lightCastsShadows != nullptr && lighting.isShadowReceiver != nullptr &&
                           projection.Get(2, 0) == 0.0f && projection.Get(2, 1) == 0.0f;

    // 5. The culled lights and each visible renderer's light list, when the
    // culling output has them, once their jobs are done.
    if (output != nullptr)
        SyncJobFence(context.GetCullingOutput()->forwardLightListsFence);
    // Lights handed in by the caller win over the active lights of the culling output. Those may
    // be read only after the fence above.
    const void* lights = lightCullingData != nullptr ? lightCullingData
                                                     : (output != nullptr ? output->activeLights : nullptr);
    // The offsets are running totals with one closing value, hence the size of renderers plus one.
    // Offsets 0, 2, 2, 5 mean that renderer 0 has two lights, renderer 1 none and renderer 2
    // three. With any other size the lists are not used at all.
    const bool hasLightLists = output != nullptr && !output->forwardLightOffsets.empty() &&
                               output->forwardLightOffsets.size() == output->visibleRenderers.size() + 1;

    lightSetOffsets.resize_uninitialized(items.size());
    lightSets.reserve(items.size() * sizeof(ForwardLightSet));
    entries.reserve(items.size());

    // Items whose subshader draws only "Always" passes read nothing of a
    // light set: unless they are shadow receivers to collect (which needs
    // their main light) they share one set of no lights instead of building
    // their own, which also lets such items batch whatever lights reach them.
    const bool mainLightCastsShadows = shadowsOn && (lightCullingData != nullptr ||
                                                     lighting.hasShadowCastingMainLight == nullptr ||
                                                     lighting.hasShadowCastingMainLight(*output));
    // Offset 0 is a valid place for the shared set, when the first item is the one to create it,
    // so "not made yet" needs a value of its own.
    constexpr uint32_t kNoUnlitSet = ~0u;
    uint32_t unlitSetOffset = kNoUnlitSet;
    // Remembers the answer for the last subshader seen, so a run of items with the same subshader
    // walks its passes once.
    const Tessary::SubShader* lastSub = nullptr;
    bool lastSubReadsLights = true;

    // 6. Subshaders, light sets and pass entries, in item order.
    for (size_t i = 0; i < items.size(); ++i)
    {
        RenderItem& item = items[i];
        // The low 16 bits hold the lightmap index, with 0xFFFE and 0xFFFF meaning none. 0x00010003
        // gives 3 and is lightmapped; 0x0001FFFF gives 0xFFFF and is not.
        const bool lightmapped = (item.lightmapIndices & 0xFFFFu) < 0xFFFEu;
        // One setup record serves all items. The three bits that depend on the item are cleared
        // first, or a vertex-lit item would pass its flag on to the next one; the camera-wide bits
        // are kept.
        setup.flags = uint8_t((setup.flags & ~(kLightSetupLightmapped | kLightSetupVertexLit |
                                               kLightSetupNoAdditionalPasses)) |
                              (lightmapped ? kLightSetupLightmapped : 0));
        lightSetOffsets[i] = uint32_t(lightSets.size());
        const Tessary::Shader* parsed = item.shader != nullptr ? item.shader->GetParsedShader() : nullptr;
        // kNoReplacementSubshader is both the mask for the index bits and the value that says no
        // subshader was chosen yet. An item that arrives with an index keeps it, skips the choice
        // below and does not get kLightSetupVertexLit.
        int32_t subshader = item.subshaderAndMirror & kNoReplacementSubshader;
        if (parsed != nullptr && subshader == kNoReplacementSubshader)
        {
            // The -1 makes a vertex-lit camera take the fallback at once. On other cameras the
            // fallback is for shaders without a forward subshader: such an item is lit per vertex
            // although the rest of the loop is not.
            subshader = vertexLit ? -1 : parsed->GetPathSubShaderIndex(kShaderPathForward);
            if (subshader < 0)
            {
                subshader = parsed->GetPathSubShaderIndex(lightmapped ? kShaderPathVertexLitLightmaps
                                                                      : kShaderPathVertexLit);
                setup.flags |= kLightSetupVertexLit;
            }
            // Only the index bits are replaced; the mirror bit has to survive because Execute
            // reads it to set the mirror sign.
            if (subshader >= 0)
                item.subshaderAndMirror = uint16_t((item.subshaderAndMirror & kRenderItemMirrorBit) | subshader);
        }
        // A missing shader, no fitting subshader or an index out of range leaves sub null. The
        // item still gets a light set, so its offset is valid, but no pass entries, so it is not
        // drawn.
        const bool usable = parsed != nullptr && subshader >= 0 && subshader < parsed->GetSubShaderCount();
        const Tessary::SubShader* sub = usable ? &parsed->GetSubShader(subshader) : nullptr;
        if (sub != nullptr && (setup.flags & kLightSetupVertexLit) == 0 && !sub->HasForwardAddPass())
            setup.flags |= kLightSetupNoAdditionalPasses;

        if (sub != nullptr && sub != lastSub)
        {
            lastSub = sub;
            lastSubReadsLights = SubShaderReadsLights(*sub);
        }
        const ForwardLightEntry* itemLights = nullptr;
        int32_t itemLightCount = 0;
        if (hasLightLists)
        {
            // The renderer's index comes from its address: a pointer three elements past the start
            // gives k = 3. The work is done on integers because the item may point outside this
            // array, where ordering raw pointers has no defined result. Such an item fails the
            // range test and gets no lights.
            const uintptr_t first = reinterpret_cast<uintptr_t>(output->visibleRenderers.data());
            const uintptr_t at = reinterpret_cast<uintptr_t>(item.visibleRenderer);
            const size_t k = (at - first) / sizeof(VisibleRenderer);
            if (at >= first && k < output->visibleRenderers.size())
            {
                const int32_t begin = output->forwardLightOffsets[k];
                itemLights = output->forwardLightEntries.data() + begin;
                itemLightCount = output->forwardLightOffsets[k + 1] - begin;
            }
        }
        // A receiver with no lights of its own can only have the camera's
        // main light as its main light. The renderer's flag is read last:
        // its object is a cache miss the other terms often make needless.
        const bool unlit = sub != nullptr && !lastSubReadsLights &&
                           (!shadowsOn || (itemLightCount == 0 && !mainLightCastsShadows) ||
                            !item.visibleRenderer->renderer->GetReceiveShadows());
        if (unlit)
        {
            if (unlitSetOffset == kNoUnlitSet)
                unlitSetOffset = AppendUnlitLightSet(lightSets);
            lightSetOffsets[i] = unlitSetOffset;
        }
        else
            lighting.buildForwardLightSet(lightSets, itemLights, itemLightCount, lights, *item.visibleRenderer,
                                          setup);
        if (sub == nullptr)
            continue;
        const bool itemVertexLit = (setup.flags & kLightSetupVertexLit) != 0;
        // Read from the set just built, since the number of additional lights decides whether
        // additive passes are usable below.
        const bool additional = LightSetAt(lightSets, lightSetOffsets[i]).additionalPixelLightCount > 0;
        if (shadowsOn && !itemVertexLit && !unlit)  // the shared set has no lights to collect
            CollectForwardShadowReceivers(*output, *item.visibleRenderer, LightSetAt(lightSets, lightSetOffsets[i]),
                                          sub->HasForwardAddPass(), *shadows);

        // Count usable passes (two are enough to know), then add them.
        const int32_t passCount = sub->GetPassCount();
        // A separate counting pass is needed because the multi-pass bit must already be on the
        // item's first entry, before its later passes have been looked at.
        int32_t usableCount = 0;
        for (int32_t j = 0; j < passCount && usableCount < 2; ++j)
        {
            const Tessary::Pass* pass = sub->GetPass(j);
            usableCount += IsPassUsable(requirementMask, pass->GetSoftVegetation() ? 1u : 0u, pass->GetLightMode(),
                                        lightmapped, rgbmLightmaps, itemVertexLit, additional);
        }
        // Marks the first usable pass, which need not be pass 0. With passes 1 and 2 usable out of
        // three, the entry for pass 1 gets this bit, the entry for pass 2 does not, and both get
        // kPassEntryMultiplePasses.
        uint32_t first = kPassEntryFirstPass;
        for (int32_t j = 0; j < passCount; ++j)
        {
            Tessary::Pass* pass = sub->GetPass(j);
            if (!IsPassUsable(requirementMask, pass->GetSoftVegetation() ? 1u : 0u, pass->GetLightMode(),
                              lightmapped, rgbmLightmaps, itemVertexLit, additional))
                continue;
            // The new entry holds whatever bytes were there, so a field added to PassEntry must be
            // written here as well.
            PassEntry& entry = entries.push_back_uninitialized();
            entry.pass = pass;
            entry.itemIndex = int32_t(i);
            entry.passWord = uint32_t(j) | uint32_t(pass->GetLightMode()) << kPassEntryLightModeShift | first |
                             (usableCount > 1 ? kPassEntryMultiplePasses : 0u);
            first = 0;
        }
    }
}

void CullShadowCasters(const RenderLoopContext& context, ForwardShadows& shadows)
{
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    CullingOutput* output = context.GetCullingOutput();
    ShadowCache* cache = context.GetShadowCache();
    // A map found in the cache is used as it is: no casters are prepared, and ownership stays with
    // the cache. Otherwise the casters are gathered for the receiver bounds, and a null result
    // means there is nothing to draw for this light.
    const auto prepare = [&](ForwardShadowedLight& entry) {
        if (cache != nullptr && lighting.findCachedShadowMap != nullptr &&
            lighting.findCachedShadowMap(cache, entry.light, entry.sampling))
        {
            entry.cached = true;
            entry.ownsTexture = false;
            return;
        }
        // The margin gives flat receivers some depth. A ground plane at height 0 has bounds from 0
        // to 0, which become -0.01 to 0.01.
        const Vector3f pad(0.01f, 0.01f, 0.01f);
        entry.receiverBounds = MinMaxAABB(entry.receiverBounds.GetMin() - pad, entry.receiverBounds.GetMax() + pad);
        entry.shadowMap = output != nullptr && lighting.prepareShadowMap != nullptr
                              ? lighting.prepareShadowMap(*output, entry.light, entry.receiverBounds)
                              : nullptr;
    };
    if (shadows.hasMain)
    {
        prepare(shadows.main);
        // The main light is dropped when it has neither a prepared map nor a cached one.
        // Additional entries stay in the list instead, and Execute passes over those with a null
        // map.
        shadows.hasMain = shadows.main.shadowMap != nullptr || shadows.main.cached;
    }
    for (ForwardShadowedLight& entry : shadows.additional)
        prepare(entry);
}

// The arrays live in this call's temporary memory and are lent to the sort and to Execute, so
// Execute has to wait for the sort before it returns.
void Run(RenderLoopContext& context, dynamic_array<RenderItem>& items, bool opaqueHalf, bool leftovers,
         const void* lightCullingData, bool clear, uint32_t flags)
{
    dynamic_array<uint32_t> lightSetOffsets(kMemTempAlloc);
    dynamic_array<uint8_t> lightSets(kMemTempAlloc);
    dynamic_array<PassEntry> entries(kMemTempAlloc);
    ForwardShadows shadows;
    // Shadows of additional pixel lights are collected in the opaque half only; the transparent
    // half still collects those of main lights.
    shadows.additionalLights = opaqueHalf;
    BuildPassEntries(context, items, lightCullingData, entries, lightSets, lightSetOffsets, &shadows);
    // 7.
    CullShadowCasters(context, shadows);

    // 8-9.
    const bool frontToBack = SortsOpaqueFrontToBack(context.GetCamera()->GetOpaqueSortMode());
    JobFence sortFence;
    // From here until the fence is synced in Execute the sort owns the entries and reads the
    // items. Neither may be touched in the meantime.
    SortPassEntries(sortFence, entries.data(), int32_t(entries.size()), items.data(), frontToBack, opaqueHalf);

    Execute(context, items, entries, lightSets, lightSetOffsets, sortFence, leftovers, clear, opaqueHalf, flags,
            &shadows);
}

void Execute(RenderLoopContext& context, dynamic_array<RenderItem>& items, dynamic_array<PassEntry>& entries,
             const dynamic_array<uint8_t>& lightSets, const dynamic_array<uint32_t>& lightSetOffsets,
             JobFence& sortFence, bool leftovers, bool clear, bool opaqueHalf, uint32_t flags,
             ForwardShadows* shadows)
{
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.GetCamera();
    ShaderPassContext& passContext = GetDefaultPassContext();
    ShaderKeywordSet& keywords = passContext.keywords;

    // 1-2. Scissor saved; the camera's shadow fade.
    const bool scissorWasOn = device.IsScissorEnabled();
    // Saved because the additive passes below switch the scissor per light; it is put back after
    // the last batch.
    const RectInt savedScissor = device.GetScissorRect();
    if (lighting.setCameraShadowFade != nullptr)
        lighting.setCameraShadowFade(camera);

    // 3-4. The shadow maps, drawn while the sort runs; then the camera's
    // setup again and its keywords.
    const bool hasShadows = shadows != nullptr && shadows->Any() && lighting.renderShadowMap != nullptr;
    const CameraSeams& cameraSeams = Seam<CameraSeams>();
    const bool screenSpaceShadows =
        cameraSeams.getUseScreenSpaceShadows != nullptr && cameraSeams.getUseScreenSpaceShadows();
    if (hasShadows)
    {
        // keywords is a reference into the shared pass context, and drawing a map changes it.
        // Going back to this copy after each map gives every light the same starting keywords and
        // keeps shadow-pass keywords out of the main draws.
        const ShaderKeywordSet before = keywords;
        ShadowCache* cache = context.GetShadowCache();
        const auto draw = [&](ForwardShadowedLight& entry) {
            device.SetViewMatrix(context.GetWorldToCameraMatrix());
            RenderShadowMapForCamera(camera, context.GetCullingOutput(), entry.shadowMap, passContext, entry.sampling);
            keywords = before;
            // Directional shadows through the screen-space collection.
            if (!screenSpaceShadows || entry.sampling.texture == nullptr ||
                entry.sampling.lightType != kShadowKeywordsDirectionalLight ||
                lighting.collectScreenSpaceShadows == nullptr)
                return;
            if (lighting.setShadowKeywords != nullptr)
                lighting.setShadowKeywords(keywords, kShadowKeywordsDirectionalLight, entry.sampling.shadowType, false,
                                           entry.sampling.soft);
            // The shadow map was just rendered with its own setup, so the camera's must be in
            // place again before its screen-space shadows are collected.
            camera.SetupRender(0);
            if (RenderTexture* collected =
                    lighting.collectScreenSpaceShadows(camera, entry.light, entry.sampling, passContext))
            {
                // From now on the entry samples the collected texture instead of the map. The
                // screenSpace flag goes with it, because setReceiverShadows passes it on when it
                // chooses the keywords.
                entry.sampling.texture = collected;
                entry.sampling.screenSpace = true;
            }
            keywords = before;
        };
        const auto render = [&](ForwardShadowedLight& entry) {
            // A cached entry already has its texture. One without a prepared map is left undrawn,
            // and Find reports it as no shadow.
            if (entry.cached || entry.shadowMap == nullptr)
                return;
            draw(entry);
            // Later passes of this camera's frame take the map from its cache.
            if (cache != nullptr && entry.sampling.texture != nullptr && lighting.storeCachedShadowMap != nullptr)
            {
                lighting.storeCachedShadowMap(cache, entry.light, entry.sampling);
                // The cache holds the texture now. Left true, this flag would make
                // ReleaseForwardShadows hand the texture back to the pool while the cache still
                // refers to it.
                entry.ownsTexture = false;
            }
        };
        if (shadows->hasMain)
            render(shadows->main);
        for (ForwardShadowedLight& entry : shadows->additional)
            render(entry);
        camera.SetupRender(int32_t(flags) | 2);
        keywords = before;
    }
    // The shadow keywords of a receiver's pass, set for its light's map
    // (null: none); the keywords to go back to after the pass.
    const auto setReceiverShadows = [&](const ForwardShadowedLight* entry) {
        // Nothing is undone in here: the caller copies keywords before the call and puts the copy
        // back once the pass is applied.
        if (entry == nullptr)
            return;
        if (lighting.setShadowSamplingParams != nullptr)
            lighting.setShadowSamplingParams(entry->light, entry->sampling, passContext);
        if (lighting.setShadowKeywords != nullptr)
            lighting.setShadowKeywords(keywords, entry->sampling.lightType, entry->sampling.shadowType,
                                       entry->sampling.screenSpace, entry->sampling.soft);
    };

    // 5-7. Lightmap decoding, the view, the clear, the ambient.
    if (lighting.setLightmapDecodeValues != nullptr)
        lighting.setLightmapDecodeValues(keywords);
    device.SetViewMatrix(context.GetWorldToCameraMatrix());
    if (clear)
        camera.Clear(false);
    else
        device.KeepTargetContents();
    float ambient[4];
    if (lighting.setupAmbient != nullptr)
        lighting.setupAmbient(ambient);

    // 8.
    camera.ExecuteCommandBuffers(opaqueHalf ? Camera::kCameraEventBeforeForwardOpaque
                                            : Camera::kCameraEventBeforeForwardAlpha);

    // 9. The sorted entries; the batcher and its per-draw state.
    SyncJobFence(sortFence);
    DrawBatcher batcher;
    // Each entry adds at most one draw to the batcher, so the entry count is an upper bound and
    // the list never has to grow during the walk.
    batcher.ReserveInstances(entries.size());
    LightmapSTState lightmaps;
    ReflectionProbeState probes;
    AmbientProbeState ambientProbe;
    lightmaps.Init(batcher, nullptr);
    probes.Init(batcher, nullptr);
    ambientProbe.Init(batcher, nullptr);

    // 10-11.
    int32_t lastQueue = context.GetQueueRangeLow();
    // Callbacks run between queues, before the first item of a higher one. If the range starts at
    // 2000 and items have queues 2000 and 2450, renderables keyed 2000 and 2450 both run after the
    // last 2000 item and before the first 2450 item.
    QueueCallbacks callbacks(context);
    // One slot keeps the key of the draw that opened the batch, the other takes the candidate.
    // Draw A fills slot 0 and opens a batch; B and C are built in slot 1 in turn and compared with
    // A. If D differs, slot 1 becomes the kept key and slot 0 is free. Comparing with the opener
    // and not with the neighbour keeps LOD fades, which match by tolerance, from drifting along a
    // batch.
    BatchKey keys[2];
    int32_t current = 0;
    const BatchKey* previous = nullptr;
    const VertexChannelBindings* channels = nullptr;
    ReflectionProbeRecord record;
    const ForwardShadowedLight* baseShadows = nullptr;
    ShaderKeywordSet baseKeywords;
    const float* lastSH = nullptr;
    for (const PassEntry& entry : entries)
    {
        const RenderItem& item = items[size_t(entry.itemIndex)];
        const VisibleRenderer& visible = *item.visibleRenderer;
        BaseRenderer& renderer = *visible.renderer;
        const ForwardLightSet& lightSet = LightSetAt(lightSets, lightSetOffsets[size_t(entry.itemIndex)]);

        // 11.1
        if (item.queue > lastQueue)
        {
            // Pending draws belong to lower queues and must reach the device before the callbacks
            // draw.
            batcher.Flush();
            callbacks.CallUpTo(item.queue, keywords);
            lastQueue = item.queue;
        }
        // 11.2-11.4
        BatchKey& key = keys[current];
        BuildBatchKey(key, item);
        // hasShadows comes first: it is false when shadows is null, and shadows->Find below is
        // reached only when receives is true.
        const bool receives = hasShadows && renderer.GetReceiveShadows() &&
                              lighting.isShadowReceiver(*context.GetCullingOutput(), visible.transformInfo.worldAABB);
        // Shadow keywords are set once per batch, when its pass is applied, so receivers and
        // non-receivers must not share one.
        if (receives)
            key.subshaderWord |= 1u << 16;
        key.pass = entry.pass;
        key.lightSet = &lightSet;
        const bool breakBatch =
            item.rendererSortValue == 0 && ((entry.passWord & kPassEntryMultiplePasses) != 0 || leftovers);
        const int32_t lightMode = int32_t((entry.passWord >> kPassEntryLightModeShift) & 0xFF);
        bool newState;
        // An additive entry never joins a batch, since it applies its pass again for each light.
        if (lightMode != kLightModeForwardAdd && previous != nullptr && CanShareBatch(&key, previous))
        {
            // Splits the batch without starting new state: the pending draws go out, but the pass
            // stays applied and channels stays valid for this draw.
            if (breakBatch || (item.shader != nullptr && item.shader->IsBatchingDisabled(visible.lodFade)))
                batcher.Flush();
            newState = false;
        }
        else
        {
            // The flush comes before the fade and the mirror sign change, or the pending draws
            // would be drawn with this item's values.
            batcher.Flush();
            previous = &key;
            current ^= 1;
            SetLODFade(device, keywords, visible.lodFade);
            SetMirrorSign(device, (item.subshaderAndMirror & kRenderItemMirrorBit) != 0);
            newState = true;
        }

        // 11.5-11.7 Per-draw state, written on change.
        lightmaps.Apply(renderer, item.rendererSortValue);
        // The light sets and the zero coefficients stay as they are for the
        // whole walk: coefficients from where the last item's came from are
        // already the ones applied.
        const float* sh = lightMode == kLightModeForwardBase ? lightSet.ambientSH : ambientProbe.GetZero();
        // Two tests, cheapest first. The same address means the same coefficients, so entries that
        // share a source skip the 108-byte compare; a different address with equal values still
        // avoids a write and the flush that comes with it.
        if (sh != lastSH)
        {
            lastSH = sh;
            if (std::memcmp(sh, ambientProbe.GetLast(), sizeof(float) * AmbientProbeState::kCoefficientCount) != 0)
                ambientProbe.Apply(sh);
        }
        lighting.getReflectionProbeRecord(renderer, visible.transformInfo.worldAABB, record);
        // A byte compare is sound here because the record has no padding: two slots of 15
        // four-byte values and the blend make 31 values, 124 bytes. A 0.0 against a -0.0 counts as
        // a difference and costs only an extra write.
        if (std::memcmp(&record, &probes.GetLast(), sizeof(record)) != 0)
            probes.Apply(record);

        const int32_t passIndex = int32_t(entry.passWord & kPassEntryPassIndexMask);
        if (lightMode == kLightModeForwardAdd)
        {
            // 11.8 One draw per additional pixel light, never batched.
            const void* const* lights = lightSet.GetLights();
            for (int32_t k = 0; k < lightSet.additionalPixelLightCount; ++k)
            {
                // Only the last light in the list is faded. With three lights the fades are 1, 1
                // and lastLightFade.
                const float fade = k == lightSet.additionalPixelLightCount - 1 ? lightSet.lastLightFade : 1.0f;
                if (lighting.setupPixelLight != nullptr)
                    lighting.setupPixelLight(lights[k], keywords, fade);
                // A spot or point light draws only inside its rectangle.
                if (lighting.applyPixelLightScissor != nullptr)
                    lighting.applyPixelLightScissor(lights[k], context.GetRenderRectangle(), true);
                const ForwardShadowedLight* shadowed = receives ? shadows->Find(lights[k]) : nullptr;
                // Copied after setupPixelLight, so that going back removes the shadow keywords and
                // leaves the light's own in place.
                const ShaderKeywordSet beforeShadows = keywords;
                setReceiverShadows(shadowed);
                const VertexChannelBindings* addChannels =
                    item.material->ApplyPassWithShader(*entry.pass, passContext, item.shader, passIndex);
                // Null channels mean the pass could not be applied, and this light's draw is
                // skipped. The result is kept apart from channels, which belongs to the batched
                // passes.
                if (addChannels != nullptr)
                    batcher.DrawRendererNow(renderer, visible.transformInfo, item.subsetIndex, addChannels);
                if (shadowed != nullptr)
                    keywords = beforeShadows;
                if (lighting.applyPixelLightScissor != nullptr)
                    lighting.applyPixelLightScissor(lights[k], context.GetRenderRectangle(), false);
            }
            continue;
        }
        // 11.9
        if (newState)
        {
            // The range test relies on the vertex light modes having consecutive values from
            // kLightModeVertex to kLightModeVertexLMRGBM.
            if (lightMode >= kLightModeVertex && lightMode <= kLightModeVertexLMRGBM)
            {
                device.SetWorldMatrix(Matrix4x4f::identity());
                if (lighting.setLightmapKeywords != nullptr)
                    lighting.setLightmapKeywords(item.lightmapIndices, keywords);
                if (lighting.setupVertexLitLights != nullptr)
                {
                    // Vertex lights follow the additional pixel lights in the set's array, and at
                    // most eight are used. With 2 additional and 11 vertex lights, the call gets 8
                    // lights starting at index 2.
                    const int32_t count = lightSet.vertexLightCount < 8 ? lightSet.vertexLightCount : 8;
                    lighting.setupVertexLitLights(count, lightSet.GetLights() + lightSet.additionalPixelLightCount,
                                                  keywords);
                }
            }
            else if (lightMode == kLightModeForwardBase)
            {
                if (lighting.setupBaseLights != nullptr)
                    lighting.setupBaseLights(lightSet, keywords);
                if (lighting.setLightmapKeywords != nullptr)
                    lighting.setLightmapKeywords(item.lightmapIndices, keywords);
                baseShadows = receives ? shadows->Find(lightSet.mainLight) : nullptr;
                // Taken after the light and lightmap keywords are set and before the shadow ones,
                // so that restoring it removes only the latter.
                baseKeywords = keywords;
                setReceiverShadows(baseShadows);
            }
            else if (lighting.setLightmapKeywords != nullptr)
            {
                lighting.setLightmapKeywords(item.lightmapIndices, keywords);
            }
            // Runs once per batch, after the keywords are complete, because they are an input to
            // applying the pass. Later draws of the batch reuse channels; if it is null, they are
            // skipped as well.
            channels = item.material->ApplyPassWithShader(*entry.pass, passContext, item.shader, passIndex);
            if (baseShadows != nullptr)
                keywords = baseKeywords;
            // Cleared so that the next state of another light mode does not restore this pass's
            // old keywords.
            baseShadows = nullptr;
        }
        if (channels != nullptr)
            batcher.AddRenderer(renderer, visible.transformInfo, item.subsetIndex, channels);
    }

    // 12.
    batcher.Flush();
    if (scissorWasOn)
        device.SetScissorRect(savedScissor);
    else
        device.DisableScissor();
    // The range's end is exclusive: with an end of 2500, keys up to 2499 run here. This also
    // covers renderables keyed above the last item's queue and a half with no items at all.
    callbacks.CallBelow(context.GetQueueRangeHigh(), keywords);
    // Set again because the callbacks may have changed the view, and the command buffers that
    // follow expect the camera's.
    device.SetViewMatrix(context.GetWorldToCameraMatrix());

    // 13.
    camera.ExecuteCommandBuffers(opaqueHalf ? Camera::kCameraEventAfterForwardOpaque
                                            : Camera::kCameraEventAfterForwardAlpha);

    // 14-15. The maps go back to the pool; the prepared maps are released.
    if (shadows != nullptr)
        ReleaseForwardShadows(*shadows);
}

void RunForDispatcher(RenderLoopContext& context, dynamic_array<RenderItem>& items, bool opaqueHalf, bool clear)
{
    // Plain run of a half: no leftovers, no extra setup flags, and null light data, so that the
    // lights come from the culling output.
    Run(context, items, opaqueHalf, false, nullptr, clear, 0);
}
}
