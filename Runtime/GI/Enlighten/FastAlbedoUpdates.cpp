#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDataRegistry.h"
#include "Runtime/Math/ColorSpaceConversion.h"

namespace
{
const char* const kFastAlbedoSource = "Runtime/GI/Enlighten/FastAlbedoUpdates";

Geo::GeoGuid AsGeoGuid(const Hash128& hash)
{
    return Geo::GeoGuid{hash.u64[0], hash.u64[1]};
}
} // namespace

Hash128 GetWildcardGuid()
{
    Hash128 hash;
    hash.u64[0] = ~uint64_t(0);
    hash.u64[1] = ~uint64_t(0);
    return hash;
}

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
    void* lookup = lookupSize == 0 ? nullptr
                                   : Geo::GeoAlignedMalloc(lookupSize, 16, kFastAlbedoSource, __LINE__,
                                                           "Enlighten::CalcMaterialGuidsLookupWorkspaceSize "
                                                           "(radData->materialData) 16");
    const GeoGuid wildcard = AsGeoGuid(GetWildcardGuid());
    const bool dynamic =
        InitialiseMaterialEmissiveAsDynamic(workspace, data->materialData, AsGeoGuid(instanceHash), wildcard, wildcard, lookup);
    const bool coloured =
        SetMaterialEmissiveColour(workspace, data->materialData, AsGeoGuid(instanceHash), wildcard, wildcard, linear, lookup);
    Geo::GeoAlignedFree(lookup, kFastAlbedoSource, __LINE__, "emissiveWorkspaceMemory");
    int32_t width = 0, height = 0;
    if (!dynamic || !coloured || !data->GetTextureSize(width, height))
        return false;
    // The kit may still hold the emissive buffer from the last albedo
    // command: its queue is drained before the buffer is rewritten.
    if (EnlightenRuntimeManager* runtime = GetEnlightenRuntimeManager())
        if (HLRTManager* manager = runtime->GetUpdateManager())
            manager->FlushCommands();
    const InputTextureSamplerParameters texture{emission, 0, width, height, width * 4};
    return InitialiseEmissiveBufferFromTexture(workspace, data->materialData, &texture, 1, emissive, 97.0f);
}
