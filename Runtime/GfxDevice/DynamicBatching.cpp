/*
 * Transforms mesh and sprite vertices into packed batch memory. The mesh copy and the kernel
 * lookup describe a vertex layout with the same arguments, so change them together or the lookup
 * no longer matches the copy. The sprite writer moves the caller's two pointers on, so consecutive
 * sprites land back to back.
 */
#include "Runtime/GfxDevice/DynamicBatching.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Vertex/TransformVertices.h"

void DynamicBatchVertexCopy(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh, uint32_t firstVertex,
                            uint32_t vertexCount, bool normal, bool tangent, uint8_t* destination)
{
    const uint8_t* source = mesh.vertices + size_t(firstVertex) * mesh.stride;
    // Source normals sit at byte 12 of each vertex; -1 stands for an absent channel.
    TransformVertices(destination, matrix, vertexCount, source, normal ? 12 : -1,
                      tangent ? int32_t(mesh.tangentOffset) : -1, mesh.stride,
                      mesh.extraBytes != 0 ? source + mesh.extraOffset : nullptr,
                      MakeTransformExtraBlock(mesh.extraBytes, mesh.stride), 0);
}

TransformVerticesFunc DynamicBatchVertexKernel(const DynamicBatchMeshData& mesh, bool normal, bool tangent)
{
    const int32_t index =
        FindTransformVerticesKernel(normal ? 12 : -1, tangent ? int32_t(mesh.tangentOffset) : -1, mesh.stride,
                                    mesh.extraBytes != 0, MakeTransformExtraBlock(mesh.extraBytes, mesh.stride), 0);
    return index >= 0 ? kTransformVerticesKernels.kernels[index] : nullptr;
}

void WriteSpriteGeometry(uint8_t*& vertexDestination, uint16_t*& indexDestination, uint32_t channelMask,
                         const Matrix4x4f& matrix, const void* spriteVertices, uint32_t vertexCount,
                         const uint16_t* indices, uint32_t indexCount, uint32_t packedColor, uint32_t baseVertex)
{
    const bool normal = (channelMask & (1u << kShaderChannelNormal)) != 0;
    const bool tangent = normal && (channelMask & (1u << kShaderChannelTangent)) != 0;
    const uint8_t* source = static_cast<const uint8_t*>(spriteVertices);
    // The other source array starts after vertexCount records of 20 bytes: at byte 80 for 4
    // vertices.
    TransformSpriteVertices(vertexDestination, matrix, source + size_t(vertexCount) * 20, source, packedColor, normal,
                            tangent);
    // With normal and tangent, 4 vertices advance it by 4 * (24 + 12 + 16) = 208 bytes.
    vertexDestination += size_t(vertexCount) * (24 + (normal ? 12 : 0) + (tangent ? 16 : 0));
    CopyIndicesWithOffset(indexDestination, indices, indexCount, uint16_t(baseVertex));
    indexDestination += indexCount;
}
