/*
 * Allocates and frees Metal vertex declarations for the cache; the cast back to
 * VertexDeclarationMetal and the kMemGfxDevice label match the allocation.
 */
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const ChannelLayoutKey& layout)
{
    return TAVIX_NEW(VertexDeclarationMetal, kMemGfxDevice)(layout);
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    TAVIX_DELETE(static_cast<VertexDeclarationMetal*>(declaration), kMemGfxDevice);
}
