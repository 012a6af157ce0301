/*
 * Keeps per-material emissive state and per-point albedo and emission in flat blocks of caller
 * memory. The Calc functions give the block sizes and the Create functions lay the blocks out; a
 * texture then fills the point values. For emission that can change, a material is first marked
 * dynamic, then given a colour, and UpdateEmissiveBuffer carries that colour to the material's
 * points. The Read functions hand the stored values out as vectors. Nothing here frees memory, and
 * each block starts with a tag that is checked before use.
 */
#include "Runtime/GI/Kit/Materials.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Enlighten
{
// Header of the workspace block. One MaterialState per material follows directly, so the header's
// 16 bytes keep the colours on 16-byte offsets.
struct DynamicMaterialWorkspace
{
    uint32_t tag;
    uint32_t materialCount;
    uint32_t reserved[2];
};

// Header of a block that goes on with two floats of UV per point, padding to 16 bytes, then one
// v128 of albedo per point.
struct AlbedoBuffer
{
    uint32_t tag;
    uint32_t pointCount;
    uint32_t reserved[2];
};

// Laid out like the albedo block, but with four 16-bit values per point at the end. The stored
// numbers are fractions of maximum, so they mean nothing without it.
struct EmissiveBuffer
{
    uint32_t tag;
    uint32_t pointCount;
    float maximum;
    uint32_t reserved;
};

namespace
{
constexpr uint32_t kWorkspaceTag = 0x534D4454u; // "TDMS"
constexpr uint32_t kAlbedoTag = 0x424C4154u;    // "TALB"
constexpr uint32_t kEmissiveTag = 0x424D4554u;  // "TEMB"

// Holds a single material's emission. The colour counts only while dynamic is nonzero; otherwise
// the texture decides.
struct MaterialState
{
    uint32_t dynamic;
    uint32_t reserved[3];
    Geo::v128 colour;
};

// Rounds the UV array up to 16 bytes so that the values after it stay aligned: 3 points need 24
// bytes and take 32.
uint64_t UVBytes(uint32_t points)
{
    return (uint64_t(points) * 8 + 15) & ~uint64_t(15);
}

MaterialState* States(DynamicMaterialWorkspace* workspace)
{
    return reinterpret_cast<MaterialState*>(workspace + 1);
}

const MaterialState* States(const DynamicMaterialWorkspace* workspace)
{
    return reinterpret_cast<const MaterialState*>(workspace + 1);
}

// Serves both point buffers, whose headers are 16 bytes each.
const float* UVs(const void* header)
{
    return reinterpret_cast<const float*>(static_cast<const uint8_t*>(header) + 16);
}

// Depends on pointCount, so the header must be filled in before the values can be found. With 3
// points they start at byte 16 + 32 = 48.
Geo::v128* AlbedoValues(AlbedoBuffer* buffer)
{
    return reinterpret_cast<Geo::v128*>(reinterpret_cast<uint8_t*>(buffer) + 16 + UVBytes(buffer->pointCount));
}

const Geo::v128* AlbedoValues(const AlbedoBuffer* buffer)
{
    return reinterpret_cast<const Geo::v128*>(reinterpret_cast<const uint8_t*>(buffer) + 16 + UVBytes(buffer->pointCount));
}

uint16_t* EmissiveValues(EmissiveBuffer* buffer)
{
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(buffer) + 16 + UVBytes(buffer->pointCount));
}

const uint16_t* EmissiveValues(const EmissiveBuffer* buffer)
{
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(buffer) + 16 + UVBytes(buffer->pointCount));
}

// Compares the material count only, so a workspace made for other data with the same count passes
// too.
bool ValidWorkspace(const DynamicMaterialWorkspace* workspace, const MaterialDataView& materials)
{
    return workspace != nullptr && workspace->tag == kWorkspaceTag && workspace->materialCount == materials.materialCount;
}

// Looks at the first texture alone, the one the fill functions sample. Its row pitch must cover a
// row of 4-byte texels.
bool UsableTexture(const InputTextureSamplerParameters* textures, int32_t textureCount)
{
    if (textures == nullptr || textureCount < 1)
        return false;
    const InputTextureSamplerParameters& t = textures[0];
    return t.m_TextureData != nullptr && t.m_Width > 0 && t.m_Height > 0 && t.m_RowPitch >= t.m_Width * 4;
}

