// Render state of the OpenGL ES device: state objects, the device-wide
// modifiers (global depth bias, forced cull mode, front-face flags, sRGB
// write), viewport, scissor and the clear with full write masks. A bind
// compares pointers first and then issues one GL call per changed field;
// capabilities go through ApiGLES's mask cache.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTargetsGLES.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// These casts are unchecked. A state passed to this device must be one of its own GLES objects, as
// the Create functions return.
const DeviceBlendStateGLES* AsGLES(const DeviceBlendState* state) { return static_cast<const DeviceBlendStateGLES*>(state); }
const DeviceDepthStateGLES* AsGLES(const DeviceDepthState* state) { return static_cast<const DeviceDepthStateGLES*>(state); }
const DeviceStencilStateGLES* AsGLES(const DeviceStencilState* state)
{
    return static_cast<const DeviceStencilStateGLES*>(state);
}
const DeviceRasterStateGLES* AsGLES(const DeviceRasterState* state)
{
    return static_cast<const DeviceRasterStateGLES*>(state);
}

// A surface whose creation flags say it has no GL storage behind it.
bool HasNoStorage(const RenderSurfaceBase* surface)
{
    // A null surface answers false: an absent attachment is not treated as one without storage,
    // and the binds below then keep the requested state.
    return surface != nullptr && !HasSurfaceStorage(surface);
}
}

// --- State objects ---------------------------------------------------------------------------

const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    // The bind filters compare addresses, not contents, so the object the cache returns decides
    // whether a later bind counts as redundant.
    return m_State.stateCaches.GetBlendState(state);
}

const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    return m_State.stateCaches.GetDepthState(state);
}

const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    return m_State.stateCaches.GetStencilState(state);
}

const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    return m_State.stateCaches.GetRasterState(state);
}

// Null stands for the currently bound state. The result is the same object if its mask already
// matches, otherwise a cached variant differing only in the mask. It is null only if nothing was
// given and nothing is bound.
const DeviceBlendStateGLES* GfxDeviceGLES::BlendStateWithWriteMask(const DeviceBlendStateGLES* state,
                                                                   uint32_t writeMask)
{
    if (state == nullptr)
        state = m_State.blendState;
    if (state == nullptr || state->sourceState.renderTargetWriteMask == writeMask)
        return state;
    // State objects are const and shared, so the change is made on a copy of the description and
    // looked up again.
    GfxBlendState description = state->sourceState;
    description.renderTargetWriteMask = writeMask;
    return m_State.stateCaches.GetBlendState(description);
}

const DeviceDepthStateGLES* GfxDeviceGLES::DepthStateWithWrite(const DeviceDepthStateGLES* state, bool write)
{
    if (state == nullptr)
        state = m_State.depthState;
    // depthWrite is a number in the description, so it is reduced to a bool before comparing; a
    // nonzero value counts as writing.
    if (state == nullptr || (state->sourceState.depthWrite != 0) == write)
        return state;
    GfxDepthState description = state->sourceState;
    description.depthWrite = write ? 1 : 0;
    return m_State.stateCaches.GetDepthState(description);
}

const DeviceStencilStateGLES* GfxDeviceGLES::StencilStateWithWriteMask(const DeviceStencilStateGLES* state,
                                                                       uint8_t writeMask)
{
    // Same contract as the blend and depth variants: null means the bound state, and the result
    // may be null before the first bind.
    if (state == nullptr)
        state = m_State.stencilState;
    if (state == nullptr || state->sourceState.writeMask == writeMask)
        return state;
    GfxStencilState description = state->sourceState;
    description.writeMask = writeMask;
    return m_State.stateCaches.GetStencilState(description);
}

// --- Binding -----------------------------------------------------------------------------------

// Each bind is a filter that returns when the effective object is the bound
// one, and an apply step out of line, so the common redundant bind saves no
// registers and makes no call.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    const DeviceBlendStateGLES* next = state != nullptr ? AsGLES(state) : m_State.defaultBlendState;
    // Only colour target 0 is examined. Without storage, writes are masked off but the other blend
    // fields stay. Otherwise every state with mask 0 collapses into one shared object, so two such
    // states with different factors cost no GL call on the second bind.
    if (m_ActiveSetup->colorCount > 0 && HasNoStorage(m_ActiveSetup->color[0]))
        next = BlendStateWithWriteMask(next, 0);
    else if (next->sourceState.renderTargetWriteMask == 0)
        next = m_State.noColorWriteBlendState;
    if (next != m_State.blendState)
        ApplyBlendState(next);
}

