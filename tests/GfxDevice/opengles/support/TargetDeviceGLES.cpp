/*
 * Most overrides hand the call to RecordingGfxDevice, so it lands in the log, and then do a small
 * GL part through m_Api, m_State or the current render targets. The service calls (clears,
 * barriers, default streams) are noted in public vectors that a test can read back. Start has to
 * come first, because it makes a context current and publishes m_State through g_DeviceStateGLES,
 * and the viewport, scissor and target overrides work on that context's targets.
 */
#include "tests/GfxDevice/opengles/support/TargetDeviceGLES.h"

#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"

TargetDeviceGLES::TargetDeviceGLES(ApiGLES& api) : m_Api(api), m_State(api), m_States(*this) {}

TargetDeviceGLES::~TargetDeviceGLES()
{
    // The global is cleared only while it still points at this device's block, so a device started
    // later keeps its own.
    if (g_DeviceStateGLES == &m_State)
        g_DeviceStateGLES = nullptr;
}

void TargetDeviceGLES::Start()
{
    // This comes before GetTargets, which answers with the targets of the current context.
    m_States.MakeCurrent(m_Api, ContextStatesGLES::kMainContextKey);
    g_DeviceStateGLES = &m_State;
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
    RenderTargetsGLES& targets = GetTargets();
    targets.SetDefaultTarget(color, depth, m_States.DefaultFramebuffer());
    targets.ResetApplied();
    targets.ProcessDeletions();
}

void TargetDeviceGLES::ClearWithStateOverride(bool clearColor, bool clearDepth, bool clearStencil,
                                              const ColorRGBAf& color, int32_t stencil, float depth)
{
    clears.push_back({clearColor, clearDepth, clearStencil, color});
    GLbitfield bits = 0;
    if (clearColor)
        bits |= GL_COLOR_BUFFER_BIT;
    if (clearDepth)
    {
        bits |= GL_DEPTH_BUFFER_BIT;
        // GL applies the depth write mask to clears too, so with the mask off the depth buffer
        // would keep its old values.
        m_Api.glDepthMask(GL_TRUE);
    }
    if (clearStencil)
        bits |= GL_STENCIL_BUFFER_BIT;
    m_Api.Clear(bits, color, depth, stencil);
}

void TargetDeviceGLES::BarrierForRead(uint32_t, int32_t kind) { barriers.push_back(kind); }

VertexStreamGLES TargetDeviceGLES::GetDefaultVertexStream(int32_t kind, uint32_t vertexCount)
{
    // Kind and count share one number: kind 1 with 36 vertices is stored as 1000036.
    defaultStreamRequests.push_back(uint32_t(kind) * 1000000u + vertexCount);
    // The check keeps the index inside the two-element array; other kinds get an empty stream.
    return kind == 0 || kind == 1 ? defaultStreams[kind] : VertexStreamGLES();
}

void TargetDeviceGLES::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    RecordingGfxDevice::SetRenderTargets(setup);
    GetTargets().SetActiveSetup(RenderTargetSetupGLES::FromGfx(setup));
}

void TargetDeviceGLES::SetViewport(const RectInt& rect)
{
    RecordingGfxDevice::SetViewport(rect);
    GetTargets().SetViewport(rect);
}

void TargetDeviceGLES::SetScissorRect(const RectInt& rect)
{
    RecordingGfxDevice::SetScissorRect(rect);
    m_Api.Enable(kCapScissorTest);
    GetTargets().SetScissor(rect);
}

void TargetDeviceGLES::DisableScissor()
{
    RecordingGfxDevice::DisableScissor();
    m_Api.Disable(kCapScissorTest);
}

void TargetDeviceGLES::SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* textures)
{
    RecordingGfxDevice::SetTextures(stage, count, textures);
    for (int32_t i = 0; i < count; ++i)
    {
        const TextureRecordGLES* record = FindTextureRecordGLES(textures[i].texture);
        // A texture without a record binds name 0 on the 2D target, which clears the unit instead
        // of leaving the previous texture there.
        m_State.SetTexture(record != nullptr ? record->name : 0, record != nullptr ? record->target : kTexDim2D,
                           textures[i].textureUnit, kSamplerKindNoneGLES);
    }
}

void TargetDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    RecordingGfxDevice::SetBlendState(state);
    m_Api.Disable(kCapBlend);
}

void TargetDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    RecordingGfxDevice::SetDepthState(state);
    // Other depth functions, and a null state, leave GL's depth test as it was.
    if (state != nullptr && state->sourceState.depthFunc == 0)
        m_Api.Disable(kCapDepthTest);
}

void TargetDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    RecordingGfxDevice::SetRasterState(state);
    if (state != nullptr)
        m_Api.SetCullMode(state->sourceState.cullMode);
}

void TargetDeviceGLES::DeleteTexture(TextureID texture)
{
    RecordingGfxDevice::DeleteTexture(texture);
    // The record goes first; a name of 0 means there is no GL object to delete.
    GLuint name = EraseTextureRecordGLES(texture);
    if (name != 0)
        m_Api.DeleteTexture(name);
}
