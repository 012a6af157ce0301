#pragma once
// The device's dynamic vertex/index buffer: geometry written once per frame
// (immediate mode, dynamic batching, geometry jobs, sprites, UI and
// particles) goes into chunks taken from it.
//
// Use: GetChunk reserves room for a number of vertices of a stride and a
// number of 16-bit indices and returns where to write them; the caller
// writes, then ReleaseChunk says how much was written; DrawChunk draws the
// released chunk (all of it, or the range in the draw parameters) any
// number of times within the frame. Each device makes its own kind
// (GfxDevice::CreateDynamicVBO).
//
// Handles: a chunk's handle names a record by its chunk id and the frame
// that made it. A buffer on the main thread takes ids from one process-wide
// counter (atomic, reset by AdvanceFrame) and stamps the handle with the
// frame number (bit 31 clear), so a handle kept into a later frame is
// invalid there; a buffer made on another thread (the render thread's)
// takes ids from a plain counter reset by its NewFrame and stamps bit 31,
// so its handles stay valid until that NewFrame. Records of the main thread
// live in two arrays by the parity of the handle's frame, so a frame's
// NewFrame empties the records of the frame that ended while the next
// frame's stay.
//
// Owned by the device's thread.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

// A chunk: where to write its vertices and indices, and which record of
// which frame it is (chunk id 0xFFFFFFFF: no chunk).
struct DynamicVBOChunkHandle
{
    enum : uint32_t
    {
        kInvalidChunk = 0xFFFFFFFFu,
        kOffMainThreadStamp = 0x80000000u,
    };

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
    // Notes whether the constructing thread is the main thread.
    DynamicVBO();
    virtual ~DynamicVBO() {}
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Reserves a chunk for vertexCount vertices of stride bytes and
    // indexCount indices to be drawn with the topology; a handle not valid
    // in this frame gets a new id. False (chunk without memory) when it
    // cannot.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                          DynamicVBOChunkHandle* outChunk) = 0;
    // Ends the writes: how many vertices and indices the chunk holds.
    virtual void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices) = 0;
    // Draws a released chunk through the bindings and declaration; the
    // channel mask says which channels its vertices hold (the device feeds
    // the others the shader needs from its default streams); params
    // (optional) draw a part of it.
    virtual void DrawChunk(const DynamicVBOChunkHandle& chunk, const VertexChannelBindings& bindings,
                           uint32_t channelMask, VertexDeclaration* declaration,
                           const DynamicVBODrawParams* params = nullptr) = 0;
    // The frame (16 bits of the number AdvanceFrame returned) has ended:
    // the off-thread ids start again. Implementations also drop the ended
    // frame's records and restart their buffers.
    virtual void NewFrame(uint32_t endedFrame);

    // Once per frame after rendering, on the main thread: the main-thread
    // ids start again and the frame number grows; returns the number of the
    // frame that ended.
    static uint32_t AdvanceFrame();
    static uint32_t GetCurrentFrame();

    bool IsOffMainThread() const { return m_OffMainThread; }
    // False for no chunk and for a main-thread handle of another frame.
    bool IsHandleValid(const DynamicVBOChunkHandle& chunk) const
    {
        if (chunk.chunkNumber == DynamicVBOChunkHandle::kInvalidChunk)
            return false;
        if (m_OffMainThread || (chunk.frameIndex & DynamicVBOChunkHandle::kOffMainThreadStamp) != 0)
            return true;
        return chunk.frameIndex == (GetCurrentFrame() & 0x7FFFFFFFu);
    }

protected:
    // A fresh handle {no memory, next id, stamp}.
    DynamicVBOChunkHandle AllocateChunkHandle();

private:
    bool m_OffMainThread;
};
