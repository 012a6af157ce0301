#pragma once
// Immediate-mode drawing of the base device: ImmediateBegin, a stream of
// vertices with their current normal, colour and texture coordinates,
// ImmediateEnd. Vertices go straight into mapped memory, 768 at a time (88
// bytes each): a chunk of the dynamic VBO, or the builder's own vertex
// buffer when the capabilities say not to use the dynamic VBO
// (GraphicsCaps::disableDynamicVBOForImmediate). A full chunk is drawn and a
// new one begun; a triangle strip carries its last two vertices over so it
// continues unbroken. Quads are drawn natively when the device can
// (GraphicsCaps::hasNativeQuad), else through an index buffer that splits
// each quad into two triangles.
//
// Owned by the device's thread; one builder per device.

#include <cstdint>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;
class IndexBuffer;
class VertexBuffer;

class ImmediateModeBuilder
{
public:
    enum
    {
        kMaxVertices = 768,
        kQuadIndexCount = 1152,  // 192 quads
        kMaxTexCoords = 4,
    };

    // The builder's vertex: position, normal, colour (4 floats), texture
    // coordinates 0-3 (3 floats each).
    struct Vertex
    {
        Vector3f position;
        Vector3f normal;
        ColorRGBAf color;
        Vector3f texCoords[kMaxTexCoords];
    };
    static_assert(sizeof(Vertex) == 88);

    explicit ImmediateModeBuilder(GfxDevice& device);
    ImmediateModeBuilder(const ImmediateModeBuilder&) = delete;
    ImmediateModeBuilder& operator=(const ImmediateModeBuilder&) = delete;

    void Begin(GfxPrimitiveType topology, const VertexChannelBindings* bindings);
    void End();
    void AddVertex(float x, float y, float z);
    void SetNormal(float x, float y, float z) { m_Current.normal = Vector3f(x, y, z); }
    void SetColor(float r, float g, float b, float a) { m_Current.color = ColorRGBAf(r, g, b, a); }
    void SetTexCoordAll(float x, float y, float z);
    void SetTexCoord(int32_t unit, float x, float y, float z);
    // Position and normal zero, colour (1, 1, 1, 1), texture coordinates zero.
    void ResetCurrentVertex();

    bool IsOpen() const { return m_Write != nullptr; }
    const Vertex& GetCurrentVertex() const { return m_Current; }

    // Deletes the builder's buffers through the device (ReleaseImmediateGeometry).
    void ReleaseBuffers();

    // The builder's vertex layout (one stream, 88 bytes).
    static const ChannelLayoutKey& GetVertexLayout();
    // The builder's own layout record: id 1, outside the cache, flagged for
    // the render-thread device, since immediate drawing runs there.
    const VertexChannelLayout& GetLayout() const { return m_Layout; }
    // Position, normal, colour and texture coordinates 0-3 bound to inputs
    // 0, 2, 1, 4-7, or to the generic inputs 12-18 when the capabilities ask.
    static VertexChannelBindings MakeDefaultBindings(bool genericInputs);

private:
    void Acquire();
    void Flush();
    void DrawFromOwnBuffer(VertexDeclaration* declaration);

    GfxDevice& m_Device;
    VertexChannelLayout m_Layout;
    VertexChannelBindings m_Bindings;
    VertexBuffer* m_VertexBuffer = nullptr;
    IndexBuffer* m_QuadIndexBuffer = nullptr;
    uint8_t* m_Write = nullptr;
    uint32_t m_Count = 0;
    GfxPrimitiveType m_Topology = kPrimitiveTriangles;
    bool m_UseDynamicVBO = true;
    DynamicVBOChunkHandle m_Chunk;
    Vertex m_Current;
    Vertex m_Saved;
};

// The immediate shapes: a box of 24 quad vertices, or a dodecahedron of 36
// triangles whose faces touch the sphere of the given radius.
void DrawImmediateShape(GfxDevice& device, int32_t shape, const VertexChannelBindings& bindings, float x, float y,
                        float z, float size);
