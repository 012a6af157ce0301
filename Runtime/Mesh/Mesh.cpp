#include "Runtime/Mesh/Mesh.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Simd/ComposeTRS.h"
#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/Mesh/IndexRange.h"
#include "Runtime/Mesh/MeshRecordsTransfer.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/RenderLoops/IntermediateUsers.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

#if defined(TAVIX_SIMD_SSE2)
#include <xmmintrin.h>
#include <emmintrin.h>
#endif

namespace
{
// Position, normal and tangent in stream 0; colour and uv sets in stream 1.
const uint32_t kSkinnedStreamMasks[kMaxVertexStreams] = {0x83, 0x7C, 0, 0};
const AABB kZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

SharedMeshData* NewSharedMeshData()
{
    void* storage = OperatorNewWithLabel(sizeof(SharedMeshData), kMemVertexData, 16, "", __LINE__);
    return new (storage) SharedMeshData();
}

#if defined(TAVIX_SIMD_SSE2)
// How many of count positions from base, stride apart, have 16 readable
// bytes before end: those come first, as positions only move away from base.
uint32_t CountWidePositions(const uint8_t* base, size_t stride, uint32_t count, const uint8_t* end)
{
    const size_t room = base < end ? size_t(end - base) : 0;
    return room >= 16 ? uint32_t(std::min<size_t>((room - 16) / stride + 1, count)) : 0;
}

// The position at p in the first three lanes: one unaligned 16-byte load
// when wide (the fourth lane, the next channel's bytes, is for the callers
// to drop), else 8 + 4 bytes. Unaligned: vertex layouts may leave a
// position unaligned.
__m128 LoadPositionSSE2(const uint8_t* p, bool wide)
{
    if (wide)
        return _mm_loadu_ps(reinterpret_cast<const float*>(p));
    const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    float z;
    std::memcpy(&z, p + 8, 4);
    return _mm_movelh_ps(xy, _mm_set_ss(z));
}

// The box (lo, hi in, merged) of the positions a list of indices names, each
// with 16 readable bytes: one unaligned load a position on four running
// boxes so the dependency chains overlap; min(p, lo) keeps lo for a NaN
// component. Built for AVX too, whose three-operand forms need no register
// copy before each min and max.
TAVIX_AVX_CLONES void BoxOfWideIndexedPositions(const uint8_t* base, size_t stride, const uint16_t* indices,
                                                uint32_t count, __m128& lo, __m128& hi)
{
    __m128 lo0 = lo, lo1 = lo, lo2 = lo, lo3 = lo, hi0 = hi, hi1 = hi, hi2 = hi, hi3 = hi;
    const auto add = [base, stride](uint32_t index, __m128& low, __m128& high) {
        const __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(base + size_t(index) * stride));
        low = _mm_min_ps(p, low);
        high = _mm_max_ps(p, high);
    };
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        add(indices[i], lo0, hi0);
        add(indices[i + 1], lo1, hi1);
        add(indices[i + 2], lo2, hi2);
        add(indices[i + 3], lo3, hi3);
    }
    for (; i < count; ++i)
        add(indices[i], lo0, hi0);
    lo = _mm_min_ps(_mm_min_ps(lo2, lo0), _mm_min_ps(lo3, lo1));
    hi = _mm_max_ps(_mm_max_ps(hi2, hi0), _mm_max_ps(hi3, hi1));
}
#endif

AABB BoxFromMinMax(const Vector3f& minimum, const Vector3f& maximum)
{
    return AABB((maximum + minimum) * 0.5f, (maximum - minimum) * 0.5f);
}

// Running minimum and maximum of points, compared per component with plain
// comparisons (the library's fmin is a call per component on this path).
// Scalar members, not arrays, so a local box stays in registers; the adds
// are forced inline, since a call keeps the box in memory and every compare
// then waits on the previous store.
struct MinMax
{
    float loX = std::numeric_limits<float>::infinity(), loY = loX, loZ = loX;
    float hiX = -loX, hiY = -loX, hiZ = -loX;
    bool any = false;

    [[gnu::always_inline]] void AddPoint(float x, float y, float z)
    {
        loX = x < loX ? x : loX;
        loY = y < loY ? y : loY;
        loZ = z < loZ ? z : loZ;
        hiX = x > hiX ? x : hiX;
        hiY = y > hiY ? y : hiY;
        hiZ = z > hiZ ? z : hiZ;
        any = true;
    }
    // A stored position: vertex layouts may leave it unaligned.
    // One load per component: a single 12-byte copy goes through the stack.
    [[gnu::always_inline]] void Add(const uint8_t* bytes)
    {
        float x, y, z;
        std::memcpy(&x, bytes, 4);
        std::memcpy(&y, bytes + 4, 4);
        std::memcpy(&z, bytes + 8, 4);
        AddPoint(x, y, z);
    }
    void Merge(const MinMax& other)
    {
        if (!other.any)
            return;
        AddPoint(other.loX, other.loY, other.loZ);
        AddPoint(other.hiX, other.hiY, other.hiZ);
    }
    AABB Box() const
    {
        return any ? BoxFromMinMax(Vector3f(loX, loY, loZ), Vector3f(hiX, hiY, hiZ)) : kZeroBox;
    }
};