// Takes the nearest texel, without filtering or wrapping. At width 4, u = 0.5 gives x = 2, and u =
// 1.0 gives 4, which is clamped to 3. A NaN or infinite coordinate picks index 0.
const uint8_t* SampleTexel(const InputTextureSamplerParameters& texture, float u, float v)
{
    int32_t x = std::isfinite(u) ? int32_t(std::floor(u * float(texture.m_Width))) : 0;
    int32_t y = std::isfinite(v) ? int32_t(std::floor(v * float(texture.m_Height))) : 0;
    x = std::clamp(x, 0, texture.m_Width - 1);
    y = std::clamp(y, 0, texture.m_Height - 1);
    return static_cast<const uint8_t*>(texture.m_TextureData) + size_t(y) * size_t(texture.m_RowPitch) + size_t(x) * 4;
}

// Encodes value as a rounded fraction of maximum: 2 out of 8 gives 0.25 x 65535 + 0.5, stored as
// 16384. Values at or above the maximum saturate at 65535, since a larger number would not fit 16
// bits.
uint16_t ToFixed(float value, float maximum)
{
    // The negated tests send NaN to 0 along with zero and negative values.
    if (!(value > 0.0f) || !(maximum > 0.0f))
        return 0;
    const float q = value / maximum;
    return q >= 1.0f ? uint16_t(65535) : uint16_t(q * 65535.0f + 0.5f);
}

// An all-ones GUID is the wildcard and matches everything.
bool Matches(const GeoGuid& wanted, const GeoGuid& have)
{
    return wanted == GeoGuid::AllOnes() || wanted == have;
}

// Indices of the materials matching the GUIDs, through the lookup
// workspace (the material indices sorted by instance GUID).
template<class Visit>
uint32_t ForMatchingMaterials(const MaterialDataView& materials, const GeoGuid& instance, const GeoGuid& object,
                              const GeoGuid& material, void* lookupWorkspace, Visit visit)
{
    if (lookupWorkspace == nullptr)
        return 0;
    // The scratch must hold one uint32 per material. It is rebuilt on every call, so nothing has
    // to survive in it between calls, but two calls must not share it at the same time.
    uint32_t* sorted = static_cast<uint32_t*>(lookupWorkspace);
    for (uint32_t i = 0; i < materials.materialCount; ++i)
        sorted[i] = i;
    // Ties are broken by index, so materials of one instance are visited in ascending order.
    std::sort(sorted, sorted + materials.materialCount, [&](uint32_t a, uint32_t b) {
        return materials.materials[a].m_InstanceGuid < materials.materials[b].m_InstanceGuid ||
               (materials.materials[a].m_InstanceGuid == materials.materials[b].m_InstanceGuid && a < b);
    });
    uint32_t first = 0;
    uint32_t last = materials.materialCount;
    // Narrows the range to one instance; the wildcard keeps all materials. For instances C, A, B,
    // A the sorted indices are 1, 3, 2, 0, and asking for A gives first = 0 and last = 2. An
    // absent instance gives an empty range.
    if (instance != GeoGuid::AllOnes())
    {
        first = uint32_t(std::lower_bound(sorted, sorted + last, instance,
                                          [&](uint32_t index, const GeoGuid& guid) {
                                              return materials.materials[index].m_InstanceGuid < guid;
                                          }) -
                         sorted);
        last = uint32_t(std::upper_bound(sorted + first, sorted + last, instance,
                                         [&](const GeoGuid& guid, uint32_t index) {
                                             return guid < materials.materials[index].m_InstanceGuid;
                                         }) -
                        sorted);
    }
    uint32_t matched = 0;
    for (uint32_t i = first; i < last; ++i)
    {
        const MaterialGuids& guids = materials.materials[sorted[i]];
        // The visitor runs only after both GUIDs match, and a material it refuses is not counted.
        if (Matches(object, guids.m_ObjectGuid) && Matches(material, guids.m_MaterialGuid) && visit(sorted[i]))
            ++matched;
    }
    return matched;
}
} // namespace

