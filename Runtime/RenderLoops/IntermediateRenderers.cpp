#include "Runtime/RenderLoops/IntermediateRenderers.h"

#include "Runtime/RenderLoops/BaseRenderer.h"

void IntermediateRenderers::Add(BaseRenderer* renderer)
{
    SceneNode& node = m_Nodes.push_back_uninitialized();
    node = SceneNode();
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    node.rendererKind = renderer->GetRendererKind();
    renderer->GetTransformInfo(m_Bounds.push_back_uninitialized());
}

void IntermediateRenderers::ClearFrom(size_t first)
{
    for (size_t i = first; i < m_Nodes.size(); ++i)
        delete m_Nodes[i].renderer;
    // A first index past the end leaves the list as it is: growing it would
    // hand culling nodes without renderers.
    if (first < m_Nodes.size())
    {
        m_Nodes.resize_uninitialized(first);
        m_Bounds.resize_uninitialized(first);
    }
}
