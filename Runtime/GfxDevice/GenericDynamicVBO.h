#pragma once
// GenericDynamicVBO: a dynamic VBO built from the device's own index and
// vertex buffers (GfxDevice::CreateVertexBuffer / UpdateBuffer /
// BeginBufferWrite / DrawBuffers), for back ends without a buffer kind of
// their own for per-frame geometry.
//
// Usage modes, passed to the device with every buffer (re)allocation:
//   1  one buffer per chunk, sized exactly;
//   2  chunks packed one after another into shared buffers of at least the
//      minimum sizes (grown to powers of two), each chunk's vertices at a
//      multiple of its stride so draws address them by base vertex; a chunk
//      that does not fit moves on to the next buffer of the list;
//   4  one buffer per chunk, resized only when the size differs.
// Every frame (NewFrame) writing starts again at the first buffer; buffers
// are kept and reused. Chunk records are kept per buffer in the three arrays
// DynamicVBO.h describes.
//
// Quads on devices without native quads: the chunk's indices (or, without
// indices, its vertices four by four) become two triangles per quad at
// ReleaseChunk; incomplete quads are dropped.
//
// DrawChunk's optional parameters are byte offsets into the chunk (first
// vertex, first index) with counts. Channels the bindings use and the chunk
// lacks are fed from the device's default streams (VertexChannelLayout.h).
//
// Threads: the device's thread.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxBuffer;
class GfxDevice;

class GenericDynamicVBO : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t minVertexBytes, uint32_t minIndexBytes);
    // Deletes every buffer through the device.
    ~GenericDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                  DynamicVBOChunkHandle* outChunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const VertexChannelBindings& bindings, uint32_t channelMask,
                   VertexDeclaration* declaration, const DynamicVBODrawParams* params = nullptr) override;
    void NewFrame(uint32_t endedFrame) override;

    int32_t GetUsageMode() const { return m_UsageMode; }
    size_t GetVertexBufferCount() const { return m_VertexBuffers.size(); }
    size_t GetIndexBufferCount() const { return m_IndexBuffers.size(); }

    // Where a released chunk lies (for tests): its buffers and byte offsets.
    struct ChunkRecord
    {
        bool indexed = false;
        bool quadsConverted = false;
        uint32_t stride = 0;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        int32_t topology = -1;
        GfxBuffer* vertexBuffer = nullptr;
        GfxBuffer* indexBuffer = nullptr;
        uint32_t vertexOffset = 0;
        uint32_t indexOffset = 0;
    };
    const ChunkRecord* FindChunkRecord(const DynamicVBOChunkHandle& chunk) const;
    // Bytes written into the current vertex buffer this frame.
    uint32_t GetVertexWriteOffset() const { return m_VertexBuffers.writeOffset; }
    GfxBuffer* GetVertexBuffer(size_t index) const { return m_VertexBuffers.buffers[index]; }

private:
    // The list, its write offset and current buffer for vertices or indices.
    struct BufferList
    {
        explicit BufferList(uint32_t minimum) : minimumSize(minimum) {}
        dynamic_array<GfxBuffer*> buffers{kMemDynamicGeometry};
        uint32_t writeOffset = 0;
        int64_t current = -1;
        uint32_t minimumSize;
        size_t size() const { return buffers.size(); }
    };

    ChunkRecord* GetRecord(const DynamicVBOChunkHandle& chunk, bool create);
    dynamic_array<ChunkRecord>& RecordsOf(const DynamicVBOChunkHandle& chunk);
    // Room for bytes in the list (alignment: the offset's multiple in mode
    // 2); the write pointer, null when it cannot be had.
    void* Allocate(BufferList& list, bool index, uint32_t bytes, uint32_t alignment, GfxBuffer*& recordBuffer);
    void ReleaseInternal(ChunkRecord& record, uint32_t vertices, uint32_t indices);
    void ConvertQuads(DynamicVBOChunkHandle& chunk, ChunkRecord& record);

    GfxDevice& m_Device;
    int32_t m_UsageMode;
    BufferList m_VertexBuffers;
    BufferList m_IndexBuffers;
    // By the parity of a main-thread handle's frame; off-main-thread handles.
    dynamic_array<ChunkRecord> m_Records[2] = {dynamic_array<ChunkRecord>(kMemRenderer),
                                               dynamic_array<ChunkRecord>(kMemRenderer)};
    dynamic_array<ChunkRecord> m_OffThreadRecords{kMemRenderer};
    // The caller's quad indices until ReleaseChunk converts them.
    dynamic_array<uint16_t> m_QuadIndices{kMemTempAlloc};
};
