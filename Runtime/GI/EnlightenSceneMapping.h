#pragma once
// EnlightenSceneMapping: ties the scene's renderers to the real-time global
// illumination systems: which system a renderer belongs to and where its
// lightmap lies in the system's atlas, which renderers a system covers,
// which atlas a system uses and how terrains split into chunk systems.
// Additively loaded scenes append their mappings and remove them again by
// scene range.
//
// Indices come from scene data: every lookup checks them against its array
// and answers none (null, false, -1) instead of reading past it.
//
// Threads: main thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/LightmapSceneRange.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"

struct EnlightenRendererInformation
{
    InstanceID renderer = 0;
    Vector4f dynamicLightmapSTInSystem; // scale x, scale y, offset x, offset y
    int32_t systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    static constexpr size_t kMinimumStoredSize = 48;
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemInformation
{
    int32_t rendererIndex = 0; // first renderer of the system
    int32_t rendererSize = 0;  // consecutive renderers
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    static constexpr size_t kMinimumStoredSize = 52;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    static constexpr size_t kMinimumStoredSize = 24;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A terrain of X by Y chunks owns the X x Y consecutive systems from its
// first; chunk j is at column j mod X, row j / X.
struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    static constexpr size_t kMinimumStoredSize = 12;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};


struct EnlightenRendererLookupEntry
{
    InstanceID instanceID;
    int32_t rendererIndex;
};

// A system's texture placement, asked by GetDynamicLightmapST.
class EnlightenSystemTextureInformation
{
public:
    virtual ~EnlightenSystemTextureInformation() = default;
    virtual bool CoversRenderer(const EnlightenRendererInformation& renderer) const = 0;
    float scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
};

// Stored as "EnlightenSceneMapping" (no version of its own): "m_Renderers",
// "m_Systems", "m_Probesets", "m_SystemAtlases", "m_TerrainChunks"; the
// scene ranges and the renderer lookup are not stored, and every read
// rebuilds the lookup.
class EnlightenSceneMapping
{
public:
    EnlightenSceneMapping();

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    LightmapSceneRanges m_SceneRanges; // systems per scene; not stored
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;
    dynamic_array<EnlightenRendererLookupEntry> m_RendererLookup; // sorted by instance ID, no repeats

    int32_t GetSystemCount() const { return int32_t(m_Systems.size()); }

    const EnlightenRendererInformation* GetSystemRenderer(int32_t systemIndex) const;
    int32_t GetSystemRendererCount(int32_t systemIndex) const;
    const EnlightenRendererInformation* GetRendererInformation(InstanceID renderer) const;
    Hash128 GetRendererSystemHash(InstanceID renderer) const;
    void GetInputSystemHashes(dynamic_array<Hash128>& hashes) const;
    int32_t FindSystemByHash(const Hash128& hash) const;
    const EnlightenSystemInformation* GetSystemByHash(const Hash128& hash) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlasByHash(const Hash128& hash) const;

    bool GetTerrainChunks(InstanceID renderer, int32_t& firstSystem, int32_t& chunksInX, int32_t& chunksInY) const;
    bool GetTerrainChunkUVScaleOffset(Vector4f& scaleOffset, InstanceID renderer, const Hash128& hash) const;
    bool GetTerrainChunkCounts(int32_t& chunksInX, int32_t& chunksInY, const Hash128& hash) const;

    void ResetSceneRanges(int32_t sceneHandle);
    void AppendSceneMapping(int32_t sceneHandle, const EnlightenSceneMapping& other);
    // Removes a scene range's renderers, systems, atlases and terrain
    // chunks. Returns the first atlas index after the removed atlases (as
    // numbered before the call) and minus the number removed; (-1, 0) when
    // the range was the last one, so nothing followed it.
    void RemoveSceneRange(int32_t rangeIndex, int32_t& firstAtlasAfter, int32_t& atlasShift);
    void RebuildRendererLookup();

private:
    const EnlightenSystemInformation* GetSystem(int32_t systemIndex) const;
    const EnlightenRendererInformation* GetFirstRendererOfSystem(int32_t systemIndex) const;
};

// The renderer's lightmap scale and offset within its system's texture.
Vector4f GetDynamicLightmapST(const EnlightenSystemTextureInformation* information,
                              const EnlightenRendererInformation& renderer);

