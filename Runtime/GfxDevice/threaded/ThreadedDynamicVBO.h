#pragma once
// ThreadedDynamicVBO: the client's dynamic VBO. While the client writes
// commands for its render thread, a chunk is written into temporary arrays
// owned here, and releasing it copies the vertices and indices into the
// command stream by value (streamed pieces, so a chunk never needs ring
// space of its own size); the worker takes a real chunk under the same id
// and frame, fills it and releases it, and a draw of the handle draws that
// real chunk. The temporary arrays are freed after every chunk. When the
// client calls its real device directly, every operation goes to the real
// device's dynamic VBO.
//
// Threads: the main thread only; the worker sees only the stream's copy.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxDeviceClient;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);
    ~ThreadedDynamicVBO() override;

    // False when an asked-for array cannot be had (stride × vertices past
    // 32 bits among them); the caller then writes nothing.
    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                  DynamicVBOChunkHandle* outChunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices) override;
    // Without params: the whole released chunk (its stride, vertex and index
    // counts).
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const VertexChannelBindings& bindings, uint32_t channelMask,
                   VertexDeclaration* declaration, const DynamicVBODrawParams* params = nullptr) override;

private:
    DynamicVBO& RealVBO() const;

    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_Vertices{kMemTempAlloc};
    dynamic_array<uint16_t> m_Indices{kMemTempAlloc};
    uint32_t m_WrittenVertices = 0;
    uint32_t m_WrittenIndices = 0;
    uint32_t m_Stride = 0;
    uint32_t m_Topology = 0;
};
