/*
 * Tests the matrix, vertex transform, quad and skinning kernels through the function tables, then
 * the kernel lookup functions and the combined translation, rotation and scale composition. The
 * MathKernels fixture is instantiated once per table returned by Builds; each TEST_P body calls
 * K() for the build under test, and several also run the scalar table on the same input. Byte
 * buffers are filled with random floats and read back through memcpy helpers. Expected values come
 * largely from Matrix4x4f methods, while the composition tests compare two routes to the same
 * matrix.
 */
#include "Runtime/Math/Simd/MatrixKernelTable.h"
#include "Runtime/Math/Simd/ComposeTRS.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "tests/Math/DoubleReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Every kernel is checked on both builds: against the plain Matrix4x4f math,
// and the SSE2 build bit for bit against the scalar one. Buffers are exactly
// as large as the data, so AddressSanitizer reports any read or write past
// the last vertex.

namespace
{
using Bytes = std::vector<uint8_t>;

Matrix4x4f RandomMatrix(Random& rnd)
{
    Matrix4x4f m;
    for (float& v : m.m_Data)
        v = rnd.Range(-2.0f, 2.0f);
    return m;
}

Bytes RandomFloats(Random& rnd, size_t bytes)
{
    Bytes b(bytes);
    // Only whole floats are written, so each four-byte group is a finite number; a remainder below
    // four bytes would stay zero.
    for (size_t i = 0; i + 4 <= bytes; i += 4)
    {
        float v = rnd.Range(-10.0f, 10.0f);
        std::memcpy(&b[i], &v, 4);
    }
    return b;
}

// Copying the bytes avoids assuming that a record offset is aligned for Vector3f, and relies on
// the type being three floats without padding.
Vector3f ReadVector(const uint8_t* p)
{
    Vector3f v;
    std::memcpy(&v, p, 12);
    return v;
}

float ReadFloat(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

std::vector<const MathKernelTable*> Builds()
{
    std::vector<const MathKernelTable*> builds = {&GetScalarMathKernels()};
    // The getter may return null, and then only the scalar table is tested; K() can therefore
    // dereference its parameter unchecked.
    if (GetSSE2MathKernels() != nullptr)
        builds.push_back(GetSSE2MathKernels());
    return builds;
}

// gtest constructs a new fixture for each test and parameter, so m_Rnd starts from the same seed
// each time and both builds see the same inputs.
class MathKernels : public ::testing::TestWithParam<const MathKernelTable*>
{
protected:
    const MathKernelTable& K() const { return *GetParam(); }
    Random m_Rnd{31};
};

// The result becomes part of the test name, so gtest requires it to be unique among the builds and
// made of letters, digits and underscores.
std::string BuildName(const ::testing::TestParamInfo<const MathKernelTable*>& info) { return info.param->name; }
}

INSTANTIATE_TEST_SUITE_P(Builds, MathKernels, ::testing::ValuesIn(Builds()), BuildName);

TEST_P(MathKernels, MatrixProductsCopyAndTranspose)
{
    Matrix4x4f a[3], b[3], out[3];
    for (int i = 0; i < 3; ++i)
    {
        a[i] = RandomMatrix(m_Rnd);
        b[i] = RandomMatrix(m_Rnd);
    }
    const Matrix4x4f base = RandomMatrix(m_Rnd);

    K().multiplyMatrixArrays(a, b, out, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(CompareApproximately(out[i], a[i] * b[i], 1e-5f));

    K().multiplyMatrixArraysWithBase(&base, a, b, out, 3);
    // With the output on top of a, a kernel has to finish reading each a[i] before storing over
    // it. The result is compared bitwise with the separate output.
    Matrix4x4f inPlace[3] = {a[0], a[1], a[2]};
    K().multiplyMatrixArraysWithBase(&base, inPlace, b, inPlace, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(CompareApproximately(out[i], (base * a[i]) * b[i], 1e-4f));
        EXPECT_EQ(std::memcmp(&out[i], &inPlace[i], 64), 0) << "out = a must match a separate out";
    }

    // The output aliases first the left and then the right operand. Each result element needs a
    // whole row and column, so storing early would spoil later elements.
    Matrix4x4f m = a[0];
    K().multiplyMatrices(&m, &b[0], &m);
    EXPECT_TRUE(CompareApproximately(m, a[0] * b[0], 1e-5f));
    m = b[0];
    K().multiplyMatrices(&a[0], &m, &m);
    EXPECT_TRUE(CompareApproximately(m, a[0] * b[0], 1e-5f));

    K().copyMatrix(&a[1], &m);
    EXPECT_EQ(std::memcmp(&m, &a[1], 64), 0);
    // In place, each pair of mirrored elements has to be read before either is written.
    K().transposeMatrix(&m, &m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.Get(r, c), a[1].Get(c, r));
}

TEST_P(MathKernels, TransformVerticesEveryMember)
{
    const Matrix4x4f m = RandomMatrix(m_Rnd);
    for (int index = 0; index < kTransformVerticesKernelCount; ++index)
    {
        // Members come in three groups of six: position only, with normal, with normal and
        // tangent. The place within a group counts extra four-byte units, so member 14 has a
        // normal, a tangent and 8 extra bytes, which puts the extras at 40 and makes the stride
        // 48.
        const bool normal = index >= 6, tangent = index >= 12;
        const int extraBytes = (index % 6) * 4;
        // Source records packed tightly: position, normal, tangent, extra.
        const int normalOffset = 12, tangentOffset = normal ? 24 : 12;
        const int extraOffset = tangentOffset + (tangent ? 16 : 0);
        const int stride = extraOffset + extraBytes;
        const int outSize = stride;
        // With one vertex the first record is also the last, so an access that is too wide has no
        // following record to land in.
        for (int n : {1, 2, 7})
        {
            SCOPED_TRACE(testing::Message() << "member " << index << " vertices " << n);
            const Bytes src = RandomFloats(m_Rnd, size_t(n) * stride);
            Bytes dst(size_t(n) * outSize);
            // The tangent and extra pointers refer to the first record and advance by the same
            // stride. Without extra bytes the extra pointer is the end of that record, which for a
            // single vertex is the end of the buffer, so it may not be read.
            K().transformVertices[index](src.data(), src.data() + n * stride, src.data() + extraOffset, &m,
                                         dst.data(), stride, src.data() + tangentOffset);
            for (int v = 0; v < n; ++v)
            {
                const uint8_t* s = &src[v * stride];
                const uint8_t* d = &dst[v * outSize];
                EXPECT_TRUE(CompareApproximately(ReadVector(d), m.MultiplyPoint3(ReadVector(s)), 1e-4f));
                int o = 12;
                if (normal)
                {
                    // The expected normal is the plain MultiplyVector3 result, so a kernel that
                    // normalised it would fail here. The tangent gets the same check, and its
                    // fourth float must come through unchanged.
                    EXPECT_TRUE(CompareApproximately(ReadVector(d + o), m.MultiplyVector3(ReadVector(s + normalOffset)), 1e-4f));
                    o += 12;
                }
                if (tangent)
                {
                    EXPECT_TRUE(CompareApproximately(ReadVector(d + o), m.MultiplyVector3(ReadVector(s + tangentOffset)), 1e-4f));
                    EXPECT_EQ(ReadFloat(d + o + 12), ReadFloat(s + tangentOffset + 12));
                    o += 16;
                }
                EXPECT_EQ(std::memcmp(d + o, s + extraOffset, extraBytes), 0);
            }
            if (&K() != &GetScalarMathKernels())
            {
                // Comparing whole buffers catches differences that the per-field checks tolerate,
                // since those allow a small error in the transformed floats.
                Bytes ref(dst.size());
                GetScalarMathKernels().transformVertices[index](src.data(), src.data() + n * stride,
                                                                src.data() + extraOffset, &m, ref.data(), stride,
                                                                src.data() + tangentOffset);
                EXPECT_EQ(ref, dst);
            }
        }
    }
}

TEST_P(MathKernels, TransformVerticesFourExtraBytesGiveSixteenByteRecords)
{
    // Interleaved source of 24-byte records: position, 4-byte colour, 8 unused.
    struct Source
    {
        float p[3];
        uint32_t colour;
        float unused[2];
    } src[2] = {{{1, 2, 3}, 0xAABBCCDD, {7, 7}}, {{4, 5, 6}, 0x11223344, {8, 8}}};
    Matrix4x4f m;
    m.SetTranslate(Vector3f(10, 20, 30));
    uint8_t dst[32];
    // Member 1 writes 12 bytes of position and 4 extra, so output records are 16 bytes although
    // the source advances by 24. It has no tangent, which lets the last pointer be null.
    K().transformVertices[1](&src[0], &src[2], &src[0].colour, &m, dst, sizeof(Source), nullptr);
    EXPECT_EQ(ReadVector(dst), Vector3f(11, 22, 33));
    EXPECT_EQ(ReadVector(dst + 16), Vector3f(14, 25, 36));
    uint32_t c0, c1;
    std::memcpy(&c0, dst + 12, 4);
    std::memcpy(&c1, dst + 28, 4);
    EXPECT_EQ(c0, 0xAABBCCDDu);
    EXPECT_EQ(c1, 0x11223344u);
}

TEST_P(MathKernels, QuadVertices)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.8f), Vector3f(2, 3, 4));
    const uint32_t colour = 0x80FF4020;
    const int n = 5;
    const Bytes src = RandomFloats(m_Rnd, n * 20);
    // Each size adds to the one before: 12 + 4 + 8 = 24 for position, colour and 8 copied bytes,
    // 12 more for a normal, 16 more for a tangent.
    const int sizes[3] = {24, 36, 52};
    for (int member = 0; member < 3; ++member)
    {
        SCOPED_TRACE(member);
        const int size = sizes[member];
        Bytes dst(n * size);
        K().transformQuadVertices[member](src.data(), src.data() + src.size(), &m, dst.data(), colour);
        for (int v = 0; v < n; ++v)
        {
            const uint8_t* s = &src[v * 20];
            const uint8_t* d = &dst[v * size];
            EXPECT_TRUE(CompareApproximately(ReadVector(d), m.MultiplyPoint3(ReadVector(s)), 1e-4f));
            int o = 12;
            if (member >= 1)
            {
                // The quad normal is the negated third matrix column, taken as it stands: with the
                // scale of 4 in z its length is about 4, not 1.
                EXPECT_EQ(ReadVector(d + o), Vector3f(-m.Get(0, 2), -m.Get(1, 2), -m.Get(2, 2)));
                o += 12;
            }
            uint32_t c;
            std::memcpy(&c, d + o, 4);
            EXPECT_EQ(c, colour);
            EXPECT_EQ(std::memcmp(d + o + 4, s + 12, 8), 0);
            if (member == 2)
            {
                // The tangent follows the colour and the 8 copied bytes, so in member 2 it starts
                // at byte 36 and its fourth float, fixed at -1, sits at 48.
                EXPECT_EQ(ReadVector(d + o + 12), Vector3f(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0)));
                EXPECT_EQ(ReadFloat(d + o + 24), -1.0f);
            }
        }
        if (&K() != &GetScalarMathKernels())
        {
            Bytes ref(dst.size());
            GetScalarMathKernels().transformQuadVertices[member](src.data(), src.data() + src.size(), &m, ref.data(), colour);
            EXPECT_EQ(ref, dst);
        }
    }
}