uint32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    MaterialDataView materials;
    if (!GetMaterialDataView(materialData, materials))
        return 0;
    const uint64_t size = sizeof(DynamicMaterialWorkspace) + uint64_t(materials.materialCount) * sizeof(MaterialState);
    // Zero means failure to the callers. A valid set without materials still gives the header's
    // size, so the two cannot be confused.
    return size > 0xFFFFFFF0u ? 0 : uint32_t(size);
}

DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData, void* memory)
{
    const uint32_t size = CalcDynamicMaterialWorkspaceSize(materialData);
    if (memory == nullptr || size == 0)
        return nullptr;
    // Zeroing makes every material start as not dynamic, with a black colour.
    std::memset(memory, 0, size);
    DynamicMaterialWorkspace* workspace = static_cast<DynamicMaterialWorkspace*>(memory);
    workspace->tag = kWorkspaceTag;
    // Recovers the count from the size: 3 materials give 16 + 3 x 32 = 112, and (112 - 16) / 32 =
    // 3.
    workspace->materialCount = (size - uint32_t(sizeof(DynamicMaterialWorkspace))) / uint32_t(sizeof(MaterialState));
    return workspace;
}

uint32_t CalcAlbedoBufferSize(const InputWorkspace* workspace)
{
    InputWorkspaceView input;
    if (!GetInputWorkspaceView(workspace, input))
        return 0;
    // For 3 points this is 16 + 32 + 48 = 96 bytes.
    const uint64_t size = 16 + UVBytes(input.pointCount) + uint64_t(input.pointCount) * sizeof(Geo::v128);
    return size > 0xFFFFFFF0u ? 0 : uint32_t(size);
}

uint32_t CalcEmissiveBufferSize(const InputWorkspace* workspace)
{
    InputWorkspaceView input;
    if (!GetInputWorkspaceView(workspace, input))
        return 0;
    // Four 16-bit values take 8 bytes per point, so 3 points need 16 + 32 + 24 = 72 bytes.
    const uint64_t size = 16 + UVBytes(input.pointCount) + uint64_t(input.pointCount) * 8;
    return size > 0xFFFFFFF0u ? 0 : uint32_t(size);
}

AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory)
{
    const uint32_t size = CalcAlbedoBufferSize(workspace);
    InputWorkspaceView input;
    if (memory == nullptr || size == 0 || !GetInputWorkspaceView(workspace, input))
        return nullptr;
    std::memset(memory, 0, size);
    AlbedoBuffer* buffer = static_cast<AlbedoBuffer*>(memory);
    buffer->tag = kAlbedoTag;
    buffer->pointCount = input.pointCount;
    // The UVs are copied into the block, so sampling later does not need the input workspace.
    std::memcpy(const_cast<float*>(UVs(buffer)), input.albedoUVs, size_t(input.pointCount) * 8);
    return buffer;
}

EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory)
{
    const uint32_t size = CalcEmissiveBufferSize(workspace);
    InputWorkspaceView input;
    if (memory == nullptr || size == 0 || !GetInputWorkspaceView(workspace, input))
        return nullptr;
    std::memset(memory, 0, size);
    EmissiveBuffer* buffer = static_cast<EmissiveBuffer*>(memory);
    buffer->tag = kEmissiveTag;
    buffer->pointCount = input.pointCount;
    // A starting scale only; filling from a texture replaces it with the caller's maximum.
    buffer->maximum = kEmissionTextureRange;
    std::memcpy(const_cast<float*>(UVs(buffer)), input.albedoUVs, size_t(input.pointCount) * 8);
    return buffer;
}

