/*
 * Answers lookups from renderers, hashes and terrain chunks to records in flat arrays that refer
 * to each other by index, and renumbers those indices when scenes are joined or removed. A
 * renderer query goes through the sorted lookup to a renderer record, from its systemId to a
 * system, and from that system's atlasIndex to an atlas. Lookup entries hold positions in
 * m_Renderers, so whatever changes that array has to run RebuildRendererLookup afterwards, as
 * appending and removing do. RemoveSceneRange works from the scene ranges that ResetSceneRanges
 * and AppendSceneMapping record.
 */
#include "Runtime/GI/EnlightenSceneMapping.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"

namespace
{
// Moves the tail down over the gap with memmove, so T must be trivially copyable. Erasing 2
// elements from index 1 of 5 moves the last 2 down and leaves 3; a count reaching past the end is
// cut to what is there.
template<class T>
void EraseRange(dynamic_array<T>& array, size_t first, size_t count)
{
    if (first >= array.size() || count == 0)
        return;
    count = std::min(count, array.size() - first);
    std::memmove(array.data() + first, array.data() + first + count, (array.size() - first - count) * sizeof(T));
    array.resize_uninitialized(array.size() - count);
}

// Copies raw bytes, so T must be trivially copyable. Indices inside the copied records still count
// from the source's own arrays until the caller shifts them.
template<class T>
void AppendAll(dynamic_array<T>& to, const dynamic_array<T>& from)
{
    const size_t start = to.size();
    to.resize_uninitialized(start + from.size());
    if (!from.empty())
        std::memcpy(to.data() + start, from.data(), from.size() * sizeof(T));
}

template<class T>
bool InRange(const dynamic_array<T>& array, int32_t index)
{
    return index >= 0 && size_t(index) < array.size();
}
}

EnlightenSceneMapping::EnlightenSceneMapping()
    : m_Renderers(kMemGI), m_Systems(kMemGI), m_Probesets(kMemGI), m_SceneRanges(kMemGI), m_SystemAtlases(kMemGI),
      m_TerrainChunks(kMemGI), m_RendererLookup(kMemGI)
{
}

