/*
 * Holds the baked lightmaps of the loaded scenes in one list and keeps renderers' lightmap indices
 * in step with it. Scene callbacks drive the work: a plain load makes the whole list one range of
 * that scene, an additive load appends to the current manager and shifts the renderers waiting in
 * the awake queue, and an unload cuts the scene's range out and shifts live renderers back. The
 * scene ranges say which stretch of the list belongs to which scene, so their order must match the
 * list's. The texture ID array is a flat snapshot of the list and has to be rebuilt after each
 * change to it. Light probe queries are passed on to the attached data.
 */
#include "Runtime/GI/LightmapSettings.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Image/TextureDecodeValues.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/PersistentManager/AwakeQueue.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Serialize/TransferDynamicArray.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(LightmapSettings, false)

namespace
{
// Load modes that add a scene beside the loaded ones.
constexpr int32_t kAdditiveLoadMode = 1;
constexpr int32_t kAdditiveLoadModeAsync = 5;
// The awake queue's array of game objects and components.
constexpr int32_t kComponentArray = 7;
// Above every 16-bit lightmap index, so as a first-moved bound it leaves each renderer where it
// is.
constexpr uint32_t kNothingMoves = 0xFFFFFFFFu;

void RegisterSceneCallbacks(void*)
{
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Register(&LightmapSettings::OnSceneLoaded);
    GlobalCallbacks::Get().sceneUnloaded.Register(&LightmapSettings::OnSceneUnloaded);
}
void UnregisterSceneCallbacks(void*)
{
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Unregister(&LightmapSettings::OnSceneLoaded);
    GlobalCallbacks::Get().sceneUnloaded.Unregister(&LightmapSettings::OnSceneUnloaded);
}
// The two functions must stay mirror images: a callback registered in one and missing from the
// other would stay registered after clean-up.
RuntimeInitializeAndCleanup s_SceneCallbacks(&RegisterSceneCallbacks, &UnregisterSceneCallbacks, 0);

// Every live renderer, wherever it is: a disabled or inactive one keeps
// its indices and must follow the move as well.
template<class Visit>
void ForEachLiveRenderer(Visit visit)
{
    std::vector<Object*> renderers;
    Object::FindAllDerivedObjects(kClassRenderer, renderers, false);
    // The visits run over a list gathered beforehand, not during the object search itself.
    for (Object* object : renderers)
        if (Renderer* renderer = dynamic_object_cast<Renderer>(object))
            visit(*renderer);
}

// An index in [first, 0xFFFD] moved by shift.
uint16_t ShiftFrom(uint16_t index, uint32_t first, int32_t shift)
{
    // With first 5 and shift -2, index 4 stays, 5 becomes 3, and 0xFFFF stays because
    // ShiftLightmapIndex passes the no-lightmap values through.
    if (shift == 0 || first == kNothingMoves || index < first)
        return index;
    return ShiftLightmapIndex(index, shift);
}
}

uint16_t ShiftLightmapIndex(uint16_t index, int32_t shift)
{
    if (index >= LightmapSettings::kFirstNoLightmapIndex)
        return index;
    // Summed in 64 bits so that a result out of range is seen before it is narrowed. 0xFFFC moved
    // by 5 gives 65537, which becomes kNoLightmapIndex; cut to 16 bits it would have been the
    // valid-looking index 1. Index 2 moved by -3 gives -1 and ends the same way.
    const int64_t moved = int64_t(index) + shift;
    if (moved < 0 || moved > LightmapSettings::kMaxLightmaps)
        return kNoLightmapIndex;
    return uint16_t(moved);
}

TextureID TextureIDOrBlack(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBlackTextureID();
}

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

LightmapSettings::LightmapSettings(int32_t memoryLabel, int32_t creationMode)
    : LevelGameManager(memoryLabel, creationMode)
    , m_Lightmaps(kMemDynamicArray)
    , m_SceneRanges(kMemDynamicArray)
{
}

LightmapSettings::~LightmapSettings()
{
    FreeTextureIDs();
    // A null list makes the setter free its array and store nothing in its place.
    SetRealtimeLightmapTextureIDs(nullptr, 0);
}

void LightmapSettings::FreeTextureIDs()
{
    if (m_LightmapTextureIDs != nullptr)
        TAVIX_FREE(kMemNewDelete, m_LightmapTextureIDs);
    // Pointer and count are cleared together, so a second call frees nothing and the getters never
    // report a freed array.
    m_LightmapTextureIDs = nullptr;
    m_LightmapTextureIDCount = 0;
}