#if defined(TAVIX_SIMD_SSE2)
// count positions from base, stride apart, into box (count above 0): one
// minps and one maxps a vertex on four running boxes, so that the
// dependency chains overlap. min(p, lo) keeps lo for a NaN component, like
// the scalar compares. A vertex with 16 readable bytes before end is one
// unaligned load (the fourth lane, the next channel's bytes, is dropped);
// the rest are read as 8 + 4 bytes.
void AddPositionsSSE2(MinMax& box, const uint8_t* base, size_t stride, uint32_t count, const uint8_t* end)
{
    const uint32_t wide = CountWidePositions(base, stride, count, end);
    const __m128 inf = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const __m128 negInf = _mm_sub_ps(_mm_setzero_ps(), inf);
    __m128 lo0 = inf, lo1 = inf, lo2 = inf, lo3 = inf;
    __m128 hi0 = negInf, hi1 = negInf, hi2 = negInf, hi3 = negInf;
    const auto wideAt = [base, stride](uint32_t i) {
        return _mm_loadu_ps(reinterpret_cast<const float*>(base + size_t(i) * stride));
    };
    uint32_t i = 0;
    for (; i + 4 <= wide; i += 4)
    {
        const __m128 a = wideAt(i), b = wideAt(i + 1), c = wideAt(i + 2), d = wideAt(i + 3);
        lo0 = _mm_min_ps(a, lo0);
        hi0 = _mm_max_ps(a, hi0);
        lo1 = _mm_min_ps(b, lo1);
        hi1 = _mm_max_ps(b, hi1);
        lo2 = _mm_min_ps(c, lo2);
        hi2 = _mm_max_ps(c, hi2);
        lo3 = _mm_min_ps(d, lo3);
        hi3 = _mm_max_ps(d, hi3);
    }
    for (; i < count; ++i)
    {
        const __m128 v = LoadPositionSSE2(base + size_t(i) * stride, i < wide);
        lo0 = _mm_min_ps(v, lo0);
        hi0 = _mm_max_ps(v, hi0);
    }
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, _mm_min_ps(_mm_min_ps(lo2, lo0), _mm_min_ps(lo3, lo1)));
    _mm_store_ps(h, _mm_max_ps(_mm_max_ps(hi2, hi0), _mm_max_ps(hi3, hi1)));
    // Lows into the lows and highs into the highs: a box of NaN positions
    // only stays (inf, -inf), as the scalar compares leave it.
    box.loX = l[0] < box.loX ? l[0] : box.loX;
    box.loY = l[1] < box.loY ? l[1] : box.loY;
    box.loZ = l[2] < box.loZ ? l[2] : box.loZ;
    box.hiX = h[0] > box.hiX ? h[0] : box.hiX;
    box.hiY = h[1] > box.hiY ? h[1] : box.hiY;
    box.hiZ = h[2] > box.hiZ ? h[2] : box.hiZ;
    box.any = true;
}
#endif
}

Mesh::Mesh(int32_t memoryLabel, int32_t creationMode)
    : NamedObject(memoryLabel, creationMode), m_SharedData(NewSharedMeshData()),
      m_RenderData(SharedMeshRenderingData::Create()), m_BoneNameHashes(memoryLabel)
{
    m_SharedData->m_SubMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
    m_CollisionMeshes.Release();
    // Objects destroyed without their clean-up (a failed load) still free
    // their blocks.
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    if (m_RenderData != nullptr)
    {
        m_RenderData->ReleaseBuffers();
        m_RenderData->Release();
    }
}

namespace
{
// Copies only the stored value's own bytes: a two-float uv set reached
// through a three-float accessor must not write into the next channel.
template<class T, class Value>
void CopyIntoChannel(StrideIterator<Value> channel, const dynamic_array<T>& values, uint32_t count)
{
    if (channel.IsNull())
        return;
    const uint32_t n = std::min<uint32_t>(count, uint32_t(values.size()));
    const size_t bytes = std::min(sizeof(T), sizeof(Value));
    for (uint32_t i = 0; i < n; ++i)
        std::memcpy(channel.address + size_t(i) * channel.stride, &values[i], bytes);
}
}