const EnlightenSystemInformation* EnlightenSceneMapping::GetSystem(int32_t systemIndex) const
{
    return InRange(m_Systems, systemIndex) ? &m_Systems[size_t(systemIndex)] : nullptr;
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetFirstRendererOfSystem(int32_t systemIndex) const
{
    const EnlightenSystemInformation* system = GetSystem(systemIndex);
    if (system == nullptr || !InRange(m_Renderers, system->rendererIndex))
        return nullptr;
    return &m_Renderers[size_t(system->rendererIndex)];
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemRenderer(int32_t systemIndex) const
{
    return GetFirstRendererOfSystem(systemIndex);
}

int32_t EnlightenSceneMapping::GetSystemRendererCount(int32_t systemIndex) const
{
    const EnlightenSystemInformation* system = GetSystem(systemIndex);
    return system != nullptr ? system->rendererSize : 0;
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetRendererInformation(InstanceID renderer) const
{
    const EnlightenRendererLookupEntry* end = m_RendererLookup.end();
    // The binary search relies on the lookup being sorted by instance ID. It yields the first
    // entry not below the ID, which may be the end or another renderer's entry, hence the second
    // comparison below.
    const EnlightenRendererLookupEntry* found = std::lower_bound(
        m_RendererLookup.begin(), end, renderer,
        [](const EnlightenRendererLookupEntry& entry, InstanceID id) { return entry.instanceID < id; });
    if (found == end || found->instanceID != renderer || !InRange(m_Renderers, found->rendererIndex))
        return nullptr;
    return &m_Renderers[size_t(found->rendererIndex)];
}

Hash128 EnlightenSceneMapping::GetRendererSystemHash(InstanceID renderer) const
{
    const EnlightenRendererInformation* information = GetRendererInformation(renderer);
    const EnlightenSystemInformation* system = information != nullptr ? GetSystem(information->systemId) : nullptr;
    // An unknown renderer, or one whose systemId is out of range, gives a default-constructed hash
    // rather than an error.
    return system != nullptr ? system->inputSystemHash : Hash128();
}

void EnlightenSceneMapping::GetInputSystemHashes(dynamic_array<Hash128>& hashes) const
{
    hashes.resize_uninitialized(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        hashes[i] = m_Systems[i].inputSystemHash;
}

int32_t EnlightenSceneMapping::FindSystemByHash(const Hash128& hash) const
{
    // Linear scan: when several systems share a hash, the lowest index wins.
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == hash)
            return int32_t(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::GetSystemByHash(const Hash128& hash) const
{
    return GetSystem(FindSystemByHash(hash));
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(
    const EnlightenSystemInformation* system) const
{
    if (system == nullptr || !InRange(m_SystemAtlases, system->atlasIndex))
        return nullptr;
    return &m_SystemAtlases[size_t(system->atlasIndex)];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlasByHash(const Hash128& hash) const
{
    return GetSystemAtlas(GetSystemByHash(hash));
}

// A terrain is recognised by the first renderer of its first chunk system. The outputs are left
// untouched when no entry matches.
bool EnlightenSceneMapping::GetTerrainChunks(InstanceID renderer, int32_t& firstSystem, int32_t& chunksInX,
                                             int32_t& chunksInY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetFirstRendererOfSystem(chunks.firstSystemId);
        if (first != nullptr && first->renderer == renderer)
        {
            firstSystem = chunks.firstSystemId;
            chunksInX = chunks.numChunksInX;
            chunksInY = chunks.numChunksInY;
            return true;
        }
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunkUVScaleOffset(Vector4f& scaleOffset, InstanceID renderer,
                                                         const Hash128& hash) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetFirstRendererOfSystem(chunks.firstSystemId);
        if (first == nullptr || first->renderer != renderer || chunks.numChunksInX <= 0 || chunks.numChunksInY <= 0)
            continue;
        // Multiplied in 64 bits, since two large stored chunk counts could overflow 32.
        const int64_t count = int64_t(chunks.numChunksInX) * chunks.numChunksInY;
        for (int64_t j = 0; j < count; ++j)
        {
            const int64_t systemIndex = chunks.firstSystemId + j;
            // The chunk systems are consecutive, so once one lies past the end the later ones do
            // too; the search goes on with the next terrain.
            if (systemIndex >= int64_t(m_Systems.size()))
                break;
            if (m_Systems[size_t(systemIndex)].inputSystemHash != hash)
                continue;
            const float sx = 1.0f / float(chunks.numChunksInX);
            const float sy = 1.0f / float(chunks.numChunksInY);
            // With 4 x 2 chunks, j = 5 is column 1, row 1, giving scale (0.25, 0.5) and offset
            // (0.25, 0.5).
            scaleOffset = Vector4f{sx, sy, float(j % chunks.numChunksInX) * sx, float(j / chunks.numChunksInX) * sy};
            return true;
        }
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunkCounts(int32_t& chunksInX, int32_t& chunksInY, const Hash128& hash) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const EnlightenSystemInformation* system = GetSystem(chunks.firstSystemId);
        if (system != nullptr && system->inputSystemHash == hash)
        {
            chunksInX = chunks.numChunksInX;
            chunksInY = chunks.numChunksInY;
            return true;
        }
    }
    return false;
}

// Applies the inverse of the texture's placement before the renderer's own scale and offset: u
// maps to st.x * (u - offsetX) / scaleX + st.z. With st.x 0.5, st.z 0.25, scaleX 2 and offsetX 1
// the result is scale 0.25, offset 0. Without information, or for a renderer it does not cover,
// the stored value is returned as it is.
Vector4f GetDynamicLightmapST(const EnlightenSystemTextureInformation* information,
                              const EnlightenRendererInformation& renderer)
{
    const Vector4f& st = renderer.dynamicLightmapSTInSystem;
    if (information == nullptr || !information->CoversRenderer(renderer))
        return st;
    const float sx = information->scaleX, sy = information->scaleY;
    return Vector4f{st.x / sx, st.y / sy, st.z - st.x * information->offsetX / sx,
                    st.w - st.y * information->offsetY / sy};
}

// Puts all systems held into one range for the given scene; an empty mapping gets no range.
void EnlightenSceneMapping::ResetSceneRanges(int32_t sceneHandle)
{
    m_SceneRanges.clear();
    if (!m_Systems.empty())
        AddSceneRange(sceneHandle, 0, GetSystemCount(), m_SceneRanges);
}

void EnlightenSceneMapping::AppendSceneMapping(int32_t sceneHandle, const EnlightenSceneMapping& other)
{
    // The sizes before appending serve twice: as the index of the first new record and as the
    // amount its references shift. With 3 systems already held, the other mapping's system 0
    // becomes system 3. They must be taken before the arrays grow.
    const int32_t r = int32_t(m_Renderers.size()), s = GetSystemCount(), a = int32_t(m_SystemAtlases.size());
    const size_t t = m_TerrainChunks.size();
    AddSceneRange(sceneHandle, s, other.GetSystemCount(), m_SceneRanges);
    AppendAll(m_Renderers, other.m_Renderers);
    AppendAll(m_Systems, other.m_Systems);
    AppendAll(m_SystemAtlases, other.m_SystemAtlases);
    AppendAll(m_TerrainChunks, other.m_TerrainChunks);
    for (size_t i = size_t(r); i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += s;
    for (size_t i = size_t(s); i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += r;
        m_Systems[i].atlasIndex += a;
    }
    for (size_t i = size_t(a); i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += s;
    for (size_t i = t; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += s;
    RebuildRendererLookup();
}

// Derives what to erase from the range's first and last systems alone, so a scene's renderers and
// atlases must lie in consecutive runs in system order. The checks come before the first erase, so
// a refused range leaves the mapping unchanged and reports (-1, 0).
void EnlightenSceneMapping::RemoveSceneRange(int32_t rangeIndex, int32_t& firstAtlasAfter, int32_t& atlasShift)
{
    firstAtlasAfter = -1;
    atlasShift = 0;
    if (!InRange(m_SceneRanges, rangeIndex))
    {
        ErrorString("Lightmap scene mapping: no scene range to remove at that index");
        return;
    }
    // Copied by value, because the element itself is erased below while its numbers are still
    // needed.
    const LightmapSceneRange range = m_SceneRanges[size_t(rangeIndex)];
    const bool lastRange = size_t(rangeIndex) + 1 == m_SceneRanges.size();
    const int32_t f = range.first, c = range.count;
    // A range without systems has no first or last system to derive anything from, so only its
    // record goes.
    if (c <= 0)
    {
        EraseRange(m_SceneRanges, size_t(rangeIndex), 1);
        return;
    }
    const EnlightenSystemInformation* firstSystem = GetSystem(f);
    const EnlightenSystemInformation* lastSystem = int64_t(f) + c - 1 <= INT32_MAX ? GetSystem(f + c - 1) : nullptr;
    if (firstSystem == nullptr || lastSystem == nullptr)
    {
        ErrorString("Lightmap scene mapping: a scene range names systems the mapping does not hold");
        return;
    }
    // These values are read out now because both pointers lead into m_Systems, which is about to
    // be compacted.
    const int64_t r0 = firstSystem->rendererIndex, a0 = firstSystem->atlasIndex;
    const int64_t r1 = int64_t(lastSystem->rendererIndex) + lastSystem->rendererSize, a1 = lastSystem->atlasIndex;
    if (r0 < 0 || r1 < r0 || r1 > int64_t(m_Renderers.size()) || a0 < 0 || a1 < a0 ||
        a1 >= int64_t(m_SystemAtlases.size()))
    {
        ErrorString("Lightmap scene mapping: a scene range's renderers or atlases lie outside the mapping");
        return;
    }
    // The renderer end r1 is exclusive while a1 is the last atlas itself, hence the + 1: atlases 1
    // to 2 make a count of 2.
    const int32_t rendererCount = int32_t(r1 - r0), atlasCount = int32_t(a1 + 1 - a0);

    EraseRange(m_Renderers, size_t(r0), size_t(rendererCount));
    EraseRange(m_Systems, size_t(f), size_t(c));
    EraseRange(m_SceneRanges, size_t(rangeIndex), 1);
    EraseRange(m_SystemAtlases, size_t(a0), size_t(atlasCount));

    // After the erase, r0 is the position of the first renderer that followed the removed ones.
    // Only records from there on refer to systems behind the range; the loops below start at their
    // own gaps for the same reason.
    for (size_t i = size_t(r0); i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId -= c;
    for (size_t i = size_t(f); i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex -= rendererCount;
        m_Systems[i].atlasIndex -= atlasCount;
    }
    for (size_t i = size_t(rangeIndex); i < m_SceneRanges.size(); ++i)
        m_SceneRanges[i].first -= c;
    for (size_t i = size_t(a0); i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId -= c;

    // Terrains are filtered by their first system, not erased as a run, so they may be stored in
    // any order. Those starting inside the range are dropped, those behind it shift down by c,
    // those before it stay.
    size_t kept = 0;
    for (size_t i = 0; i < m_TerrainChunks.size(); ++i)
    {
        EnlightenTerrainChunksInformation chunks = m_TerrainChunks[i];
        if (chunks.firstSystemId >= f && int64_t(chunks.firstSystemId) < int64_t(f) + c)
            continue;
        if (int64_t(chunks.firstSystemId) >= int64_t(f) + c)
            chunks.firstSystemId -= c;
        m_TerrainChunks[kept++] = chunks;
    }
    m_TerrainChunks.resize_uninitialized(kept);

    RebuildRendererLookup();
    if (!lastRange)
    {
        // Uses the old numbering: removing atlases 1 to 2 reports 3 and -2, so what was atlas 3 is
        // now atlas 1.
        firstAtlasAfter = int32_t(a1 + 1);
        atlasShift = -atlasCount;
    }
}

void EnlightenSceneMapping::RebuildRendererLookup()
{
    m_RendererLookup.resize_uninitialized(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererLookup[i] = EnlightenRendererLookupEntry{m_Renderers[i].renderer, int32_t(i)};
    // Stability matters for repeated instance IDs: the record with the lowest renderer index stays
    // in front and is the one kept below. Renderers with IDs 7, 3, 7 sort to (3, 1), (7, 0), (7,
    // 2), and the last entry is dropped.
    std::stable_sort(m_RendererLookup.begin(), m_RendererLookup.end(),
                     [](const EnlightenRendererLookupEntry& a, const EnlightenRendererLookupEntry& b) {
                         return a.instanceID < b.instanceID;
                     });
    size_t kept = 0;
    for (size_t i = 0; i < m_RendererLookup.size(); ++i)
        if (kept == 0 || m_RendererLookup[kept - 1].instanceID != m_RendererLookup[i].instanceID)
            m_RendererLookup[kept++] = m_RendererLookup[i];
    m_RendererLookup.resize_uninitialized(kept);
}
