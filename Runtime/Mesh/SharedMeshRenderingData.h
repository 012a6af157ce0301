#pragma once
// A mesh's GPU side: one index buffer, one vertex buffer per vertex stream
// and the shared vertex channel layout, reference-counted so that a render
// thread can keep drawing from it while the mesh replaces it (copy on
// write: the copy shares the buffer pointers). Buffers are created and
// deleted on the main thread through the current device.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Vertex/VertexFormat.h"

class GfxBuffer;
class VertexChannelLayout;
struct SubMesh;

class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    // Reference count 1, no buffers, no layout (label VertexData).
    static SharedMeshRenderingData* Create();
    // A new block holding the same buffer pointers and layout.
    static SharedMeshRenderingData* CreateCopy(const SharedMeshRenderingData& source);

    // The index buffer, then vertex streams 0-3; the layout is forgotten.
    void ReleaseBuffers();
    void ReleaseIndexBuffer();
    void ReleaseVertexBuffer(int32_t stream);
    void CreateIndexBuffer();

    GfxBuffer* m_IndexBuffer = nullptr;
    VertexStreamSource m_VertexStreams[kMaxVertexStreams];
    VertexChannelLayout* m_Layout = nullptr;

private:
    SharedMeshRenderingData() = default;
    void DeleteSelf() override;
};

// Appends a triangle list for every strip (more than 2 indices) and quad
// (more than 3 indices) submesh to the index array and records its range
// in the submesh's triangulated first byte and index count. Strip
// triangles repeating an index are dropped; odd strip positions swap their
// first two indices; an incomplete last quad is ignored. Submesh ranges
// must lie inside the array.
void TriangulateStripsAndQuads(SubMesh* subMeshes, size_t subMeshCount, dynamic_array<uint16_t>& indices);