void LightmapSettings::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Transfer fills the lightmap references but leaves the texture IDs alone; they are built here
    // once loading is done.
    UpdateLightmapTextureIDs();
}

void LightmapSettings::Reset()
{
    Super::Reset();
    // The same defaults as the member initialisers in the header, so change both together. The
    // lightmap list, its scene ranges and the texture IDs are not touched here.
    m_LightmapsMode = 1;
    m_RuntimeCPUUsage = 25;
    m_GISettings.Reset();
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    // Reading and writing share this one sequence, so the order of the calls is the stored layout.
    // Moving, adding or removing a field needs a new version and handling for older data.
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
    // Only the versioned reader can meet older data, so the other transfers compile without this
    // block. It comes after the fields are read because it overrides what they stored: version 3
    // data takes the first fix-up, version 1 data takes both.
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        // Older data had other lightmap modes; only one remains.
        if (transfer.IsStoredVersionAtMost(3))
            m_LightmapsMode = 1;
        // Before real-time lightmaps there was only baking.
        if (transfer.IsStoredVersionAtMost(1))
        {
            m_GISettings.m_EnableBakedLightmaps = true;
            m_GISettings.m_EnableRealtimeLightmaps = false;
        }
    }
}

// The template's body is visible only in this source file, so each transfer type used elsewhere
// needs its line here or the program does not link.
template void LightmapSettings::Transfer(BinaryWrite&);
template void LightmapSettings::Transfer(BinaryRead&);
template void LightmapSettings::Transfer(BinaryReadSwapped&);
template void LightmapSettings::Transfer(VersionedRead&);
template void LightmapSettings::Transfer(TypeTreeGenerate&);
template void LightmapSettings::Transfer(ReferenceRemap&);

// ---- Lightmaps ----

void LightmapSettings::SetLightmaps(const LightmapData* lightmaps, int32_t count)
{
    // The input must not point into m_Lightmaps, which is emptied before the copy. A count of zero
    // or less leaves the list empty. The scene ranges are not adjusted, which is why
    // RemoveSceneLightmaps clamps a range to the list before using it.
    m_Lightmaps.clear();
    if (count > 0)
    {
        m_Lightmaps.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            m_Lightmaps.push_back(lightmaps[i]);
    }
    UpdateLightmapTextureIDs();
}

void LightmapSettings::UpdateLightmapTextureIDs()
{
    FreeTextureIDs();
    const size_t count = m_Lightmaps.size();
    if (count == 0)
        return;
    // Two IDs per lightmap lie side by side, while the count is kept in lightmaps. Three lightmaps
    // make six IDs and a count of 3, and lightmap 2 has its IDs at places 4 and 5.
    m_LightmapTextureIDs = static_cast<TextureID*>(TAVIX_MALLOC(kMemNewDelete, count * 2 * sizeof(TextureID)));
    m_LightmapTextureIDCount = int32_t(count);
    for (size_t i = 0; i < count; ++i)
    {
        // The references are resolved at this moment only; a texture that resolves differently
        // later shows up after the next update.
        const Texture2D* lightmap = m_Lightmaps[i].m_Lightmap;
        const Texture2D* indirect = m_Lightmaps[i].m_IndirectLightmap;
        m_LightmapTextureIDs[2 * i] = TextureIDOrBlack(lightmap);
        m_LightmapTextureIDs[2 * i + 1] = TextureIDOrBlack(indirect);
    }
}

