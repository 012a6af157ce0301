// The checked edits of a mesh: each refuses bad input with a logged error
// before it changes anything, makes the mesh the only holder of its data,
// and ends by marking what changed and telling the users.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Mesh/IndexRange.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Four values a step, so the loop's own counting is shared by four copies;
// out of line, so the count and stride stay in registers.
template<uint32_t kSize>
[[gnu::noinline]] void CopyIntoChannel(uint8_t* out, uint32_t stride, const uint8_t* in, uint32_t count)
{
    // Widened to size_t so that the multiples of the stride below are not computed in 32 bits.
    const size_t step = stride;
    uint32_t i = 0;
    // With a count of 10, this loop runs at i = 0 and i = 4 and copies eight values; the loop
    // after it copies the last two. The input advances by kSize and the output by the stride, so
    // at size 12 and stride 32 the second value goes from byte 12 to byte 32, and the bytes
    // between belong to other channels and stay untouched.
    for (; i + 4 <= count; i += 4, out += 4 * step, in += 4 * kSize)
    {
        std::memcpy(out, in, kSize);
        std::memcpy(out + step, in + kSize, kSize);
        std::memcpy(out + 2 * step, in + 2 * kSize, kSize);
        std::memcpy(out + 3 * step, in + 3 * kSize, kSize);
    }
    for (; i < count; ++i, out += step, in += kSize)
        std::memcpy(out, in, kSize);
}

// Tightly packed values into a strided channel; the usual sizes get loops
// whose copies the compiler makes plain moves.
void CopyIntoChannel(uint8_t* out, uint32_t stride, const uint8_t* in, uint32_t count, uint32_t size)
{
    // Every case gives the same bytes as the default loop, so a size without its own case still
    // works. Three-float values such as positions and normals take case 12, four-byte colors case
    // 4.
    switch (size)
    {
        case 4: CopyIntoChannel<4>(out, stride, in, count); return;
        case 8: CopyIntoChannel<8>(out, stride, in, count); return;
        case 12: CopyIntoChannel<12>(out, stride, in, count); return;
        case 16: CopyIntoChannel<16>(out, stride, in, count); return;
        default:
            for (uint32_t i = 0; i < count; ++i)
                std::memcpy(out + size_t(i) * stride, in + size_t(i) * size, size);
    }
}
}

void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    // This check and the index check below come before UnshareMeshData, so a refused call leaves
    // the data as it was, still shared if it was shared.
    if (count > kMaxVertexCount)
    {
        // The limit is 65535 (16-bit indices); the text is the one users know.
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
                          GetInstanceID());
        return;
    }
    // A null array means no vertices, which takes the shrinking path below: it is refused while
    // the index buffer holds any index, since every index is >= 0.
    if (positions == nullptr)
        count = 0;
    const uint32_t oldCount = GetVertexCount();
    // Only a smaller count can leave triangles pointing past the end. Going from 100 vertices to
    // 50, an index of 49 passes and an index of 50 refuses the whole call. All submeshes are
    // covered, as the loop runs over the full index buffer.
    if (count < oldCount)
    {
        const SharedMeshData& data = *m_SharedData;
        const uint16_t* indices = data.GetIndices();
        for (uint32_t i = 0; i < data.GetIndexCount(); ++i)
            if (indices[i] >= count)
            {
                ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than "
                                  "are referenced by the triangles array.",
                                  GetInstanceID());
                return;
            }
    }

    UnshareMeshData();
    const uint32_t positionBit = 1u << kShaderChannelVertex;
    if (count != oldCount)
    {
        // Growing from 4 to 6 vertices leaves vertices 4 and 5 without values in the other
        // channels, so those get defaults. Positions are left out of the mask because the copy
        // below writes them.
        const uint32_t others = GetChannelMask() & ~positionBit;
        ResizeVertices(count, GetChannelMask() | positionBit);
        if (oldCount != 0 && count > oldCount && others != 0)
            m_SharedData->m_VertexData.SetChannelsToDefault(oldCount, count - oldCount, others);
    }
    // The copy below writes 12 raw bytes per vertex, so a position channel held in any other
    // format is first made again as three floats. The other channels keep the formats and streams
    // read from the current layout.
    const ChannelInfo& position = GetVertexData().GetChannel(kShaderChannelVertex);
    if (position.format != kChannelFormatFloat || position.dimension != 3)
    {
        uint16_t formats[kShaderChannelCount];
        m_SharedData->m_VertexData.GetChannelFormats(formats);
        formats[kShaderChannelVertex] = MakeChannelFormat(kChannelFormatFloat, 3);
        uint32_t streams[kMaxVertexStreams];
        GetStreamsLayout(streams);
        ResizeVertices(GetVertexCount(), GetChannelMask() | positionBit, positionBit, formats, streams);
    }
    // Taken only after both possible resizes, since a resize may move the storage or change the
    // stride.
    const StrideIterator<Vector3f> out = GetChannelBegin3(kShaderChannelVertex);
    const uint32_t copied = std::min(count, GetVertexCount());
    if (!out.IsNull() && copied != 0)
        CopyIntoChannel(out.address, out.stride, reinterpret_cast<const uint8_t*>(positions), copied, 12);

    SetChannelsDirty(positionBit, false);
    // An edit that keeps the count does not reach this call, so new positions alone do not cause a
    // recalculation here.
    if (count != oldCount)
        RecalculateBounds();
}

