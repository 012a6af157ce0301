#include "Runtime/GfxDevice/ImmediateModeBuilder.h"

#include <cstddef>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
const uint32_t kVertexSize = sizeof(ImmediateModeBuilder::Vertex);

ChannelLayoutKey MakeVertexLayout()
{
    ChannelLayoutKey layout;
    auto set = [&layout](ShaderChannel channel, size_t offset, uint8_t dimension) {
        layout.channels[channel].stream = 0;
        layout.channels[channel].offset = uint8_t(offset);
        layout.channels[channel].format = kChannelFormatFloat;
        layout.channels[channel].dimension = dimension;
    };
    typedef ImmediateModeBuilder::Vertex V;
    set(kShaderChannelVertex, offsetof(V, position), 3);
    set(kShaderChannelNormal, offsetof(V, normal), 3);
    set(kShaderChannelColor, offsetof(V, color), 4);
    for (int32_t i = 0; i < ImmediateModeBuilder::kMaxTexCoords; ++i)
        set(ShaderChannel(kShaderChannelTexCoord0 + i), offsetof(V, texCoords) + i * sizeof(Vector3f), 3);
    return layout;
}
}

ImmediateModeBuilder::ImmediateModeBuilder(GfxDevice& device)
    : m_Device(device), m_Layout(1, GetVertexLayout().channels, true)
{
    ResetCurrentVertex();
    m_Saved = m_Current;
}

const ChannelLayoutKey& ImmediateModeBuilder::GetVertexLayout()
{
    static const ChannelLayoutKey layout = MakeVertexLayout();
    return layout;
}

VertexChannelBindings ImmediateModeBuilder::MakeDefaultBindings(bool genericInputs)
{
    VertexChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, genericInputs ? 12 : 0);
    bindings.Bind(kShaderChannelNormal, genericInputs ? 13 : 2);
    bindings.Bind(kShaderChannelColor, genericInputs ? 14 : 1);
    for (int32_t i = 0; i < kMaxTexCoords; ++i)
        bindings.Bind(ShaderChannel(kShaderChannelTexCoord0 + i), (genericInputs ? 15 : 4) + i);
    return bindings;
}

