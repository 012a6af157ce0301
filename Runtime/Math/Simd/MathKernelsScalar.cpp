// Portable build of the math kernels: the reference the SSE2 build is held
// against, and the path other processors run. The sums are formed in the
// same order as the vector build so both round identically.

#include "Runtime/Math/Simd/MatrixKernelTable.h"

#include <cstring>
#include <utility>

namespace
{
// Load3, Store3 and the callers' 12-byte steps all rely on this being exactly three packed floats,
// so a fourth member would shift every packed output record.
struct Vec3
{
    float x, y, z;
};

inline Vec3 Load3(const void* p)
{
    // Copying bytes avoids any alignment demand on the stream and reads exactly 12 bytes, so a
    // position at the very end of a buffer is not overrun.
    Vec3 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store3(void* p, const Vec3& v) { std::memcpy(p, &v, sizeof(v)); }

// ((c0*x + c1*y) + c2*z) + c3
inline Vec3 TransformPoint(const float* m, const Vec3& v)
{
    // m[12] to m[14] hold the translation. The bottom row (m[3], m[7], m[11], m[15]) is never read
    // and there is no divide by w, so a projection matrix would not project here. Float addition
    // is not associative, so moving the parentheses can change the last bit.
    return Vec3{((m[0] * v.x + m[4] * v.y) + m[8] * v.z) + m[12],
                ((m[1] * v.x + m[5] * v.y) + m[9] * v.z) + m[13],
                ((m[2] * v.x + m[6] * v.y) + m[10] * v.z) + m[14]};
}

inline Vec3 TransformDirection(const float* m, const Vec3& v)
{
    // Column 3 is left out, so translation does not affect directions, while any scale in the
    // matrix does change their length.
    return Vec3{(m[0] * v.x + m[4] * v.y) + m[8] * v.z,
                (m[1] * v.x + m[5] * v.y) + m[9] * v.z,
                (m[2] * v.x + m[6] * v.y) + m[10] * v.z};
}

inline void Multiply(const float* a, const float* b, float* out)
{
    // The product is completed in a local because out may be a or b; writing in place would
    // overwrite elements that later columns still read.
    float r[16];
    // Column c of the result is a applied to column c of b. For c = 1, i = 2: r[6] = a[2]*b[4] +
    // a[6]*b[5] + a[10]*b[6] + a[14]*b[7].
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 4; ++i)
            r[i + c * 4] = ((a[i] * b[c * 4] + a[i + 4] * b[c * 4 + 1]) + a[i + 8] * b[c * 4 + 2]) + a[i + 12] * b[c * 4 + 3];
    std::memcpy(out, r, sizeof(r));
}

}

namespace simd_scalar
{
void CopyMatrix(const Matrix4x4f* src, Matrix4x4f* dst)
{
    std::memmove(dst->m_Data, src->m_Data, sizeof(dst->m_Data));
}

void TransposeMatrix(const Matrix4x4f* src, Matrix4x4f* dst)
{
    // The temporary lets src and dst be the same matrix. Element 1 (column 0, row 1) lands in r[4]
    // (column 1, row 0).
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 4; ++i)
            r[c + i * 4] = src->m_Data[i + c * 4];
    std::memcpy(dst->m_Data, r, sizeof(r));
}

void MultiplyMatrices(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    Multiply(a->m_Data, b->m_Data, out->m_Data);
}

void MultiplyMatrixArrays(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    // Elements are finished one at a time in rising order, so out may be a or b itself, but an out
    // that starts one element after a would overwrite a[1] before it is read.
    for (size_t i = 0; i < count; ++i)
        Multiply(a[i].m_Data, b[i].m_Data, out[i].m_Data);
}

void MultiplyMatrixArraysWithBase(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                  Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // base is read again for each element, so it must not lie inside out, or later products
        // would use the overwritten matrix.
        float t[16];
        Multiply(base->m_Data, a[i].m_Data, t);
        Multiply(t, b[i].m_Data, out[i].m_Data);
    }
}

}

