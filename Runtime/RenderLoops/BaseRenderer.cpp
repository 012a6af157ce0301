#include "Runtime/RenderLoops/BaseRenderer.h"

#include <algorithm>

#include "Runtime/Materials/Material.h"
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

void BaseRenderer::AddAsRenderNode(RenderNodeQueue& queue, uint32_t value1, uint32_t value2, int32_t tagID)
{
    RefreshTransformInfo();
    const int32_t materialCount = std::max(GetMaterialCount(), 0);
    // The material table holds pointers: the subset table of the node
    // before may have left the buffer at any multiple of 4.
    const size_t misalignment = queue.GetDataSize() % alignof(RenderNodeMaterial);
    if (misalignment != 0)
        queue.AllocateBytes(alignof(RenderNodeMaterial) - misalignment);
    // Offsets only: a second allocation may move the buffer.
    const size_t materialOffset = queue.AllocateBytes(sizeof(RenderNodeMaterial) * size_t(materialCount));
    const size_t subsetOffset = queue.AllocateBytes(sizeof(int32_t) * size_t(materialCount));
    for (int32_t i = 0; i < materialCount; ++i)
    {
        Material* material = GetMaterial(i);
        RenderNodeMaterial entry{nullptr, -1};
        if (material != nullptr)
        {
            entry.sharedData = material->AcquireSharedMaterialData();
            entry.tagValue = material->FindStringTag(tagID);
        }
        else if (Material* fallback = GetHiddenDefaultMaterial())
        {
            entry.sharedData = fallback->AcquireSharedMaterialData();
        }
        queue.DataAt<RenderNodeMaterial>(materialOffset)[i] = entry;
        queue.DataAt<int32_t>(subsetOffset)[i] = GetSubsetIndex(i);
    }

    RenderNode& node = queue.AddNode();
    node.callerValues[0] = value1;
    node.callerValues[1] = value2;
    node.worldMatrix = m_TransformInfo.worldMatrix;
    node.transformType = m_TransformInfo.transformType;
    node.materialCount = materialCount;
    node.customPropertyHash = m_CustomProperties != nullptr ? m_CustomProperties->GetHash() : 0;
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
    node.flags = uint8_t((CanBatch() ? kRenderNodeCanBatch : 0) |
                         (m_CastShadows == 2 ? kRenderNodeTwoSidedShadows : 0) |
                         (m_ReceiveShadows != 0 ? kRenderNodeReceivesShadows : 0));
    node.rendererKind = m_RendererKind;
    node.renderer = this;
    node.customProperties = m_CustomProperties;
    if (m_CustomProperties != nullptr)
        m_CustomProperties->AddRef();
}
