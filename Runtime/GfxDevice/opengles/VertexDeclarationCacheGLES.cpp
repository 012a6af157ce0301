/*
 * Allocates and frees declarations under one memory label, so the two overrides must stay paired.
 */
#include "Runtime/GfxDevice/opengles/VertexDeclarationCacheGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"

// Clear runs here because a base destructor can no longer dispatch to this class's overrides.
VertexDeclarationCacheGLES::~VertexDeclarationCacheGLES() { Clear(); }

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const ChannelLayoutKey& layout)
{
    return TAVIX_NEW(VertexDeclarationGLES, kMemGfxDevice)(layout);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    TAVIX_DELETE(declaration, kMemGfxDevice);
}