void GfxDeviceGLES::ApplyBlendState(const DeviceBlendStateGLES* next)
{
    const DeviceBlendStateGLES* previous = m_State.blendState;
    // Recorded before the early returns below, so the bound state is right whichever way the
    // function leaves.
    m_State.blendState = next;

    const uint32_t mask = next->sourceState.renderTargetWriteMask;
    // The mask runs from red in the highest bit to alpha in the lowest: 14 (binary 1110) writes
    // red, green and blue but not alpha.
    if (previous == nullptr || mask != previous->sourceState.renderTargetWriteMask)
        m_Api.glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);

    // Having no previous state counts as blending off, which matches GL's initial state, so a
    // first bind without blending issues no Disable.
    const bool previousOff = previous == nullptr || IsBlendingOffGLES(*previous);
    if (IsBlendingOffGLES(*next))
    {
        if (!previousOff)
            m_Api.Disable(kCapBlend);
        // Factors and equations have no effect while blending is off, so they are not sent. GL may
        // then hold values from an older state.
        return;
    }
    // The previous state never sent its factors if it had blending off, so comparing with it would
    // prove nothing; they are sent unconditionally.
    if (previousOff)
    {
        m_Api.Enable(kCapBlend);
        m_Api.glBlendFuncSeparate(next->srcFactor, next->dstFactor, next->srcFactorAlpha, next->dstFactorAlpha);
    }
    else if (next->srcFactor != previous->srcFactor || next->dstFactor != previous->dstFactor ||
             next->srcFactorAlpha != previous->srcFactorAlpha || next->dstFactorAlpha != previous->dstFactorAlpha)
        m_Api.glBlendFuncSeparate(next->srcFactor, next->dstFactor, next->srcFactorAlpha, next->dstFactorAlpha);

    // For the same reason an equal equation allows a skip only if the previous state was blending.
    if (!previousOff && next->equation == previous->equation && next->equationAlpha == previous->equationAlpha)
        return;
    const GraphicsCaps& caps = m_Api.GetCaps();
    // Advanced equations must go through glBlendEquation, since the separate form does not accept
    // them. When the needed capability is absent, for these or for min/max, no call is made and GL
    // keeps the equation it had.
    if ((next->mode & 2u) != 0)
    {
        if (caps.hasBlendAdvanced)
            m_Api.glBlendEquation(next->equation);
    }
    else if ((next->mode & 1u) != 0 && !caps.hasBlendMinMax)
        return;
    else
        m_Api.glBlendEquationSeparate(next->equation, next->equationAlpha);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    // Null selects the disabled state here, not a default one as with blend and raster.
    const DeviceDepthStateGLES* next = state != nullptr ? AsGLES(state) : m_State.disabledDepthState;
    if (HasNoStorage(m_ActiveSetup->depth))
        next = m_State.disabledDepthState;
    if (next != m_State.depthState)
        ApplyDepthState(next);
}

