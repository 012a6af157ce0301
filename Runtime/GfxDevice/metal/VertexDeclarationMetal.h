#pragma once
// Metal vertex declarations: a plain copy of the channel layout. The device
// turns it into a vertex descriptor only when it builds a pipeline, and
// reads it to find shader inputs the mesh does not supply.
//
// Threads: the device's thread.

#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Vertex/VertexFormat.h"

class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const ChannelLayoutKey& layout) : m_Layout(layout) {}
    const ChannelInfo& GetChannel(int32_t channel) const { return m_Layout.channels[channel]; }
    const ChannelLayoutKey& GetLayout() const { return m_Layout; }

private:
    ChannelLayoutKey m_Layout;
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const ChannelLayoutKey& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