// Strides 24 to 64 (the normal at 12, the tangent at 24 when they fit; a
// 16-byte tangent group needs a stride of 40), 1,000 vertices, the last one
// at the very end of each exactly sized buffer.
TEST_P(MathKernels, SkinningEveryMemberAtEveryStride)
{
    Matrix4x4f palette[10];
    for (Matrix4x4f& p : palette)
        p = RandomMatrix(m_Rnd);
    const int bonesOf[3] = {1, 2, 4};
    constexpr int kVertices = 1000;
    for (int b = 0; b < 3; ++b)
    {
        const int bones = bonesOf[b];
        // One bone is stored as a bare index. Otherwise all weights come first and the indices
        // after them: with four bones weight 2 is at byte 8, index 2 at byte 24, and the record
        // takes 32 bytes.
        const int influenceSize = bones == 1 ? 4 : bones * 8;
        Bytes influences(kVertices * influenceSize);
        for (int v = 0; v < kVertices; ++v)
        {
            uint8_t* in = &influences[v * influenceSize];
            for (int k = 0; k < bones; ++k)
            {
                const int32_t index = m_Rnd.Int(0, 9);
                // The weights needn't add up to 1; the reference below sums matrices with the same
                // raw weights, so a kernel that normalised them would disagree.
                const float weight = m_Rnd.Range(0.0f, 1.0f);
                if (bones == 1)
                    std::memcpy(in, &index, 4);
                else
                {
                    std::memcpy(in + k * 4, &weight, 4);
                    std::memcpy(in + bones * 4 + k * 4, &index, 4);
                }
            }
        }
        for (int layout = 0; layout < 3; ++layout)
        {
            for (int stride = layout == 2 ? 40 : 24; stride <= 64; stride += 4)
            {
                SCOPED_TRACE(testing::Message() << bones << " bones, layout " << layout << ", stride " << stride);
                const SkinVertexLayout shape{stride, stride, 12, 24};
                const Bytes src = RandomFloats(m_Rnd, size_t(kVertices) * stride);
                // ref below gets the same fill, so bytes that neither build writes compare equal.
                Bytes dst(src.size(), 0xCD);
                K().skinVertices[b][layout](palette, src.data(), src.data() + src.size(), influences.data(),
                                            dst.data(), shape);
                for (int v = 0; v < kVertices; ++v)
                {
                    const uint8_t* in = &influences[v * influenceSize];
                    // Blending the matrices first and transforming once equals the weighted sum of
                    // separately transformed points, apart from rounding, which the 1e-3 tolerance
                    // covers.
                    Matrix4x4f blended;
                    for (int e = 0; e < 16; ++e)
                        blended[e] = 0.0f;
                    for (int k = 0; k < bones; ++k)
                    {
                        int32_t index;
                        float weight = 1.0f;
                        std::memcpy(&index, in + (bones == 1 ? 0 : bones * 4 + k * 4), 4);
                        if (bones > 1)
                            std::memcpy(&weight, in + k * 4, 4);
                        for (int e = 0; e < 16; ++e)
                            blended[e] += weight * palette[index][e];
                    }
                    const uint8_t* s = &src[size_t(v) * stride];
                    const uint8_t* d = &dst[size_t(v) * stride];
                    EXPECT_TRUE(CompareApproximately(ReadVector(d), blended.MultiplyPoint3(ReadVector(s)), 1e-3f));
                    if (layout == 0)
                    {
                        EXPECT_EQ(ReadFloat(d + 12), ReadFloat(s + 12)) << "the position's fourth float is kept";
                    }
                    if (layout >= 1)
                    {
                        EXPECT_TRUE(
                            CompareApproximately(ReadVector(d + 12), blended.MultiplyVector3(ReadVector(s + 12)), 1e-3f));
                        if (layout == 1 && stride >= 28)  // else it is the next vertex's
                        {
                            EXPECT_EQ(ReadFloat(d + 24), ReadFloat(s + 24)) << "the float after the normal is kept";
                        }
                    }
                    if (layout == 2)
                    {
                        EXPECT_TRUE(
                            CompareApproximately(ReadVector(d + 24), blended.MultiplyVector3(ReadVector(s + 24)), 1e-3f));
                        EXPECT_EQ(ReadFloat(d + 36), ReadFloat(s + 36));
                    }
                    // Stops the whole test after the first bad vertex. One build goes through 87
                    // combinations of 1,000 vertices, which could otherwise flood the log.
                    if (HasFailure())
                        return;
                }
                if (&K() != &GetScalarMathKernels())
                {
                    // The vector build agrees with the portable one within
                    // 1e-5 relative on every written float.
                    Bytes ref(dst.size(), 0xCD);
                    GetScalarMathKernels().skinVertices[b][layout](palette, src.data(), src.data() + src.size(),
                                                                   influences.data(), ref.data(), shape);
                    for (size_t i = 0; i + 4 <= ref.size(); i += 4)
                    {
                        const float a = ReadFloat(&ref[i]), c = ReadFloat(&dst[i]);
                        // The floor of 1 turns the relative limit into an absolute one near zero:
                        // at 250 a difference of 0.0025 passes, at 0.01 still 0.00001.
                        ASSERT_LE(std::fabs(a - c), 1e-5f * std::max(1.0f, std::fabs(a))) << "byte " << i;
                    }
                }
            }
        }
    }
}

