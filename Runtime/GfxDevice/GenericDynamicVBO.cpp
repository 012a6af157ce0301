/*
 * Serves per-frame geometry out of ordinary device vertex and index buffers. GetChunk finds room
 * through Allocate and hands back write pointers, ReleaseChunk ends the writes and fixes where the
 * chunk lies, and DrawChunk turns that place into a draw. They share a ChunkRecord, found again
 * from the handle's frame and number. A chunk's bytes are added to the write offset at release,
 * not at allocation, so with packed buffers one chunk has to be released before the next is taken.
 * NewFrame drops records and rewinds the offsets but keeps the buffers.
 */
#include "Runtime/GfxDevice/GenericDynamicVBO.h"

#include <algorithm>
#include <bit>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
bool EmulatesQuads(int32_t topology) { return topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad; }

uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    if (multiple <= 1)
        return value;
    // Strides need not be powers of two, so this divides instead of masking: 100 rounded to a
    // multiple of 24 is 123 / 24 = 5, times 24 = 120. A result past 32 bits is held at the maximum
    // instead of wrapping to a small offset inside the buffer.
    const uint64_t rounded = (uint64_t(value) + multiple - 1) / multiple * multiple;
    return rounded <= 0xFFFFFFFFu ? uint32_t(rounded) : 0xFFFFFFFFu;
}

// Byte offset to a whole vertex, rounded up.
uint32_t ToVertex(uint64_t bytes, uint32_t stride) { return uint32_t((bytes + stride - 1) / stride); }
}

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t minVertexBytes,
                                     uint32_t minIndexBytes)
    : m_Device(device), m_UsageMode(usageMode), m_VertexBuffers(minVertexBytes), m_IndexBuffers(minIndexBytes)
{
    m_VertexBuffers.buffers.reserve(8);
    m_IndexBuffers.buffers.reserve(8);
    for (dynamic_array<ChunkRecord>* records : {&m_Records[0], &m_Records[1], &m_OffThreadRecords})
        records->reserve(64);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    // The buffers go back through m_Device, which is held by reference, so the device has to
    // outlive this object.
    for (BufferList* list : {&m_VertexBuffers, &m_IndexBuffers})
        for (GfxBuffer* buffer : list->buffers)
            m_Device.DeleteBuffer(buffer);
}

dynamic_array<GenericDynamicVBO::ChunkRecord>& GenericDynamicVBO::RecordsOf(const DynamicVBOChunkHandle& chunk)
{
    // The stamp is tested before the parity: a stamped frameIndex also has a lowest bit and would
    // otherwise land among the main-thread records.
    if ((chunk.frameIndex & DynamicVBOChunkHandle::kOffMainThreadStamp) != 0)
        return m_OffThreadRecords;
    return m_Records[chunk.frameIndex & 1];
}

// The pointer leads into a growing array, so it holds only until a later call with create set
// makes that array larger.
GenericDynamicVBO::ChunkRecord* GenericDynamicVBO::GetRecord(const DynamicVBOChunkHandle& chunk, bool create)
{
    if (!IsHandleValid(chunk))
        return nullptr;
    dynamic_array<ChunkRecord>& records = RecordsOf(chunk);
    if (chunk.chunkNumber >= records.size())
    {
        if (!create)
            return nullptr;
        // Chunk numbers may arrive with gaps. Number 5 in an array of 2 grows it to 6, and entries
        // 2 to 4 are default records, whose zero vertex count makes DrawChunk skip them.
        records.resize_initialized(size_t(chunk.chunkNumber) + 1, ChunkRecord());
    }
    return &records[chunk.chunkNumber];
}

const GenericDynamicVBO::ChunkRecord* GenericDynamicVBO::FindChunkRecord(const DynamicVBOChunkHandle& chunk) const
{
    // With create false no array grows, which is what lets a const method share this lookup.
    return const_cast<GenericDynamicVBO*>(this)->GetRecord(chunk, false);
}

