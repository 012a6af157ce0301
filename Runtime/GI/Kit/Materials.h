#pragma once
// Material colours of a system, per input point.
//
// Layouts (made by the Create functions in memory of the Calc sizes, 16-byte aligned):
//   DynamicMaterialWorkspace  {uint32 tag, material count m, 8 bytes 0},
//                             m x {uint32 dynamic flag, 12 bytes 0, float4 emissive colour}
//   AlbedoBuffer              {uint32 tag, point count n, 8 bytes 0}, n x float2
//                             albedo UV (padded to 16), n x float4 albedo (linear 0..1)
//   EmissiveBuffer            {uint32 tag, point count n, float maximum, 4 bytes 0},
//                             n x float2 albedo UV (padded to 16), n x 4 uint16 emission
//                             (value = q / 65535 x maximum)
// Textures are RGBA bytes, sampled at the nearest texel of the point's UV
// (row 0 at v = 0): albedo as bytes / 255, emission as RGBM of range 97
// (value = 97 x alpha x colour, both bytes / 255). A point whose material is
// dynamic takes the workspace's colour instead of the emission texture.
// Materials are found by their three GUIDs; Geo::GeoGuid::AllOnes() matches any.
//
// Threads: the buffers belong to their caller until an albedo data command
// hands them to a system (the worker copies them when it runs).

#include <cstdint>

#include "Runtime/GI/Kit/GIKitData.h"

namespace Enlighten
{
struct DynamicMaterialWorkspace;
struct AlbedoBuffer;
struct EmissiveBuffer;

struct InputTextureSamplerParameters
{
    const void* m_TextureData = nullptr;
    uint64_t m_Reserved = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowPitch = 0;
};

// Sizes are 0 for data not in our layout.
uint32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData, void* memory);
uint32_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
uint32_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);

// From textures[0] (textureCount >= 1). False when the material data's
// point count is not the buffer's or the texture is unusable.
bool InitialiseAlbedoBufferFromTexture(const DynamicMaterialWorkspace* workspace,
                                       const ClusterAlbedoWorkspaceMaterialData* materialData,
                                       const InputTextureSamplerParameters* textures, int32_t textureCount,
                                       AlbedoBuffer* buffer);
bool InitialiseEmissiveBufferFromTexture(const DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const InputTextureSamplerParameters* textures, int32_t textureCount,
                                         EmissiveBuffer* buffer, float fixedPointMaximum);

uint32_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
// Marks the matching materials' emission dynamic; false when none matches.
bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const GeoGuid& instanceGuid, const GeoGuid& objectGuid,
                                         const GeoGuid& materialGuid, void* lookupWorkspace);
// Sets the emissive colour (linear) of the matching dynamic materials;
// false when none matches.
bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace,
                               const ClusterAlbedoWorkspaceMaterialData* materialData, const GeoGuid& instanceGuid,
                               const GeoGuid& objectGuid, const GeoGuid& materialGuid, const Geo::v128& colour,
                               void* lookupWorkspace);
// The workspace's dynamic materials written into the buffers.
bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace* workspace,
                        const ClusterAlbedoWorkspaceMaterialData* materialData, AlbedoBuffer* buffer);
bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace,
                          const ClusterAlbedoWorkspaceMaterialData* materialData, EmissiveBuffer* buffer);

// A material's state in the workspace (false for an index outside it).
bool GetDynamicMaterialState(const DynamicMaterialWorkspace* workspace, uint32_t materialIndex, bool* dynamic,
                             Geo::v128* colour);
// The values per point; false (nothing written) when the buffer holds another count.
bool ReadAlbedoValues(const AlbedoBuffer* buffer, uint32_t pointCount, Geo::v128* albedo);
bool ReadEmissiveValues(const EmissiveBuffer* buffer, uint32_t pointCount, Geo::v128* emission);

constexpr float kEmissionTextureRange = 97.0f;
} // namespace Enlighten