// Files of version 5 and older kept each vertex attribute in an array of
// its own: they are gathered into a vertex layout of the default formats.
void Mesh::ReadOldVertexArrays(VersionedRead& transfer)
{
    dynamic_array<Vector3f> vertices(kMemDynamicArray), normals(kMemDynamicArray);
    dynamic_array<Vector2f> uv(kMemDynamicArray), uv1(kMemDynamicArray);
    dynamic_array<Vector4f> tangents(kMemDynamicArray);
    dynamic_array<ColorRGBA32> colors(kMemDynamicArray);
    transfer.Transfer(vertices, "m_Vertices");
    transfer.Transfer(uv, "m_UV");
    transfer.Transfer(uv1, "m_UV1");
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Transfer(normals, "m_Normals");
    transfer.Transfer(colors, "m_Colors");

    const uint32_t count = uint32_t(std::min<size_t>(vertices.size(), kMaxVertexCount));
    uint32_t mask = 0;
    mask |= count != 0 ? 1u << kShaderChannelVertex : 0u;
    mask |= !normals.empty() ? 1u << kShaderChannelNormal : 0u;
    mask |= !colors.empty() ? 1u << kShaderChannelColor : 0u;
    mask |= !uv.empty() ? 1u << kShaderChannelTexCoord0 : 0u;
    mask |= !uv1.empty() ? 1u << kShaderChannelTexCoord1 : 0u;
    mask |= !tangents.empty() ? 1u << kShaderChannelTangent : 0u;
    if (GetVertexCount() != count || GetChannelMask() != mask)
    {
        uint32_t streams[kMaxVertexStreams];
        GetStreamsLayout(streams);
        ResizeVertices(count, mask, 0, kDefaultChannelFormats, streams);
    }
    CopyIntoChannel(GetChannelBegin3(kShaderChannelVertex), vertices, count);
    CopyIntoChannel(GetChannelBegin3(kShaderChannelNormal), normals, count);
    CopyIntoChannel(GetChannelBegin3(kShaderChannelTexCoord0, kChannelFormatFloat, 2), uv, count);
    CopyIntoChannel(GetChannelBegin3(kShaderChannelTexCoord1, kChannelFormatFloat, 2), uv1, count);
    CopyIntoChannel(GetChannelBegin4(kShaderChannelTangent), tangents, count);
    CopyIntoChannel(GetColorBegin(), colors, count);
}

// Stored arrays the rest of the mesh indexes are checked once after a read:
// a skin that is not one influence per vertex, or blend shapes that point
// outside their arrays or the vertices, are dropped with one error.
void Mesh::CheckReadArrays()
{
    SharedMeshData& shared = *m_SharedData;
    const uint32_t vertexCount = shared.GetVertexCount();
    if (!shared.m_Skin.empty() && shared.m_Skin.size() != vertexCount)
    {
        ErrorStringObject(FormatString("Mesh '%s' stores %u bone influences for %u vertices; they are dropped.", GetName(),
                                 uint32_t(shared.m_Skin.size()), vertexCount),
                          GetInstanceID());
        shared.m_Skin.clear_dealloc();
    }
    bool shapesSound = true;
    for (const BlendShapeVertex& v : m_Shapes.vertices)
        shapesSound = shapesSound && v.index < vertexCount;
    for (const MeshBlendShape& shape : m_Shapes.shapes)
        shapesSound = shapesSound && uint64_t(shape.firstVertex) + shape.vertexCount <= m_Shapes.vertices.size();
    for (const MeshBlendShapeChannel& channel : m_Shapes.channels)
        shapesSound = shapesSound && channel.frameIndex >= 0 && channel.frameCount >= 0 &&
                      uint64_t(channel.frameIndex) + uint64_t(channel.frameCount) <= m_Shapes.shapes.size() &&
                      uint64_t(channel.frameIndex) + uint64_t(channel.frameCount) <= m_Shapes.fullWeights.size();
    if (!shapesSound)
    {
        ErrorStringObject(FormatString("Mesh '%s' has blend shapes that point outside their arrays; they are dropped.",
                                 GetName()),
                          GetInstanceID());
        m_Shapes.Clear();
    }
}

