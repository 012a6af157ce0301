#include "Runtime/RenderLoops/RenderLoopContext.h"

#include "Runtime/Allocator/MemoryMacros.h"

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
