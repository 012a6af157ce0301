#pragma once
// The per-frame draw record of a ParticleSystemRenderer: where in the
// device's dynamic vertex buffer the particle geometry job wrote this
// renderer's vertices, and (mesh particles) the chunks they are drawn in.
// The geometry-job dispatch fills it on the main thread before the camera
// draws; RenderMultiple reads it.

#include <cstdint>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Math/Matrix4x4.h"

class VertexDeclaration;

// What the geometry-job dispatch leaves for the renderer to draw this frame.
struct ParticleRendererDrawRecord
{
    enum { kMaxMeshChunks = 8 };
    struct MeshChunk
    {
        uint32_t endParticle;
        uint32_t endVertex;
        uint32_t endIndex;
    };

    DynamicVBOChunkHandle chunk;
    uint32_t vertexByteOffset = 0;
    uint32_t indexByteOffset = 0;
    uint32_t particleCount = 0;
    Matrix4x4f worldMatrix = Matrix4x4f::identity();
    // Mesh mode.
    uint16_t meshCount = 0;
    uint16_t vertexStride = 0;
    uint16_t chunkCount = 0;
    uint32_t channelMask = 0;
    VertexDeclaration* declaration = nullptr;
    MeshChunk chunks[kMaxMeshChunks] = {};
    // The world-to-camera matrix the geometry was built for.
    float cameraMatrix[16] = {};
};