namespace
{
template<bool Normal, bool Tangent, int ExtraBytes>
void TransformVertices(const void* srcPositions, const void* srcEnd, const void* srcExtra,
                       const Matrix4x4f* matrix, void* dst, int srcStride, const void* srcTangents)
{
    const float* m = matrix->m_Data;
    const uint8_t* src = static_cast<const uint8_t*>(srcPositions);
    const uint8_t* end = static_cast<const uint8_t*>(srcEnd);
    const uint8_t* extra = static_cast<const uint8_t*>(srcExtra);
    const uint8_t* tangents = static_cast<const uint8_t*>(srcTangents);
    uint8_t* out = static_cast<uint8_t*>(dst);
    // The test comes after the work, so even an empty range writes one record. With a stride of 32
    // and srcEnd 96 bytes in, vertices at 0, 32 and 64 are processed.
    do
    {
        Store3(out, TransformPoint(m, Load3(src)));
        out += 12;
        if constexpr (Normal)
        {
            Store3(out, TransformDirection(m, Load3(src + 12)));
            out += 12;
        }
        if constexpr (Tangent)
        {
            Store3(out, TransformDirection(m, Load3(tangents)));
            std::memcpy(out + 12, tangents + 12, 4);
            out += 16;
            tangents += srcStride;
        }
        // With ExtraBytes 0 the extra pointer is never read.
        if constexpr (ExtraBytes > 0)
        {
            std::memcpy(out, extra, ExtraBytes);
            out += ExtraBytes;
            extra += srcStride;
        }
        src += srcStride;
    } while (src < end);
}

template<bool Normal, bool Tangent>
void TransformQuadVertices(const void* srcVertices, const void* srcEnd, const Matrix4x4f* matrix, void* dst,
                           uint32_t packedColor)
{
    const float* m = matrix->m_Data;
    // Both vectors depend on the matrix alone, so they are computed once for all vertices. They
    // equal the directions (0, 0, -1) and (1, 0, 0) put through the 3x3 part, with its scale kept.
    const Vec3 normal{-m[8], -m[9], -m[10]};
    const float tangent[4] = {m[0], m[1], m[2], -1.0f};
    const uint8_t* src = static_cast<const uint8_t*>(srcVertices);
    const uint8_t* end = static_cast<const uint8_t*>(srcEnd);
    uint8_t* out = static_cast<uint8_t*>(dst);
    do
    {
        Store3(out, TransformPoint(m, Load3(src)));
        out += 12;
        if constexpr (Normal)
        {
            Store3(out, normal);
            out += 12;
        }
        // Colour (4 bytes) and uv (8 bytes, from source byte 12) together make the 12-byte step
        // below.
        std::memcpy(out, &packedColor, 4);
        std::memcpy(out + 4, src + 12, 8);
        out += 12;
        if constexpr (Tangent)
        {
            std::memcpy(out, tangent, 16);
            out += 16;
        }
        src += 20;
    } while (src < end);
}

// Blended skin matrix for one vertex, accumulated in index order.
template<int Bones>
inline void BlendBones(const Matrix4x4f* palette, const uint8_t* influence, float* m)
{
    if constexpr (Bones == 1)
    {
        // A single bone has no weight in its 4-byte influence; the palette matrix is used whole.
        int32_t index;
        std::memcpy(&index, influence, 4);
        std::memcpy(m, palette[index].m_Data, 64);
    }
    else
    {
        float weight[Bones];
        int32_t index[Bones];
        // All weights come before all indices, so with four bones the indices start at byte 16.
        std::memcpy(weight, influence, sizeof(weight));
        std::memcpy(index, influence + sizeof(weight), sizeof(index));
        // The first product initialises m, and the rest are added to it. Weights 0.75 and 0.25 on
        // elements 2 and 6 give 1.5, then 1.5 + 1.5 = 3.
        for (int e = 0; e < 16; ++e)
            m[e] = weight[0] * palette[index[0]].m_Data[e];
        for (int k = 1; k < Bones; ++k)
            for (int e = 0; e < 16; ++e)
                m[e] = m[e] + weight[k] * palette[index[k]].m_Data[e];
    }
}

// One vertex: the 16-byte groups at the position, normal and tangent
// offsets, in that order.
template<int Bones, bool Normal, bool Tangent>
inline void SkinOneVertex(const Matrix4x4f* palette, const uint8_t* src, const uint8_t* influence, uint8_t* out,
                          int32_t normalOffset, int32_t tangentOffset)
{
    float m[16];
    BlendBones<Bones>(palette, influence, m);
    float group[4];
    // The fourth float is whatever follows the position. With normalOffset 12 it is the source
    // normal's x, written out untransformed and then replaced by the normal group, so the position
    // must be stored first.
    std::memcpy(group, src, 16);
    const Vec3 p = TransformPoint(m, Vec3{group[0], group[1], group[2]});
    group[0] = p.x, group[1] = p.y, group[2] = p.z;
    std::memcpy(out, group, 16);
    if constexpr (Normal)
    {
        std::memcpy(group, src + normalOffset, 16);
        const Vec3 n = TransformDirection(m, Vec3{group[0], group[1], group[2]});
        group[0] = n.x, group[1] = n.y, group[2] = n.z;
        std::memcpy(out + normalOffset, group, 16);
    }
    if constexpr (Tangent)
    {
        std::memcpy(group, src + tangentOffset, 16);
        const Vec3 t = TransformDirection(m, Vec3{group[0], group[1], group[2]});
        group[0] = t.x, group[1] = t.y, group[2] = t.z;
        std::memcpy(out + tangentOffset, group, 16);
    }
}

template<int Bones, bool Normal, bool Tangent>
void SkinVertices(const Matrix4x4f* palette, const void* srcVertices, const void* srcEnd, const void* influences,
                  void* dst, const SkinVertexLayout& layout)
{
    // The lambda must work only from the pointers it receives: for the last vertex they may point
    // at stack copies instead of the caller's buffers.
    SkinVertexRange<Bones, Normal, Tangent>(
        srcVertices, srcEnd, influences, dst, layout, [&](const uint8_t* src, const uint8_t* influence, uint8_t* out) {
            SkinOneVertex<Bones, Normal, Tangent>(palette, src, influence, out, layout.normalOffset,
                                                  layout.tangentOffset);
        });
}

template<bool Normal, bool Tangent, size_t... Extra>
constexpr void FillTransformVertices(TransformVerticesFunc* table, std::index_sequence<Extra...>)
{
    ((table[Extra] = &TransformVertices<Normal, Tangent, static_cast<int>(Extra) * 4>), ...);
}

// Must stay usable in constant evaluation, since the static table below is constexpr.
constexpr MathKernelTable BuildTable()
{
    MathKernelTable t{};
    t.name = "scalar";
    t.copyMatrix = simd_scalar::CopyMatrix;
    t.transposeMatrix = simd_scalar::TransposeMatrix;
    t.multiplyMatrices = simd_scalar::MultiplyMatrices;
    t.multiplyMatrixArrays = simd_scalar::MultiplyMatrixArrays;
    t.multiplyMatrixArraysWithBase = simd_scalar::MultiplyMatrixArraysWithBase;
    // Each block of six covers 0 to 20 extra bytes in steps of 4, matching
    // GetTransformVerticesKernelIndex: normals with 8 extra bytes give 2 + 6 = 8, the third slot
    // of the second block.
    FillTransformVertices<false, false>(t.transformVertices + 0, std::make_index_sequence<6>());
    FillTransformVertices<true, false>(t.transformVertices + 6, std::make_index_sequence<6>());
    FillTransformVertices<true, true>(t.transformVertices + 12, std::make_index_sequence<6>());
    t.transformQuadVertices[0] = TransformQuadVertices<false, false>;
    t.transformQuadVertices[1] = TransformQuadVertices<true, false>;
    t.transformQuadVertices[2] = TransformQuadVertices<true, true>;
    // The first index is 0, 1, 2 for 1, 2 and 4 bones, the same mapping as the switch in
    // GetSkinVerticesKernel; change both together.
    t.skinVertices[0][0] = SkinVertices<1, false, false>;
    t.skinVertices[0][1] = SkinVertices<1, true, false>;
    t.skinVertices[0][2] = SkinVertices<1, true, true>;
    t.skinVertices[1][0] = SkinVertices<2, false, false>;
    t.skinVertices[1][1] = SkinVertices<2, true, false>;
    t.skinVertices[1][2] = SkinVertices<2, true, true>;
    t.skinVertices[2][0] = SkinVertices<4, false, false>;
    t.skinVertices[2][1] = SkinVertices<4, true, false>;
    t.skinVertices[2][2] = SkinVertices<4, true, true>;
    return t;
}
}

const MathKernelTable& GetScalarMathKernels()
{
    // Built at compile time, so the reference needs no first-use initialisation and stays valid
    // for the whole run.
    static constexpr MathKernelTable table = BuildTable();
    return table;
}

#if !defined(TAVIX_SIMD_SSE2)
// The public kernels' path: its vertex members, fixed at compile time.
constinit const TransformVerticesKernelArray kTransformVerticesKernels = TransformVerticesKernelsOf(BuildTable());
#endif
