#include "Runtime/GfxDevice/DynamicBatching.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"

void DynamicBatchVertexCopy(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh, uint32_t firstVertex,
                            uint32_t vertexCount, bool normal, bool tangent, uint8_t* destination)
{
    DynamicBatchVertexCopy(GetTransformVerticesKernel(GetTransformVerticesKernelIndex(normal, tangent,
                                                                                      int(mesh.extraBytes))),
                           matrix, mesh, firstVertex, vertexCount, normal, tangent, destination);
}

void DynamicBatchVertexCopy(TransformVerticesFunc kernel, const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh,
                            uint32_t firstVertex, uint32_t vertexCount, bool normal, bool tangent,
                            uint8_t* destination)
{
    if (vertexCount == 0)
        return;
    const uint8_t* source = mesh.vertices + size_t(firstVertex) * mesh.stride;
    if (kernel != nullptr)
    {
        kernel(source, source + size_t(vertexCount) * mesh.stride, source + mesh.extraOffset, &matrix, destination,
               int(mesh.stride), source + mesh.tangentOffset);
        return;
    }

    // The general path: extra data the kernels do not cover.
    for (uint32_t v = 0; v < vertexCount; ++v, source += mesh.stride)
    {
        Vector3f position;
        std::memcpy(&position, source, 12);
        const Vector3f p = matrix.MultiplyPoint3(position);
        std::memcpy(destination, &p, 12);
        destination += 12;
        if (normal)
        {
            Vector3f n;
            std::memcpy(&n, source + 12, 12);
            const Vector3f transformed = matrix.MultiplyVector3(n);
            std::memcpy(destination, &transformed, 12);
            destination += 12;
        }
        if (tangent)
        {
            float t[4];
            std::memcpy(t, source + mesh.tangentOffset, 16);
            const Vector3f transformed = matrix.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
            const float out[4] = {transformed.x, transformed.y, transformed.z, t[3]};
            std::memcpy(destination, out, 16);
            destination += 16;
        }
        std::memcpy(destination, source + mesh.extraOffset, mesh.extraBytes);
        destination += mesh.extraBytes;
    }
}
