/*
 * Turns drawing requests into graphics device calls: binding and clearing render targets, drawing
 * quads, meshes and procedural geometry, gathering shader parameters per stage, and loading
 * projections. The mesh functions end in DrawMeshRaw, which gets buffers and ranges through hooks.
 * The device's world, view and projection matrices are shared state that several functions here
 * overwrite; the scope types save them on construction and put them back on destruction, then
 * recompute the clip planes derived from them. Some functions take the device as an argument,
 * while others fetch the current one themselves.
 */
#include "Runtime/Shaders/DeviceDrawing.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

// The load and store actions are used up by a bind: they are copied into the setup first, then
// reset to 0 on the surfaces, so a caller has to set them again before the next bind that needs
// them.
void SetRenderTargets(GfxDevice& device, int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                      int32_t mipLevel, int32_t cubeFace, uint32_t flags)
{
    GfxRenderTargetSetup setup;
    // Keeps the index inside the setup's colour array; a negative count binds no colour surface.
    count = std::clamp(count, 0, int32_t(kMaxSupportedRenderTargets));
    for (int32_t i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = colors[i];
        setup.color[i] = RenderSurfaceHandle(surface);
        if (surface == nullptr)
            continue;
        // The setup has one pair of colour actions, taken from the first surface. The other
        // surfaces' actions are reset without being passed on, and a null first surface leaves the
        // setup's defaults.
        if (i == 0)
        {
            setup.colorLoadAction = surface->loadAction;
            setup.colorStoreAction = surface->storeAction;
        }
        surface->loadAction = 0;
        surface->storeAction = 0;
    }
    setup.depth = RenderSurfaceHandle(depth);
    if (depth != nullptr)
    {
        setup.depthLoadAction = depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        depth->loadAction = 0;
        depth->storeAction = 0;
    }
    setup.colorCount = count;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}

// Uses the device's own clear when the viewport covers the whole target or the device can clear
// part of one; otherwise a quad is drawn, which stays inside the viewport.
void ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil,
                       const ShaderPropertySheet* properties)
{
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    const bool wholeTarget = viewport.x == 0 && viewport.y == 0 &&
                             viewport.width == device.GetActiveRenderTargetWidth() &&
                             viewport.height == device.GetActiveRenderTargetHeight();
    if (wholeTarget || GetGraphicsCaps().hasNonFullscreenClear)
        device.Clear(clearFlags, color, depth, stencil);
    else
        ClearWithQuad(clearFlags, color, properties);
}

// Draws a full-viewport quad with the clear shader's pass for the requested flags. If the shader
// is absent, has no subshader or has another number of passes, it returns without clearing.
void ClearWithQuad(uint32_t clearFlags, const ColorRGBAf& color, const ShaderPropertySheet* properties)
{
    constexpr int32_t kClearPassCount = 8;
    Shader* shader = GetClearShader();
    Tessary::Shader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return;
    // The count was checked above, since a clamp with an upper bound of -1 would be undefined. An
    // active index below zero falls back to the first subshader.
    const int32_t active = std::clamp(parsed->GetActiveSubShaderIndex(), 0, parsed->GetSubShaderCount() - 1);
    Tessary::SubShader& subShader = parsed->GetSubShader(active);
    if (subShader.GetPassCount() != kClearPassCount)
        return;
    // The three low flag bits select one of the eight passes directly: flags 5 use pass 5. The
    // shader's pass order must therefore match the flag bits.
    const int32_t passIndex = int32_t(clearFlags & 7);
    const VertexChannelBindings* channels =
        subShader.GetPass(passIndex)->ApplyPass(0, properties, GetDefaultPassContext(), shader, passIndex);

    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    // A wireframe quad would cover only its edges, so the mode is off for this draw and put back
    // afterwards.
    device.SetWireframe(false);
    {
        // The inner block ends the scope right after the draw, which restores the matrices that
        // the next call replaces.
        DeviceMatricesScope matrices;
        LoadFullScreenOrthoMatrix(false, GetGfxDevice(), -1.0f, 100.0f);
        device.ImmediateBegin(kPrimitiveQuads, channels);
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        // The corners span the 0 to 1 range of the projection just loaded, and z = -100 places the
        // quad on its far plane.
        device.ImmediateVertex(0.0f, 0.0f, -100.0f);
        device.ImmediateVertex(0.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 0.0f, -100.0f);
        device.ImmediateEnd();
    }
    device.SetWireframe(wireframe);
}

