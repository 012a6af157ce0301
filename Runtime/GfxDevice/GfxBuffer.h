#pragma once
// Index and vertex buffers made by the graphics device. The device creates
// them (GfxDevice::CreateIndexBuffer / CreateVertexBuffer), keeps every live
// buffer in one of its two lists (by kind) and destroys them
// (GfxDevice::DeleteBuffer); back ends derive their own buffer classes.
//
// Owned by the device's thread.

#include <cstddef>
#include <cstdint>

enum GfxBufferKind : int32_t
{
    kGfxBufferKindVertex = 0,
    kGfxBufferKindIndex = 1,
};

// Engine buffer usages.
enum GfxBufferUsage : int32_t
{
    kGfxBufferUsageStatic = 0,
    kGfxBufferUsageDynamic = 1,
    kGfxBufferUsageStream = 2,
};

class GfxBuffer
{
public:
    virtual ~GfxBuffer() {}

    GfxBufferKind GetKind() const { return m_Kind; }
    int32_t GetUsage() const { return m_Usage; }
    int32_t GetMode() const { return m_Mode; }
    size_t GetBufferSize() const { return m_BufferSize; }

    // Back ends keep these up to date (UpdateBuffer).
    int32_t m_Usage = kGfxBufferUsageStatic;
    int32_t m_Mode = 0;
    size_t m_BufferSize = 0;

    // The device's buffer list (GfxDevice::RegisterBuffer): an intrusive
    // doubly linked list; a buffer in no list has both links null.
    GfxBuffer* m_ListPrev = nullptr;
    GfxBuffer* m_ListNext = nullptr;

protected:
    explicit GfxBuffer(GfxBufferKind kind) : m_Kind(kind) {}

private:
    GfxBufferKind m_Kind;
};

class IndexBuffer : public GfxBuffer
{
protected:
    IndexBuffer() : GfxBuffer(kGfxBufferKindIndex) {}
};

class VertexBuffer : public GfxBuffer
{
protected:
    VertexBuffer() : GfxBuffer(kGfxBufferKindVertex) {}
};
