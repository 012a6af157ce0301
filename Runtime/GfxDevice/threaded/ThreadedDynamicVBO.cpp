/*
 * Hands out vertex and index memory, takes back what was written and draws it, choosing in each
 * call between the real device's VBO and the command stream. On the stream path GetChunk notes
 * stride and topology, ReleaseChunk adds the written counts, and a draw without parameters reads
 * them back. One set of arrays and fields serves every chunk, so a chunk has to be released before
 * the next is requested, and such a draw must follow its own chunk's release.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}

ThreadedDynamicVBO::~ThreadedDynamicVBO()
{
    m_Vertices.clear_dealloc();
    m_Indices.clear_dealloc();
}

DynamicVBO& ThreadedDynamicVBO::RealVBO() const
{
    return m_Client.GetRealDevice()->GetDynamicVBO();
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                                  GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk)
{
    if (!m_Client.IsSerializing())
        return RealVBO().GetChunk(stride, vertexCount, indexCount, topology, outChunk);
    m_Stride = stride;
    m_Topology = uint32_t(topology);
    *outChunk = AllocateChunkHandle();
    bool ok = true;
    if (vertexCount != 0)
    {
        const uint64_t bytes = uint64_t(stride) * vertexCount;
        // The product is 64-bit so that the limit can be tested: stride 32 with 200,000,000
        // vertices is 6,400,000,000 bytes and is refused.
        if (bytes > 0xFFFFFFFFu)
            ok = false;
        else
        {
            m_Vertices.resize_uninitialized(size_t(bytes));
            outChunk->vertexData = m_Vertices.data();
            // A stride of 0 asks for no bytes, so a null pointer is not a failure then.
            ok = bytes == 0 || m_Vertices.data() != nullptr;
        }
    }
    if (indexCount != 0)
    {
        m_Indices.resize_uninitialized(indexCount);
        outChunk->indexData = m_Indices.data();
        ok = ok && m_Indices.data() != nullptr;
    }
    return ok;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices)
{
    if (!m_Client.IsSerializing())
    {
        RealVBO().ReleaseChunk(chunk, actualVertices, actualIndices);
        return;
    }
    m_WrittenVertices = actualVertices;
    m_WrittenIndices = actualIndices;
    // Never more than the arrays hold: the stream copies from them.
    const bool fits = m_Stride == 0 || uint64_t(actualVertices) * m_Stride <= m_Vertices.size();
    // A chunk that asked for indices but wrote none has nothing to draw. One that never asked has
    // an empty index array and is sent with its vertices alone.
    const bool nothing = actualVertices == 0 || (actualIndices == 0 && !m_Indices.empty());
    if (!nothing && fits && actualIndices <= m_Indices.size())
    {
        GfxCmdDynamicVBOChunkRecord record{};
        record.stride = m_Stride;
        record.vertexCount = actualVertices;
        record.indexCount = actualIndices;
        record.topology = m_Topology;
        record.chunk = chunk;
        m_Client.GetWriter().DynamicVBOChunkRelease(record, m_Vertices.data(), m_Indices.data());
    }
    // Runs even when nothing was sent. GetChunk does not touch the index array when no indices are
    // requested, so the emptiness test above relies on this clearing.
    m_Vertices.clear_dealloc();
    m_Indices.clear_dealloc();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const VertexChannelBindings& bindings,
                                   uint32_t channelMask, VertexDeclaration* declaration,
                                   const DynamicVBODrawParams* params)
{
    if (!m_Client.IsSerializing())
    {
        RealVBO().DrawChunk(chunk, bindings, channelMask, ThreadedVertexDeclaration::Real(declaration), params);
        return;
    }
    m_Client.BeforeDrawCall();
    GfxCmdDynamicVBODrawRecord record{};
    // For a released chunk of stride 24 with 4 vertices and 6 indices the default is {24, 0, 4, 0,
    // 6}.
    record.params = params != nullptr ? *params
                                      : DynamicVBODrawParams{m_Stride, 0, m_WrittenVertices, 0, m_WrittenIndices};
    if (record.params.vertexCount == 0)
        return;
    record.bindings = bindings;
    record.channelMask = channelMask;
    // The proxy's address is sent, not the real declaration, which the worker may not have created
    // yet; the direct path above can resolve it at once.
    record.declaration = GfxCmdPointerBits(declaration);
    record.chunk = chunk;
    record.hasParams = params != nullptr ? 1 : 0;
    m_Client.GetWriter().DynamicVBOChunkDraw(record);
}