TEST_P(MathKernels, PackedVerticesGoThroughTheStackCopyAtTheEnd)
{
    // Strides 12, 24 and 40: the groups of the last vertex run past the
    // buffer unless it goes through the copy; the earlier vertices' spill is
    // overwritten by their successors.
    Matrix4x4f palette[2];
    palette[0].SetTranslate(Vector3f(1, 2, 3));
    palette[1] = RandomMatrix(m_Rnd);
    for (int layout = 0; layout < 3; ++layout)
    {
        const int stride = layout == 0 ? 12 : layout == 1 ? 24 : 40;
        SCOPED_TRACE(stride);
        const SkinVertexLayout shape{stride, stride, 12, 24};
        constexpr int kVertices = 5;
        const Bytes src = RandomFloats(m_Rnd, size_t(kVertices) * stride);
        // Neighbours use different matrices, so a vertex given its neighbour's bone would show.
        const int32_t indices[kVertices] = {0, 1, 0, 1, 0};
        Bytes dst(src.size());
        K().skinVertices[0][layout](palette, src.data(), src.data() + src.size(), indices, dst.data(), shape);
        for (int v = 0; v < kVertices; ++v)
        {
            const Vector3f expected = palette[indices[v]].MultiplyPoint3(ReadVector(&src[size_t(v) * stride]));
            EXPECT_TRUE(CompareApproximately(ReadVector(&dst[size_t(v) * stride]), expected, 1e-4f)) << v;
        }
    }
}

