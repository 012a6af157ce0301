// The stored form of the GI scene mapping and its records, in all six
// transfer kinds.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferHash128.h"
#include "Runtime/Serialize/TransferMath.h"
#include "Runtime/Serialize/TransferDynamicArray.h"
#include "Runtime/Serialize/TransferUtility.h"

template<class TransferFunction>
void EnlightenRendererInformation::Transfer(TransferFunction& transfer)
{
    // The renderer is kept as an instance ID; the stored form is a reference.
    PPtr<Object> reference = PPtr<Object>::FromInstanceID(renderer);
    transfer.Transfer(reference, "renderer");
    renderer = reference.GetInstanceID();
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem", kVectorNodeFlag);
    transfer.Transfer(systemId, "systemId");
    TransferWrapped<Hash128Field>(transfer, instanceHash, "instanceHash");
}

template<class TransferFunction>
void EnlightenSystemInformation::Transfer(TransferFunction& transfer)
{
    // Stored unsigned; negative values in memory are bad data either way
    // and every lookup checks them.
    uint32_t index = uint32_t(rendererIndex);
    uint32_t size = uint32_t(rendererSize);
    transfer.Transfer(index, "rendererIndex");
    transfer.Transfer(size, "rendererSize");
    rendererIndex = int32_t(index);
    rendererSize = int32_t(size);
    transfer.Transfer(atlasIndex, "atlasIndex");
    transfer.Transfer(atlasOffsetX, "atlasOffsetX");
    transfer.Transfer(atlasOffsetY, "atlasOffsetY");
    TransferWrapped<Hash128Field>(transfer, inputSystemHash, "inputSystemHash");
    TransferWrapped<Hash128Field>(transfer, radiositySystemHash, "radiositySystemHash");
}

template<class TransferFunction>
void EnlightenSystemAtlasInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(atlasSize, "atlasSize");
    TransferWrapped<Hash128Field>(transfer, atlasHash, "atlasHash");
    transfer.Transfer(firstSystemId, "firstSystemId");
}

template<class TransferFunction>
void EnlightenTerrainChunksInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstSystemId, "firstSystemId");
    transfer.Transfer(numChunksInX, "numChunksInX");
    transfer.Transfer(numChunksInY, "numChunksInY");
}

namespace
{
// Hash128 values in an array: each element through the stored form's
// wrapper.
struct ProbesetHash
{
    Hash128 value;
    static const char* GetTypeString() { return "Hash128"; }
    static constexpr size_t kMinimumStoredSize = 16;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Hash128Field field{value};
        field.Transfer(transfer);
    }
};
}

template<class TransferFunction>
void EnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Renderers, "m_Renderers");
    transfer.Transfer(m_Systems, "m_Systems");
    // The probe-set hashes go through an element type carrying the hash's
    // stored form (Hash128 itself has no transfer rule).
    // (A field missing from versioned data keeps the hashes held.)
    dynamic_array<ProbesetHash> probesets(kMemTempAlloc);
    probesets.resize_uninitialized(m_Probesets.size());
    for (size_t i = 0; i < m_Probesets.size(); ++i)
        probesets[i].value = m_Probesets[i];
    transfer.Transfer(probesets, "m_Probesets");
    if constexpr (TransferFunction::kIsReading)
    {
        m_Probesets.clear();
        m_Probesets.reserve(probesets.size());
        for (const ProbesetHash& hash : probesets)
            m_Probesets.push_back(hash.value);
    }
    transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
    transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
    if constexpr (TransferFunction::kIsReading)
        RebuildRendererLookup();
}

template void EnlightenSceneMapping::Transfer(BinaryWrite&);
template void EnlightenSceneMapping::Transfer(BinaryRead&);
template void EnlightenSceneMapping::Transfer(BinaryReadSwapped&);
template void EnlightenSceneMapping::Transfer(VersionedRead&);
template void EnlightenSceneMapping::Transfer(TypeTreeGenerate&);
template void EnlightenSceneMapping::Transfer(ReferenceRemap&);
// Nested in another class's transfer, the binary reads arrive as their base.
template void EnlightenSceneMapping::Transfer(StreamedBinaryRead<false>&);
template void EnlightenSceneMapping::Transfer(StreamedBinaryRead<true>&);