// The shared path of every channel setter but SetVertices. The values must be tightly packed,
// valueSize bytes each. It returns true only once values are written; false covers a removal as
// well as a refusal, so the setters test the pointer and count again to tell whether the mesh
// changed.
bool Mesh::SetChannelValues(int32_t channel, uint16_t format, const void* values, uint32_t count,
                            uint32_t valueSize, const char* name)
{
    UnshareMeshData();
    if (values == nullptr || count == 0)
    {
        // Null or empty input removes the channel whatever the vertex count is. For colors the
        // order bit goes too, as no bytes are left for it to describe.
        RemoveChannel(channel);
        if (channel == kShaderChannelColor)
            m_State &= uint8_t(~kColorsInDeviceOrder);
        return false;
    }
    if (count != GetVertexCount())
    {
        ErrorString(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                                 "Mesh.vertices array.",
                                 name));
        return false;
    }
    uint16_t formats[kShaderChannelCount];
    m_SharedData->m_VertexData.GetChannelFormats(formats);
    formats[channel] = format;
    uint32_t streams[kMaxVertexStreams];
    GetStreamsLayout(streams);
    const uint32_t bit = 1u << channel;
    const ChannelInfo& current = GetVertexData().GetChannel(channel);
    // The channel is made again only when it is missing or its layout differs. A uv set stored as
    // two floats and now given three differs in dimension and is remade; normals already stored as
    // three floats keep their place and are just overwritten.
    const bool remake = !current.IsValid() || current.format != ChannelFormatOf(format) ||
                        current.dimension != ChannelDimensionOf(format);
    ResizeVertices(count, GetChannelMask() | bit, remake ? bit : 0, formats, streams);

    VertexChannelIterator out = GetVertexData().GetChannelIterator(channel);
    // Guards the copy: without storage, or with a stored size other than the caller's, writing
    // valueSize bytes per vertex would run into neighbouring data.
    if (out.address == nullptr || GetVertexData().GetChannel(channel).GetSize() != valueSize)
        return false;
    CopyIntoChannel(out.address, out.stride, static_cast<const uint8_t*>(values), count, valueSize);
    return true;
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    SetChannelValues(kShaderChannelNormal, MakeChannelFormat(kChannelFormatFloat, 3), normals, count,
                     sizeof(Vector3f), "normals");
    // A refused array changes nothing; a removal or a write is a change.
    if (normals == nullptr || count == 0 || count == GetVertexCount())
    {
        m_State |= kVertexDataChanged;
        NotifyObjectUsers(kDidModifyMesh);
    }
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    SetChannelValues(kShaderChannelTangent, MakeChannelFormat(kChannelFormatFloat, 4), tangents, count,
                     sizeof(Vector4f), "tangents");
    if (tangents == nullptr || count == 0 || count == GetVertexCount())
    {
        m_State |= kVertexDataChanged;
        NotifyObjectUsers(kDidModifyMesh);
    }
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    // Decided before SetChannelValues, so that an array of the wrong length leaves the order bit
    // alone together with the colors already stored. Removal needs no handling here, because
    // SetChannelValues clears the bit itself.
    const bool writing = colors != nullptr && count != 0 && count == GetVertexCount();
    if (writing)
        SetStateBits(kColorsInDeviceOrder, GetGraphicsCaps().usesDeviceVertexColorOrder);
    SetChannelValues(kShaderChannelColor, MakeChannelFormat(kChannelFormatColor, 4), colors, count,
                     sizeof(ColorRGBA32), "colors");
    if (colors == nullptr || count == 0 || writing)
    {
        m_State |= kVertexDataChanged;
        NotifyObjectUsers(kDidModifyMesh);
    }
}

