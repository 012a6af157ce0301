#pragma once
// DrawBufferGLES: the OpenGL ES device's index and vertex buffers. Each
// holds the engine's usage and size and, once written, a GL buffer from the
// buffer manager (DataBufferGLES). A buffer the GPU may still be reading
// (used within the last frames) is never overwritten: the write takes
// another GL buffer and the old one goes back to the manager.
//
// Writes: Update replaces the contents; BeginWrite ... EndWrite maps a
// range (where the driver maps buffer ranges) or hands out a staging copy
// in CPU memory that EndWrite uploads. A range outside the buffer, or an end
// claiming more bytes than were begun, is refused with a logged error.
//
// GL usage class (DataBufferGLES usages) from the engine usage: index
// buffers 0-2 -> 4-6, others 5; vertex buffers 0-3 stay, others 1.
//
// Threads: the GL thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class DataBufferGLES;
struct GraphicsCaps;

struct IndexBufferUsageMapperGLES
{
    static int32_t GetGLUsage(int32_t usage) { return usage >= 0 && usage < 3 ? usage + 4 : 5; }
};
struct VertexBufferUsageMapperGLES
{
    static int32_t GetGLUsage(int32_t usage) { return usage >= 0 && usage < 4 ? usage : 1; }
};

// The operations shared by both kinds.
class DrawBufferCommonGLES
{
public:
    // The GL buffer (null before the first write).
    DataBufferGLES* GetDataBuffer() const { return m_DataBuffer; }
    // Its GL name (0 before the first write).
    GLuint GetGLName() const;
    int32_t GetGLUsage() const { return m_GLUsage; }
    bool IsMapped() const { return m_Mapped; }
    // Marks the GL buffer used by this frame's draws.
    void MarkUsed();
    // A GL buffer of at least size bytes that the GPU is not reading (the
    // GPU-skinning capture writes into it).
    void EnsureStorage(size_t size);

protected:
    explicit DrawBufferCommonGLES(int32_t glUsage) : m_GLUsage(glUsage) {}
    ~DrawBufferCommonGLES();

    void Update(GfxBuffer& self, int32_t glUsageForNewUsage, int32_t usage, int32_t mode, size_t size,
                const void* data);
    void* BeginWrite(GfxBuffer& self, const GraphicsCaps& caps, size_t offset, size_t size);
    void EndWrite(GfxBuffer& self, size_t written);

private:
    void ReleaseDataBuffer();

    DataBufferGLES* m_DataBuffer = nullptr;
    int32_t m_GLUsage;
    dynamic_array<uint8_t> m_Staging;
    bool m_Mapped = false;
    bool m_Writing = false;
    size_t m_WriteOffset = 0;
    size_t m_WriteSize = 0;
};

template<class Base, class UsageMapper>
class DrawBufferGLES : public Base, public DrawBufferCommonGLES
{
public:
    DrawBufferGLES() : DrawBufferCommonGLES(UsageMapper::GetGLUsage(kGfxBufferUsageStatic)) {}

    // Stores the mode; a new usage releases the GL buffer; then GL storage of
    // size bytes receives the data (null: contents left undefined).
    void Update(int32_t usage, int32_t mode, size_t size, const void* data)
    {
        DrawBufferCommonGLES::Update(*this, UsageMapper::GetGLUsage(usage), usage, mode, size, data);
    }
    // size 0: from offset to the buffer's end. Null (logged) for a range
    // outside the buffer.
    void* BeginWrite(const GraphicsCaps& caps, size_t offset, size_t size)
    {
        return DrawBufferCommonGLES::BeginWrite(*this, caps, offset, size);
    }
    void EndWrite(size_t written) { DrawBufferCommonGLES::EndWrite(*this, written); }
    // Nothing: the device keeps no per-buffer work to cancel.
    void Reserved() {}
};

typedef DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES> IndexBufferGLES;
typedef DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES> VertexBufferGLES;

// The common part of a device buffer (null for none).
DrawBufferCommonGLES* GetDrawBufferGLES(GfxBuffer* buffer);
