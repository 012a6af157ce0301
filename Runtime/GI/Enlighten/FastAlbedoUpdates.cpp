/*
 * Rebuilds the albedo and emissive buffers that the kit reads for a system.
 * UpdateSystemAlbedoAndEmission renders a system's renderers into its stored textures and builds
 * both buffers from them, while SetRendererDynamicEmission gives one renderer a flat emissive
 * colour and rebuilds only the emissive buffer. Both work on data owned by the registry and drain
 * the kit's command queue before rewriting a buffer. Neither sends the result to the kit; that
 * takes a later albedo command.
 */
#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"

#include <cstring>

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDataRegistry.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GI/Enlighten/GIInputHashing.h"
#include "Runtime/GI/Enlighten/MetaPass.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "Runtime/Math/ColorSpaceConversion.h"

namespace
{
const char* const kFastAlbedoSource = "Runtime/GI/Enlighten/FastAlbedoUpdates";

Geo::GeoGuid AsGeoGuid(const Hash128& hash)
{
    return Geo::GeoGuid{hash.u64[0], hash.u64[1]};
}
} // namespace

// A GUID with every bit set. SetRendererDynamicEmission passes it for the two GUIDs beside the
// instance's, so the instance hash alone selects the materials.
Hash128 GetWildcardGuid()
{
    Hash128 hash;
    hash.u64[0] = ~uint64_t(0);
    hash.u64[1] = ~uint64_t(0);
    return hash;
}

// Marks the renderer's emissive as dynamic in the workspace, stores the colour there, then
// rebuilds the emissive buffer from the emission texture already held. The colour arrives in gamma
// space; red, green and blue are converted to linear and alpha is passed on unchanged.
bool SetRendererDynamicEmission(const Hash128& instanceHash, RadiosityData* data, const ColorRGBAf& colour)
{
    using namespace Enlighten;
    if (data == nullptr)
        return false;
    DynamicMaterialWorkspace* workspace = data->GetDynamicMaterialWorkspace();
    uint8_t* emission = data->GetEmissionTextureData();
    EmissiveBuffer* emissive = data->GetEmissiveBuffer();
    if (workspace == nullptr || emission == nullptr || emissive == nullptr || data->materialData == nullptr)
        return false;
    const Geo::v128 linear{GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g), GammaToLinearSpace(colour.b),
                           colour.a};
    const uint32_t lookupSize = CalcMaterialGuidsLookupWorkspaceSize(data->materialData);
    // The kit may need no lookup memory, in which case null is passed on.
    void* lookup = lookupSize == 0 ? nullptr
                                   : Geo::GeoAlignedMalloc(lookupSize, 16, kFastAlbedoSource, __LINE__,
                                                           "Enlighten::CalcMaterialGuidsLookupWorkspaceSize "
                                                           "(radData->materialData) 16");
    const GeoGuid wildcard = AsGeoGuid(GetWildcardGuid());
    const bool dynamic =
        InitialiseMaterialEmissiveAsDynamic(workspace, data->materialData, AsGeoGuid(instanceHash), wildcard, wildcard, lookup);
    const bool coloured =
        SetMaterialEmissiveColour(workspace, data->materialData, AsGeoGuid(instanceHash), wildcard, wildcard, linear, lookup);
    // Freed before the results are tested, so the failure return cannot leak it.
    Geo::GeoAlignedFree(lookup, kFastAlbedoSource, __LINE__, "emissiveWorkspaceMemory");
    int32_t width = 0, height = 0;
    if (!dynamic || !coloured || !data->GetTextureSize(width, height))
        return false;
    // The kit may still hold the emissive buffer from the last albedo
    // command: its queue is drained before the buffer is rewritten.
    if (EnlightenRuntimeManager* runtime = GetEnlightenRuntimeManager())
        if (HLRTManager* manager = runtime->GetUpdateManager())
            manager->FlushCommands();
    // Texels take four bytes, so a texture 64 wide has rows of 256 bytes.
    const InputTextureSamplerParameters texture{emission, 0, width, height, width * 4};
    return InitialiseEmissiveBufferFromTexture(workspace, data->materialData, &texture, 1, emissive, 97.0f);
}

Vector4f ReexpressLightmapST(const Vector4f& e, const Vector4f& s)
{
    // A zero scale cannot be divided out, so e is returned as it is.
    if (s.x == 0.0f || s.y == 0.0f)
        return e;
    return Vector4f(e.x / s.x, e.y / s.y, e.z - e.x * s.z / s.x, e.w - e.y * s.w / s.y);
}