void Mesh::SetUVs(int32_t uvSet, const float* uvs, int32_t dimension, uint32_t count)
{
    // A set or dimension out of range is ignored without a log. The check must come first, since
    // uvSet indexes kNames and both values choose the channel and format. Set 1 with dimension 2
    // becomes kShaderChannelTexCoord0 + 1, 8 bytes per vertex, reported as "uv2"; uvs must then
    // hold 2 * count floats.
    if (uvSet < 0 || uvSet > 3 || dimension < 1 || dimension > 4)
        return;
    static const char* const kNames[4] = {"uv", "uv2", "uv3", "uv4"};
    const int32_t channel = kShaderChannelTexCoord0 + uvSet;
    SetChannelValues(channel, MakeChannelFormat(kChannelFormatFloat, dimension), uvs, count,
                     sizeof(float) * uint32_t(dimension), kNames[uvSet]);
    if (uvs == nullptr || count == 0 || count == GetVertexCount())
        SetChannelsDirty(1u << channel, false);
}

bool Mesh::SetTriangles(const uint32_t* indices, uint32_t count, int32_t subMesh)
{
    // Without kIndices16Bit the list is read as 32-bit values. The collision flag is passed
    // because new triangles make collision meshes built from the old ones out of date.
    return SetIndices(indices, count, subMesh, kSubMeshTriangles, kMarkCollisionStale);
}

// The pointer is untyped because the flags decide its element size: 16-bit with kIndices16Bit,
// otherwise 32-bit. Each check returns false before the index buffer or the submesh is touched, so
// the old triangles survive a refused list. A null pointer is accepted with a count of 0 and
// empties the submesh.
bool Mesh::SetIndices(const void* indices, uint32_t count, int32_t subMesh, int32_t topology, uint32_t flags)
{
    UnshareMeshData();
    if (indices == nullptr && count > 0)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kSubMeshTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                          GetInstanceID());
        return false;
    }
    const bool is16Bit = (flags & kIndices16Bit) != 0;
    const uint32_t vertexCount = GetVertexCount();
    // One branch-free pass finds the lowest and highest index: the highest
    // checks the whole list, and both are the submesh's vertex range.
    uint32_t lowest = 0, highest = 0;
    if (count != 0)
    {
        if (is16Bit)
            mesh_indices::IndexRange(static_cast<const uint16_t*>(indices), count, lowest, highest);
        else
            mesh_indices::IndexRange(static_cast<const uint32_t*>(indices), count, lowest, highest);
        // A mesh without vertices refuses every non-empty list here, since even index 0 is not
        // below 0. Passing this test also means the indices fit the 16-bit buffer, as vertex
        // counts stop at 65535.
        if (highest >= vertexCount)
        {
            ErrorStringObject(FormatString("Failed setting triangles. Some indices are referencing out of bounds "
                                           "vertices. IndexCount: %d, VertexCount: %d",
                                           int32_t(count), int32_t(vertexCount)),
                              GetInstanceID());
            return false;
        }
    }

    SetIndexData(subMesh, indices, count, topology, is16Bit);
    SubMesh& range = m_SharedData->m_SubMeshes[subMesh];
    // The list 4, 5, 6, 6, 5, 7 gives firstVertex 4 and vertexCount 7 - 4 + 1 = 4. An empty list
    // leaves both at 0; the formula alone would give it one vertex.
    range.firstVertex = lowest;
    range.vertexCount = count != 0 ? highest - lowest + 1 : 0;
    RecalculateSubMeshBounds(subMesh);
    NotifyBoundsChanged();
    if ((flags & kMarkCollisionStale) != 0)
        m_CollisionMeshes.MarkStale();
    SetChannelsDirty(0, true);
    return true;
}

