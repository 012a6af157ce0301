#pragma once
// The recording device's dynamic VBO: chunks in CPU memory. A draw hands the
// chunk's vertices and indices to the device's draw record.

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DynamicVBO.h"

class RecordingGfxDevice;

class RecordingDynamicVBO : public DynamicVBO
{
public:
    // Chunks above this size are refused (the device's memory is the
    // process's own).
    enum : uint64_t { kMaxChunkBytes = 64u << 20 };

    explicit RecordingDynamicVBO(RecordingGfxDevice& device) : m_Device(device) {}

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                  DynamicVBOChunkHandle* outChunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const VertexChannelBindings& bindings, uint32_t channelMask,
                   VertexDeclaration* declaration, const DynamicVBODrawParams* params) override;

private:
    RecordingGfxDevice& m_Device;
    std::vector<uint8_t, StlAllocator<uint8_t, kMemDynamicGeometry>> m_Vertices;
    std::vector<uint16_t, StlAllocator<uint16_t, kMemDynamicGeometry>> m_Indices;
    uint32_t m_Stride = 0;
    uint32_t m_ReservedVertices = 0;
    uint32_t m_ReservedIndices = 0;
    uint32_t m_ReleasedVertices = 0;
    uint32_t m_ReleasedIndices = 0;
    GfxPrimitiveType m_Topology = kPrimitiveTriangles;
};