// Renders through a scratch block and touches the kit's buffers only when every requested pass
// succeeded. False means the system is not ready or a step failed, and RenderPendingMaterials then
// queues no albedo update for it.
bool UpdateSystemAlbedoAndEmission(const Hash128& inputSystemHash, bool renderEmission)
{
    using namespace Enlighten;
    EnlightenRuntimeManager* runtime = GetEnlightenRuntimeManager();
    if (runtime == nullptr)
        return false;
    RadiosityData* data = runtime->GetDataRegistry().FindSystem(runtime->GetRadiosityHash(inputSystemHash));
    if (data == nullptr)
        return false;
    uint8_t* albedoTexture = data->GetAlbedoTextureData();
    uint8_t* emissionTexture = data->GetEmissionTextureData();
    AlbedoBuffer* albedo = data->GetAlbedoBuffer();
    EmissiveBuffer* emissive = data->GetEmissiveBuffer();
    DynamicMaterialWorkspace* workspace = data->GetDynamicMaterialWorkspace();
    int32_t width = 0, height = 0;
    if (albedoTexture == nullptr || emissionTexture == nullptr || albedo == nullptr || emissive == nullptr ||
        workspace == nullptr || data->materialData == nullptr || !data->GetTextureSize(width, height))
        return false;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    uint8_t* scratch = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
    if (scratch == nullptr)
        return false;

    dynamic_array<GIRendererRecord> records(kMemTempAlloc);
    if (const LightmapSettings* settings = GetLightmapSettingsPtr())
    {
        const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        if (const EnlightenSystemInformation* system = mapping.GetSystemByHash(inputSystemHash))
        {
            for (int32_t i = 0; i < system->rendererSize; ++i)
            {
                // Added in 64 bits so that a large start index cannot overflow; the first index
                // outside the array ends the loop.
                const int64_t index = int64_t(system->rendererIndex) + i;
                if (index < 0 || size_t(index) >= mapping.m_Renderers.size())
                    break;
                const EnlightenRendererInformation& entry = mapping.m_Renderers[size_t(index)];
                GIRendererRecord record;
                record.instanceID = entry.renderer;
                record.lightmapST = entry.dynamicLightmapSTInSystem;
                // A renderer that is not found, or is not a MeshRenderer, keeps the mapping's own
                // transform.
                if (const auto* renderer = dynamic_cast<const MeshRenderer*>(FindMeshRendererByID(entry.renderer)))
                    record.lightmapST = ReexpressLightmapST(entry.dynamicLightmapSTInSystem,
                                                            renderer->GetLightmapTilingOffsetDynamic());
                records.push_back(record);
            }
        }
    }

    // The pass is asked for twice the size in each direction: a 64x32 texture is requested at
    // 128x64, while scratch holds 64 * 32 * 4 = 8192 bytes.
    bool ok = RenderGIAlbedo(width * 2, height * 2, records, scratch, 1, 1, kGIMetaAlbedo, true, data->chartMask);
    if (ok)
    {
        // Copied only after success, so a failed albedo pass leaves the stored texture intact. It
        // also frees scratch for the emission pass.
        std::memcpy(albedoTexture, scratch, bytes);
        if (renderEmission)
        {
            ok = RenderGIEmission(width * 2, height * 2, records, scratch, 1, 1, kGIMetaRealtimeEmissive, true,
                                  data->chartMask);
            if (ok)
                std::memcpy(emissionTexture, scratch, bytes);
        }
        else
        {
            // Zeroed so that emission from an earlier render does not reach the emissive buffer
            // built below.
            std::memset(emissionTexture, 0, bytes);
        }
    }
    TAVIX_FREE(kMemTempAlloc, scratch);
    if (!ok)
        return false;
    // The kit may still be reading the buffers it was handed last: its
    // queue is drained before they are rewritten.
    if (HLRTManager* manager = runtime->GetUpdateManager())
        manager->FlushCommands();
    const InputTextureSamplerParameters albedoParameters{albedoTexture, 0, width, height, width * 4};
    if (!InitialiseAlbedoBufferFromTexture(workspace, data->materialData, &albedoParameters, 1, albedo))
        return false;
    const InputTextureSamplerParameters emissionParameters{emissionTexture, 0, width, height, width * 4};
    // By now the albedo buffer is already rewritten, so false here can mean that only the emissive
    // half failed.
    return InitialiseEmissiveBufferFromTexture(workspace, data->materialData, &emissionParameters, 1, emissive, 97.0f);
}
