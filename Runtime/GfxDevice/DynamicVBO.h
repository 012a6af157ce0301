#pragma once
// The device's dynamic vertex/index buffer: geometry written once per frame
// (immediate mode, dynamic batching, geometry jobs, UI and particles) goes
// into chunks taken from it.
//
// Use: GetChunk reserves room for a number of vertices of a stride and a
// number of 16-bit indices and returns where to write them; the caller
// writes, then ReleaseChunk says how much was written; DrawChunk draws the
// released chunk (all of it, or the range in the draw parameters). One
// chunk is taken at a time. Each device makes its own kind
// (GfxDevice::CreateDynamicVBO).
//
// Owned by the device's thread. The shared chunk counter is atomic, so
// handles may be allocated on any thread.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

// A chunk: where to write its vertices and indices, and which chunk of which
// frame it is (chunk number 0xFFFFFFFF: no chunk).
struct DynamicVBOChunkHandle
{
    enum : uint32_t { kInvalidChunk = 0xFFFFFFFFu };

    void* vertexData = nullptr;
    uint16_t* indexData = nullptr;
    uint32_t chunkNumber = kInvalidChunk;
    uint32_t frameIndex = 0;
};
static_assert(sizeof(DynamicVBOChunkHandle) == 24);

// Part of a released chunk to draw: a vertex range and an index range, each
// starting at a byte offset from the chunk's first vertex / first index.
struct DynamicVBODrawParams
{
    uint32_t stride = 0;
    uint32_t firstVertexByte = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
};

class DynamicVBO
{
public:
    // chunksPerFrame: chunk numbers count per frame in this buffer;
    // otherwise they come from one process-wide counter.
    explicit DynamicVBO(bool chunksPerFrame = true) : m_ChunksPerFrame(chunksPerFrame) {}
    virtual ~DynamicVBO() {}
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Reserves a chunk for vertexCount vertices of stride bytes and
    // indexCount indices to be drawn with the topology; false (chunk without
    // memory) when it cannot.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                          DynamicVBOChunkHandle* outChunk) = 0;
    // Ends the writes: how many vertices and indices the chunk holds.
    virtual void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices) = 0;
    // Draws a released chunk through the bindings and declaration; params
    // (optional) draw a part of it.
    virtual void DrawChunk(const DynamicVBOChunkHandle& chunk, const VertexChannelBindings& bindings,
                           uint32_t channelMask, VertexDeclaration* declaration,
                           const DynamicVBODrawParams* params = nullptr) = 0;

    // The frame number (16 bits) the buffer's chunks belong to.
    virtual void SetFrameIndex(uint32_t frame) { m_FrameIndex = frame & 0xFFFFu; m_ChunkCounter = 0; }
    uint32_t GetFrameIndex() const { return m_FrameIndex; }

    // A fresh handle {no memory, next chunk number, current frame}.
    DynamicVBOChunkHandle AllocateChunkHandle();
    // True for a handle taken in the buffer's current frame.
    bool IsHandleValid(const DynamicVBOChunkHandle& chunk) const
    {
        return chunk.chunkNumber != DynamicVBOChunkHandle::kInvalidChunk && chunk.frameIndex == m_FrameIndex;
    }

protected:
    bool m_ChunksPerFrame;
    uint32_t m_FrameIndex = 0;
    uint32_t m_ChunkCounter = 0;
};
