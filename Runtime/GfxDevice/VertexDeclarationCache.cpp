/*
 * Looks up a declaration by layout and has the derived class create it on a miss, once per layout
 * until Clear.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const ChannelLayoutKey& layout)
{
    auto it = m_Declarations.find(layout);
    if (it != m_Declarations.end())
        return it->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_Declarations.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    // Cached null results have nothing to destroy.
    for (auto& entry : m_Declarations)
        if (entry.second != nullptr)
            DestroyVertexDeclaration(entry.second);
    m_Declarations.clear();
}