void LightmapSettings::SetRealtimeLightmapTextureIDs(const RealtimeLightmapTextureIDs* records, int32_t count)
{
    // The old array goes before the new records are copied, so records must not be the pointer
    // that GetRealtimeLightmapTextureIDs returned. The caller keeps ownership of what it passes.
    if (m_RealtimeTextureIDs != nullptr)
        TAVIX_FREE(kMemNewDelete, m_RealtimeTextureIDs);
    m_RealtimeTextureIDs = nullptr;
    m_RealtimeTextureIDCount = 0;
    if (count <= 0 || records == nullptr)
        return;
    const size_t bytes = size_t(count) * sizeof(RealtimeLightmapTextureIDs);
    m_RealtimeTextureIDs = static_cast<RealtimeLightmapTextureIDs*>(TAVIX_MALLOC(kMemNewDelete, bytes));
    std::memcpy(m_RealtimeTextureIDs, records, bytes);
    m_RealtimeTextureIDCount = count;
}

Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    const bool linear = GetActiveColorSpace() == 1;
    // Only the first lightmap is looked at, so its encoding decides how all of them are decoded.
    // An empty list and a first reference that does not resolve take the same default.
    const Texture2D* first = m_Lightmaps.empty() ? nullptr : static_cast<const Texture2D*>(m_Lightmaps[0].m_Lightmap);
    if (first == nullptr)
        return GetTextureDecodeValues(0, false);
    // The texture's own color space counts only while the active one is 1; otherwise the flag
    // passed on is false.
    const int32_t colorSpace = linear ? first->GetStoredColorSpace() : 0;
    return GetTextureDecodeValues(first->GetUsageMode(), colorSpace != 0);
}

Vector4f LightmapSettings::GetRealtimeLightmapDecodeValues()
{
    // 0.45454547 is 1 / 2.2 as the shaders' decode expects it, one unit in
    // the last place above the float division's result.
    return Vector4f{5.0f, GetActiveColorSpace() == 1 ? 1.0f : 0.45454547f, 0.0f, 0.0f};
}

bool LightmapSettings::HasLightProbes() const
{
    // Asks for baked sets and not for positions: data with probes but no baked SH gives false
    // here, while GetLightProbeSH still answers for those probes.
    return m_AttachedProbes != nullptr && m_AttachedProbes->GetBakedProbeCount() > 0;
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    return m_AttachedProbes != nullptr && m_AttachedProbes->GetTetrahedronCount() > 0;
}

bool LightmapSettings::GetLightProbeSH(int32_t probeIndex, SphericalHarmonicsL2& sh) const
{
    // With four probes, indices 0 to 3 are answered, and -1 and 4 return false before sh is
    // written.
    if (m_AttachedProbes == nullptr || probeIndex < 0 || probeIndex >= m_AttachedProbes->GetProbeCount())
        return false;
    m_AttachedProbes->GetProbeSH(probeIndex, m_GISettings.m_IndirectOutputScale, sh);
    return true;
}

void LightmapSettings::InterpolateLightProbes(const Vector3f& position, int32_t& cellHint,
                                              SphericalHarmonicsL2& sh) const
{
    if (m_AttachedProbes == nullptr)
    {
        sh.SetZero();
        cellHint = -1;
        return;
    }
    m_AttachedProbes->InterpolateProbes(position, m_GISettings.m_IndirectOutputScale, cellHint, sh);
}

// ---- Scenes ----

bool LightmapSettings::AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    // An empty list succeeds without adding a range, so a later removal for that scene finds
    // nothing to take out from the lightmaps.
    const size_t n = lightmaps.size();
    if (n == 0)
        return true;
    const size_t b = m_Lightmaps.size();
    // The sum may reach 65,533 but not 65,534: with 65,000 held, 533 more fit and 534 are refused
    // whole. MergeAdditiveScene repeats this test ahead of the call, so the two conditions must
    // stay equal.
    if (n + b >= size_t(kFirstNoLightmapIndex))
    {
        ErrorString(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ",
                                 int32_t(n), int32_t(kMaxLightmaps)));
        return false;
    }
    // The source has to be another list, since growing this one may move its elements while they
    // are being read.
    m_Lightmaps.reserve(n + b);
    for (const LightmapData& lightmap : lightmaps)
        m_Lightmaps.push_back(lightmap);
    // The range starts at the size from before the append: two lightmaps added to three give first
    // 3, count 2.
    AddSceneRange(sceneHandle, int32_t(b), int32_t(n), m_SceneRanges);
    UpdateLightmapTextureIDs();
    return true;
}

