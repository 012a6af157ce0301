#pragma once
// The routines between the shader code and the graphics device: binding
// render targets through one setup record, clearing the current target
// (through the device, or with a quad of the internal clear shader when
// only part of the target is covered), the full-screen quad of an image
// blit, drawing a mesh or one of its submeshes with the current pass,
// procedural draws, and packing the values of the programs of every shader
// stage into one buffer.
//
// Meshes and cameras live above this layer: the mesh calls go through
// MeshDrawSeams, the render manager's current camera through
// RenderCameraSeams (filled by their owners; tests fill them).
//
// Main thread (the device's thread); no state of its own.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/Seam.h"

class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
class Mesh;
class RenderTexture;
class ShaderPropertySheet;

// The buffers of a mesh for a channel mask: the index buffer, up to six
// vertex streams (the mesh's four and the device's two default streams for
// channels the shader reads and the mesh lacks) and the vertex declaration;
// stream 0's buffer is null when the mesh has no geometry.
struct MeshDrawBuffers
{
    enum { kMaxStreams = kMaxVertexStreams + 2 };
    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource streams[kMaxStreams];
    int32_t streamCount = 0;
    VertexDeclaration* declaration = nullptr;
};

TAVIX_SEAMS(MeshDrawSeams,
    // The number of submeshes of a mesh.
    int32_t (*getSubMeshCount)(const Mesh* mesh);
    // Fills the mesh's buffers for the channel mask of a pass.
    void (*getMeshBuffers)(Mesh* mesh, uint32_t channelMask, MeshDrawBuffers* buffers);
    // The draw range of a submesh; with patches, a submesh of patch-capable
    // topology is drawn as plain triangles from its alternate index range.
    DrawBuffersRange (*getSubMeshDrawRange)(const Mesh* mesh, int32_t subMesh, bool patches);
)

TAVIX_SEAMS(RenderCameraSeams,
    // The screen viewport rectangle (pixels) of the render manager's current
    // camera while it is rendering; false when there is none.
    bool (*getRenderingCameraViewport)(Rectf* viewport);
    // The current camera's world-to-camera matrix; false when the render
    // manager has no current camera.
    bool (*getCurrentCameraWorldToCamera)(Matrix4x4f* matrix);
    // Every camera drops its references to a surface of a render texture
    // about to be destroyed.
    void (*dropSurfaceReferences)(RenderSurfaceBase* surface, RenderTexture* texture);
    // The current camera's size in pixels (its screen viewport); false when
    // the render manager has no current camera.
    bool (*getCurrentCameraPixelSize)(int32_t* width, int32_t* height);
)

// Binds count colour surfaces and the depth surface: the setup takes each
// surface with its pending load and store actions, which are then reset to
// 0 on the surface, and is handed to GfxDevice::SetRenderTargets. The
// device's setup carries colour 0's load action and the depth load action;
// the store actions are the surfaces' own business on every device here.
void SetRenderTargets(GfxDevice& device, int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                      int32_t mipLevel, int32_t cubeFace, uint32_t flags);

// Clears the current target (flags: bit 0 colour, bit 1 depth, bit 2
// stencil) through the device when the viewport covers the whole target or
// the device clears partial viewports itself; otherwise with the quad.
void ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil,
                       const ShaderPropertySheet* properties);
// Draws a full-screen quad with pass (flags & 7) of the clear shader;
// nothing when the clear shader is missing or its active subshader has not
// exactly 8 passes.
void ClearWithQuad(uint32_t clearFlags, const ColorRGBAf& color, const ShaderPropertySheet* properties);

// The full-screen quad of an image blit, texture coordinates (0..u, 0..v),
// flipped vertically when asked.
void DrawBlitQuad(GfxDevice& device, const VertexChannelBindings* channels, bool flip, float u, float v);

// One submesh (clamped to the last) with the streams the pass needs.
void DrawMeshRaw(const VertexChannelBindings& channels, Mesh& mesh, int32_t subMesh);
// A whole small mesh (text and GUI meshes): submesh 0 on every renderer
// of this engine.
void DrawMeshImmediate(const VertexChannelBindings& channels, Mesh& mesh, uint32_t channelMask);
// Draws with a temporary world matrix (and the current camera's view):
// every submesh in order for -1. The device's world and view matrices are
// restored afterwards.
void DrawMeshWithMatrix(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                        int32_t subMesh, int32_t transformType);
void DrawMeshWithMatrix(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                        int32_t subMesh);

// Draws without vertex buffers. Several instances need instancing ("Can't
// do instanced Graphics.DrawProcedural"); the indirect form also indirect
// draws ("Can't do indirect Graphics.DrawProcedural") and a buffer
// ("Graphics.DrawProcedural with invalid buffer").
void DrawProcedural(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount);
void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t byteOffset);

// For each of the kShaderTypeCount stages with a sub-program: its
// parameters made ready, its values appended to buffer (local sheet, then
// global), its device program and parameters given out; value pointers are
// formed after the last append. Stages without a sub-program get nulls.
void SetupShaderStageParameters(dynamic_array<uint8_t>& buffer, GpuProgram** programs,
                                const GpuProgramParameters** parameters, const uint8_t** values,
                                Tessary::SubProgram* const* subPrograms, const ShaderPropertySheet* localSheet,
                                const ShaderPropertySheet* globalSheet);

// Pixel rectangles from float ones: corners rounded half up (floor(v + 0.5),
// negative values truncated after subtracting 0.99999994), the size taken
// from the rounded far edge so neighbouring rectangles share their edge.
RectInt RectfToRectInt(const Rectf& rect);
// a clipped to b; an empty overlap gives a zero width or height.
Rectf RectfClipToRect(const Rectf& a, const Rectf& b);
// The pixel rectangle of rect becomes the current device's viewport.
void SetViewportFromRect(const Rectf& rect);
// Ortho over the rectangle with near -1 and far 100.
Matrix4x4f GetOrthoMatrixForRect(const Rectf& rect);
// Moves a projection by half a texel on devices whose rasterisation needs it
// (GraphicsCaps::needsHalfTexelOffset); other devices keep the matrix.
void ApplyHalfTexelOffset(bool invertY, Matrix4x4f& matrix, bool backBuffer);
// The device projection maps the rectangle to the target's pixels; with
// resetView the view matrix becomes identity as well.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool resetView, bool invertY);
// An orthographic projection of the unit square with identity view and
// world on the device, half-texel offset where the device needs it.
void LoadFullScreenOrthoMatrix(bool invertY, GfxDevice& device, float nearPlane, float farPlane);
// The six world-space clip planes (left, right, bottom, top, near, far) of
// the device's projection x view, each with a unit normal, written to the
// built-in values "tavix_CameraWorldClipPlanes0" to 5.
void SetCameraWorldClipPlanes(GfxDevice& device);

// Saves the current device's world, view and projection matrices and
// restores them when it goes; the clip planes follow the restored matrices.
class DeviceMatricesScope
{
public:
    DeviceMatricesScope();
    ~DeviceMatricesScope();
    DeviceMatricesScope(const DeviceMatricesScope&) = delete;
    DeviceMatricesScope& operator=(const DeviceMatricesScope&) = delete;

private:
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// As DeviceMatricesScope for the view and projection only.
class DeviceViewProjectionMatricesScope
{
public:
    DeviceViewProjectionMatricesScope();
    ~DeviceViewProjectionMatricesScope();
    DeviceViewProjectionMatricesScope(const DeviceViewProjectionMatricesScope&) = delete;
    DeviceViewProjectionMatricesScope& operator=(const DeviceViewProjectionMatricesScope&) = delete;

private:
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
