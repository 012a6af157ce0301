// SSE2 build of the math kernels: four-lane multiply-adds, one matrix column
// per register. Source fields are read component by component (never past a
// field); full 16-byte stores with a 12-byte advance let the next field
// overwrite the spare lane, and the final vertex is stored field by field so
// nothing is written past the destination. The skinning kernels read and
// write whole 16-byte groups instead (MatrixKernels.h), their last vertex
// through a copy on the stack.

#include "Runtime/Math/Simd/MatrixKernelTable.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstring>
#include <utility>

namespace
{
// memcpy reads exactly four bytes and needs no alignment at p, so the last component of a field is
// read without touching what follows.
inline __m128 LoadSplat(const void* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return _mm_set1_ps(v);
}

inline __m128 Load4(const void* p) { return _mm_loadu_ps(static_cast<const float*>(p)); }

inline void Store4(void* p, __m128 v) { _mm_storeu_ps(static_cast<float*>(p), v); }

// Goes through a stack copy so that 12 bytes, not 16, reach p, for places where the spare lane
// would land past the destination.
inline void Store3(void* p, __m128 v)
{
    float t[4];
    _mm_storeu_ps(t, v);
    std::memcpy(p, t, 12);
}

struct Columns
{
    __m128 c0, c1, c2, c3;
};

inline Columns LoadColumns(const float* m)
{
    return Columns{Load4(m), Load4(m + 4), Load4(m + 8), Load4(m + 12)};
}

// ((c0*x + c1*y) + c2*z) + c3 on the three floats at p.
inline __m128 TransformPoint(const Columns& m, const void* p)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    __m128 r = _mm_add_ps(_mm_mul_ps(m.c0, LoadSplat(b)), _mm_mul_ps(m.c1, LoadSplat(b + 4)));
    r = _mm_add_ps(r, _mm_mul_ps(m.c2, LoadSplat(b + 8)));
    return _mm_add_ps(r, m.c3);
}

// c3 is left out, so translation does not affect a direction. The result is not renormalised: a
// matrix that scales by 2 doubles it.
inline __m128 TransformDirection(const Columns& m, const void* p)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    __m128 r = _mm_add_ps(_mm_mul_ps(m.c0, LoadSplat(b)), _mm_mul_ps(m.c1, LoadSplat(b + 4)));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, LoadSplat(b + 8)));
}

// The tangent's xyz through the 3x3 part, its w carried over.
inline __m128 TransformTangent(const Columns& m, const void* p)
{
    // _mm_set_epi32 lists lanes from high to low, so the zero is lane 3, and the andnot below
    // takes w from the source bit for bit.
    const __m128 maskXYZ = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 t = Load4(p);
    const __m128 r = TransformDirection(m, p);
    return _mm_or_ps(_mm_and_ps(r, maskXYZ), _mm_andnot_ps(maskXYZ, t));
}

// Column j of a*b = a * (column j of b).
inline __m128 MultiplyColumn(const Columns& a, __m128 b)
{
    // Lane k of b weights column k of a. Float addition is not associative, so grouping these sums
    // differently can change the low bits.
    __m128 r = _mm_add_ps(_mm_mul_ps(a.c0, _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 0, 0, 0))),
                          _mm_mul_ps(a.c1, _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 1, 1))));
    r = _mm_add_ps(r, _mm_mul_ps(a.c2, _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 2, 2, 2))));
    return _mm_add_ps(r, _mm_mul_ps(a.c3, _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 3, 3))));
}

inline Columns Multiply(const Columns& a, const Columns& b)
{
    return Columns{MultiplyColumn(a, b.c0), MultiplyColumn(a, b.c1), MultiplyColumn(a, b.c2), MultiplyColumn(a, b.c3)};
}

inline void StoreColumns(float* out, const Columns& m)
{
    Store4(out, m.c0);
    Store4(out + 4, m.c1);
    Store4(out + 8, m.c2);
    Store4(out + 12, m.c3);
}

}