// Draws the unit square with texture coordinates from 0 to u and 0 to v. It loads no matrices, so
// the caller must have a projection in place that maps 0 to 1 onto the target.
void DrawBlitQuad(GfxDevice& device, const VertexChannelBindings* channels, bool flip, float u, float v)
{
    // Flipping swaps the vertical coordinates only: with v = 1 the bottom edge gets 1 and the top
    // edge 0. In immediate mode a coordinate applies to the vertices after it, so each is set
    // before its vertex.
    const float bottom = flip ? v : 0.0f;
    const float top = flip ? 0.0f : v;
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, bottom, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, top, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, top, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, bottom, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

// Draws one submesh with the matrices and shaders the device has now. Missing hooks, a mesh
// without a first vertex stream and an empty range each end the call without drawing.
void DrawMeshRaw(const VertexChannelBindings& channels, Mesh& mesh, int32_t subMesh)
{
    const MeshDrawSeams& seams = Seam<MeshDrawSeams>();
    if (seams.getMeshBuffers == nullptr || seams.getSubMeshCount == nullptr || seams.getSubMeshDrawRange == nullptr)
        return;
    MeshDrawBuffers buffers;
    seams.getMeshBuffers(&mesh, channels.channelMask, &buffers);
    if (buffers.streamCount <= 0 || buffers.streams[0].buffer == nullptr)
        return;
    const int32_t subMeshCount = seams.getSubMeshCount(&mesh);
    // Clamps the index into range: 7 of 3 submeshes becomes 2, and a negative index becomes 0.
    // With no submeshes the upper bound is -1, and the outer max still yields 0.
    subMesh = std::max(0, std::min(subMesh, subMeshCount - 1));

    GfxDevice& device = GetGfxDevice();
    // An active hull or domain shader means tessellation, which draws patches, so the range is
    // requested for that case.
    const bool patches = device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
    const DrawBuffersRange range = seams.getSubMeshDrawRange(&mesh, subMesh, patches);
    if (range.indexCount == 0 && range.vertexCount == 0)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams,
                       std::min<int32_t>(buffers.streamCount, MeshDrawBuffers::kMaxStreams), &range, 1,
                       buffers.declaration, channels);
}

void DrawMeshImmediate(const VertexChannelBindings& channels, Mesh& mesh, uint32_t)
{
    // Only the null-geometry renderer kinds (0 and 18) copy the mesh into
    // the dynamic VBO; no device of this engine is one of them.
    DrawMeshRaw(channels, mesh, 0);
}

// Draws one submesh, or each in turn for -1, under the given world matrix, and then puts the
// previous world and view matrices back. The projection is left as it is.
void DrawMeshWithMatrix(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                        int32_t subMesh, int32_t transformType)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();

    Matrix4x4f worldToCamera;
    const RenderCameraSeams& cameras = Seam<RenderCameraSeams>();
    // Without a hook or a current camera the device keeps the view matrix it already has.
    if (cameras.getCurrentCameraWorldToCamera != nullptr && cameras.getCurrentCameraWorldToCamera(&worldToCamera))
        device.SetViewMatrix(worldToCamera);
    device.SetWorldMatrixAndType(matrix, transformType);

    // Only -1 means the whole mesh; another negative index is clamped to submesh 0 by DrawMeshRaw.
    if (subMesh == -1)
    {
        const int32_t count =
            Seam<MeshDrawSeams>().getSubMeshCount != nullptr ? Seam<MeshDrawSeams>().getSubMeshCount(&mesh) : 0;
        for (int32_t i = 0; i < count; ++i)
            DrawMeshRaw(channels, mesh, i);
    }
    else
        DrawMeshRaw(channels, mesh, subMesh);

    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Declares the matrix to have uniform scale; callers with another kind of matrix pass the type to
// the longer overload.
void DrawMeshWithMatrix(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                        int32_t subMesh)
{
    DrawMeshWithMatrix(channels, mesh, matrix, subMesh, kUniformScaleTransform);
}