// Baked collision bytes are never kept: the physics module makes its meshes
// from them, each replacing (and first releasing) the one held.
void Mesh::CreateStoredCollisionMeshes(const dynamic_array<uint8_t>& convex, const dynamic_array<uint8_t>& triangles)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    if (!convex.empty())
    {
        void* made = physics->CreateMeshFromCookedData(1, convex.data(), convex.size());
        if (m_CollisionMeshes.convexMesh != nullptr)
            physics->ReleaseConvexMesh(m_CollisionMeshes.convexMesh);
        m_CollisionMeshes.convexMesh = made;
    }
    if (!triangles.empty())
    {
        void* made = physics->CreateMeshFromCookedData(0, triangles.data(), triangles.size());
        if (m_CollisionMeshes.triangleMesh != nullptr)
            physics->ReleaseTriangleMesh(m_CollisionMeshes.triangleMesh);
        m_CollisionMeshes.triangleMesh = made;
    }
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    // Holders of the previous block (render threads, jobs) keep it as it was.
    UnshareMeshData();
    const bool deviceOrder = (m_State & kColorsInDeviceOrder) != 0;
    ConvertColorsFromDeviceOrder(true);

    SharedMeshData& shared = *m_SharedData;
    transfer.Transfer(shared.m_SubMeshes, "m_SubMeshes", kHideInEditorMask);
    transfer.Transfer(m_Shapes, "m_Shapes", kHideInEditorMask);
    transfer.Transfer(shared.m_BindPose, "m_BindPose", kHideInEditorMask);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kHideInEditorMask);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kHideInEditorMask);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kHideInEditorMask);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kHideInEditorMask);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kHideInEditorMask);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kHideInEditorMask);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        m_MeshCompression = std::min<uint8_t>(m_MeshCompression, 3);

    // Compressed meshes store the quantised record instead of their
    // buffers, except when cloned: the three raw fields are then empty.
    const bool raw = m_MeshCompression == 0 || transfer.IsCloningObject();
    if (raw)
    {
        TransferAlignedArray(transfer, shared.m_IndexBuffer, "m_IndexBuffer", kHideInEditorMask);
        if constexpr (TransferFunction::kIsReading)
        {
            if (transfer.ConvertEndianess())
                SwapIndexBytes();
        }
        transfer.Transfer(shared.m_Skin, "m_Skin", kHideInEditorMask);
        bool oldLayout = false;
        if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
        {
            oldLayout = transfer.IsStoredVersionAtMost(5);
            if (oldLayout)
                ReadOldVertexArrays(transfer);
        }
        if (!oldLayout)
        {
            transfer.Transfer(shared.m_VertexData, "m_VertexData", kHideInEditorMask);
            if constexpr (TransferFunction::kIsReading)
            {
                if (transfer.ConvertEndianess())
                    shared.m_VertexData.SwapEndianness();
            }
        }
    }
    else
    {
        dynamic_array<uint8_t> indices(kMemTempAlloc);
        dynamic_array<BoneInfluence> skin(kMemTempAlloc);
        VertexData vertices;
        TransferAlignedArray(transfer, indices, "m_IndexBuffer", kHideInEditorMask);
        transfer.Transfer(skin, "m_Skin", kHideInEditorMask);
        transfer.Transfer(vertices, "m_VertexData", kHideInEditorMask);
    }
    transfer.Align();

    CompressedMesh compressed;
    if constexpr (TransferFunction::kIsWriting)
    {
        if (!raw)
            compressed.Compress(*this, GetMeshCompressionSettings(m_MeshCompression));
    }
    transfer.Transfer(compressed, "m_CompressedMesh", kHideInEditorMask);
    if constexpr (TransferFunction::kIsReading)
    {
        bool found = true;
        if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
            found = transfer.DidReadLastField();
        if (!raw && found)
            compressed.Decompress(*this);
    }
    if (deviceOrder)
        ConvertColorsToDeviceOrder(true);

    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kHideInEditorMask);

    dynamic_array<uint8_t> convex(kMemTempAlloc), triangles(kMemTempAlloc);
    TransferAlignedArray(transfer, convex, "m_BakedConvexCollisionMesh", kHideInEditorMask);
    TransferAlignedArray(transfer, triangles, "m_BakedTriangleCollisionMesh", kHideInEditorMask);
    if constexpr (TransferFunction::kIsReading)
    {
        CreateStoredCollisionMeshes(convex, triangles);
        CheckReadArrays();
        m_State |= kVertexDataChanged | kIndexDataChanged;
    }
}

IMPLEMENT_OBJECT_CLASS(Mesh, false)

SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    m_SharedData->AddRef();
    return m_SharedData;
}