namespace simd_sse2
{
void CopyMatrix(const Matrix4x4f* src, Matrix4x4f* dst)
{
    StoreColumns(dst->m_Data, LoadColumns(src->m_Data));
}

void TransposeMatrix(const Matrix4x4f* src, Matrix4x4f* dst)
{
    // The macro rewrites the four variables in place. The loads are finished before the first
    // store, so src may equal dst.
    Columns m = LoadColumns(src->m_Data);
    _MM_TRANSPOSE4_PS(m.c0, m.c1, m.c2, m.c3);
    StoreColumns(dst->m_Data, m);
}

void MultiplyMatrices(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    // Both operands are in registers before the first store: out may alias.
    StoreColumns(out->m_Data, Multiply(LoadColumns(a->m_Data), LoadColumns(b->m_Data)));
}

// Entry i is loaded whole before out[i] is written, so out may be a or b itself. A shifted overlap
// does not work: with out = a + 1, step 0 overwrites a[1] before it is read.
void MultiplyMatrixArrays(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        StoreColumns(out[i].m_Data, Multiply(LoadColumns(a[i].m_Data), LoadColumns(b[i].m_Data)));
}

void MultiplyMatrixArraysWithBase(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                  Matrix4x4f* out, size_t count)
{
    // Loaded once ahead of the loop, so stores to out cannot change the base for later entries.
    // The grouping is (base * a[i]) * b[i].
    const Columns m = LoadColumns(base->m_Data);
    for (size_t i = 0; i < count; ++i)
    {
        const Columns t = Multiply(m, LoadColumns(a[i].m_Data));
        StoreColumns(out[i].m_Data, Multiply(t, LoadColumns(b[i].m_Data)));
    }
}

}