void GfxDeviceGLES::ApplyDepthState(const DeviceDepthStateGLES* next)
{
    const DeviceDepthStateGLES* previous = m_State.depthState;
    m_State.depthState = next;

    const GfxDepthState& description = next->sourceState;
    // A depthFunc of 0 means no depth test. Going from 0 to 4 enables the test and sends the
    // function; going from 4 to 0 only disables it, and the next nonzero value sends its function
    // again.
    if (previous == nullptr || description.depthFunc != previous->sourceState.depthFunc)
    {
        if (description.depthFunc != 0)
        {
            m_Api.Enable(kCapDepthTest);
            m_Api.glDepthFunc(next->function);
        }
        else
            m_Api.Disable(kCapDepthTest);
    }
    // The write mask is tracked apart from the test because clears obey it even when the test is
    // disabled, while draws write no depth without the test.
    if (previous == nullptr || description.depthWrite != previous->sourceState.depthWrite)
        m_Api.glDepthMask(description.depthWrite != 0 ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    const DeviceStencilStateGLES* next = state != nullptr ? AsGLES(state) : m_State.defaultStencilState;
    // The reference value is not part of the state object, so it is compared too: the same state
    // with the reference changed from 1 to 2 must still reach GL.
    if (next == m_State.stencilState && stencilRef == m_State.stencilRef)
        return;
    m_State.stencilState = next;
    m_State.stencilRef = stencilRef;
    m_Api.SetStencilState(next, stencilRef);
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    const DeviceRasterStateGLES* asked = state != nullptr ? AsGLES(state) : m_State.defaultRasterState;
    // The requested state is kept apart from the bound one, which may be a variant with bias or
    // cull overrides. SetForceCullMode replays the request from here.
    m_State.requestedRasterState = asked;
    // While a modifier is active, the asked pointer says nothing about what should be bound, so
    // the variant is resolved on each call. Otherwise the pointer comparison is enough.
    if (m_RasterVariants || asked != m_State.rasterState)
        ApplyRasterState(asked);
}

void GfxDeviceGLES::ApplyRasterState(const DeviceRasterStateGLES* asked)
{
    const DeviceRasterStateGLES* next = asked;
    if (m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f)
    {
        GfxRasterState description = next->sourceState;
        // The sum is cut to an integer towards zero: a state bias of 2 with a global bias of -0.5
        // gives 1.5 and is stored as 1. The slope bias stays a float.
        description.depthBias = int32_t(float(description.depthBias) + m_GlobalDepthBias);
        description.slopeScaledDepthBias = description.slopeScaledDepthBias + m_GlobalSlopeDepthBias;
        next = m_State.stateCaches.GetRasterState(description);
    }
    // This starts from the result of the bias step, so both modifiers combine. kCullUnknown means
    // no cull mode is forced.
    if (m_ForceCullMode != kCullUnknown)
    {
        GfxRasterState description = next->sourceState;
        description.cullMode = m_ForceCullMode;
        next = m_State.stateCaches.GetRasterState(description);
    }
    const DeviceRasterStateGLES* previous = m_State.rasterState;
    // A second filter after resolving: the variant can be the object already bound even though the
    // asked state is not.
    if (next == previous)
        return;
    m_State.rasterState = next;

    const GfxRasterState& description = next->sourceState;
    if (previous == nullptr || description.cullMode != previous->sourceState.cullMode)
        m_Api.SetCullMode(description.cullMode);
    if (previous == nullptr || description.depthBias != previous->sourceState.depthBias ||
        description.slopeScaledDepthBias != previous->sourceState.slopeScaledDepthBias)
    {
        // GL takes the slope factor first and the constant units second, the reverse of the order
        // in which the fields are compared above.
        m_Api.glPolygonOffset(description.slopeScaledDepthBias, float(description.depthBias));
        // The offset stays enabled if either part is nonzero; it is switched off only when both
        // are zero.
        if (description.depthBias != 0 || description.slopeScaledDepthBias != 0.0f)
            m_Api.Enable(kCapPolygonOffsetFill);
        else
            m_Api.Disable(kCapPolygonOffsetFill);
    }
}

void GfxDeviceGLES::SetForceCullMode(int32_t cullMode)
{
    if (cullMode == m_ForceCullMode)
        return;
    m_ForceCullMode = cullMode;
    // Raised before the replay because the requested state may itself be bound, in which case
    // SetRasterState would return without applying the new cull mode. The real value is worked out
    // afterwards.
    m_RasterVariants = true;
    SetRasterState(m_State.requestedRasterState);
    m_RasterVariants = m_ForceCullMode != kCullUnknown || m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f;
}

// The bias reaches GL at the next raster bind.
void GfxDeviceGLES::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxThreadableDevice::SetGlobalDepthBias(bias, slopeBias);
    // When both biases return to zero with no forced cull mode, the flag drops. The next bind then
    // finds the plain state different from the bound variant and replaces it.
    m_RasterVariants = m_ForceCullMode != kCullUnknown || bias != 0.0f || slopeBias != 0.0f;
}

// --- Front face, sRGB write, lines --------------------------------------------------------------

