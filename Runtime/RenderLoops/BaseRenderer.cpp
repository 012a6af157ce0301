/*
 * Turns a renderer into one RenderNode in a queue. AddAsRenderNode refreshes the transform info,
 * writes a material table and a subset table into the queue's byte buffer, then fills a node that
 * refers to both by offset. The optional cache spares repeated lookups of the same material across
 * slots and nodes: a hit only counts a reference as owed, and Flush adds the owed ones in a single
 * call.
 */
#include "Runtime/RenderLoops/BaseRenderer.h"

#include <algorithm>

#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/RenderLoops/RenderNodeQueue.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

BaseRenderer::BaseRenderer(uint8_t rendererKind)
    : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f),
      m_LightmapTilingOffsetDynamic(1.0f, 1.0f, 0.0f, 0.0f),
      m_LightmapIndex(kNoLightmapIndex),
      m_LightmapIndexDynamic(kNoLightmapIndex),
      m_RendererKind(rendererKind),
      m_CastShadows(1),
      m_ReceiveShadows(1),
      m_IsVisible(0),
      m_ReflectionProbeUsage(0),
      m_TransformDirty(1),
      m_BoundsDirty(1),
      m_TransformInfo{},
      m_CustomProperties(nullptr),
      m_SortingKey(kDefaultSortingKey),
      m_LightProbeUsage(0),
      m_LightProbeIndex(-1),
      m_SceneHandle(-1)
{
}

// Five single-material nodes in a row with the same material acquire once and owe four references,
// added here together. It must also run after the last node, while the acquired reference is still
// held, since the cache has none of its own. The tag fields may stay stale, because a hit needs a
// non-null sharedData.
void RenderNodeMaterialCache::Flush()
{
    if (sharedData != nullptr && owedReferences > 0)
        sharedData->AddRef(owedReferences);
    owedReferences = 0;
    sharedData = nullptr;
    instanceID = kInstanceIDNone;
}

void BaseRenderer::AddAsRenderNode(RenderNodeQueue& queue, uint32_t value1, uint32_t value2, int32_t tagID,
                                   RenderNodeMaterialCache* cache)
{
    RefreshTransformInfo();
    // A negative count would become a huge size_t in the allocation below. With 0 both tables are
    // empty and the node is still added.
    const int32_t materialCount = std::max(GetMaterialCount(), 0);
    // The material table holds pointers: the subset table of the node
    // before may have left the buffer at any multiple of 4.
    // One allocation for both tables; offsets only (the buffer may move).
    const size_t padding = (alignof(RenderNodeMaterial) - queue.GetDataSize() % alignof(RenderNodeMaterial)) %
                           alignof(RenderNodeMaterial);
    // With a data size of 20 and an alignment of 8, padding is (8 - 4) % 8 = 4; at 24 the outer
    // modulo turns 8 into 0.
    const size_t materialOffset =
        queue.AllocateBytes(padding + (sizeof(RenderNodeMaterial) + sizeof(int32_t)) * size_t(materialCount)) +
        padding;
    // Needs no padding of its own: the material table's size is a multiple of its alignment, which
    // also suits int32_t.
    const size_t subsetOffset = materialOffset + sizeof(RenderNodeMaterial) * size_t(materialCount);
    for (int32_t i = 0; i < materialCount; ++i)
    {
        const PPtr<Material> reference = GetMaterial(i);
        RenderNodeMaterial entry{nullptr, -1};
        // The tag ID is compared too, because the cached tagValue was looked up for that tag
        // alone.
        if (cache != nullptr && cache->sharedData != nullptr && reference.GetInstanceID() == cache->instanceID &&
            cache->tagID == tagID)
        {
            entry.sharedData = cache->sharedData;
            entry.tagValue = cache->tagValue;
            ++cache->owedReferences;
        }
        else if (Material* material = reference)
        {
            entry.sharedData = material->AcquireSharedMaterialData();
            // A negative tag ID means no tag is wanted, and the value stays -1.
            entry.tagValue = tagID >= 0 ? material->FindStringTag(tagID) : -1;
            if (cache != nullptr)
            {
                // Pays what is owed to the previous material before its pointer is overwritten;
                // later the count would go to the wrong data.
                cache->Flush();
                cache->instanceID = reference.GetInstanceID();
                cache->tagID = tagID;
                cache->tagValue = entry.tagValue;
                cache->sharedData = entry.sharedData;
            }
        }
        else if (Material* fallback = GetHiddenDefaultMaterial())
        {
            // Reached when the slot resolves to no material. The tag value stays -1 and the cache
            // is left alone, so it can still match the next slot.
            entry.sharedData = fallback->AcquireSharedMaterialData();
        }
        queue.DataAt<RenderNodeMaterial>(materialOffset)[i] = entry;
        queue.DataAt<int32_t>(subsetOffset)[i] = GetSubsetIndex(i);
    }

    // Every field written once: the node's memory is not cleared first (a
    // field added to RenderNode must be written here too).
    static_assert(sizeof(RenderNode) == 264, "write every RenderNode field below");
    RenderNode& node = queue.AddUninitializedNode();
    node.callerValues[0] = value1;
    node.callerValues[1] = value2;
    node.worldMatrix = m_TransformInfo.worldMatrix;
    node.transformType = m_TransformInfo.transformType;
    node.materialCount = materialCount;
    node.customPropertyHash = m_CustomProperties != nullptr ? m_CustomProperties->GetHash() : 0;
    node.reserved[0] = 0;
    node.reserved[1] = 0;
    node.lightmapTilingOffset = m_LightmapTilingOffset;
    node.lightmapTilingOffsetDynamic = m_LightmapTilingOffsetDynamic;
    node.lightmapIndices = GetLightmapIndices();
    node.rendererWord = m_ReflectionProbeUsage;
    // No light-probe proxies in this engine.
    node.probeValue = -1;
    node.probeIndex = -1;
    node.worldBounds = m_TransformInfo.worldAABB;
    node.materialTableOffset = uint32_t(materialOffset);
    node.subsetTableOffset = uint32_t(subsetOffset);
    node.batchIndex = -1;
    node.batchJoin = 0;
    node.passCount = 0;
    node.passOffset = 0;
    // Only the value 2 of m_CastShadows sets a bit, so 0 and 1 look the same in these flags.
    node.flags = uint8_t((CanBatch() ? kRenderNodeCanBatch : 0) |
                         (m_CastShadows == 2 ? kRenderNodeTwoSidedShadows : 0) |
                         (m_ReceiveShadows != 0 ? kRenderNodeReceivesShadows : 0));
    node.rendererKind = m_RendererKind;
    node.drawOrder = 0;
    node.renderer = this;
    node.customProperties = m_CustomProperties;
    node.cleanup = nullptr;
    node.singleDraw = nullptr;
    node.multiDraw = nullptr;
    node.isCustomRenderable = 0;
    node.customRenderable = nullptr;
    // The node stores the raw pointer, so it takes a reference of its own to keep the sheet alive.
    if (m_CustomProperties != nullptr)
        m_CustomProperties->AddRef();
}