// Leaves list.writeOffset at the start of the returned room; ReleaseInternal reads it there and
// moves it on. recordBuffer stays untouched when no buffer of sufficient size is found.
void* GenericDynamicVBO::Allocate(BufferList& list, bool index, uint32_t bytes, uint32_t alignment,
                                  GfxBuffer*& recordBuffer)
{
    // 1. Where the bytes go.
    if (m_UsageMode != 2)
    {
        // One buffer per chunk: step to the next one and write from its start.
        ++list.current;
        list.writeOffset = 0;
    }
    else if (list.current == -1)
        list.current = 0;
    else
    {
        // The offset must be a whole number of strides, because a draw can address the chunk only
        // by vertex number. This may leave a few unused bytes after the previous chunk.
        list.writeOffset = RoundUp(list.writeOffset, alignment);
        const size_t size = size_t(list.current) < list.size() ? list.buffers[size_t(list.current)]->GetBufferSize() : 0;
        // The sum is taken in 64 bits so that it cannot wrap. A chunk that would end exactly at
        // the buffer's end also moves on.
        if (uint64_t(list.writeOffset) + bytes >= size)
        {
            ++list.current;
            list.writeOffset = 0;
        }
    }

    // 2.
    if (size_t(list.current) >= list.size())
    {
        GfxBuffer* created = index ? static_cast<GfxBuffer*>(m_Device.CreateIndexBuffer())
                                   : static_cast<GfxBuffer*>(m_Device.CreateVertexBuffer());
        if (created == nullptr)
        {
            // Undo the step, so that current does not stay past the end of the list.
            --list.current;
            return nullptr;
        }
        list.buffers.push_back(created);
    }
    GfxBuffer* buffer = list.buffers[size_t(list.current)];

    // 3. The buffer's size for the mode.
    const uint64_t required = std::max(uint64_t(bytes), uint64_t(list.minimumSize));
    const uint64_t current = buffer->GetBufferSize();
    uint64_t newSize = current;
    if (m_UsageMode == 2)
        newSize = current >= required ? current : std::bit_ceil(required);
    else
        newSize = required;
    if (newSize != current)
        m_Device.UpdateBuffer(buffer, m_UsageMode, 1, size_t(newSize), nullptr, 0);

    // 4.
    if (buffer->GetBufferSize() < required || buffer->GetBufferSize() - list.writeOffset < bytes)
        return nullptr;
    recordBuffer = buffer;
    return m_Device.BeginBufferWrite(buffer, list.writeOffset, bytes);
}

bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                                 DynamicVBOChunkHandle* outChunk)
{
    if (outChunk == nullptr)
        return false;
    // 1.
    if (!IsHandleValid(*outChunk))
        *outChunk = AllocateChunkHandle();
    DynamicVBOChunkHandle& chunk = *outChunk;
    chunk.vertexData = nullptr;
    chunk.indexData = nullptr;
    ChunkRecord* record = GetRecord(chunk, true);

    // 2-3.
    *record = ChunkRecord();
    record->stride = stride;
    record->topology = topology;
    record->indexed = indexCount != 0;
    record->vertexCount = vertexCount;
    record->indexCount = indexCount;
    // Computed in 64 bits: 67108864 vertices of 64 bytes are 4294967296 bytes, which 32 bits would
    // turn into 0 and let through as an empty chunk.
    const uint64_t vertexBytes = uint64_t(vertexCount) * stride;
    uint64_t indexBytes = uint64_t(indexCount) * 2;
    bool ok = vertexBytes <= 0xFFFFFFFFu && indexBytes <= 0xFFFFFFFFu;

    // 4. Quads the device cannot draw: the caller's indices wait in the
    // scratch list for ReleaseChunk.
    if (ok && EmulatesQuads(topology))
    {
        // There is one scratch list for the whole object, so a second emulated quad chunk taken
        // before the first is released would overwrite its indices. Setting indexBytes to 0
        // postpones the index buffer to ConvertQuads.
        m_QuadIndices.resize_uninitialized(indexCount);
        chunk.indexData = m_QuadIndices.data();
        indexBytes = 0;
    }

    // 5-6.
    if (ok && vertexBytes > 0)
    {
        chunk.vertexData = Allocate(m_VertexBuffers, false, uint32_t(vertexBytes), stride, record->vertexBuffer);
        ok = chunk.vertexData != nullptr;
    }
    if (ok && indexBytes > 0)
    {
        chunk.indexData =
            static_cast<uint16_t*>(Allocate(m_IndexBuffers, true, uint32_t(indexBytes), 2, record->indexBuffer));
        ok = chunk.indexData != nullptr;
    }

    // 7.
    if (!ok)
    {
        // Ends whatever write was begun, with zero bytes, so the write offsets do not advance. The
        // zeroed counts then make DrawChunk skip the chunk.
        ReleaseInternal(*record, 0, 0);
        record->vertexCount = record->indexCount = 0;
        chunk.vertexData = nullptr;
        chunk.indexData = nullptr;
    }
    return ok;
}

void GenericDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices)
{
    ChunkRecord* record = GetRecord(chunk, false);
    if (record == nullptr)
    {
        ErrorString("DynamicVBO: ReleaseChunk of a chunk that is not of this frame");
        return;
    }
    // 1. More than was reserved was never written into this chunk.
    record->vertexCount = std::min(actualVertices, record->vertexCount);
    record->indexCount = std::min(actualIndices, record->indexCount);
    // 2.
    if (EmulatesQuads(record->topology))
        ConvertQuads(chunk, *record);
    // 3.
    ReleaseInternal(*record, record->vertexCount, record->indexCount);
}

void GenericDynamicVBO::ConvertQuads(DynamicVBOChunkHandle& chunk, ChunkRecord& record)
{
    // Without indices the quads are numbered from the vertices, and a 16-bit index reaches 65535
    // at most: 70000 vertices give 65536 / 4 = 16384 quads. Division drops leftovers, so 10
    // indices make 2 quads.
    uint32_t quads = (record.indexed ? record.indexCount : std::min(record.vertexCount, 65536u)) / 4;
    uint16_t* out = nullptr;
    if (quads > 0)
    {
        // Each quad takes six 16-bit indices, 12 bytes. If there is no room, quads becomes 0 and
        // the record ends up indexed with no indices, which DrawChunk skips.
        out = static_cast<uint16_t*>(Allocate(m_IndexBuffers, true, quads * 12, 2, record.indexBuffer));
        if (out == nullptr)
            quads = 0;
    }
    chunk.indexData = out;
    for (uint32_t q = 0; q < quads; ++q)
    {
        uint16_t a, b, c, d;
        if (record.indexed)
        {
            a = m_QuadIndices[q * 4];
            b = m_QuadIndices[q * 4 + 1];
            c = m_QuadIndices[q * 4 + 2];
            d = m_QuadIndices[q * 4 + 3];
        }
        else
        {
            a = uint16_t(q * 4);
            b = uint16_t(q * 4 + 1);
            c = uint16_t(q * 4 + 2);
            d = uint16_t(q * 4 + 3);
        }
        // Both triangles share the diagonal a-c and keep the quad's winding. Unindexed quad 1 has
        // vertices 4, 5, 6, 7 and becomes 4, 5, 6, 4, 6, 7.
        const uint16_t triangles[6] = {a, b, c, a, c, d};
        std::copy(triangles, triangles + 6, out + q * 6);
    }
    m_QuadIndices.clear_dealloc();
    record.indexCount = quads * 6;
    record.topology = kPrimitiveTriangles;
    record.indexed = true;
    record.quadsConverted = true;
}

