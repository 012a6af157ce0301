#include "Runtime/RenderLoops/RenderLoopContext.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/RenderLoops/BaseRenderer.h"

RenderLoopContext* RenderLoopContext::Create(int32_t memoryLabel)
{
    return new (OperatorNewWithLabel(sizeof(RenderLoopContext), memoryLabel, alignof(RenderLoopContext), "", __LINE__))
        RenderLoopContext(memoryLabel);
}

void RenderLoopContext::Delete(RenderLoopContext* context)
{
    if (context != nullptr)
        DeleteWithLabel(context, context->m_MemoryLabel);
}

void IntermediateRenderers::Clear(size_t index)
{
    for (size_t i = index; i < m_Renderers.size(); ++i)
        delete m_Renderers[i];
    if (index < m_Renderers.size())
    {
        m_Renderers.resize_uninitialized(index);
        m_Bounds.resize_uninitialized(index);
    }
}