// Draws without vertex buffers. A single instance is accepted even where the device lacks
// instancing.
void DrawProcedural(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount)
{
    if (instanceCount > 1 && !GetGraphicsCaps().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    // Negative counts are treated as zero for the statistics only; the device received them
    // unchanged. Six vertices in ten instances are recorded as 60.
    const uint32_t total = uint32_t(std::max(vertexCount, 0)) * uint32_t(std::max(instanceCount, 0));
    GfxDrawStats& stats = device.GetFrameStats().GetDrawStats();
    ++stats.batches;
    stats.AddDraw(total, total);
}

// The vertex and instance counts come from the buffer when the device draws, so both instancing
// and indirect drawing must be supported.
void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t byteOffset)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasInstancing || !caps.hasIndirectDraw)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (buffer == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, buffer, byteOffset);
    GfxDrawStats& stats = device.GetFrameStats().GetDrawStats();
    ++stats.batches;
    // The real counts are not known here, so the draw is recorded with a nominal 1.
    stats.AddDraw(1, 1);
}

// Appends the parameter values of the present stages to one shared buffer and fills three arrays
// indexed by stage. A stage without a subprogram gets null in all three. The value pointers hold
// only until the buffer next grows, and the parameter pointers refer to objects inside the
// subprograms.
void SetupShaderStageParameters(dynamic_array<uint8_t>& buffer, GpuProgram** programs,
                                const GpuProgramParameters** parameters, const uint8_t** values,
                                Tessary::SubProgram* const* subPrograms, const ShaderPropertySheet* localSheet,
                                const ShaderPropertySheet* globalSheet)
{
    size_t offsets[kShaderTypeCount] = {};
    for (int32_t stage = 0; stage < kShaderTypeCount; ++stage)
    {
        programs[stage] = nullptr;
        parameters[stage] = nullptr;
        values[stage] = nullptr;
        Tessary::SubProgram* subProgram = subPrograms[stage];
        if (subProgram == nullptr)
            continue;
        GpuProgramParameters& params = subProgram->GetParameters();
        params.MakeReady();
        // Records where this stage's values begin, as an offset because an address could go stale.
        // If earlier stages brought the buffer to 64 bytes, this one records 64.
        offsets[stage] = buffer.size();
        params.PrepareValues(localSheet, globalSheet, buffer, 0, nullptr, nullptr);
        programs[stage] = subProgram->GetOrCreateGpuProgram();
        parameters[stage] = &params;
    }
    // The buffer may have moved while it grew: pointers are formed last.
    for (int32_t stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (parameters[stage] != nullptr)
            values[stage] = buffer.data() + offsets[stage];
    }
}

namespace
{
// For example, 2.6 becomes 3, -0.3 becomes 0 and -0.7 becomes -1.
int32_t RoundToPixel(float value)
{
    // Truncation toward zero needs a bias below zero to round down there.
    return value >= 0.0f ? static_cast<int32_t>(value + 0.5f)
                         : static_cast<int32_t>(value + 0.5f - 0.99999994f);
}

bool ActiveColorIsBackBuffer(GfxDevice& device)
{
    RenderSurfaceHandle color = device.GetActiveRenderColorSurface(0);
    return color.object != nullptr && color.object->backBuffer != 0;
}
}

// Rounds the edges and derives the size from them, so rectangles that share an edge still meet
// after rounding. With x = 10.4 and width 20.3 the far edge 30.7 rounds to 31, giving x = 10 and
// width 21, where rounding the width alone would give 20.
RectInt RectfToRectInt(const Rectf& rect)
{
    RectInt result;
    result.x = RoundToPixel(rect.x);
    result.y = RoundToPixel(rect.y);
    result.width = static_cast<int32_t>(rect.x + rect.width + 0.5f) - result.x;
    result.height = static_cast<int32_t>(rect.y + rect.height + 0.5f) - result.y;
    return result;
}

// Rectangles that do not overlap give a size of zero instead of a negative one: spans 0 to 10 and
// 20 to 30 yield x = 20 and width 0.
Rectf RectfClipToRect(const Rectf& a, const Rectf& b)
{
    Rectf result;
    result.x = std::max(a.x, b.x);
    result.y = std::max(a.y, b.y);
    result.width = std::max(0.0f, std::min(a.x + a.width, b.x + b.width) - result.x);
    result.height = std::max(0.0f, std::min(a.y + a.height, b.y + b.height) - result.y);
    return result;
}

void SetViewportFromRect(const Rectf& rect)
{
    GfxDevice& device = GetGfxDevice();
    RectInt pixels = RectfToRectInt(rect);
    device.EmptyRectHook(pixels);
    device.SetViewport(pixels);
}

Matrix4x4f GetOrthoMatrixForRect(const Rectf& rect)
{
    Matrix4x4f matrix;
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return matrix;
}

