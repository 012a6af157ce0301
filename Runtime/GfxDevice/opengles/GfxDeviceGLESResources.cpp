// The OpenGL ES device's transforms, textures, programs, render targets,
// surfaces, read-back and draws in their least form: plain state and no GL
// objects. Draw preparation, uploads and render targets replace these.

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/ContextStatesGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

namespace
{
// A dynamic VBO that has no memory: every reservation fails, so callers
// drop their geometry.
class EmptyDynamicVBOGLES : public DynamicVBO
{
public:
    bool GetChunk(uint32_t, uint32_t, uint32_t, GfxPrimitiveType, DynamicVBOChunkHandle* outChunk) override
    {
        // A caller that passes a handle gets a default-constructed one back, so nothing from an
        // earlier reservation stays in it. Null is accepted for callers that want only the result.
        if (outChunk != nullptr)
            *outChunk = DynamicVBOChunkHandle();
        return false;
    }
    // GetChunk hands out no chunk, so there is nothing to release or draw here.
    void ReleaseChunk(DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}
    void DrawChunk(const DynamicVBOChunkHandle&, const VertexChannelBindings&, uint32_t, VertexDeclaration*,
                   const DynamicVBODrawParams*) override
    {
    }
};
}

// --- Transforms --------------------------------------------------------------------------

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    // The product is kept up to date on each set, so GetWorldViewMatrix only returns a member. The
    // view is the left operand; swapping the two gives a different matrix.
    m_WorldViewMatrix = m_ViewMatrix * m_WorldMatrix;
}

// Setting the view drops the world matrix, so callers set the view first and the world after it.
// With view V and world W the product is V * W; a new view U then leaves world as identity and
// world-view as U.
void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_WorldMatrix.SetIdentity();
    // With an identity world the product equals the view, so a copy replaces the multiplication.
    m_WorldViewMatrix = m_ViewMatrix;
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix) { m_ProjectionMatrix = matrix; }
// The reference is to the member itself, so its contents change with the next SetWorldMatrix or
// SetViewMatrix. Copy it to keep a value across those calls.
const Matrix4x4f& GfxDeviceGLES::GetWorldViewMatrix() { return m_WorldViewMatrix; }
const Matrix4x4f& GfxDeviceGLES::GetWorldMatrix() const { return m_WorldMatrix; }
const Matrix4x4f& GfxDeviceGLES::GetViewMatrix() const { return m_ViewMatrix; }
const Matrix4x4f& GfxDeviceGLES::GetProjectionMatrix() const { return m_ProjectionMatrix; }
// The same member as GetProjectionMatrix: no clip-space conversion is applied for this device.
const Matrix4x4f& GfxDeviceGLES::GetDeviceProjectionMatrix() const { return m_ProjectionMatrix; }

// --- Textures and programs ---------------------------------------------------------------

void GfxDeviceGLES::SetTextures(ShaderType, int32_t, const GfxTextureBinding*) {}

void GfxDeviceGLES::SetTextureParams(TextureID, TextureDimension, int32_t, int32_t, int32_t, bool, int32_t, float,
                                     int32_t)
{
}

void GfxDeviceGLES::SetShaderParameters(const ShaderPropertySheet&) {}

bool GfxDeviceGLES::IsShaderActive(ShaderType) const { return false; }

void GfxDeviceGLES::SetConstantBufferInfo(int32_t bufferID, int32_t size)
{
    // The test comes before the cast because a size of -1 would become 4294967295 as uint32_t.
    // Zero and negative sizes register nothing.
    if (size > 0)
        m_ConstantBuffers.Add(bufferID, uint32_t(size));
}

void GfxDeviceGLES::DestroySubProgram(Tessary::SubProgram* subProgram)
{
    // The work is done through a service hook; with a null sub-program or an unset hook the call
    // does nothing.
    if (subProgram != nullptr && Seam<GpuProgramServices>().destroySubProgram != nullptr)
        Seam<GpuProgramServices>().destroySubProgram(subProgram);
}

// One GLSL program holds every stage: the vertex stage's entry applies it.
void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                         const uint8_t* const* values)
{
    // The arrays are indexed without a check, so all three must be non-null and reach
    // kShaderVertex; only their entries may be null.
    GpuProgram* program = programs[kShaderVertex];
    // If one of the three entries is null nothing is applied, and nothing is unbound either.
    if (program != nullptr && parameters[kShaderVertex] != nullptr && values[kShaderVertex] != nullptr)
        program->ApplyGpuProgram(*parameters[kShaderVertex], values[kShaderVertex]);
}

// --- Render targets and surfaces -----------------------------------------------------------

void GfxDeviceGLES::SetRenderTargets(const GfxRenderTargetSetup&) {}
void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}
void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle&) {}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index) const
{
    const RenderTargetSetupGLES& active = Targets().GetActiveSetup();
    // With a colorCount of 2, indices 0 and 1 give surfaces, while -1 and 2 give a default handle
    // and never read the array.
    return index >= 0 && index < active.colorCount ? RenderSurfaceHandle(active.color[index]) : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(Targets().GetActiveSetup().depth);
}

int32_t GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    return Targets().GetActiveSetup().colorCount;
}

// The flag does not affect the answer: either value yields the size of a whole RenderSurfaceGLES.
size_t GfxDeviceGLES::GetRenderSurfaceRecordSize(bool) const { return sizeof(RenderSurfaceGLES); }
bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) { return false; }
bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) { return false; }
void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase*) {}
void GfxDeviceGLES::PrepareRenderSurface(RenderSurfaceBase*) {}

// --- Textures ------------------------------------------------------------------------------

void GfxDeviceGLES::UploadTexture2D(TextureID, TextureDimension, const uint8_t*, size_t, int32_t, int32_t, int32_t,
                                    int32_t, uint32_t, int32_t, int32_t)
{
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t,
                                           int32_t, int32_t, int32_t)
{
}

void GfxDeviceGLES::UploadTextureCube(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                                      int32_t)
{
}

void GfxDeviceGLES::UploadTexture3D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                    uint32_t)
{
}

void GfxDeviceGLES::DeleteTexture(TextureID) {}

// --- Read-back and draws -------------------------------------------------------------------

bool GfxDeviceGLES::CaptureScreenshot(int32_t, int32_t, int32_t, int32_t, uint8_t*) { return false; }

// The image is left untouched, so its contents mean nothing after this returns false.
bool GfxDeviceGLES::ReadbackImage(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int32_t, int32_t, int32_t,
                                          int32_t)
{
}

void GfxDeviceGLES::BeforeDrawCall() {}

// Each call allocates a new object under the kMemGfxDevice label and keeps no pointer to it here.
DynamicVBO* GfxDeviceGLES::CreateDynamicVBO() { return TAVIX_NEW(EmptyDynamicVBOGLES, kMemGfxDevice)(); }