TEST_P(MathKernels, TwoBoneInfluenceBlendsTheNamedBones)
{
    // Each bone shifts x by its own index, which makes a wrongly picked bone visible in the
    // result. Bone 7 takes x from 1 to 8 and bone 3 doubles it to 2, so x ends at 0.5 + 6 = 6.5.
    Matrix4x4f palette[8];
    for (int i = 0; i < 8; ++i)
        palette[i].SetTranslate(Vector3f(float(i), 0, 0));
    palette[3].SetTRS(Vector3f(0, 4, 0), Quaternionf::identity(), Vector3f(2, 2, 2));
    const BoneInfluence2 influence = {{0.25f, 0.75f}, {3, 7}};
    const float src[3] = {1, 1, 1};
    float dst[3];
    K().skinVertices[1][0](palette, src, src + 3, &influence, dst, SkinVertexLayout{12, 12, 12, 24});
    // 0.25 * (2p + (0,4,0)) + 0.75 * (p + (7,0,0)) at p = (1, 1, 1).
    EXPECT_FLOAT_EQ(dst[0], 0.25f * 2 + 0.75f * 8);
    EXPECT_FLOAT_EQ(dst[1], 0.25f * 6 + 0.75f * 1);
    EXPECT_FLOAT_EQ(dst[2], 0.25f * 2 + 0.75f * 1);
}