void Mesh::UnshareMeshData()
{
    // Other holders only ever drop their reference, so a count of 1 read
    // without a lock means the mesh alone holds the block.
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = SharedMeshData::CreateCopy(*m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

void Mesh::GetStreamsLayout(uint32_t* streamMasks) const
{
    if (!m_SharedData->m_Skin.empty() || !m_Shapes.channels.empty())
    {
        std::copy(kSkinnedStreamMasks, kSkinnedStreamMasks + kMaxVertexStreams, streamMasks);
        return;
    }
    m_SharedData->m_VertexData.GetStreamMasks(streamMasks);
    streamMasks[0] = kAllChannelsMask & ~(streamMasks[1] | streamMasks[2] | streamMasks[3]);
}

void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t wantedChannels, uint32_t forcedChannels,
                          const uint16_t* formats, const uint32_t* streamMasks)
{
    const uint32_t current = GetChannelMask();
    const uint32_t add = (wantedChannels & ~current) | forcedChannels;
    const uint32_t remove = current & ~wantedChannels;
    if (vertexCount == GetVertexCount() && add == 0 && remove == 0)
        return;

    UnshareMeshData();
    const uint32_t colorBit = 1u << kShaderChannelColor;
    if ((current & colorBit) != 0 && (add & colorBit) != 0 &&
        ChannelFormatOf(formats[kShaderChannelColor]) != kChannelFormatColor)
        ConvertColorsFromDeviceOrder(true);

    m_SharedData->m_VertexData.Resize(vertexCount, add, remove, streamMasks, formats);
    if (!m_SharedData->m_Skin.empty())
    {
        const size_t old = m_SharedData->m_Skin.size();
        m_SharedData->m_Skin.resize_uninitialized(vertexCount);
        for (size_t i = old; i < vertexCount; ++i)
            m_SharedData->m_Skin[i] = BoneInfluence{};
    }
    m_State |= kVertexDataChanged;
}

void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels)
{
    uint32_t streams[kMaxVertexStreams];
    GetStreamsLayout(streams);
    ResizeVertices(vertexCount, channels, 0, kDefaultChannelFormats, streams);
}

void Mesh::RemoveChannel(int32_t channel)
{
    uint16_t formats[kShaderChannelCount];
    uint32_t streams[kMaxVertexStreams];
    m_SharedData->m_VertexData.GetChannelFormats(formats);
    GetStreamsLayout(streams);
    ResizeVertices(GetVertexCount(), GetChannelMask() & ~(1u << channel), 0, formats, streams);
}