// Shifts a projection by half a unit on each axis, for devices that need it. The matrix must work
// in pixel units for this to be half a pixel: at a width of 100 the x scale is 0.02, so the
// translation changes by 0.01.
void ApplyHalfTexelOffset(bool invertY, Matrix4x4f& matrix, bool backBuffer)
{
    if (!GetGraphicsCaps().needsHalfTexelOffset)
        return;
    // The vertical direction reverses for the back buffer and again for invertY, so the two
    // together cancel out.
    float sign = 0.5f;
    if (backBuffer)
        sign = -sign;
    if (invertY)
        sign = -sign;
    matrix.Get(0, 3) -= 0.5f * matrix.Get(0, 0);
    matrix.Get(1, 3) -= sign * matrix.Get(1, 1);
}

// Makes one unit equal one pixel when rect is given in pixels. The world matrix is not touched,
// and the view matrix only if resetView asks for it.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool resetView, bool invertY)
{
    Matrix4x4f projection = GetOrthoMatrixForRect(rect);
    ApplyHalfTexelOffset(invertY, projection, ActiveColorIsBackBuffer(device));
    device.SetProjectionMatrix(projection);
    if (resetView)
        device.SetViewMatrix(Matrix4x4f::identity());
}

// Maps 0 to 1 onto the whole viewport and replaces all three matrices, so callers that need the
// old ones hold a DeviceMatricesScope around it. The viewport has to be set first, because the
// half-texel shift is computed from its size.
void LoadFullScreenOrthoMatrix(bool invertY, GfxDevice& device, float nearPlane, float farPlane)
{
    float left = 0.0f;
    float bottom = 0.0f;
    if (GetGraphicsCaps().needsHalfTexelOffset && !invertY)
    {
        RectInt viewport = device.GetViewport();
        // An empty viewport would make the divisions below divide by zero, so it gets no shift.
        if (viewport.width != 0 && viewport.height != 0)
        {
            // Half a pixel in 0 to 1 units: a viewport 200 wide gives 0.0025, and the range
            // becomes 0.0025 to 1.0025.
            left = 0.5f / static_cast<float>(viewport.width);
            bottom = 0.5f / static_cast<float>(viewport.height);
            if (ActiveColorIsBackBuffer(device))
                bottom = -bottom;
        }
    }
    Matrix4x4f projection;
    projection.SetOrtho(left, left + 1.0f, bottom, bottom + 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity());
    device.SetWorldMatrix(Matrix4x4f::identity());
}

void SetCameraWorldClipPlanes(GfxDevice& device)
{
    // The product takes world space to clip space, so the extracted planes are in world space.
    Matrix4x4f viewProjection = device.GetProjectionMatrix() * device.GetViewMatrix();
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    BuiltinParamValues& values = device.GetBuiltinParamValues();
    for (int32_t i = 0; i < 6; ++i)
    {
        // Counts up from the first plane's parameter, which requires the six enum values to stay
        // consecutive. The plane's distance goes into w.
        values.SetVectorParam(static_cast<BuiltinShaderVectorParam>(kShaderVecCameraWorldClipPlanes0 + i),
                              Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z,
                                       planes[i].distance));
    }
}

// Only reads the matrices; the device is unchanged until code inside the scope loads others.
DeviceMatricesScope::DeviceMatricesScope()
{
    GfxDevice& device = GetGfxDevice();
    m_World = device.GetWorldMatrix();
    m_View = device.GetViewMatrix();
    m_Projection = device.GetProjectionMatrix();
}

DeviceMatricesScope::~DeviceMatricesScope()
{
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(m_Projection);
    device.SetViewMatrix(m_View);
    device.SetWorldMatrix(m_World);
    // Comes last because the planes are computed from the projection and view just restored;
    // otherwise shaders would keep planes of the matrices used inside the scope.
    SetCameraWorldClipPlanes(device);
}

// The variant for code that leaves the world matrix alone: a world matrix set inside this scope
// stays in effect after it.
DeviceViewProjectionMatricesScope::DeviceViewProjectionMatricesScope()
{
    GfxDevice& device = GetGfxDevice();
    m_View = device.GetViewMatrix();
    m_Projection = device.GetProjectionMatrix();
}

DeviceViewProjectionMatricesScope::~DeviceViewProjectionMatricesScope()
{
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(m_Projection);
    device.SetViewMatrix(m_View);
    SetCameraWorldClipPlanes(device);
}