void GenericDynamicVBO::ReleaseInternal(ChunkRecord& record, uint32_t vertices, uint32_t indices)
{
    // The offset still marks where this chunk's write began. With stride 24, a chunk of 10
    // vertices at 120 records 120 and moves the offset to 360; room reserved but not used goes to
    // the next chunk.
    record.vertexOffset = m_VertexBuffers.writeOffset;
    m_VertexBuffers.writeOffset += record.stride * vertices;
    record.indexOffset = m_IndexBuffers.writeOffset;
    m_IndexBuffers.writeOffset += 2 * indices;
    // Index write first: GetChunk began the vertex write first, so the buffer
    // bound last stays bound from this release into the next chunk's vertex
    // write (a device that writes through one binding point rebinds half as
    // often).
    if (record.indexBuffer != nullptr)
        m_Device.EndBufferWrite(record.indexBuffer, size_t(indices) * 2);
    if (record.vertexBuffer != nullptr)
        m_Device.EndBufferWrite(record.vertexBuffer, size_t(record.stride) * vertices);
}

void GenericDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const VertexChannelBindings& bindings,
                                  uint32_t channelMask, VertexDeclaration* declaration,
                                  const DynamicVBODrawParams* params)
{
    const ChunkRecord* record = GetRecord(chunk, false);
    if (record == nullptr)
    {
        ErrorString("DynamicVBO: DrawChunk of a chunk that is not of this frame");
        return;
    }
    // 1.
    if ((record->indexed && record->indexCount == 0) || record->vertexCount == 0 || record->stride == 0 ||
        record->vertexBuffer == nullptr)
        return;

    // 2-3. Byte offsets become the buffer's vertices.
    DynamicVBODrawParams draw;
    draw.stride = record->stride;
    draw.vertexCount = record->vertexCount;
    draw.indexCount = record->indexCount;
    // The parameters replace all the defaults, counts and stride included; they are not merged
    // with the record's values.
    if (params != nullptr)
        draw = *params;
    // Caller parameters can bring in a zero stride, and ToVertex divides by it.
    if (draw.stride == 0)
        return;
    VertexStreamSource streams[3];
    streams[0].buffer = record->vertexBuffer;
    streams[0].stride = draw.stride;
    int32_t streamCount = 1;
    DrawBuffersRange range;
    range.topology = record->topology;
    range.vertexCount = draw.vertexCount;
    if (record->indexed)
    {
        range.firstIndexByte = draw.firstIndexByte + record->indexOffset;
        range.indexCount = draw.indexCount;
        // The chunk's indices count from its own first vertex, so its place in the buffer goes
        // into the base vertex: offset 120 plus 48 bytes at stride 24 is vertex 7.
        range.baseVertex = int32_t(ToVertex(uint64_t(record->vertexOffset) + draw.firstVertexByte, draw.stride));
    }
    else
        range.firstVertex = ToVertex(uint64_t(record->vertexOffset) + draw.firstVertexByte, draw.stride);

    // 3. Default streams for what the shader reads and the chunk lacks.
    const uint64_t defaultVertices = uint64_t(std::max(range.baseVertex, 0)) + range.firstVertex + range.vertexCount;
    AddDefaultStreamsToMeshBuffers(m_Device, streams, streamCount, 3,
                                   uint32_t(std::min<uint64_t>(defaultVertices, 0xFFFFFFFFu)), bindings.channelMask,
                                   channelMask);

    // 4.
    m_Device.DrawBuffers(record->indexed ? record->indexBuffer : nullptr, streams, streamCount, &range, 1,
                         declaration, bindings);
}

void GenericDynamicVBO::NewFrame(uint32_t endedFrame)
{
    DynamicVBO::NewFrame(endedFrame);
    // Only the ended frame's parity is cleared; main-thread records of the other parity stay.
    // Off-thread records have no parity and go every time.
    m_Records[endedFrame & 1].clear();
    m_OffThreadRecords.clear();
    for (BufferList* list : {&m_VertexBuffers, &m_IndexBuffers})
    {
        // The value -1 means no buffer has been taken yet, which Allocate tests for, so it is left
        // alone.
        if (list->current != -1)
            list->current = 0;
        list->writeOffset = 0;
    }
}