void LightmapSettings::RemoveSceneLightmaps(int32_t sceneHandle, uint32_t& firstMoved, int32_t& shift)
{
    // Set before the first return, so a scene without a range reports that nothing moves.
    firstMoved = kNothingMoves;
    shift = 0;
    const int32_t index = FindSceneRange(m_SceneRanges, sceneHandle);
    if (index < 0)
        return;
    // Copied, because the array it sits in is closed up further down.
    const LightmapSceneRange range = m_SceneRanges[size_t(index)];
    const bool last = size_t(index) + 1 == m_SceneRanges.size();

    // Ranges are made here, but the lightmap list may have been replaced
    // since: take out only what is there.
    const size_t size = m_Lightmaps.size();
    // Both values are clamped to the current list. With five lightmaps left, a range of first 3
    // and count 4 removes only two.
    const size_t first = std::min(size_t(std::max(range.first, 0)), size);
    const size_t count = std::min(size_t(std::max(range.count, 0)), size - first);
    // The tail slides down over the gap as raw bytes, and the resize then cuts the leftover end.
    // LightmapData must therefore stay a type that can be relocated bytewise.
    std::memmove(m_Lightmaps.data() + first, m_Lightmaps.data() + first + count,
                 (size - first - count) * sizeof(LightmapData));
    m_Lightmaps.resize_uninitialized(size - count);
    std::memmove(m_SceneRanges.data() + index, m_SceneRanges.data() + index + 1,
                 (m_SceneRanges.size() - size_t(index) - 1) * sizeof(LightmapSceneRange));
    m_SceneRanges.resize_uninitialized(m_SceneRanges.size() - 1);
    // Ranges behind the removed one start lower by what was really taken out. From (0,2), (2,3),
    // (5,1), removing the middle one leaves (0,2), (2,1), and the caller gets first moved 5 and
    // shift -3, so index 5 becomes 2.
    for (size_t i = size_t(index); i < m_SceneRanges.size(); ++i)
        m_SceneRanges[i].first -= int32_t(count);
    UpdateLightmapTextureIDs();

    if (!last)
    {
        // Given in the numbering from before the removal, which is what the renderers still hold.
        firstMoved = uint32_t(first + count);
        shift = -int32_t(count);
    }
}

void LightmapSettings::ResetSceneRanges(int32_t sceneHandle)
{
    m_EnlightenSceneMapping.ResetSceneRanges(sceneHandle);
    // The range length is the list's present size, so the scene's lightmaps must already be in the
    // list.
    ResetToOneSceneRange(sceneHandle, int32_t(m_Lightmaps.size()), m_SceneRanges);
}

void LightmapSettings::MergeAdditiveScene(int32_t sceneHandle, AwakeQueue& awakeQueue)
{
    LightmapSettings* loaded = nullptr;
    // Takes the first lightmap settings found in the queue's array 0 as those of the scene being
    // loaded.
    for (const AwakeQueue::Item& item : awakeQueue.GetArray(0))
    {
        loaded = dynamic_object_cast<LightmapSettings>(InstanceIDToObject(item.instanceID));
        if (loaded != nullptr)
            break;
    }
    // The scene's own manager is the current one when nothing else was
    // active: there is nothing to merge into itself.
    if (loaded == nullptr || loaded == this)
        return;

    const EnlightenSceneMapping& loadedMapping = loaded->m_EnlightenSceneMapping;
    if (!loaded->m_Lightmaps.empty() || loadedMapping.GetSystemCount() != 0)
    {
        if (loaded->m_LightmapsMode != m_LightmapsMode)
            WarningString(FormatString("The loaded level has a different lightmaps mode than the current one. "
                                       "Current: %d. Loaded: %d. Will use: %d.",
                                       m_LightmapsMode, loaded->m_LightmapsMode, m_LightmapsMode));

        // Both offsets are read before anything is appended. With three lightmaps held, a loaded
        // renderer's index 1 becomes 4, exactly where AppendLightmaps puts that scene's lightmap
        // 1. Real-time indices count atlases and so have their own offset.
        const int32_t d = int32_t(m_Lightmaps.size());
        const int32_t c = int32_t(m_EnlightenSceneMapping.m_SystemAtlases.size());
        // Tested before the renderers move: a refused append must not leave
        // them pointing past the list (they lose their baked lightmap).
        const bool refused = loaded->m_Lightmaps.size() + size_t(d) >= size_t(kFirstNoLightmapIndex);
        // With both offsets zero and the append accepted, each index is already right and the walk
        // is skipped.
        if (c != 0 || d != 0 || refused)
        {
            // Only renderers waiting in the queue are touched; those of scenes loaded earlier
            // already index the current list.
            for (const AwakeQueue::Item& item : awakeQueue.GetArray(kComponentArray))
            {
                Renderer* renderer = dynamic_object_cast<Renderer>(FindLiveObject(item.instanceID));
                if (renderer == nullptr)
                    continue;
                // After a refusal a baked index becomes "no lightmap", while values from 0xFFFE up
                // keep their own meaning. The real-time index is shifted in either case, because
                // the mapping below is appended even when the lightmaps are not.
                const uint16_t index = renderer->GetLightmapIndex();
                if (refused)
                    renderer->SetLightmapIndex(index >= kFirstNoLightmapIndex ? index : uint16_t(kNoLightmapIndex));
                else
                    renderer->SetLightmapIndex(ShiftLightmapIndex(index, d));
                renderer->SetLightmapIndexDynamic(ShiftLightmapIndex(renderer->GetLightmapIndexDynamic(), c));
            }
        }
        AppendLightmaps(sceneHandle, loaded->m_Lightmaps);
        if (loadedMapping.GetSystemCount() != 0)
            m_EnlightenSceneMapping.AppendSceneMapping(sceneHandle, loadedMapping);
    }
    // The last loaded scene's probes win.
    if (!loaded->m_LightProbes.IsNull() && InstanceIDToObject(loaded->m_LightProbes.GetInstanceID()) != nullptr)
        m_LightProbes = loaded->m_LightProbes;
}