namespace
{
// Writes one packed record: position, then normal, tangent and extra bytes as the flags ask.
// Stores run in ascending order because a 16-byte store of a 12-byte field spills 4 bytes, which
// the next field must overwrite. Last marks the vertex that has no record after it.
template<bool Normal, bool Tangent, int ExtraBytes, bool Last>
inline void TransformOneVertex(const Columns& m, const uint8_t* src, const uint8_t* extra, const uint8_t* tangent,
                               uint8_t* out)
{
    const __m128 p = TransformPoint(m, src);
    __m128 n = _mm_setzero_ps(), t = _mm_setzero_ps();
    if constexpr (Normal)
        n = TransformDirection(m, src + 12);
    if constexpr (Tangent)
        t = TransformTangent(m, tangent);

    // Without a following field in this record, the final vertex may not
    // spill its spare lane.
    constexpr bool kPositionSpillsOut = !Normal && ExtraBytes == 0;
    // The tangent fills its 16 bytes and never spills, and extra bytes come in multiples of 4,
    // enough to cover a spilled lane.
    constexpr bool kNormalSpillsOut = Normal && !Tangent && ExtraBytes == 0;
    if (Last && kPositionSpillsOut)
        Store3(out, p);
    else
        Store4(out, p);
    if constexpr (Normal)
    {
        if (Last && kNormalSpillsOut)
            Store3(out + 12, n);
        else
            Store4(out + 12, n);
    }
    // Offset 24 counts on a normal being present; BuildTable creates no tangent variant without
    // one.
    if constexpr (Tangent)
        Store4(out + 24, t);
    if constexpr (ExtraBytes > 0)
        std::memcpy(out + 12 + (Normal ? 12 : 0) + (Tangent ? 16 : 0), extra, ExtraBytes);
}

// Positions, extra data and tangents advance by the same srcStride, and a normal is expected 12
// bytes after its position. Variants without extra bytes or tangents do not read those pointers.
template<bool Normal, bool Tangent, int ExtraBytes>
void TransformVertices(const void* srcPositions, const void* srcEnd, const void* srcExtra,
                       const Matrix4x4f* matrix, void* dst, int srcStride, const void* srcTangents)
{
    constexpr int kOutSize = 12 + (Normal ? 12 : 0) + (Tangent ? 16 : 0) + ExtraBytes;
    const Columns m = LoadColumns(matrix->m_Data);
    const uint8_t* src = static_cast<const uint8_t*>(srcPositions);
    const uint8_t* end = static_cast<const uint8_t*>(srcEnd);
    const uint8_t* extra = static_cast<const uint8_t*>(srcExtra);
    const uint8_t* tangent = static_cast<const uint8_t*>(srcTangents);
    uint8_t* out = static_cast<uint8_t*>(dst);
    // Runs while another vertex follows. With stride 24 and the end at 72, offsets 0 and 24 are
    // handled here and 48 after the loop. That final call is unconditional, so the range must hold
    // at least one vertex.
    while (src + srcStride < end)
    {
        TransformOneVertex<Normal, Tangent, ExtraBytes, false>(m, src, extra, tangent, out);
        src += srcStride;
        if constexpr (ExtraBytes > 0)
            extra += srcStride;
        if constexpr (Tangent)
            tangent += srcStride;
        out += kOutSize;
    }
    TransformOneVertex<Normal, Tangent, ExtraBytes, true>(m, src, extra, tangent, out);
}

// Expands 20-byte source vertices (position, then 8 bytes copied unchanged) into records of 24, 36
// or 52 bytes, with the colour just before those 8 bytes. Normal and tangent come from the matrix
// alone and are the same for the whole batch.
template<bool Normal, bool Tangent>
void TransformQuadVertices(const void* srcVertices, const void* srcEnd, const Matrix4x4f* matrix, void* dst,
                           uint32_t packedColor)
{
    // Every full store lands inside the vertex's own record: the position's
    // spare lane is overwritten by the normal or the colour.
    const Columns m = LoadColumns(matrix->m_Data);
    // The negated z column of the matrix: the vertices are taken to face local -z. Scale in the
    // matrix stays in the normal.
    const __m128 normal = _mm_sub_ps(_mm_setzero_ps(), m.c2);
    const float tangentValues[4] = {matrix->m_Data[0], matrix->m_Data[1], matrix->m_Data[2], -1.0f};
    const __m128 tangent = Load4(tangentValues);
    const uint8_t* src = static_cast<const uint8_t*>(srcVertices);
    const uint8_t* end = static_cast<const uint8_t*>(srcEnd);
    uint8_t* out = static_cast<uint8_t*>(dst);
    // The test comes after the first vertex, so the range must hold at least one.
    do
    {
        Store4(out, TransformPoint(m, src));
        out += 12;
        if constexpr (Normal)
        {
            Store4(out, normal);
            out += 12;
        }
        std::memcpy(out, &packedColor, 4);
        std::memcpy(out + 4, src + 12, 8);
        out += 12;
        if constexpr (Tangent)
        {
            Store4(out, tangent);
            out += 16;
        }
        src += 20;
    } while (src < end);
}

// Blends the palette matrices first, so each field of the vertex is transformed once. An influence
// holds Bones float weights, then Bones int32 indices: 16 bytes for two bones, 32 for four. For
// one bone it is the index alone, 4 bytes, with an implied weight of 1.
template<int Bones>
inline Columns BlendBones(const Matrix4x4f* palette, const uint8_t* influence)
{
    if constexpr (Bones == 1)
    {
        int32_t index;
        std::memcpy(&index, influence, 4);
        return LoadColumns(palette[index].m_Data);
    }
    else
    {
        int32_t index[Bones];
        std::memcpy(index, influence + Bones * 4, sizeof(index));
        __m128 w = LoadSplat(influence);
        const float* p = palette[index[0]].m_Data;
        // Weights are used as given and are expected to add up to 1. With 0.75 and 0.25,
        // translations of 4 and 8 blend to 3 + 2 = 5.
        Columns r{_mm_mul_ps(w, Load4(p)), _mm_mul_ps(w, Load4(p + 4)), _mm_mul_ps(w, Load4(p + 8)),
                  _mm_mul_ps(w, Load4(p + 12))};
        for (int k = 1; k < Bones; ++k)
        {
            w = LoadSplat(influence + k * 4);
            p = palette[index[k]].m_Data;
            r.c0 = _mm_add_ps(r.c0, _mm_mul_ps(w, Load4(p)));
            r.c1 = _mm_add_ps(r.c1, _mm_mul_ps(w, Load4(p + 4)));
            r.c2 = _mm_add_ps(r.c2, _mm_mul_ps(w, Load4(p + 8)));
            r.c3 = _mm_add_ps(r.c3, _mm_mul_ps(w, Load4(p + 12)));
        }
        return r;
    }
}

// x, y, z of r with the fourth lane of the source group.
inline __m128 KeepSourceW(__m128 r, __m128 source)
{
    // The fourth float of the group is not part of a three-float field, so it must pass through
    // untransformed.
    const __m128 maskXYZ = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    return _mm_or_ps(_mm_and_ps(r, maskXYZ), _mm_andnot_ps(maskXYZ, source));
}

// One vertex: the 16-byte groups at the position, normal and tangent
// offsets, in that order.
template<int Bones, bool Normal, bool Tangent>
inline void SkinOneVertex(const Matrix4x4f* palette, const uint8_t* src, const uint8_t* influence, uint8_t* out,
                          int32_t normalOffset, int32_t tangentOffset)
{
    const Columns m = BlendBones<Bones>(palette, influence);
    // The order matters when fields touch. With normalOffset 12, this store puts the source
    // normal's x at out + 12 and the normal store then replaces it; in reverse order the skinned x
    // would be lost.
    Store4(out, KeepSourceW(TransformPoint(m, src), Load4(src)));
    if constexpr (Normal)
        Store4(out + normalOffset, KeepSourceW(TransformDirection(m, src + normalOffset), Load4(src + normalOffset)));
    if constexpr (Tangent)
        Store4(out + tangentOffset, TransformTangent(m, src + tangentOffset));
}

template<int Bones, bool Normal, bool Tangent>
void SkinVertices(const Matrix4x4f* palette, const void* srcVertices, const void* srcEnd, const void* influences,
                  void* dst, const SkinVertexLayout& layout)
{
    SkinVertexRange<Bones, Normal, Tangent>(
        srcVertices, srcEnd, influences, dst, layout, [&](const uint8_t* src, const uint8_t* influence, uint8_t* out) {
            SkinOneVertex<Bones, Normal, Tangent>(palette, src, influence, out, layout.normalOffset,
                                                  layout.tangentOffset);
        });
}

// Entry n handles n * 4 extra bytes, with the size fixed at compile time; a sequence of six covers
// 0 to 20.
template<bool Normal, bool Tangent, size_t... Extra>
constexpr void FillTransformVertices(TransformVerticesFunc* table, std::index_sequence<Extra...>)
{
    ((table[Extra] = &TransformVertices<Normal, Tangent, static_cast<int>(Extra) * 4>), ...);
}

constexpr MathKernelTable BuildTable()
{
    MathKernelTable t{};
    t.name = "SSE2";
    t.copyMatrix = simd_sse2::CopyMatrix;
    t.transposeMatrix = simd_sse2::TransposeMatrix;
    t.multiplyMatrices = simd_sse2::MultiplyMatrices;
    t.multiplyMatrixArrays = simd_sse2::MultiplyMatrixArrays;
    t.multiplyMatrixArraysWithBase = simd_sse2::MultiplyMatrixArraysWithBase;
    // The index is group * 6 + extra bytes / 4: position and normal with 8 extra bytes is entry 6
    // + 2 = 8.
    FillTransformVertices<false, false>(t.transformVertices + 0, std::make_index_sequence<6>());
    FillTransformVertices<true, false>(t.transformVertices + 6, std::make_index_sequence<6>());
    FillTransformVertices<true, true>(t.transformVertices + 12, std::make_index_sequence<6>());
    t.transformQuadVertices[0] = TransformQuadVertices<false, false>;
    t.transformQuadVertices[1] = TransformQuadVertices<true, false>;
    t.transformQuadVertices[2] = TransformQuadVertices<true, true>;
    // The first index 0, 1, 2 stands for 1, 2 and 4 bones; the second adds the normal, then the
    // tangent.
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

// The table is a compile-time constant, so the pointer stays valid for the whole run and the first
// call does no set-up.
const MathKernelTable* GetSSE2MathKernels()
{
    static constexpr MathKernelTable table = BuildTable();
    return &table;
}

#if defined(TAVIX_SIMD_SSE2)
// The public kernels' path: its vertex members, fixed at compile time.
constinit const TransformVerticesKernelArray kTransformVerticesKernels = TransformVerticesKernelsOf(BuildTable());
#endif

#else

// Without SSE2 as a compile target there is no table, so callers have to test for null.
const MathKernelTable* GetSSE2MathKernels()
{
    return nullptr;
}

#endif
