// Meshes made of any bytes: a vertex layout, vertex bytes, index bytes
// (any length, odd ones included) and up to four submeshes with any
// ranges, prepared as after a load, then bounds, every submesh's indices
// and the draw buffers on a recording device that copies every byte it is
// handed. Nothing may be read outside the mesh's buffers, and GetIndices
// never gives more indices than the index buffer holds.
//
// Input: byte 0-1 vertex count (up to 1023), byte 2 channel mask, byte 3
// bits 0-7 formats (Float16 uvs, SNorm8 normals, UNorm8 colours as Float,
// split streams), byte 4 bits 0-1 submesh count - 1, bit 2 unreadable,
// bit 3 keep vertices, bit 4 keep indices, bits 5-6 which caps are off;
// byte 5-6 index byte count; then 20 bytes per submesh (topology, first
// byte, index count, first vertex, vertex count as 32-bit values), then
// the index bytes, then the vertex bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "TextureFuzzSupport.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/DeviceDrawing.h"

namespace
{
uint32_t ReadU32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

void SetUp()
{
    StartTextureFuzzEngine();
    std::atexit(&StopTextureFuzzEngine);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 7)
        return 0;
    const uint32_t vertexCount = (data[0] | (uint32_t(data[1]) << 8)) & 1023;
    const uint32_t channels = data[2];
    const uint8_t formatBits = data[3];
    const uint8_t flags = data[4];
    const uint32_t subMeshCount = (flags & 3) + 1;
    uint32_t indexBytes = data[5] | (uint32_t(data[6]) << 8);
    const uint8_t* p = data + 7;
    size_t left = size - 7;
    if (left < subMeshCount * 20)
        return 0;

    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasHalfFloatVertices = (flags & 0x20) == 0;
    caps.hasSNorm8Vertices = (flags & 0x40) == 0;

    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    SharedMeshData& shared = mesh->GetWritableSharedData();

    uint16_t formats[kShaderChannelCount];
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    if (formatBits & 1)
        formats[kShaderChannelTexCoord0] = MakeChannelFormat(kChannelFormatFloat16, 1 + (formatBits >> 4 & 3));
    if (formatBits & 2)
        formats[kShaderChannelNormal] = MakeChannelFormat(kChannelFormatByte, 4);
    if (formatBits & 4)
        formats[kShaderChannelColor] = MakeChannelFormat(kChannelFormatFloat, 4);
    const uint32_t* streams = (formatBits & 8) ? kSplitStreamMasks : kSingleStreamMasks;
    shared.m_VertexData.Resize(vertexCount, channels, 0, streams, formats);

    shared.m_SubMeshes.clear();
    for (uint32_t i = 0; i < subMeshCount; ++i, p += 20, left -= 20)
    {
        SubMesh s;
        s.topology = int32_t(ReadU32(p) % 4);
        s.firstByte = ReadU32(p + 4);
        s.indexCount = ReadU32(p + 8);
        s.firstVertex = ReadU32(p + 12);
        s.vertexCount = ReadU32(p + 16);
        shared.m_SubMeshes.push_back(s);
    }
    indexBytes = uint32_t(std::min<size_t>(indexBytes, left));
    shared.m_IndexBuffer.assign(p, p + indexBytes);
    p += indexBytes;
    left -= indexBytes;
    if (uint8_t* vertices = shared.m_VertexData.GetData())
        std::memcpy(vertices, p, std::min<size_t>(left, shared.m_VertexData.GetDataSize()));

    mesh->SetIsReadable((flags & 4) == 0);
    mesh->SetKeepVertices((flags & 8) != 0);
    mesh->SetKeepIndices((flags & 16) != 0);
    mesh->AwakeFromLoad(0);
    mesh->RecalculateBounds();
    dynamic_array<uint32_t> indices;
    for (int32_t i = 0; i <= mesh->GetSubMeshCount(); ++i)
    {
        mesh->GetIndices(indices, i);
        if (indices.size() * 2 > mesh->GetIndexBuffer().size())
            abort();
    }
    MeshDrawBuffers buffers;
    mesh->GetMeshBuffers(buffers, channels | 0x86);
    for (int32_t i = 0; i < mesh->GetSubMeshCount(); ++i)
    {
        const DrawBuffersRange range = mesh->GetSubMeshForDraw(i, (flags & 0x80) != 0);
        if (buffers.indexBuffer != nullptr &&
            uint64_t(range.firstIndexByte) + 2ull * range.indexCount > buffers.indexBuffer->GetBufferSize())
            abort();
    }
    Object::DestroySingleObject(mesh);
    return 0;
}
