// The batching transforms: every kernel choice against a plain reference on
// random vertices, the default parts, inverse-transpose normals, and the
// sprite transform.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Vertex/TransformVertices.h"

namespace
{
// The output layout written plainly: position, normal, defaults, extra,
// tangent; sums in the kernels' order.
std::vector<uint8_t> Reference(const Matrix4x4f& m, uint32_t count, const uint8_t* src, int32_t normalOffset,
                               int32_t tangentOffset, uint32_t stride, const uint8_t* extra, uint32_t extraBytes,
                               uint32_t flags, const float* normalMatrix)
{
    std::vector<uint8_t> out;
    // Appends raw bytes, so attributes are packed without padding and one byte comparison covers
    // both layout and values.
    auto put = [&](const void* p, size_t n) { out.insert(out.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    const float* a = m.GetPtr();
    for (uint32_t v = 0; v < count; ++v)
    {
        const uint8_t* s = src + size_t(v) * stride;
        float p[3];
        std::memcpy(p, s, 12);
        // The matrix is column-major with its translation in elements 12 to 14. The fourth row is
        // ignored, so nothing is divided by w. The brackets fix the order of the float additions,
        // because results are compared bit for bit.
        const float tp[3] = {((a[0] * p[0] + a[4] * p[1]) + a[8] * p[2]) + a[12],
                             ((a[1] * p[0] + a[5] * p[1]) + a[9] * p[2]) + a[13],
                             ((a[2] * p[0] + a[6] * p[1]) + a[10] * p[2]) + a[14]};
        put(tp, 12);
        if (normalOffset >= 0)
        {
            float n[3];
            std::memcpy(n, s + normalOffset, 12);
            const float* b = normalMatrix;
            // This matrix has three floats per column, so columns are 3 apart, not 4. The result
            // is not normalised.
            const float tn[3] = {(b[0] * n[0] + b[3] * n[1]) + b[6] * n[2], (b[1] * n[0] + b[4] * n[1]) + b[7] * n[2],
                                 (b[2] * n[0] + b[5] * n[1]) + b[8] * n[2]};
            put(tn, 12);
        }
        else if (flags & kTransformDefaultNormal)
        {
            // A normal in the source takes precedence: the default is reached only when the offset
            // is negative.
            const float n[3] = {0, 0, 1};
            put(n, 12);
        }
        if (flags & kTransformDefaultColor)
        {
            const uint32_t white = 0xFFFFFFFFu;
            put(&white, 4);
        }
        if (flags & kTransformDefaultTexCoord)
        {
            const float uv[2] = {0, 0};
            put(uv, 8);
        }
        // The pointer already includes the offset of the extra block, so stepping by the stride is
        // enough. The size is rounded down to whole 4-byte words: 10 would copy 8.
        if (extra != nullptr)
            put(extra + size_t(v) * stride, extraBytes / 4 * 4);
        if (tangentOffset >= 0)
        {
            float t[4];
            std::memcpy(t, s + tangentOffset, 16);
            // A tangent is a direction, so the translation is left out, and its fourth component
            // passes through unchanged.
            const float tt[4] = {(a[0] * t[0] + a[4] * t[1]) + a[8] * t[2], (a[1] * t[0] + a[5] * t[1]) + a[9] * t[2],
                                 (a[2] * t[0] + a[6] * t[1]) + a[10] * t[2], t[3]};
            put(tt, 16);
        }
        else if (flags & kTransformDefaultTangent)
        {
            const float t[4] = {1, 0, 0, 1};
            put(t, 16);
        }
    }
    return out;
}
} // namespace

TEST(TransformVertices, EveryPathEqualsThePlainReferenceOnRandomVertices)
{
    std::mt19937 random(70);
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    Matrix4x4f m;
    // The bottom row is random too, so a kernel that let it affect the result would differ from
    // the reference.
    for (int i = 0; i < 16; ++i)
        m.GetPtr()[i] = value(random);
    float upper[9]; // the 3x3 part, columns of three
    // Skips the fourth element of each matrix column: for c = 1, r = 2, element 6 goes to
    // upper[5].
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            upper[c * 3 + r] = m.GetPtr()[c * 4 + r];

    const uint32_t stride = 64, count = 7;
    std::vector<uint8_t> vertices(stride * count);
    // Every 4-byte word is a finite float, so whatever offset a case picks, it reads no NaN.
    for (size_t i = 0; i < vertices.size(); i += 4)
    {
        const float f = value(random);
        std::memcpy(vertices.data() + i, &f, 4);
    }
    struct Case
    {
        int32_t normal, tangent;
        uint32_t extraOffset, extraBytes;
        uint32_t flags;
    };
    const Case cases[] = {
        {-1, -1, 12, 0, 0},  {-1, -1, 12, 20, 0}, {12, -1, 24, 8, 0},   {12, 40, 24, 0, 0}, // vector kernels
        {12, 40, 24, 12, 0}, {16, -1, 28, 4, 0},  {-1, 40, 12, 8, 0},   {12, -1, 24, 24, 0}, // scalar layouts
        {-1, -1, 12, 8, 0x0F}, {12, 40, 24, 8, 0x06}, {-1, -1, 12, 0, 0x09},
    };
    for (const Case& c : cases)
    {
        // No extra bytes means a null pointer, which the reference takes as having no extra block.
        const uint8_t* extra = c.extraBytes != 0 ? vertices.data() + c.extraOffset : nullptr;
        const std::vector<uint8_t> expected = Reference(m, count, vertices.data(), c.normal, c.tangent, stride, extra,
                                                        c.extraBytes, c.flags, upper);
        // Stops the test here on a mismatch, since the output buffer below is sized from the
        // reference. With normal, tangent and 12 extra bytes, a vertex takes 12 + 12 + 12 + 16 =
        // 52 bytes.
        ASSERT_EQ(expected.size(), size_t(count) * GetTransformedVertexSize(c.normal >= 0, c.tangent >= 0,
                                                                              extra ? c.extraBytes : 0, c.flags));
        std::vector<uint8_t> out(expected.size() + 16, 0xCD);
        TransformVertices(out.data(), m, count, vertices.data(), c.normal, c.tangent, stride, extra,
                          MakeTransformExtraBlock(c.extraBytes, stride), c.flags);
        EXPECT_EQ(0, std::memcmp(expected.data(), out.data(), expected.size())) << "case " << (&c - cases);
        EXPECT_EQ(0xCD, out[expected.size()]) << "wrote past the end, case " << (&c - cases);
    }
}

TEST(TransformVertices, InverseTransposeNormalsUnderNonUniformScale)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.GetPtr()[0] = 2.0f; // x scaled by 2
    const float vertex[6] = {1, 1, 1, 1, 1, 0};
    float out[6];
    // The inverse transpose of diag(2, 1, 1) is diag(0.5, 1, 1), so normal (1, 1, 0) becomes (0.5,
    // 1, 0). It is not brought back to unit length, which would give about 0.447 in x.
    TransformVertices(out, m, 1, vertex, 12, -1, 24, nullptr, 0, kTransformInverseTransposeNormals);
    EXPECT_EQ(2.0f, out[0]);
    EXPECT_FLOAT_EQ(0.5f, out[3]);
    EXPECT_FLOAT_EQ(1.0f, out[4]);
    EXPECT_EQ(0.0f, out[5]);

    // Without the flag the 3x3 part itself: (2, 1, 0).
    TransformVertices(out, m, 1, vertex, 12, -1, 24, nullptr, 0, 0);
    EXPECT_EQ(2.0f, out[3]);
}

TEST(TransformVertices, SpriteVerticesMirroredInX)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.GetPtr()[0] = -1.0f; // mirrored in x
    const float sprite[2][5] = {{1, 2, 3, 0.25f, 0.5f}, {4, 5, 6, 1, 1}};
    // A full sprite vertex is position 12, normal 12, colour 4, texture coordinates 8 and tangent
    // 16, together 52 bytes. The last 4 bytes are a guard.
    uint8_t out[2 * 52 + 4];
    std::memset(out, 0xCD, sizeof(out));
    // The end of the source range is passed before its beginning.
    TransformSpriteVertices(out, m, sprite + 2, sprite, 0x11223344u, true, true);
    float f[13];
    std::memcpy(f, out, 52);
    EXPECT_EQ(-1.0f, f[0]);
    EXPECT_EQ(0.0f, f[3]);
    EXPECT_EQ(-1.0f, f[5]); // normal = -(column 2) = (0, 0, -1)
    uint32_t color;
    std::memcpy(&color, out + 24, 4);
    EXPECT_EQ(0x11223344u, color);
    EXPECT_EQ(0.25f, f[7]);
    EXPECT_EQ(-1.0f, f[9]); // tangent = (column 0, -1) = (-1, 0, 0, -1)
    EXPECT_EQ(0.0f, f[10]);
    EXPECT_EQ(-1.0f, f[12]);
    EXPECT_EQ(0xCD, out[104]);

    // A tangent is written only with the normal: 24-byte vertices.
    std::memset(out, 0xCD, sizeof(out));
    // Position, colour and texture coordinates make 12 + 4 + 8 = 24 bytes, so byte 24 would be the
    // first of a tangent.
    TransformSpriteVertices(out, m, sprite + 1, sprite, 0, false, true);
    EXPECT_EQ(0xCD, out[24]);
}