// Replaces one submesh's bytes inside the single buffer that all submeshes share, moving the later
// submeshes' bytes up or down to fit. It relies on SetIndices having checked the submesh number
// and the indices, and on the submeshes lying in order without gaps.
void Mesh::SetIndexData(int32_t subMesh, const void* indices, uint32_t count, int32_t topology, bool is16Bit)
{
    dynamic_array<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    dynamic_array<SubMesh>& subMeshes = m_SharedData->m_SubMeshes;
    SubMesh& s = subMeshes[subMesh];
    // Stored ranges were checked at load; clamp anyway so that a range past
    // the end can never move bytes outside the buffer.
    const size_t start = std::min<size_t>(s.firstByte, buffer.size());
    const size_t oldBytes = std::min<size_t>(size_t(s.indexCount) * 2, buffer.size() - start);
    const size_t newBytes = size_t(count) * 2;
    const size_t tail = buffer.size() - start - oldBytes;
    // The order differs by direction: growing must enlarge the buffer before the tail moves up,
    // and shrinking must move the tail down before its end is cut off. Going from 6 indices to 3
    // at start 0, the tail moves from byte 12 to byte 6 and the buffer then loses 6 bytes. The
    // regions can overlap, hence memmove.
    if (newBytes > oldBytes)
    {
        buffer.resize_uninitialized(buffer.size() + newBytes - oldBytes);
        std::memmove(buffer.data() + start + newBytes, buffer.data() + start + oldBytes, tail);
    }
    else if (newBytes < oldBytes)
    {
        std::memmove(buffer.data() + start + newBytes, buffer.data() + start + oldBytes, tail);
        buffer.resize_uninitialized(buffer.size() - (oldBytes - newBytes));
    }
    s.firstByte = uint32_t(start);
    s.indexCount = count;
    s.topology = topology;
    // Each later start follows from the one before it, so this runs after the edited submesh has
    // its new count. In the example of 6 indices cut to 3, the next submesh starts at 0 + 2 * 3 =
    // 6 instead of 12.
    for (size_t i = size_t(subMesh) + 1; i < subMeshes.size(); ++i)
        subMeshes[i].firstByte = subMeshes[i - 1].firstByte + 2 * subMeshes[i - 1].indexCount;

    uint16_t* out = reinterpret_cast<uint16_t*>(buffer.data() + start);
    // An empty list may come with null pointers on both sides.
    if (is16Bit && newBytes != 0)
        std::memcpy(out, indices, newBytes);
    else
        mesh_indices::NarrowIndices(static_cast<const uint32_t*>(indices), out, count);
}

// Widens the stored 16-bit indices to 32 bits, whatever the submesh's topology. The output is
// cleared first, so every failure leaves it empty rather than holding an earlier result.
void Mesh::GetIndices(dynamic_array<uint32_t>& out, int32_t subMesh) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const SubMesh& s = GetSubMesh(subMesh);
    const uint16_t* indices = GetSubMeshIndexData(subMesh);
    // Summed in 64 bits because a large stored count would wrap in 32: 0x80000000 indices times 2
    // would become 0 and pass the test.
    if (indices == nullptr || uint64_t(s.firstByte) + 2ull * s.indexCount > GetIndexBuffer().size())
        return;
    out.resize_uninitialized(s.indexCount);
    for (uint32_t i = 0; i < s.indexCount; ++i)
        out[i] = indices[i];
}

// Adds or drops submeshes at the end only. The vertices stay as they are, and an equal count
// changes neither the submeshes nor the index buffer.
void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    UnshareMeshData();
    dynamic_array<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    dynamic_array<SubMesh>& subMeshes = m_SharedData->m_SubMeshes;
    const uint32_t current = uint32_t(subMeshes.size());
    if (count == 0)
    {
        buffer.clear_dealloc();
        subMeshes.clear();
    }
    else if (count < current)
    {
        // The first dropped submesh's start is where the kept indices end, so it has to be read
        // before the submesh array shrinks. With starts 0, 12 and 18, a new count of 1 keeps 12
        // bytes.
        buffer.resize_uninitialized(std::min<size_t>(subMeshes[count].firstByte, buffer.size()));
        subMeshes.resize_uninitialized(count);
    }
    else if (count > current)
    {
        for (uint32_t i = current; i < count; ++i)
        {
            SubMesh s;
            // New submeshes all start at the end of the buffer, which keeps the order without gaps
            // that SetIndexData relies on when one is filled later.
            s.firstByte = uint32_t(buffer.size());
            subMeshes.push_back(s);
        }
        if (recalculateBounds)
            RecalculateBounds();
    }
}