const uint16_t* Mesh::GetSubMeshIndexData(int32_t subMesh) const
{
    const dynamic_array<uint8_t>& indices = m_SharedData->m_IndexBuffer;
    const SubMesh& s = m_SharedData->m_SubMeshes[subMesh];
    if (indices.empty() || s.firstByte >= indices.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(indices.data() + s.firstByte);
}

DrawBuffersRange Mesh::GetSubMeshForDraw(int32_t subMesh, bool convertStrips) const
{
    const SubMesh& s = m_SharedData->m_SubMeshes[subMesh];
    DrawBuffersRange range;
    range.topology = s.topology;
    range.firstIndexByte = s.firstByte;
    range.indexCount = s.indexCount;
    range.baseVertex = s.baseVertex;
    range.firstVertex = s.firstVertex;
    range.vertexCount = s.vertexCount;
    if ((s.topology == kSubMeshTriangleStrip && convertStrips) || (s.topology == kSubMeshQuads && !convertStrips))
    {
        range.topology = kSubMeshTriangles;
        range.firstIndexByte = s.triangulatedFirstByte;
        range.indexCount = s.triangulatedIndexCount;
    }
    return range;
}

void Mesh::RecalculateBoundsInternal()
{
    UnshareMeshData();
    const uint32_t vertexCount = GetVertexCount();
    const StrideIterator<Vector3f> position = GetChannelBegin3(kShaderChannelVertex);
    MinMax box;
    if (vertexCount != 0 && !position.IsNull())
    {
#if defined(TAVIX_SIMD_SSE2)
        AddPositionsSSE2(box, position.address, position.stride, vertexCount,
                         GetVertexData().GetData() + GetVertexData().GetDataSize());
#else
        for (uint32_t i = 0; i < vertexCount; ++i)
            box.Add(position.address + size_t(i) * position.stride);
#endif
        for (const BlendShapeVertex& v : m_Shapes.vertices)
        {
            if (v.index >= vertexCount)
                continue;  // a delta of a vertex the mesh does not have
            const Vector3f moved = position.Get(v.index) + v.vertex;
            box.AddPoint(moved.x, moved.y, moved.z);
        }
    }
    m_LocalAABB = box.Box();
    for (int32_t s = 0; s < GetSubMeshCount(); ++s)
        RecalculateSubMeshBounds(s);
}

void Mesh::RecalculateSubMeshBounds(int32_t subMesh)
{
    UnshareMeshData();
    SubMesh& s = m_SharedData->m_SubMeshes[subMesh];
    const uint16_t* indices = GetSubMeshIndexData(subMesh);
    const StrideIterator<Vector3f> position = GetChannelBegin3(kShaderChannelVertex);
    const uint32_t vertexCount = GetVertexCount();
    const uint64_t end = uint64_t(s.firstByte) + 2ull * s.indexCount;
    bool any = false;
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    if (s.indexCount != 0 && indices != nullptr && !position.IsNull() && end <= m_SharedData->m_IndexBuffer.size())
    {
        const uint8_t* const base = position.address;
        const size_t stride = position.stride;
#if defined(TAVIX_SIMD_SSE2)
        // One minps and one maxps per index; min(p, lo) keeps lo for a NaN
        // component, like the scalar compares. Vertices below "wide" have 16
        // readable bytes at their position: one unaligned load, whose fourth
        // lane (the next channel's bytes) is dropped at the end. When every
        // index is such a vertex (one quick pass tells), the loop checks
        // nothing and runs four boxes (BoxOfWideIndexedPositions); else each
        // index is checked and the others (a position at the very end of the
        // block) are read as 8 + 4 bytes.
        __m128 low = _mm_set1_ps(std::numeric_limits<float>::infinity());
        __m128 high = _mm_sub_ps(_mm_setzero_ps(), low);
        const uint8_t* const dataEnd = GetVertexData().GetData() + GetVertexData().GetDataSize();
        const uint32_t wide = CountWidePositions(base, stride, vertexCount, dataEnd);
        uint32_t lowest = 0, highest = 0;
        mesh_indices::IndexRange(indices, s.indexCount, lowest, highest);
        const uint32_t count = s.indexCount;
        if (highest < wide)
        {
            BoxOfWideIndexedPositions(base, stride, indices, count, low, high);
            any = true;
        }
        else
        {
            const auto add = [&](uint32_t index, __m128& lo, __m128& hi) {
                if (index >= vertexCount)
                    return;
                const __m128 v = LoadPositionSSE2(base + size_t(index) * stride, index < wide);
                lo = _mm_min_ps(v, lo);
                hi = _mm_max_ps(v, hi);
                any = true;
            };
            for (uint32_t i = 0; i < count; ++i)
                add(indices[i], low, high);
        }
        alignas(16) float l[4], h[4];
        _mm_store_ps(l, low);
        _mm_store_ps(h, high);
        std::memcpy(lo, l, sizeof(lo));
        std::memcpy(hi, h, sizeof(hi));
#else
        // Two running boxes (even and odd indices) halve the dependency
        // chains of the comparisons; kept as separate locals so they live in
        // registers (a box picked by index parity would go through memory
        // every step).
        MinMax even, odd;
        uint32_t i = 0;
        for (; i + 1 < s.indexCount; i += 2)
        {
            const uint32_t a = indices[i], b = indices[i + 1];
            if (a < vertexCount)
                even.Add(base + size_t(a) * stride);
            if (b < vertexCount)
                odd.Add(base + size_t(b) * stride);
        }
        if (i < s.indexCount && indices[i] < vertexCount)
            even.Add(base + size_t(indices[i]) * stride);
        even.Merge(odd);
        any = even.any;
        lo[0] = even.loX, lo[1] = even.loY, lo[2] = even.loZ;
        hi[0] = even.hiX, hi[1] = even.hiY, hi[2] = even.hiZ;
#endif
    }
    s.localAABB = any ? BoxFromMinMax(Vector3f(lo[0], lo[1], lo[2]), Vector3f(hi[0], hi[1], hi[2])) : kZeroBox;
}

void Mesh::RecalculateBounds()
{
    RecalculateBoundsInternal();
    NotifyBoundsChanged();
}

void Mesh::NotifyBoundsChanged()
{
    NotifyObjectUsers(kDidModifyBounds);
    IntermediateUsers::Notify(m_IntermediateUsers, kIntermediateUserMeshBoundsChanged);
}

void Mesh::UpdateSubMeshVertexRange(int32_t subMesh)
{
    UnshareMeshData();
    SubMesh& s = m_SharedData->m_SubMeshes[subMesh];
    const uint16_t* indices = GetSubMeshIndexData(subMesh);
    if (s.indexCount == 0 || indices == nullptr)
    {
        s.firstVertex = 0;
        s.vertexCount = 0;
        return;
    }
    // Two independent running pairs halve the dependency chains.
    uint32_t low0 = 0xFFFF, low1 = 0xFFFF, high0 = 0, high1 = 0;
    uint32_t i = 0;
    for (; i + 1 < s.indexCount; i += 2)
    {
        const uint32_t a = indices[i], b = indices[i + 1];
        low0 = a < low0 ? a : low0;
        high0 = a > high0 ? a : high0;
        low1 = b < low1 ? b : low1;
        high1 = b > high1 ? b : high1;
    }
    if (i < s.indexCount)
    {
        low0 = std::min<uint32_t>(low0, indices[i]);
        high0 = std::max<uint32_t>(high0, indices[i]);
    }
    const uint32_t lowest = std::min(low0, low1), highest = std::max(high0, high1);
    s.firstVertex = lowest;
    s.vertexCount = highest - lowest + 1;
}

void Mesh::SetChannelsDirty(uint32_t changedChannels, bool indicesChanged)
{
    if (changedChannels != 0)
        m_State |= kVertexDataChanged;
    if (indicesChanged)
        m_State |= kIndexDataChanged;
    if ((changedChannels & (1u << kShaderChannelVertex)) != 0 || indicesChanged)
        m_CollisionMeshes.MarkStale();
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data;
    data.SetPointer(kClassMesh, this);
    // The next node is fetched before each send: a user may unlink itself.
    for (ListNode<Object>* node = m_ObjectUsers.begin(); node != m_ObjectUsers.end();)
    {
        ListNode<Object>* next = node->GetNext();
        if (node->GetOwner() != nullptr)
            SendMessageToObject(*node->GetOwner(), message, data);
        node = next;
    }
}

// ---- Channels ------------------------------------------------------------------

StrideIterator<Vector3f> Mesh::GetChannelBegin3(int32_t channel, uint32_t format, uint32_t minDimension) const
{
    const VertexData& vertices = m_SharedData->m_VertexData;
    const ChannelInfo& info = vertices.GetChannel(channel);
    if (!info.IsValid() || info.format != format || info.dimension < minDimension || vertices.GetData() == nullptr)
        return {};
    const VertexChannelIterator it = vertices.GetChannelIterator(channel);
    return {it.address, it.stride};
}

StrideIterator<Vector3f> Mesh::GetChannelEnd3(int32_t channel, uint32_t format, uint32_t minDimension) const
{
    StrideIterator<Vector3f> it = GetChannelBegin3(channel, format, minDimension);
    if (!it.IsNull())
        it.address += size_t(it.stride) * GetVertexCount();
    return it;
}

StrideIterator<Vector4f> Mesh::GetChannelBegin4(int32_t channel) const
{
    const StrideIterator<Vector3f> it = GetChannelBegin3(channel, kChannelFormatFloat, 4);
    return {it.address, it.stride};
}

StrideIterator<ColorRGBA32> Mesh::GetColorBegin() const
{
    const StrideIterator<Vector3f> it = GetChannelBegin3(kShaderChannelColor, kChannelFormatColor, 4);
    return {it.address, it.stride};
}

StrideIterator<ColorRGBAf> Mesh::GetColorFloatBegin() const
{
    const StrideIterator<Vector3f> it = GetChannelBegin3(kShaderChannelColor, kChannelFormatFloat, 4);
    return {it.address, it.stride};
}

namespace
{
// Copies one channel of every vertex into a tightly packed array of the
// given format, converting when the stored format differs.
void CopyChannelOut(const VertexData& vertices, int32_t channel, uint16_t format, void* out)
{
    if (!vertices.HasChannel(channel) || vertices.GetData() == nullptr)
        return;
    ChannelInfo channels[kShaderChannelCount] = {};
    channels[channel].format = ChannelFormatOf(format);
    channels[channel].dimension = ChannelDimensionOf(format);
    StreamInfo streams[kMaxVertexStreams] = {};
    streams[0].channelMask = 1u << channel;
    streams[0].stride = uint8_t(channels[channel].GetSize());
    CopyVertexChannels(vertices.GetVertexCount(), 1u << channel, vertices.GetStreams(), vertices.GetChannels(),
                       vertices.GetData(), streams, channels, static_cast<uint8_t*>(out));
}
}

void Mesh::GetVertices(Vector3f* out) const
{
    CopyChannelOut(GetVertexData(), kShaderChannelVertex, MakeChannelFormat(kChannelFormatFloat, 3), out);
}

void Mesh::GetNormals(Vector3f* out) const
{
    CopyChannelOut(GetVertexData(), kShaderChannelNormal, MakeChannelFormat(kChannelFormatFloat, 3), out);
}

void Mesh::GetTangents(Vector4f* out) const
{
    CopyChannelOut(GetVertexData(), kShaderChannelTangent, MakeChannelFormat(kChannelFormatFloat, 4), out);
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    CopyChannelOut(GetVertexData(), kShaderChannelColor, MakeChannelFormat(kChannelFormatColor, 4), out);
}

void Mesh::GetColorsFloat(ColorRGBAf* out) const
{
    CopyChannelOut(GetVertexData(), kShaderChannelColor, MakeChannelFormat(kChannelFormatFloat, 4), out);
}

void Mesh::GetUVs(int32_t uvSet, float* out, int32_t dimension) const
{
    if (uvSet < 0 || uvSet > 3 || dimension < 1 || dimension > 4)
        return;
    CopyChannelOut(GetVertexData(), kShaderChannelTexCoord0 + uvSet, MakeChannelFormat(kChannelFormatFloat, dimension),
                   out);
}

// ---- Colour order --------------------------------------------------------------

// Both orders are the same four bytes on every device this engine drives,
// so a conversion only records which order the colours are in.
void Mesh::ConvertColorsToDeviceOrder(bool)
{
    const ChannelInfo& color = GetVertexData().GetChannel(kShaderChannelColor);
    if (!color.IsValid() || color.format != kChannelFormatColor)
    {
        m_State &= uint8_t(~kColorsInDeviceOrder);
        return;
    }
    const bool deviceOrder = GetGraphicsCaps().usesDeviceVertexColorOrder;
    SetStateBits(kColorsInDeviceOrder, deviceOrder);
}

void Mesh::ConvertColorsFromDeviceOrder(bool)
{
    m_State &= uint8_t(~kColorsInDeviceOrder);
}

// ---- Whole-mesh operations -----------------------------------------------------

void Mesh::Clear(bool keepVertexLayout)
{
    const uint32_t oldChannels = GetChannelMask();
    // A block someone else holds (a canvas renderer's last mesh) is not
    // copied only to be emptied: the mesh takes a new block with the same
    // vertex layout, bind poses and skin tables, and no vertices.
    if (m_SharedData->GetRefCount() != 1)
    {
        const SharedMeshData& old = *m_SharedData;
        SharedMeshData* fresh = NewSharedMeshData();
        if (keepVertexLayout && old.GetVertexCount() != 0)
        {
            uint16_t formats[kShaderChannelCount];
            old.m_VertexData.GetChannelFormats(formats);
            uint32_t streams[kMaxVertexStreams];
            GetStreamsLayout(streams);
            fresh->m_VertexData.Resize(0, old.m_VertexData.GetChannelMask(), 0, streams, formats);
        }
        fresh->m_BindPose = dynamic_array<Matrix4x4f>(old.m_BindPose, old.m_BindPose.get_memory_label());
        fresh->m_Skin2 = dynamic_array<BoneInfluence2>(old.m_Skin2, old.m_Skin2.get_memory_label());
        fresh->m_Skin1 = dynamic_array<int32_t>(old.m_Skin1, old.m_Skin1.get_memory_label());
        m_SharedData->Release();
        m_SharedData = fresh;
    }
    UnshareMeshData();
    m_SharedData->m_SubMeshes.clear();
    m_SharedData->m_SubMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    m_SharedData->m_IndexBuffer.clear_dealloc();
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
        {
            uint16_t formats[kShaderChannelCount];
            m_SharedData->m_VertexData.GetChannelFormats(formats);
            uint32_t streams[kMaxVertexStreams];
            GetStreamsLayout(streams);
            ResizeVertices(0, oldChannels, 0, formats, streams);
        }
        else
        {
            VertexData empty;
            m_SharedData->m_VertexData.Swap(empty);
            m_State |= kVertexDataChanged;
        }
    }
    m_SharedData->m_Skin.clear_dealloc();
    m_State &= uint8_t(~kColorsInDeviceOrder);
    ClearSkinCache();
    SetChannelsDirty(oldChannels, true);
}

