/*
 * Bakes a matrix into vertices on the CPU. The scalar path prepares one matrix for normals and one
 * for tangents, then walks the source by its stride and appends each output channel through Store,
 * so the output is packed with no gaps. GetTransformedVertexSize computes the size of that layout
 * and must change together with the order and conditions of the writes. Sprites go straight to a
 * kernel chosen by channel.
 */
#include "Runtime/Vertex/TransformVertices.h"

#include <cstring>


namespace
{
struct Vec3
{
    float x, y, z;
};

// Copies through memcpy because a vertex offset need not be aligned for float.
Vec3 Load3(const uint8_t* p)
{
    Vec3 v;
    std::memcpy(&v, p, 12);
    return v;
}

// Takes the cursor by reference and advances it, so the order of the calls is the layout of the
// vertex.
void Store(uint8_t*& out, const void* data, size_t bytes)
{
    std::memcpy(out, data, bytes);
    out += bytes;
}

// The kernels' order: x * column0 + y * column1 + z * column2 (+ column3).
Vec3 MultiplyPoint(const float* m, const Vec3& p)
{
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}
// m: a 3x3 matrix as three columns of four floats.
Vec3 MultiplyDirection(const float* m, const Vec3& v)
{
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10]};
}

// The 3x3 part of m, or its inverse transpose (the cofactors over the
// determinant), as three columns of four floats.
void NormalMatrix(const float* m, bool inverseTranspose, float* out)
{
    // Clears the fourth float of each column, which the loops below leave untouched.
    std::memset(out, 0, 12 * sizeof(float));
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out[c * 4 + r] = m[c * 4 + r];
    if (!inverseTranspose)
        return;
    auto a = [&](int r, int c) { return m[c * 4 + r]; };
    float cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // Cyclic indices give the cofactor with its sign included: for r = 0, c = 1 the result
            // is a(1,2) * a(2,0) - a(1,0) * a(2,2), which is already the negated minor.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    const float det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
    // A singular matrix has no inverse; the factor 0 then turns every normal into (0, 0, 0)
    // instead of dividing by zero.
    const float inv = det != 0.0f ? 1.0f / det : 0.0f;
    // (A^-1)^T = cofactor(A) / det.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[c * 4 + r] = cof[r][c] * inv;
}
} // namespace

uint32_t GetTransformedVertexSize(bool normal, bool tangent, uint32_t extraBytes, uint32_t flags)
{
    // Extra bytes count in whole words, so 10 count as 8. There is no extra source argument here:
    // pass 0 bytes when there is none, as the scalar path then writes none. A normal with default
    // colour and texcoord takes 12 + 12 + 4 + 8 = 36 bytes.
    return 12 + (normal || (flags & kTransformDefaultNormal) ? 12 : 0) + (flags & kTransformDefaultColor ? 4 : 0) +
           (flags & kTransformDefaultTexCoord ? 8 : 0) + extraBytes / 4 * 4 +
           (tangent || (flags & kTransformDefaultTangent) ? 16 : 0);
}

void TransformVerticesScalar(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const void* source,
                             int32_t normalOffset, int32_t tangentOffset, uint32_t srcStride,
                             const void* extraSource, uint64_t extraBlock, uint32_t flags)
{
    const uint32_t extraBytes = uint32_t(extraBlock >> 32);
    const uint32_t extraStride = uint32_t(extraBlock);
    const uint32_t extraWords = extraSource != nullptr ? extraBytes / 4 : 0;
    const bool normal = normalOffset >= 0;
    const bool tangent = tangentOffset >= 0;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    const uint8_t* extra = static_cast<const uint8_t*>(extraSource);

    // The scalar path.
    const float* m = matrix.GetPtr();
    float normalMatrix[12];
    NormalMatrix(m, (flags & kTransformInverseTransposeNormals) != 0, normalMatrix);
    float tangentMatrix[12];
    // Tangents use the plain 3x3 part even when normals take the inverse transpose, because they
    // follow the surface. For a scale of (2, 1, 1) a tangent's x is doubled while a normal's x is
    // halved.
    NormalMatrix(m, false, tangentMatrix);
    // Drops the inverse transpose flag, which selects a matrix and not a channel.
    const uint32_t defaults = flags & 0x0F;
    static const float kDefaultNormal[3] = {0.0f, 0.0f, 1.0f};
    static const uint32_t kWhite = 0xFFFFFFFFu;
    static const float kZeroUV[2] = {0.0f, 0.0f};
    static const float kDefaultTangent[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride)
    {
        const Vec3 p = MultiplyPoint(m, Load3(src));
        Store(out, &p, 12);
        if (normal)
        {
            const Vec3 n = MultiplyDirection(normalMatrix, Load3(src + normalOffset));
            Store(out, &n, 12);
        }
        else if (defaults & kTransformDefaultNormal)
            Store(out, kDefaultNormal, 12);
        if (defaults & kTransformDefaultColor)
            Store(out, &kWhite, 4);
        if (defaults & kTransformDefaultTexCoord)
            Store(out, kZeroUV, 8);
        if (extra != nullptr)
        {
            Store(out, extra, size_t(extraWords) * 4);
            // The extra stream advances by its own stride, independent of srcStride and of the
            // bytes copied.
            extra += extraStride;
        }
        if (tangent)
        {
            float t[4];
            std::memcpy(t, src + tangentOffset, 16);
            const Vec3 d = MultiplyDirection(tangentMatrix, Vec3{t[0], t[1], t[2]});
            // The fourth component bypasses the matrix and is passed on as it came.
            const float result[4] = {d.x, d.y, d.z, t[3]};
            Store(out, result, 16);
        }
        else if (defaults & kTransformDefaultTangent)
            Store(out, kDefaultTangent, 16);
    }
}

void TransformSpriteVertices(void* destination, const Matrix4x4f& matrix, const void* sourceEnd, const void* source,
                             uint32_t packedColor, bool withNormal, bool withTangent)
{
    // An empty or reversed range returns before any kernel is called.
    if (static_cast<const uint8_t*>(source) >= static_cast<const uint8_t*>(sourceEnd))
        return;
    // Combining the two flags means a tangent requested without a normal is ignored and the
    // 24-byte layout is written.
    GetTransformQuadVerticesKernel(withNormal, withNormal && withTangent)(source, sourceEnd, &matrix, destination,
                                                                          packedColor);
}
