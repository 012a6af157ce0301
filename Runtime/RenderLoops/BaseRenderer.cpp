#include "Runtime/RenderLoops/BaseRenderer.h"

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
      m_SceneHandle(-1)
{
}