// Makes this mesh a copy of the source with positions, normals and tangents put through the
// matrix. Colors, uvs, indices, submeshes and skin are taken over unchanged.
void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    if (&source == this)
        return;  // the source would be resized under its own reads
    // Must come before the vertex data is replaced: if both meshes held the same shared data, the
    // swap below would otherwise take away the vertices still being read from the source.
    UnshareMeshData();
    const VertexData& from = source.GetVertexData();
    const uint32_t vertexCount = from.GetVertexCount();
    const uint32_t channels = from.GetChannelMask();
    uint16_t formats[kShaderChannelCount];
    uint32_t streams[kMaxVertexStreams];
    from.GetChannelFormats(formats);
    from.GetStreamMasks(streams);
    // Exactly the source's layout: every present channel re-made.
    VertexData fresh;
    fresh.Resize(vertexCount, channels, 0, streams, formats);
    m_SharedData->m_VertexData.Swap(fresh);

    const StrideIterator<Vector3f> inPosition = source.GetChannelBegin3(kShaderChannelVertex);
    const StrideIterator<Vector3f> outPosition = GetChannelBegin3(kShaderChannelVertex);
    if (!inPosition.IsNull() && !outPosition.IsNull())
        for (uint32_t i = 0; i < vertexCount; ++i)
            outPosition.Set(i, matrix.MultiplyPoint3(inPosition.Get(i)));

    // Vectors of almost no length become zero instead of being divided by a length near 0.
    auto normalized = [](const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > 0.00001f ? v / length : Vector3f(0, 0, 0);
    };
    const StrideIterator<Vector3f> inNormal = source.GetChannelBegin3(kShaderChannelNormal);
    const StrideIterator<Vector3f> outNormal = GetChannelBegin3(kShaderChannelNormal);
    if (!inNormal.IsNull() && !outNormal.IsNull())
    {
        // Normals need the inverse transpose to stay perpendicular to the surface under uneven
        // scale. With x scaled by 2, the normal direction (1, 1, 0) becomes (0.5, 1, 0) and the
        // tangent (1, -1, 0) becomes (2, -1, 0); their dot product is 1 - 1 = 0. The plain matrix
        // would give the normal (2, 1, 0) and a dot product of 3.
        Matrix3x3f normalMatrix(matrix);
        normalMatrix.Invert();
        normalMatrix.Transpose();
        for (uint32_t i = 0; i < vertexCount; ++i)
            outNormal.Set(i, normalized(normalMatrix.MultiplyVector3(inNormal.Get(i))));
    }
    const StrideIterator<Vector4f> inTangent = source.GetChannelBegin4(kShaderChannelTangent);
    const StrideIterator<Vector4f> outTangent = GetChannelBegin4(kShaderChannelTangent);
    if (!inTangent.IsNull() && !outTangent.IsNull())
        for (uint32_t i = 0; i < vertexCount; ++i)
        {
            const Vector4f t = inTangent.Get(i);
            // Tangents lie along the surface, so the matrix itself applies to them. Only x, y and
            // z are transformed; w is a sign rather than a direction and is carried over.
            const Vector3f v = normalized(matrix.MultiplyVector3(Vector3f(t.x, t.y, t.z)));
            outTangent.Set(i, Vector4f(v.x, v.y, v.z, t.w));
        }

    if (&source.GetSharedData() != m_SharedData)
    {
        // These are full copies, so a later edit of one mesh's triangles or skin does not reach
        // the other.
        m_SharedData->m_IndexBuffer = dynamic_array<uint8_t>(source.GetIndexBuffer(), kMemVertexData);
        m_SharedData->m_SubMeshes = dynamic_array<SubMesh>(source.GetSharedData().m_SubMeshes, kMemGeometry);
        m_SharedData->m_Skin = dynamic_array<BoneInfluence>(source.GetSkin(), kMemVertexData);
    }
    // The channels the matrix does not affect are copied in one call, for which both sides need
    // storage.
    const uint32_t copied = channels & ((1u << kShaderChannelColor) | kTexCoordChannelsMask);
    if (copied != 0 && from.GetData() != nullptr && GetVertexData().GetData() != nullptr)
        CopyVertexChannels(vertexCount, copied, from, m_SharedData->m_VertexData);
    // The color bytes come over as they are stored, so the bit that tells their order has to come
    // from the source too.
    SetStateBits(kColorsInDeviceOrder, (source.GetState() & kColorsInDeviceOrder) != 0);
    m_LocalAABB = source.GetBounds();

    m_CollisionMeshes.MarkStale();
    SetChannelsDirty(channels, true);
    ClearSkinCache();
}