void Mesh::SwapIndexBytes()
{
    UnshareMeshData();
    uint8_t* bytes = m_SharedData->m_IndexBuffer.data();
    for (size_t i = 0; i + 1 < m_SharedData->m_IndexBuffer.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

bool Mesh::ValidateSubMeshes()
{
    const SharedMeshData& data = *m_SharedData;
    const uint64_t indexBytes = data.m_IndexBuffer.size();
    const uint32_t vertexCount = data.GetVertexCount();
    bool sound = true;
    for (int32_t i = 0; i < GetSubMeshCount(); ++i)
    {
        const SubMesh& s = data.m_SubMeshes[i];
        bool bad = (s.firstByte & 1) != 0 || uint64_t(s.firstByte) + 2ull * s.indexCount > indexBytes ||
                   (s.vertexCount != 0 && uint64_t(s.firstVertex) + s.vertexCount > vertexCount);
        if (!bad)
        {
            const uint16_t* indices = reinterpret_cast<const uint16_t*>(data.m_IndexBuffer.data() + s.firstByte);
            for (uint32_t k = 0; k < s.indexCount && !bad; ++k)
                bad = indices[k] >= vertexCount;
        }
        if (!bad)
            continue;
        if (sound)
            UnshareMeshData();
        sound = false;
        ErrorStringObject(FormatString("Mesh '%s' has a submesh (%d) whose indices or vertices lie outside its "
                                       "buffers; it is left empty.",
                                       GetName(), i),
                          GetInstanceID());
        SubMesh& fixed = m_SharedData->m_SubMeshes[i];
        const int32_t topology = fixed.topology;
        fixed = SubMesh();
        fixed.topology = topology;
        fixed.firstByte = uint32_t(std::min<uint64_t>(indexBytes, 0xFFFFFFFEull)) & ~1u;
    }
    return sound;
}