TEST(MathKernelsSelection, IndexTableAndRejectedLayouts)
{
    EXPECT_EQ(GetTransformVerticesKernelIndex(false, false, 0), 0);
    EXPECT_EQ(GetTransformVerticesKernelIndex(false, false, 4), 1);
    EXPECT_EQ(GetTransformVerticesKernelIndex(true, false, 8), 8);
    // The index is 6 for a normal, 6 more for a tangent, plus the extra bytes divided by 4: 12 + 5
    // = 17. Sizes over 20, sizes not divisible by 4 and a tangent without a normal give -1.
    EXPECT_EQ(GetTransformVerticesKernelIndex(true, true, 20), 17);
    EXPECT_EQ(GetTransformVerticesKernelIndex(true, true, 24), -1);
    EXPECT_EQ(GetTransformVerticesKernelIndex(true, false, 6), -1);
    EXPECT_EQ(GetTransformVerticesKernelIndex(false, true, 0), -1);
    EXPECT_EQ(GetTransformVerticesKernel(18), nullptr);
    EXPECT_NE(GetTransformVerticesKernel(17), nullptr);
    // The constant array holds the same path's members.
    for (int i = 0; i < kTransformVerticesKernelCount; ++i)
        EXPECT_EQ(kTransformVerticesKernels.kernels[i], GetTransformVerticesKernel(i)) << i;
    EXPECT_EQ(GetTransformQuadVerticesKernel(false, true), nullptr);
    EXPECT_EQ(GetSkinVerticesKernel(3, true, false), nullptr);
    // Skinning treats a tangent without a normal as position only, whereas the transform lookup
    // above refuses that combination.
    EXPECT_EQ(GetSkinVerticesKernel(2, false, true), GetSkinVerticesKernel(2, false, false));
    EXPECT_NE(GetSkinVerticesKernel(4, true, true), nullptr);
#if defined(TAVIX_SIMD_SSE2)
    EXPECT_STREQ(GetMathKernelsName(), "SSE2");
#else
    EXPECT_STREQ(GetMathKernelsName(), "scalar");
#endif
}