void ImmediateModeBuilder::ResetCurrentVertex()
{
    m_Current = Vertex();
    m_Current.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

void ImmediateModeBuilder::SetTexCoordAll(float x, float y, float z)
{
    for (Vector3f& texCoord : m_Current.texCoords)
        texCoord = Vector3f(x, y, z);
}

void ImmediateModeBuilder::SetTexCoord(int32_t unit, float x, float y, float z)
{
    if (unit >= 0 && unit < kMaxTexCoords)
        m_Current.texCoords[unit] = Vector3f(x, y, z);
}

void ImmediateModeBuilder::Begin(GfxPrimitiveType topology, const VertexChannelBindings* bindings)
{
    if (IsOpen())
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    m_UseDynamicVBO = !caps.disableDynamicVBOForImmediate;
    if (!m_UseDynamicVBO && m_VertexBuffer == nullptr)
    {
        m_VertexBuffer = m_Device.CreateVertexBuffer();
        if (m_VertexBuffer != nullptr)
            m_Device.UpdateBuffer(m_VertexBuffer, kGfxBufferUsageDynamic, 0, kMaxVertices * kVertexSize, nullptr, 0);
    }
    // The defaults follow the capabilities as they are now: a back end fills
    // them after the builder was made.
    m_Bindings = bindings != nullptr ? *bindings : MakeDefaultBindings(caps.usesGenericVertexInputs);
    m_Topology = topology;
    Acquire();
    ResetCurrentVertex();
}

void ImmediateModeBuilder::AddVertex(float x, float y, float z)
{
    if (!IsOpen())
        return;
    m_Current.position = Vector3f(x, y, z);
    std::memcpy(m_Write, &m_Current, kVertexSize);
    m_Write += kVertexSize;
    ++m_Count;
    if (m_Count == kMaxVertices - 1 && m_Topology == kPrimitiveTriangleStrip)
        m_Saved = m_Current;
    if (m_Count < kMaxVertices)
        return;

    // A full chunk: draw it and go on in a new one. A strip starts again from
    // its last two vertices so that it continues without a gap.
    Flush();
    Acquire();
    if (IsOpen() && m_Topology == kPrimitiveTriangleStrip)
    {
        std::memcpy(m_Write, &m_Saved, kVertexSize);
        std::memcpy(m_Write + kVertexSize, &m_Current, kVertexSize);
        m_Write += 2 * kVertexSize;
        m_Count = 2;
    }
}

void ImmediateModeBuilder::End()
{
    if (IsOpen())
        Flush();
}

void ImmediateModeBuilder::Acquire()
{
    m_Write = nullptr;
    m_Count = 0;
    if (m_UseDynamicVBO)
    {
        if (m_Device.GetDynamicVBO().GetChunk(kVertexSize, kMaxVertices, 0, m_Topology, &m_Chunk))
            m_Write = static_cast<uint8_t*>(m_Chunk.vertexData);
        return;
    }
    if (m_VertexBuffer != nullptr)
        m_Write = static_cast<uint8_t*>(m_Device.BeginBufferWrite(m_VertexBuffer, 0, 0));
}

void ImmediateModeBuilder::Flush()
{
    const uint32_t primitives = GetPrimitiveCount(m_Count, m_Topology);
    // The declaration of the layout's channels for this mask, with default
    // streams for required channels the vertex lacks, from this builder's
    // own device (which caches it by its records): the layout's own list
    // would hold the render-thread device's, another device than this one
    // wherever several live (the threaded device's client, tests).
    VertexDeclaration* declaration =
        m_Device.GetVertexDeclaration(m_Layout.MakeDeclarationKey(m_Bindings.channelMask, nullptr));
    if (m_UseDynamicVBO)
    {
        DynamicVBO& vbo = m_Device.GetDynamicVBO();
        vbo.ReleaseChunk(m_Chunk, m_Count, 0);
        if (primitives > 0)
            vbo.DrawChunk(m_Chunk, m_Bindings, m_Layout.GetChannelMask(), declaration);
    }
    else
    {
        m_Device.EndBufferWrite(m_VertexBuffer, size_t(m_Count) * kVertexSize);
        if (primitives > 0)
            DrawFromOwnBuffer(declaration);
    }
    m_Write = nullptr;
    m_Count = 0;
}

void ImmediateModeBuilder::DrawFromOwnBuffer(VertexDeclaration* declaration)
{
    // The vertex stream, then the default streams the declaration placed
    // after it for channels the shader reads and the vertex lacks.
    VertexStreamSource streams[3];
    streams[0].buffer = m_VertexBuffer;
    streams[0].stride = kVertexSize;
    int32_t streamCount = 1;
    AddDefaultStreamsToMeshBuffers(m_Device, streams, streamCount, 3, m_Count, m_Bindings.channelMask,
                                   m_Layout.GetChannelMask());
    DrawBuffersRange range;
    range.topology = m_Topology;
    range.vertexCount = m_Count;
    if (m_Topology != kPrimitiveQuads || GetGraphicsCaps().hasNativeQuad)
    {
        m_Device.DrawBuffers(nullptr, streams, streamCount, &range, 1, declaration, m_Bindings);
        return;
    }

    // Quads as triangles: quad q with first vertex a = 4q becomes
    // (a+1, a+2, a) and (a+2, a+3, a).
    if (m_QuadIndexBuffer == nullptr)
    {
        m_QuadIndexBuffer = m_Device.CreateIndexBuffer();
        if (m_QuadIndexBuffer == nullptr)
            return;
        uint16_t indices[kQuadIndexCount];
        for (uint16_t q = 0; q < kQuadIndexCount / 6; ++q)
        {
            const uint16_t a = uint16_t(q * 4);
            const uint16_t quad[6] = {uint16_t(a + 1), uint16_t(a + 2), a, uint16_t(a + 2), uint16_t(a + 3), a};
            std::memcpy(&indices[q * 6], quad, sizeof(quad));
        }
        m_Device.UpdateBuffer(m_QuadIndexBuffer, kGfxBufferUsageStatic, 0, sizeof(indices), indices, 0);
    }
    range.topology = kPrimitiveTriangles;
    range.indexCount = m_Count / 4 * 6;
    m_Device.DrawBuffers(m_QuadIndexBuffer, streams, streamCount, &range, 1, declaration, m_Bindings);
}

void ImmediateModeBuilder::ReleaseBuffers()
{
    if (m_VertexBuffer != nullptr)
        m_Device.DeleteBuffer(m_VertexBuffer);
    if (m_QuadIndexBuffer != nullptr)
        m_Device.DeleteBuffer(m_QuadIndexBuffer);
    m_VertexBuffer = nullptr;
    m_QuadIndexBuffer = nullptr;
}

// --- Shapes ----------------------------------------------------------------------

namespace
{
// The corners of a regular dodecahedron with circumradius 1, a face on top:
// rings of five at z = +0.795 (radius 0.607, angles 0, 72, ...), +0.188
// (radius 0.982, same angles), -0.188 and -0.795 (angles 36, 108, ...).
const float kDodecahedronCorners[20][3] = {
    {0.607f, 0.0f, 0.795f},     {0.188f, 0.577f, 0.795f},   {-0.491f, 0.357f, 0.795f},
    {-0.491f, -0.357f, 0.795f}, {0.188f, -0.577f, 0.795f},  {0.982f, 0.0f, 0.188f},
    {0.304f, 0.934f, 0.188f},   {-0.795f, 0.577f, 0.188f},  {-0.795f, -0.577f, 0.188f},
    {0.304f, -0.934f, 0.188f},  {0.795f, 0.577f, -0.188f},  {-0.304f, 0.934f, -0.188f},
    {-0.982f, 0.0f, -0.188f},   {-0.304f, -0.934f, -0.188f}, {0.795f, -0.577f, -0.188f},
    {0.491f, 0.357f, -0.795f},  {-0.188f, 0.577f, -0.795f}, {-0.607f, 0.0f, -0.795f},
    {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f},
};
// The twelve faces, corners counter-clockwise seen from outside, each drawn
// as a fan from its first corner: the top face, the five faces under its
// edges, the five faces over the bottom face's edges, the bottom face.
const uint8_t kDodecahedronFaces[12][5] = {
    {0, 1, 2, 3, 4},      {0, 5, 10, 6, 1},     {1, 6, 11, 7, 2},     {2, 7, 12, 8, 3},
    {3, 8, 13, 9, 4},     {4, 9, 14, 5, 0},     {15, 16, 11, 6, 10},  {16, 17, 12, 7, 11},
    {17, 18, 13, 8, 12},  {18, 19, 14, 9, 13},  {19, 15, 10, 5, 14},  {15, 19, 18, 17, 16},
};
// Circumradius over inradius: the faces touch the sphere of radius size.
const float kDodecahedronScale = 1.258408f;

// Box corners, face by face; each sign is centre -/+ size on x, y, z.
const int8_t kBoxCorners[24][3] = {
    {+1, -1, -1}, {-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1},
    {-1, -1, +1}, {+1, -1, +1}, {+1, +1, +1}, {-1, +1, +1},
    {-1, +1, -1}, {-1, -1, -1}, {-1, -1, +1}, {-1, +1, +1},
    {+1, -1, -1}, {+1, +1, -1}, {+1, +1, +1}, {+1, -1, +1},
    {-1, -1, -1}, {+1, -1, -1}, {+1, -1, +1}, {-1, -1, +1},
    {+1, +1, -1}, {-1, +1, -1}, {-1, +1, +1}, {+1, +1, +1},
};
}

void DrawImmediateShape(GfxDevice& device, int32_t shape, const VertexChannelBindings& bindings, float x, float y,
                        float z, float size)
{
    if (shape == 0)
    {
        device.ImmediateBegin(kPrimitiveQuads, &bindings);
        device.ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const int8_t* c : kBoxCorners)
            device.ImmediateVertex(x + c[0] * size, y + c[1] * size, z + c[2] * size);
        device.ImmediateEnd();
        return;
    }
    if (shape == 1)
    {
        const float r = size * kDodecahedronScale;
        device.ImmediateBegin(kPrimitiveTriangles, &bindings);
        device.ImmediateNormal(0.0f, 0.0f, 0.0f);
        auto corner = [&](uint8_t index) {
            const float* d = kDodecahedronCorners[index];
            device.ImmediateVertex(x + r * d[0], y + r * d[1], z + r * d[2]);
        };
        for (const uint8_t* face : kDodecahedronFaces)
        {
            for (int32_t t = 1; t <= 3; ++t)
            {
                corner(face[0]);
                corner(face[t]);
                corner(face[t + 1]);
            }
        }
        device.ImmediateEnd();
        return;
    }
    ErrorString("Unknown ImmediateShape");
}