void GfxDeviceGLES::ApplyFrontFace()
{
    // Each flag flips the winding, so two flips cancel: both false or both true give GL_CW,
    // exactly one true gives GL_CCW.
    m_Api.glFrontFace(m_State.oddNegativeScale == m_State.userBackface ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    if (m_State.userBackface == enable)
        return;
    // The flag must be stored before ApplyFrontFace, which reads it from m_State.
    m_State.userBackface = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetOddNegativeScale(bool negativeScale)
{
    m_OddNegativeScale = negativeScale;
    if (m_State.oddNegativeScale == negativeScale)
        return;
    m_State.oddNegativeScale = negativeScale;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    // The request is stored unfiltered; UpdateSRGBWrite works out what applies. The result also
    // depends on activeTargetIsLinear, so it must be worked out again when that changes.
    m_State.sRGBWrite = enable;
    UpdateSRGBWrite();
}

void GfxDeviceGLES::UpdateSRGBWrite()
{
    const GraphicsCaps& caps = m_Api.GetCaps();
    if (!caps.hasSRGBTextures)
        return;
    bool requested = m_State.sRGBWrite;
    // Only the local copy is cleared. The stored request survives a linear target and takes effect
    // again on an update with an sRGB one.
    if (caps.gles.limitsSRGBWriteToSRGBTargets && m_State.activeTargetIsLinear)
        requested = false;
    if (requested != m_State.sRGBWriteApplied && caps.hasSRGBWriteControl)
    {
        if (requested)
            m_Api.Enable(kCapFramebufferSRGB);
        else
            m_Api.Disable(kCapFramebufferSRGB);
    }
    m_State.sRGBWriteApplied = requested;
}

bool GfxDeviceGLES::GetSRGBWrite()
{
    const GraphicsCaps& caps = m_Api.GetCaps();
    // This reports the request, not sRGBWriteApplied, so it can be true while a linear target
    // keeps the capability off.
    return caps.hasSRGBTextures && caps.hasSRGBWriteControl && m_State.sRGBWrite;
}

void GfxDeviceGLES::SetAntiAliasedLines(bool enable)
{
    // Line smoothing is a desktop GL capability that OpenGL ES 2 and later lack, so the call is
    // ignored there.
    if (!m_Api.GetCaps().isDesktopGL)
        return;
    if (enable)
        m_Api.Enable(kCapLineSmooth);
    else
        m_Api.Disable(kCapLineSmooth);
}

// Wireframe rendering is not offered on this device.
void GfxDeviceGLES::SetWireframe(bool) {}
bool GfxDeviceGLES::GetWireframe() const { return false; }

// --- Viewport and scissor ----------------------------------------------------------------------

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    // The rectangle is kept as the caller gave it, and GetViewport returns that copy without
    // asking GL or the targets.
    m_State.viewport = rect;
    Targets().SetViewport(rect);
}

RectInt GfxDeviceGLES::GetViewport() const { return m_State.viewport; }

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    // The flag spares repeated enables; the rectangle itself is forwarded on every call, even if
    // unchanged.
    if (!m_State.scissorEnabled)
    {
        m_Api.Enable(kCapScissorTest);
        m_State.scissorEnabled = true;
    }
    m_State.scissor = rect;
    Targets().SetScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    if (!m_State.scissorEnabled)
        return;
    m_Api.Disable(kCapScissorTest);
    // The rectangle is not reset, so GetScissorRect still returns the last one. Check
    // IsScissorEnabled before relying on it.
    m_State.scissorEnabled = false;
}

bool GfxDeviceGLES::IsScissorEnabled() const { return m_State.scissorEnabled; }
RectInt GfxDeviceGLES::GetScissorRect() const { return m_State.scissor; }

// --- Barrier and clear -------------------------------------------------------------------------

void GfxDeviceGLES::BlendBarrier()
{
    const GraphicsCaps& caps = m_Api.GetCaps();
    // Coherent advanced blending orders overlapping draws by itself; only the non-coherent kind
    // needs a barrier between them. The entry point is checked as well as the capabilities.
    if (caps.hasBlendAdvanced && !caps.hasBlendAdvancedCoherent && m_Api.glBlendBarrier != nullptr)
        m_Api.glBlendBarrier();
}

void GfxDeviceGLES::ClearWithStateOverride(bool clearColor, bool clearDepth, bool clearStencil,
                                           const ColorRGBAf& color, int32_t stencil, float depth)
{
    GLbitfield bits = 0;
    if (clearColor)
    {
        // A GL clear obeys the write masks, so a bound mask of 0 would leave the colours
        // uncleared. Going through SetBlendState keeps the tracked state in step with GL, and a
        // target without storage still ends up with mask 0. The opened mask remains bound after
        // the clear.
        SetBlendState(BlendStateWithWriteMask(nullptr, 15));
        bits |= GL_COLOR_BUFFER_BIT;
        if (m_Api.GetCaps().gles.hasNVCoverageSample)
            bits |= GL_COVERAGE_BUFFER_BIT_NV;
    }
    if (clearDepth)
    {
        // Only the write flag is changed; the depth function stays, as a clear does not run the
        // depth test.
        SetDepthState(DepthStateWithWrite(nullptr, true));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil)
    {
        // The reference is passed on unchanged because it plays no part in a clear; the value
        // written is the stencil argument below.
        SetStencilState(StencilStateWithWriteMask(nullptr, 255), m_State.stencilRef);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // With no buffer requested, neither a state nor a GL call is issued.
    if (bits != 0)
        m_Api.Clear(bits, color, depth, stencil);
}
