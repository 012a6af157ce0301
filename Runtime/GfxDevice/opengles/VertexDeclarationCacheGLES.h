#pragma once
// The OpenGL ES device's vertex declarations: a declaration is a copy of the
// channel layout it was made for (vertex input setup reads the layout at
// each draw); the cache keeps one per distinct layout until the device goes.
//
// Threads: the GL thread.

#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const ChannelLayoutKey& layout) : m_Layout(layout) {}

    const ChannelLayoutKey& GetLayout() const { return m_Layout; }

private:
    ChannelLayoutKey m_Layout;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override;

protected:
    VertexDeclaration* CreateVertexDeclaration(const ChannelLayoutKey& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