void LightmapSettings::OnSceneLoaded(int32_t sceneHandle, AwakeQueue& awakeQueue, int32_t loadMode)
{
    LightmapSettings* current = GetLightmapSettingsPtr();
    if (current == nullptr)
        return;
    if (loadMode == kAdditiveLoadMode || loadMode == kAdditiveLoadModeAsync)
        current->MergeAdditiveScene(sceneHandle, awakeQueue);
    else
        current->ResetSceneRanges(sceneHandle);
    // Told last, when the ranges and the mapping already include the new scene.
    if (IEnlighten* gi = GetIEnlighten())
        gi->OnSceneLoaded(sceneHandle);
}

void LightmapSettings::OnSceneUnloaded(int32_t sceneHandle)
{
    LightmapSettings* current = GetLightmapSettingsPtr();
    if (current == nullptr)
        return;
    uint32_t firstDynamic = kNothingMoves;
    int32_t dynamicShift = 0;
    EnlightenSceneMapping& mapping = current->m_EnlightenSceneMapping;
    const int32_t range = FindSceneRange(mapping.m_SceneRanges, sceneHandle);
    // Has to be worked out before the removal below, which deletes the very range it looks for.
    const bool hadLightmapData = range >= 0 || FindSceneRange(current->m_SceneRanges, sceneHandle) >= 0;
    if (range >= 0)
    {
        int32_t firstAtlasAfter = -1;
        mapping.RemoveSceneRange(range, firstAtlasAfter, dynamicShift);
        // A negative atlas means nothing follows the removed ones and is turned into the bound
        // that no index reaches.
        firstDynamic = firstAtlasAfter < 0 ? kNothingMoves : uint32_t(firstAtlasAfter);
    }
    uint32_t firstStatic = kNothingMoves;
    int32_t staticShift = 0;
    current->RemoveSceneLightmaps(sceneHandle, firstStatic, staticShift);
    // The real-time GI drops what only the unloaded scene wanted.
    if (hadLightmapData)
    {
        if (IEnlighten* gi = GetIEnlighten())
            gi->SyncWithScene(std::string());
    }
    // Saves the search through all objects when neither list closed a gap before later entries.
    if (staticShift == 0 && dynamicShift == 0)
        return;
    // Baked and real-time indices move in one pass. The bounds refer to the old numbering, so each
    // renderer may be shifted only once per unload.
    ForEachLiveRenderer([&](Renderer& renderer) {
        renderer.SetLightmapIndex(ShiftFrom(renderer.GetLightmapIndex(), firstStatic, staticShift));
        renderer.SetLightmapIndexDynamic(ShiftFrom(renderer.GetLightmapIndexDynamic(), firstDynamic, dynamicShift));
    });
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return dynamic_object_cast<LightmapSettings>(GetManagerFromContext(ManagerContext::kLightmapSettings));
}

LightmapSettings& GetLightmapSettings()
{
    // Needs an active manager, since the pointer is used unchecked; callers that may run without
    // one use GetLightmapSettingsPtr.
    return *GetLightmapSettingsPtr();
}

GISettings& GetGISettings()
{
    return GetLightmapSettings().GetGISettings();
}
