#include "Runtime/GfxDevice/DynamicBatching.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Simd/MatrixKernels.h"

uint32_t DynamicBatchIndexCount(uint32_t count, GfxPrimitiveType topology, bool join)
{
    if (topology == kPrimitiveQuads)
        return count / 4 * 6;
    if (topology == kPrimitiveTriangleStrip)
        return count + (join && count != 0 ? 2 : 0) + (count % 2);
    return count;
}

uint32_t DynamicBatchIndexCopy(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t firstVertex,
                               uint32_t baseVertex, bool strip, bool join)
{
    if (count == 0)
        return 0;
    const uint16_t offset = uint16_t(baseVertex - firstVertex);
    uint16_t* out = destination;
    if (strip && join)
    {
        out[0] = destination[-1];
        out[1] = uint16_t(source[0] + offset);
        out += 2;
    }
    for (uint32_t i = 0; i < count; ++i)
        out[i] = uint16_t(source[i] + offset);
    out += count;
    if (strip && (count & 1) != 0)
    {
        out[0] = out[-1];
        ++out;
    }
    return uint32_t(out - destination);
}

uint32_t DynamicBatchQuadIndexCopy(uint16_t* destination, const uint16_t* source, uint32_t count,
                                   uint32_t firstVertex, uint32_t baseVertex)
{
    const uint16_t offset = uint16_t(baseVertex - firstVertex);
    uint16_t* out = destination;
    for (uint32_t q = 0; q + 4 <= count; q += 4)
    {
        const uint16_t i0 = uint16_t(source[q] + offset);
        const uint16_t i2 = uint16_t(source[q + 2] + offset);
        out[0] = i0;
        out[1] = uint16_t(source[q + 1] + offset);
        out[2] = i2;
        out[3] = i0;
        out[4] = i2;
        out[5] = uint16_t(source[q + 3] + offset);
        out += 6;
    }
    return uint32_t(out - destination);
}

uint32_t DynamicBatchVertexSize(bool normal, bool tangent, uint32_t extraBytes)
{
    return 12 + (normal ? 12 : 0) + (tangent ? 16 : 0) + extraBytes;
}

void DynamicBatchVertexCopy(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh, uint32_t firstVertex,
                            uint32_t vertexCount, bool normal, bool tangent, uint8_t* destination)
{
    if (vertexCount == 0)
        return;
    const uint8_t* source = mesh.vertices + size_t(firstVertex) * mesh.stride;
    const int kernelIndex = GetTransformVerticesKernelIndex(normal, tangent, int(mesh.extraBytes));
    if (kernelIndex >= 0)
    {
        GetTransformVerticesKernel(kernelIndex)(source, source + size_t(vertexCount) * mesh.stride,
                                                source + mesh.extraOffset, &matrix, destination, int(mesh.stride),
                                                source + mesh.tangentOffset);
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
