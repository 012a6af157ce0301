/*
 * Creates, resolves and frees the client's proxy objects. The kind given at creation fixes a
 * buffer's concrete class, and later calls read it back to choose the matching cast, so they may
 * only be given buffers made here.
 */
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"

ThreadedBuffer* ThreadedBuffer::From(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    // The casts go down to the concrete class before converting to ThreadedBuffer. That is a
    // second base at a different address, so reinterpreting the GfxBuffer pointer would miss the
    // fields.
    if (buffer->GetKind() == kGfxBufferKindIndex)
        return static_cast<ThreadedIndexBuffer*>(static_cast<IndexBuffer*>(buffer));
    return static_cast<ThreadedVertexBuffer*>(static_cast<VertexBuffer*>(buffer));
}

GfxBuffer* ThreadedBuffer::Create(GfxBufferKind kind)
{
    if (kind == kGfxBufferKindIndex)
        return TAVIX_NEW(ThreadedIndexBuffer, kMemGfxThread)();
    return TAVIX_NEW(ThreadedVertexBuffer, kMemGfxThread)();
}

void ThreadedBuffer::Destroy(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    if (buffer->GetKind() == kGfxBufferKindIndex)
        TAVIX_DELETE(static_cast<ThreadedIndexBuffer*>(static_cast<IndexBuffer*>(buffer)), kMemGfxThread);
    else
        TAVIX_DELETE(static_cast<ThreadedVertexBuffer*>(static_cast<VertexBuffer*>(buffer)), kMemGfxThread);
}

VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const ChannelLayoutKey&)
{
    return TAVIX_NEW(ThreadedVertexDeclaration, kMemGfxThread)();
}

void ThreadedVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    TAVIX_DELETE(static_cast<ThreadedVertexDeclaration*>(declaration), kMemGfxThread);
}

ClientRenderSurface* ClientRenderSurface::Allocate(bool isColor)
{
    void* memory = TAVIX_MALLOC_ALIGNED(kMemGfxDevice, sizeof(ClientRenderSurface), 16);
    // The empty parentheses zero the record, so realSurface starts null and contentsState starts
    // as unknown.
    ClientRenderSurface* surface = new (memory) ClientRenderSurface();
    surface->samples = 1;
    surface->dim = kTexDim2D;
    surface->colorSurface = isColor ? 1 : 0;
    return surface;
}

void ClientRenderSurface::Free(RenderSurfaceBase* surface)
{
    // Releases the record's memory only; the real surface it points to is not touched.
    if (surface != nullptr)
        TAVIX_FREE(kMemGfxDevice, surface);
}