bool InitialiseAlbedoBufferFromTexture(const DynamicMaterialWorkspace* workspace,
                                       const ClusterAlbedoWorkspaceMaterialData* materialData,
                                       const InputTextureSamplerParameters* textures, int32_t textureCount,
                                       AlbedoBuffer* buffer)
{
    MaterialDataView materials;
    // The workspace is checked for consistency, but its dynamic states play no part in albedo.
    if (buffer == nullptr || buffer->tag != kAlbedoTag || !GetMaterialDataView(materialData, materials) ||
        !ValidWorkspace(workspace, materials) || materials.pointCount != buffer->pointCount ||
        !UsableTexture(textures, textureCount))
        return false;
    const float* uv = UVs(buffer);
    Geo::v128* albedo = AlbedoValues(buffer);
    for (uint32_t p = 0; p < buffer->pointCount; ++p)
    {
        const uint8_t* texel = SampleTexel(textures[0], uv[2 * p], uv[2 * p + 1]);
        // Bytes 0 to 255 map linearly to 0 to 1. The texel's fourth byte is ignored and w is set
        // to 1.
        albedo[p] = Geo::v128{texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, 1.0f};
    }
    return true;
}

bool InitialiseEmissiveBufferFromTexture(const DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const InputTextureSamplerParameters* textures, int32_t textureCount,
                                         EmissiveBuffer* buffer, float fixedPointMaximum)
{
    MaterialDataView materials;
    if (buffer == nullptr || buffer->tag != kEmissiveTag || !GetMaterialDataView(materialData, materials) ||
        !ValidWorkspace(workspace, materials) || materials.pointCount != buffer->pointCount ||
        !UsableTexture(textures, textureCount) || !(fixedPointMaximum > 0.0f))
        return false;
    // Stored with the values because UpdateEmissiveBuffer and ReadEmissiveValues must use the same
    // scale. Changing it is right only here, where every point is encoded again.
    buffer->maximum = fixedPointMaximum;
    const float* uv = UVs(buffer);
    uint16_t* emission = EmissiveValues(buffer);
    const MaterialState* states = States(workspace);
    for (uint32_t p = 0; p < buffer->pointCount; ++p)
    {
        // The point's entry indexes the state table directly, so it must be below the material
        // count.
        const MaterialState& state = states[materials.pointMaterials[p]];
        float value[3];
        if (state.dynamic != 0)
        {
            value[0] = state.colour.x;
            value[1] = state.colour.y;
            value[2] = state.colour.z;
        }
        else
        {
            const uint8_t* texel = SampleTexel(textures[0], uv[2 * p], uv[2 * p + 1]);
            // The alpha byte scales the colour: a channel of 255 with alpha 51 gives 0.2 x
            // kEmissionTextureRange. The second division by 255 normalises the channel itself.
            const float scale = kEmissionTextureRange * (texel[3] / 255.0f) / 255.0f;
            for (int c = 0; c < 3; ++c)
                value[c] = texel[c] * scale;
        }
        for (int c = 0; c < 3; ++c)
            emission[size_t(p) * 4 + size_t(c)] = ToFixed(value[c], fixedPointMaximum);
        emission[size_t(p) * 4 + 3] = 0;
    }
    return true;
}

uint32_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    MaterialDataView materials;
    if (!GetMaterialDataView(materialData, materials))
        return 0;
    // One index of 4 bytes per material, plus 16, so a valid set without materials does not give
    // the failure value 0.
    return 16 + materials.materialCount * 4;
}

bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const GeoGuid& instanceGuid, const GeoGuid& objectGuid,
                                         const GeoGuid& materialGuid, void* lookupWorkspace)
{
    MaterialDataView materials;
    if (!GetMaterialDataView(materialData, materials) || !ValidWorkspace(workspace, materials))
        return false;
    MaterialState* states = States(workspace);
    // True when at least one material matched. Marking keeps the stored colour, black after
    // creation, and does not touch the point buffer. No function here clears the mark again.
    return ForMatchingMaterials(materials, instanceGuid, objectGuid, materialGuid, lookupWorkspace, [&](uint32_t index) {
               states[index].dynamic = 1;
               return true;
           }) > 0;
}

bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace,
                               const ClusterAlbedoWorkspaceMaterialData* materialData, const GeoGuid& instanceGuid,
                               const GeoGuid& objectGuid, const GeoGuid& materialGuid, const Geo::v128& colour,
                               void* lookupWorkspace)
{
    MaterialDataView materials;
    if (!GetMaterialDataView(materialData, materials) || !ValidWorkspace(workspace, materials))
        return false;
    MaterialState* states = States(workspace);
    return ForMatchingMaterials(materials, instanceGuid, objectGuid, materialGuid, lookupWorkspace, [&](uint32_t index) {
               // Materials not yet marked dynamic refuse the colour, so
               // InitialiseMaterialEmissiveAsDynamic has to come first. If all matches refuse, the
               // call answers false.
               if (states[index].dynamic == 0)
                   return false;
               // Changes the workspace only; the points show the colour after the next
               // UpdateEmissiveBuffer or texture fill.
               states[index].colour = colour;
               return true;
           }) > 0;
}

bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace* workspace,
                        const ClusterAlbedoWorkspaceMaterialData* materialData, AlbedoBuffer* buffer)
{
    // Albedo has no dynamic form: the buffer stays as its texture made it.
    MaterialDataView materials;
    return buffer != nullptr && buffer->tag == kAlbedoTag && GetMaterialDataView(materialData, materials) &&
           ValidWorkspace(workspace, materials) && materials.pointCount == buffer->pointCount;
}

bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace,
                          const ClusterAlbedoWorkspaceMaterialData* materialData, EmissiveBuffer* buffer)
{
    MaterialDataView materials;
    if (buffer == nullptr || buffer->tag != kEmissiveTag || !GetMaterialDataView(materialData, materials) ||
        !ValidWorkspace(workspace, materials) || materials.pointCount != buffer->pointCount)
        return false;
    uint16_t* emission = EmissiveValues(buffer);
    const MaterialState* states = States(workspace);
    for (uint32_t p = 0; p < buffer->pointCount; ++p)
    {
        const MaterialState& state = states[materials.pointMaterials[p]];
        // Points of other materials keep what the texture gave them, so the texture fill must have
        // run before.
        if (state.dynamic == 0)
            continue;
        // Encodes against the buffer's own maximum, so a brighter colour is cut off there. The
        // fourth value stays as it was.
        emission[size_t(p) * 4 + 0] = ToFixed(state.colour.x, buffer->maximum);
        emission[size_t(p) * 4 + 1] = ToFixed(state.colour.y, buffer->maximum);
        emission[size_t(p) * 4 + 2] = ToFixed(state.colour.z, buffer->maximum);
    }
    return true;
}

bool GetDynamicMaterialState(const DynamicMaterialWorkspace* workspace, uint32_t materialIndex, bool* dynamic,
                             Geo::v128* colour)
{
    // Works from the workspace alone, without the material data. Either output pointer may be null
    // when the caller does not want that part.
    if (workspace == nullptr || workspace->tag != kWorkspaceTag || materialIndex >= workspace->materialCount)
        return false;
    const MaterialState& state = States(workspace)[materialIndex];
    if (dynamic != nullptr)
        *dynamic = state.dynamic != 0;
    if (colour != nullptr)
        *colour = state.colour;
    return true;
}

bool ReadAlbedoValues(const AlbedoBuffer* buffer, uint32_t pointCount, Geo::v128* albedo)
{
    // The caller states how many points its array holds, and any other count than the buffer's is
    // refused before a write.
    if (buffer == nullptr || buffer->tag != kAlbedoTag || buffer->pointCount != pointCount || albedo == nullptr)
        return false;
    std::memcpy(static_cast<void*>(albedo), AlbedoValues(buffer), size_t(pointCount) * sizeof(Geo::v128));
    return true;
}

bool ReadEmissiveValues(const EmissiveBuffer* buffer, uint32_t pointCount, Geo::v128* emission)
{
    if (buffer == nullptr || buffer->tag != kEmissiveTag || buffer->pointCount != pointCount || emission == nullptr)
        return false;
    const uint16_t* values = EmissiveValues(buffer);
    // Undoes ToFixed up to rounding: with a maximum of 8, the stored 16384 comes back as about
    // 2.00003.
    const float scale = buffer->maximum / 65535.0f;
    for (uint32_t p = 0; p < pointCount; ++p)
        emission[p] = Geo::v128{values[size_t(p) * 4] * scale, values[size_t(p) * 4 + 1] * scale,
                                values[size_t(p) * 4 + 2] * scale, 0.0f};
    return true;
}
} // namespace Enlighten
