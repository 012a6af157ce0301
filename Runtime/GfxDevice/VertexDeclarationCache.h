#pragma once
// One vertex declaration per distinct channel layout: back ends derive a
// cache, say how to create and destroy their declarations, and answer
// GfxDevice::GetVertexDeclaration from it.
//
// Owned by the device's thread.

#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"

class VertexDeclarationCache
{
public:
    VertexDeclarationCache() = default;
    virtual ~VertexDeclarationCache() {}
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    // The cached declaration; a miss creates it (a null result is cached too).
    VertexDeclaration* GetVertexDeclaration(const ChannelLayoutKey& layout);
    // Destroys every declaration (in layout order) and empties the cache.
    // Derived caches call it in their destructors.
    void Clear();
    size_t Size() const { return m_Declarations.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const ChannelLayoutKey& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    typedef std::map<ChannelLayoutKey, VertexDeclaration*, std::less<ChannelLayoutKey>,
                     StlAllocator<std::pair<const ChannelLayoutKey, VertexDeclaration*>, kMemVertexData>>
        DeclarationMap;
    DeclarationMap m_Declarations;
};