// The one-step world-matrix composition gives the bits of the two-step
// local matrix and product (zeros may differ in sign only, which == ignores),
// with and without scale and parent, and in place.
TEST(ComposeTRSKernel, MatchesLocalMatrixTimesParentBitForBit)
{
    Random rnd(7);
    for (int round = 0; round < 200; ++round)
    {
        const Matrix4x4f parent = RandomMatrix(rnd);
        const Vector3f position(rnd.Range(-50.0f, 50.0f), rnd.Range(-50.0f, 50.0f), rnd.Range(-50.0f, 50.0f));
        const Quaternionf rotation = NormalizeSafe(
            Quaternionf(rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f)));
        const Vector3f scale(rnd.Range(-3.0f, 3.0f), rnd.Range(0.1f, 3.0f), rnd.Range(-3.0f, 3.0f));
        // Null means no scale. The cast gives both list entries one type, without which the loop's
        // initializer list couldn't be deduced.
        for (const Vector3f* s : {static_cast<const Vector3f*>(nullptr), &scale})
        {
            Matrix4x4f local;
            if (s != nullptr)
                local.SetTRS(position, rotation, *s);
            else
                local.SetTR(position, rotation);
            Matrix4x4f expected;
            // Bit equality depends on the composition rounding its multiplications and additions
            // the same way as this product, so reordering the arithmetic in either one can break
            // the test.
            MultiplyMatrices4x4(&parent, &local, &expected);

            Matrix4x4f composed;
            ComposeTRS(&parent, position, rotation, s, &composed);
            Matrix4x4f alone;
            ComposeTRS(nullptr, position, rotation, s, &alone);
            // The parent is overwritten by the result, so whatever is still needed of it has to be
            // read before it is stored over.
            Matrix4x4f inPlace = parent;
            ComposeTRS(&inPlace, position, rotation, s, &inPlace);
            for (int i = 0; i < 16; ++i)
            {
                ASSERT_EQ(expected.m_Data[i], composed.m_Data[i]) << "element " << i << " round " << round;
                ASSERT_EQ(local.m_Data[i], alone.m_Data[i]) << "element " << i << " round " << round;
                ASSERT_EQ(expected.m_Data[i], inPlace.m_Data[i]) << "element " << i << " round " << round;
            }
        }
    }
}

// A rotation and scale computed once and composed later with any parent give
// the bits of the one-step composition, in place too.
TEST(ComposeTRSKernel, KeptRotationAndScaleComposeToTheSameBits)
{
    Random rnd(11);
    for (int round = 0; round < 200; ++round)
    {
        const Matrix4x4f parentMatrix = RandomMatrix(rnd);
        const Vector3f position(rnd.Range(-50.0f, 50.0f), rnd.Range(-50.0f, 50.0f), rnd.Range(-50.0f, 50.0f));
        const Quaternionf rotation = NormalizeSafe(
            Quaternionf(rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f)));
        const Vector3f scale(rnd.Range(-3.0f, 3.0f), rnd.Range(0.1f, 3.0f), rnd.Range(-3.0f, 3.0f));
        for (const Vector3f* s : {static_cast<const Vector3f*>(nullptr), &scale})
        {
            MatrixColumns parent;
            LoadMatrixColumns(parentMatrix, parent);
            MatrixColumns expected;
            ComposeTRS(&parent, position, rotation, s, expected);

            RotationScale kept;
            // The kept part depends on rotation and scale alone; position and parent enter only at
            // ComposeRotationScale, so one kept value serves when either of those changes.
            ComputeRotationScale(rotation, s, kept);
            MatrixColumns composed;
            ComposeRotationScale(parent, kept, position, composed);
            MatrixColumns inPlace = parent;
            ComposeRotationScale(inPlace, kept, position, inPlace);

            Matrix4x4f e, c, p;
            StoreMatrixColumns(expected, e);
            StoreMatrixColumns(composed, c);
            StoreMatrixColumns(inPlace, p);
            for (int i = 0; i < 16; ++i)
            {
                ASSERT_EQ(e.m_Data[i], c.m_Data[i]) << "element " << i << " round " << round;
                ASSERT_EQ(e.m_Data[i], p.m_Data[i]) << "element " << i << " round " << round;
            }
        }
    }
}
