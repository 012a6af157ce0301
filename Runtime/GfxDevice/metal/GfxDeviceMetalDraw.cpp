// The Metal device's draw path: transforms and the per-draw built-in
// matrices, state setters, texture binding, program selection and
// DrawBuffers, which turns the recorded state into pipeline, depth-stencil
// and raster state on the encoder (sent only when they change) and encodes
// the draws.
#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Bits of m_MatrixDirty. The world and view bits tell GetWorldViewMatrix that its cached product
// is stale, and it clears the two together because one multiplication covers both.
enum : uint32_t
{
    kMetalWorldDirty = 1,
    kMetalViewDirty = 2,
    kMetalProjectionDirty = 4,
};

MTLPrimitiveType TranslateTopologyMetal(int32_t topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip: return MTLPrimitiveTypeTriangleStrip;
    case kPrimitiveLines: return MTLPrimitiveTypeLine;
    case kPrimitiveLineStrip: return MTLPrimitiveTypeLineStrip;
    case kPrimitivePoints: return MTLPrimitiveTypePoint;
    default: return MTLPrimitiveTypeTriangle;  // triangles, and quads as triangles
    }
}

// Gives the format a pipeline must be built for at one attachment. A missing surface, one flagged
// as never used, or one without a texture counts as no attachment and yields
// MTLPixelFormatInvalid. DrawBuffers passes second as true to get the stencil format from a depth
// surface.
MTLPixelFormat SurfacePixelFormat(const RenderSurfaceMetal* surface, bool second)
{
    if (surface == nullptr || (surface->flags & kSurfaceCreateNeverUsed) != 0)
        return MTLPixelFormatInvalid;
    const MTLTexture* texture = second ? surface->secondTexture : surface->texture;
    return texture != nullptr ? texture->pixelFormat() : MTLPixelFormatInvalid;
}
}

// --- State --------------------------------------------------------------------------------

void GfxDeviceMetal::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_TexturesDirty = true;
    for (int i = 0; i < 4; ++i)
    {
        m_BoundVertexBuffers[i] = nullptr;
        // A bound stream that passes the range check in DrawBuffers has an offset of zero or more,
        // so -1 cannot match it and the buffer is sent again.
        m_BoundVertexOffsets[i] = -1;
    }
    m_LastPipeline = nullptr;
    // With -1 here, the next SetStencilState with an ordinary reference value gets past its
    // equality test even when the state pointer is the same.
    m_StencilRef = -1;
}

void GfxDeviceMetal::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    m_MatrixDirty |= kMetalProjectionDirty;
    // The winding chosen in DrawBuffers depends on this flag, and the depth-stencil key contains
    // it, so both have to be worked out again.
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

const DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state) { return m_Caches.CreateBlendState(state); }
const DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state) { return m_Caches.CreateDepthState(state); }
const DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state)
{
    return m_Caches.CreateStencilState(state);
}
const DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state)
{
    return m_Caches.CreateRasterState(state);
}

// Needs no dirty flag: the blend state is part of the pipeline key, so a change shows up as a
// different pipeline at the next draw.
void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state) { m_BlendState = state; }

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    if (state == m_RasterState)
        return;
    m_RasterState = state;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_DepthState)
        return;
    m_DepthState = state;
    m_DepthStencilDirty = true;
}

// The reference value is compared along with the state, because Metal takes it through a separate
// encoder call. The same state with a new reference must still mark the pair dirty.
void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    if (state == m_StencilState && stencilRef == m_StencilRef)
        return;
    m_StencilState = state;
    m_StencilRef = stencilRef;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetSRGBWrite(bool enable) { m_SRGBWrite = enable; }
bool GfxDeviceMetal::GetSRGBWrite() { return m_SRGBWrite; }

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackfaceMode)
        return;
    m_UserBackfaceMode = enable;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetForceCullMode(int32_t cullMode)
{
    if (cullMode == m_ForceCullMode)
        return;
    m_ForceCullMode = cullMode;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetWireframe(bool wire)
{
    if (wire == m_Wireframe)
        return;
    m_Wireframe = wire;
    m_RasterDirty = true;
}

bool GfxDeviceMetal::GetWireframe() const { return m_Wireframe; }

// An odd number of negative scale axes mirrors the geometry and reverses its winding. The value is
// kept twice: DrawBuffers reads m_SwappedFrontFace, while m_OddNegativeScale is the copy held with
// the shared device state.
void GfxDeviceMetal::SetOddNegativeScale(bool negativeScale)
{
    if (negativeScale == m_SwappedFrontFace)
        return;
    m_SwappedFrontFace = negativeScale;
    m_OddNegativeScale = negativeScale;
    m_RasterDirty = true;
}

// --- Transforms -----------------------------------------------------------------------------

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_MatrixDirty |= kMetalWorldDirty;
}

// Stores the view among the built-in values, not in a member, and resets the world matrix to
// identity. A caller that needs its own world matrix must therefore set it after the view; until
// then world-view equals the view.
void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_MatrixDirty |= kMetalWorldDirty | kMetalViewDirty;
    BuiltinParamValues& builtins = GetBuiltinParamValues();
    builtins.SetMatrixParam(kShaderMatView, matrix);
    // The product takes the device projection stored at this moment, and SetProjectionMatrix does
    // not refresh it. Set the projection first, then the view, for this matrix to match both.
    builtins.SetMatrixParam(kShaderMatViewProj, builtins.GetMatrixParam(kShaderMatProj) * matrix);
    m_WorldMatrix.SetIdentity();
}

// Keeps two forms: the caller's matrix, returned unchanged by GetProjectionMatrix, and the one
// adjusted for clip-space depth range and inversion, which goes into the built-in values and is
// what the shaders' MVP is built from.
void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    Matrix4x4f device = matrix;
    CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().usesMinusOneToOneClipDepth ? 1u : 0u,
                                    m_InvertProjectionMatrix);
    GetBuiltinParamValues().SetMatrixParam(kShaderMatProj, device);
    m_MatrixDirty |= kMetalProjectionDirty;
}

// Multiplies only when the world or view has changed since the last call, so several draws with
// the same transforms share one product. The reference points at a member and its contents change
// with the next recomputation.
const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix()
{
    if ((m_MatrixDirty & (kMetalWorldDirty | kMetalViewDirty)) != 0)
    {
        m_WorldViewMatrix = GetBuiltinParamValues().GetMatrixParam(kShaderMatView) * m_WorldMatrix;
        m_MatrixDirty &= ~uint32_t(kMetalWorldDirty | kMetalViewDirty);
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDeviceMetal::GetWorldMatrix() const { return m_WorldMatrix; }
const Matrix4x4f& GfxDeviceMetal::GetViewMatrix() const { return GetBuiltinParamValues().GetMatrixParam(kShaderMatView); }
const Matrix4x4f& GfxDeviceMetal::GetProjectionMatrix() const { return m_ProjectionMatrix; }
const Matrix4x4f& GfxDeviceMetal::GetDeviceProjectionMatrix() const
{
    return GetBuiltinParamValues().GetMatrixParam(kShaderMatProj);
}

// Writes the per-draw matrices into each active stage's constant data and binds it. Which matrices
// are written, and where, comes from the stage's program parameters. It relies on
// SetShadersThreadable having reserved the stage's space beforehand.
void GfxDeviceMetal::BeforeDrawCall()
{
    const Matrix4x4f& worldView = GetWorldViewMatrix();
    // Has to run before the encoder is used below: passes open lazily, so there may be no encoder
    // until this call.
    EnsureRenderPass();
    MetalBackendState& state = GetMetalBackendState();
    for (int32_t stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr)
            continue;
        uint8_t* data = m_ConstantBuffers.StageData(stage);
        const uint32_t reserved = m_ConstantBuffers.StageSize(stage);
        for (int32_t which = 0; which < kShaderInstanceMatCount && data != nullptr; ++which)
        {
            const GpuProgramParameters::BuiltinMatrixParam& slot =
                m_Parameters[stage]->GetBuiltinMatrixParam(BuiltinShaderInstanceMatrixParam(which));
            // A negative index marks a matrix the program has no place for. The rest of the test
            // keeps the 64-byte copy inside the stage's reservation: with 128 bytes reserved,
            // index 64 ends exactly at 128 and is written, while index 68 would end at 132 and is
            // skipped. The 64-bit sum cannot wrap.
            if (slot.index < 0 || uint64_t(slot.index) + 64 > reserved)
                continue;
            Matrix4x4f matrix;
            switch (which)
            {
            case kShaderInstanceMatMVP: matrix = GetDeviceProjectionMatrix() * worldView; break;
            case kShaderInstanceMatMV: matrix = worldView; break;
            case kShaderInstanceMatM: matrix = m_WorldMatrix; break;
            case kShaderInstanceMatInvM: InvertMatrix4x4General3D(m_WorldMatrix, matrix); break;
            case kShaderInstanceMatTransMV: matrix = worldView; matrix.Transpose(); break;
            default:
                // The inverse transpose of world-view, which keeps normals perpendicular to their
                // surfaces under non-uniform scale.
                InvertMatrix4x4General3D(worldView, matrix);
                matrix.Transpose();
                break;
            }
            std::memcpy(data + slot.index, matrix.GetPtr(), 64);
        }
        m_ConstantBuffers.BindStage(stage, state.encoder.Get());
    }
    // Runs once per draw, after the loop, so that every active stage has been written and bound
    // first.
    m_ConstantBuffers.CopyForward();
}

// --- Programs --------------------------------------------------------------------------------

void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                          const uint8_t* const* values)
{
    EnsureRenderPass();
    m_ConstantBuffers.BeginLayout();
    for (int32_t stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        // Only Metal programs run here.
        GpuProgram* program = programs != nullptr ? programs[stage] : nullptr;
        // The kind and back-end tests guard the static_cast: a program of another back end is
        // treated as absent instead of being read as a GpuProgramMetal.
        m_Programs[stage] = program != nullptr && (program->GetKindTag() == kShaderVertex || program->GetKindTag() == kShaderFragment) &&
                                    program->GetBackendValue() == 2
                                ? static_cast<GpuProgramMetal*>(program)
                                : nullptr;
        // Parameters are kept only beside an accepted program, so code that finds parameters for a
        // stage can rely on the program too.
        m_Parameters[stage] = m_Programs[stage] != nullptr && parameters != nullptr ? parameters[stage] : nullptr;
        if (m_Parameters[stage] != nullptr)
            m_Programs[stage]->DescribeArguments(*m_Parameters[stage]);
        // Space is reserved for the first constant buffer alone. A negative size becomes 0 before
        // the cast, which would otherwise turn it into a huge unsigned number.
        if (m_Programs[stage] != nullptr && m_Parameters[stage] != nullptr &&
            !m_Parameters[stage]->GetConstantBuffers().empty())
            m_ConstantBuffers.ReserveStage(stage, uint32_t(std::max(m_Parameters[stage]->GetConstantBuffers()[0].size, 0)));
    }
    m_ConstantBuffers.EndLayout();
    for (int32_t stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        if (m_Programs[stage] != nullptr && m_Parameters[stage] != nullptr && values != nullptr && values[stage] != nullptr)
            m_Programs[stage]->ApplyGpuProgram(*m_Parameters[stage], values[stage]);
}

// Applies property overrides to the programs already selected, so it has to follow
// SetShadersThreadable. One scratch array serves the stages in turn and is cleared for each, so a
// stage does not see the bytes prepared for the one before it.
void GfxDeviceMetal::SetShaderParameters(const ShaderPropertySheet& values)
{
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    for (int32_t stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr)
            continue;
        scratch.clear();
        const_cast<GpuProgramParameters*>(m_Parameters[stage])->PrepareOverrideValues(values, scratch);
        m_Programs[stage]->ApplyGpuProgram(*m_Parameters[stage], scratch.data());
    }
}

bool GfxDeviceMetal::IsShaderActive(ShaderType stage) const
{
    // The range test comes first because stage is used as an array index.
    return stage > kShaderNone && stage < kShaderTypeCount && m_Programs[stage] != nullptr;
}

void GfxDeviceMetal::DestroySubProgram(Tessary::SubProgram* subProgram)
{
    if (subProgram != nullptr && Seam<GpuProgramServices>().destroySubProgram != nullptr)
        Seam<GpuProgramServices>().destroySubProgram(subProgram);
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    // Clears the slots before the base class gets the program, so that later draws and parameter
    // updates do not follow a pointer to a destroyed object.
    for (int32_t stage = 0; stage < kShaderTypeCount; ++stage)
        if (m_Programs[stage] == program)
        {
            m_Programs[stage] = nullptr;
            m_Parameters[stage] = nullptr;
        }
    GfxDevice::DestroyGpuProgram(program);
}

// Nothing is recorded here: SetShadersThreadable takes the sizes from the program parameters.
void GfxDeviceMetal::SetConstantBufferInfo(int32_t, int32_t) {}

// --- Textures --------------------------------------------------------------------------------

void GfxDeviceMetal::SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* textures)
{
    if (stage < kShaderNone || stage >= kShaderTypeCount || textures == nullptr)
        return;
    MTLRenderCommandEncoder* encoder = GetMetalBackendState().encoder.Get();
    for (int32_t i = 0; i < count; ++i)
    {
        const GfxTextureBinding& binding = textures[i];
        // Units come from shader data: only 0-31 exist.
        if (binding.textureUnit < 0 || binding.textureUnit >= 32)
            continue;
        if (m_BoundTextures[stage][binding.textureUnit] == binding.texture)
            continue;
        TextureRecordMetal* record = m_Textures.Find(binding.texture);
        // An unknown id or one without a texture leaves the slot as it was. Since the id is not
        // recorded, a later call with the same id tries again.
        if (record == nullptr || record->texture == nullptr)
            continue;
        MTLSamplerState* sampler = m_Caches.GetSamplerState(record->sampler);
        // Metal has 16 sampler slots per stage but more texture slots, so a sampler unit outside
        // 0-15 falls back to the low four bits of the texture unit. Texture unit 20 then uses
        // sampler 4.
        const uint64_t samplerUnit = uint64_t(binding.samplerUnit >= 0 && binding.samplerUnit < 16 ? binding.samplerUnit
                                                                                                  : binding.textureUnit & 15);
        if (encoder != nullptr && stage == kShaderFragment)
        {
            encoder->setFragmentTexture(record->texture, uint64_t(binding.textureUnit));
            encoder->setFragmentSamplerState(sampler, samplerUnit);
        }
        else if (encoder != nullptr && stage == kShaderVertex)
        {
            encoder->setVertexTexture(record->texture, uint64_t(binding.textureUnit));
            encoder->setVertexSamplerState(sampler, samplerUnit);
        }
        m_BoundTextures[stage][binding.textureUnit] = binding.texture;
    }
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, TextureDimension, int32_t filterMode, int32_t wrapMode,
                                      int32_t anisoLevel, bool hasMipMaps, int32_t, float, int32_t)
{
    TextureRecordMetal* record = m_Textures.Find(texture);
    if (record == nullptr)
        return;
    // Clamping comes before the narrowing cast, so an out-of-range value lands on the nearest
    // limit instead of wrapping: an anisotropy of 256 becomes 255, not 0. Only the description is
    // stored; SetTextures turns it into a sampler when it binds the texture.
    record->sampler.filterMode = uint8_t(std::clamp(filterMode, 0, 2));
    record->sampler.wrapMode = uint8_t(std::clamp(wrapMode, 0, 1));
    record->sampler.anisoLevel = uint8_t(std::clamp(anisoLevel, 0, 255));
    record->sampler.flags = hasMipMaps ? 1 : 0;
}

// --- Buffers and draws ------------------------------------------------------------------------

IndexBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    GfxBuffer* buffer = CreateMetalBuffer(kGfxBufferKindIndex);
    RegisterBuffer(buffer);
    return static_cast<IndexBuffer*>(buffer);
}

VertexBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    GfxBuffer* buffer = CreateMetalBuffer(kGfxBufferKindVertex);
    RegisterBuffer(buffer);
    return static_cast<VertexBuffer*>(buffer);
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                                  uint32_t)
{
    UpdateMetalBuffer(buffer, usage, mode, size, data);
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    return BeginMetalBufferWrite(buffer, offset, size);
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t) { EndMetalBufferWrite(buffer); }

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Drops the buffer from the binding cache while its Metal buffer can still be looked up. A
    // buffer created later could get the same address, and a leftover entry would then make
    // DrawBuffers skip a binding it needs.
    for (int i = 0; i < 4; ++i)
        if (m_BoundVertexBuffers[i] == GetMetalCurrentBuffer(buffer))
        {
            m_BoundVertexBuffers[i] = nullptr;
            m_BoundVertexOffsets[i] = -1;
        }
    UnregisterBuffer(buffer);
    DestroyMetalBuffer(buffer);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const ChannelLayoutKey& layout)
{
    return m_Declarations.GetVertexDeclaration(layout);
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    return TAVIX_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, 2, 4194304, 65536);
}

// Works in three stages: builds the pipeline key from the recorded state, targets and vertex
// layout; sends the encoder whatever state has changed; then checks and encodes each range on its
// own, so one bad range does not stop the others. Without a declaration it draws nothing.
void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                 const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                 const VertexChannelBindings& bindings)
{
    if (declaration == nullptr)
        return;
    const VertexDeclarationMetal* metalDeclaration = static_cast<const VertexDeclarationMetal*>(declaration);
    streamCount = std::clamp(streamCount, 0, 4);
    const RenderSurfaceMetal* depthSurface = AsMetalSurface(m_Setup.depth);
    const MTLPixelFormat depthFormat = SurfacePixelFormat(depthSurface, false);
    // A stencil format is taken only from a depth surface whose colorSurface is 0; for other
    // surfaces the second texture is not treated as stencil.
    const MTLPixelFormat stencilFormat =
        depthSurface != nullptr && depthSurface->colorSurface == 0 ? SurfacePixelFormat(depthSurface, true)
                                                                   : MTLPixelFormatInvalid;
    const bool hasDepth = depthFormat != MTLPixelFormatInvalid;
    const bool hasStencil = stencilFormat != MTLPixelFormatInvalid;

    // The key is compared whole: every byte is set here each draw (its
    // padding stays as the constructor cleared it), without clearing all
    // 160 bytes first.
    MetalPipelineKey& key = m_PipelineKey;
    // Entries past the current stream and target counts must be zero. Left over from an earlier
    // draw, they would make equal states compare as different keys.
    std::memset(key.strides, 0, sizeof(key.strides));
    std::memset(key.colorFormats, 0, sizeof(key.colorFormats));
    key.missingInput = 0;
    key.vertexProgram = m_Programs[kShaderVertex];
    key.fragmentProgram = m_Programs[kShaderFragment];
    key.declaration = metalDeclaration;
    key.blend = m_BlendState;
    key.bindings = bindings;
    for (int32_t k = 0; k < streamCount; ++k)
        key.strides[k] = uint8_t(streams[k].stride & 0xFF);
    const int32_t colorCount = std::clamp(m_Setup.colorCount, 0, int32_t(kMaxSupportedRenderTargets));
    for (int32_t i = 0; i < colorCount; ++i)
        key.colorFormats[i] = SurfacePixelFormat(AsMetalSurface(m_Setup.color[i]), false);
    key.depthFormat = depthFormat;
    key.stencilFormat = stencilFormat;
    // The sample count is read from the first colour target. A surface that reports 0 samples
    // counts as 1, as does a setup without a colour target.
    key.sampleCount = m_Setup.color[0].IsValid() ? uint32_t(std::max(m_Setup.color[0].object->samples, 1)) : 1;
    key.depthWrite = hasDepth && m_DepthState != nullptr ? m_DepthState->sourceState.depthWrite : 0;
    key.hasStencil = hasStencil ? 1 : 0;
    // Only the bound slots from 12 on.
    for (uint32_t mask = bindings.slotMask & ~0xFFFu & ((1u << VertexChannelBindings::kInputSlotCount) - 1u);
         mask != 0; mask &= mask - 1u)
    {
        const int32_t slot = __builtin_ctz(mask);
        const uint8_t source = bindings.slots[slot];
        // A slot lacks input when its source is no real channel, when the declaration has no data
        // for that channel, or when the channel is mapped to the default stream. One such slot is
        // enough to have the default attribute buffer bound for each range.
        if (source >= kShaderChannelCount || metalDeclaration->GetChannel(source).dimension == 0 ||
            metalDeclaration->GetChannel(source).stream >= kMetalDefaultChannelStream)
            key.missingInput = 1;
    }

    MTLRenderPipelineState* pipeline = m_Caches.GetPipelineState(key, colorCount);
    // A refused pipeline draws nothing (and counts nothing).
    if (pipeline == nullptr)
        return;
    // Comes after the pipeline test, so a refused draw opens no pass and writes no constants, and
    // before the encoder is fetched, because this call may be what creates it.
    BeforeDrawCall();
    MTLRenderCommandEncoder* encoder = GetMetalBackendState().encoder.Get();
    if (encoder == nullptr)
        return;
    if (pipeline != m_LastPipeline)
    {
        m_LastPipeline = pipeline;
        encoder->setRenderPipelineState(pipeline);
    }
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        MetalDepthStencilKey depthKey;
        depthKey.depth = m_DepthState;
        depthKey.stencil = m_StencilState;
        depthKey.invertProjection = m_InvertProjectionMatrix ? 1 : 0;
        depthKey.hasDepth = hasDepth ? 1 : 0;
        depthKey.hasStencil = hasStencil ? 1 : 0;
        MTLDepthStencilState* depthStencil = m_Caches.GetDepthStencilState(depthKey);
        // The state object is sent only when the pass has a depth attachment; the reference value
        // is sent either way.
        if (hasDepth)
            encoder->setDepthStencilState(depthStencil);
        encoder->setStencilReferenceValue(uint32_t(m_StencilRef));
    }
    // Without a raster state the flag stays set, so the cull mode, winding, bias and fill mode go
    // out at the first draw that has one.
    if (m_RasterDirty && m_RasterState != nullptr)
    {
        m_RasterDirty = false;
        const GfxRasterState& raster = m_RasterState->sourceState;
        const int32_t cull = m_ForceCullMode != kCullUnknown ? m_ForceCullMode : raster.cullMode;
        encoder->setCullMode(TranslateCullModeMetal(cull));
        // Each of the three flags reverses the winding, so two of them cancel out. With all false,
        // the inner test is true, differs from the false projection flag, and gives clockwise.
        // Setting any one of them gives counter-clockwise; setting a second returns to clockwise.
        // With culling off the winding is left clockwise.
        const bool counterClockwise =
            cull != kCullOff && ((m_SwappedFrontFace == m_UserBackfaceMode) == m_InvertProjectionMatrix);
        encoder->setFrontFacingWinding(counterClockwise ? MTLWindingCounterClockwise : MTLWindingClockwise);
        encoder->setDepthBias(float(raster.depthBias) + m_GlobalDepthBias, raster.slopeScaledDepthBias + m_GlobalSlopeDepthBias,
                              0.0f);
        encoder->setTriangleFillMode(m_Wireframe ? MTLTriangleFillModeLines : MTLTriangleFillModeFill);
    }
    if (m_TexturesDirty)
    {
        m_TexturesDirty = false;
        for (int32_t stage = 0; stage < kShaderTypeCount; ++stage)
            for (int32_t unit = 0; unit < 32; ++unit)
            {
                const TextureID id = m_BoundTextures[stage][unit];
                if (id == -1 || id == 0)
                    continue;
                // SetTextures skips a texture whose id is already in the slot, so the slot is
                // emptied first to force the encoder calls. If the texture no longer exists, the
                // slot simply stays empty.
                m_BoundTextures[stage][unit] = 0;
                const GfxTextureBinding binding = {unit, unit, id};
                SetTextures(ShaderType(stage), 1, &binding);
            }
    }

    MTLBuffer* indices = indexBuffer != nullptr ? GetMetalCurrentBuffer(indexBuffer) : nullptr;
    const uint64_t indexBytes = indices != nullptr ? indices->length() : 0;
    GfxDrawStats& stats = m_Stats.GetDrawStats();
    bool first = true;
    int32_t previousBase = 0;
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        // Counts and offsets come from mesh data: Metal would read outside.
        bool inside = indexBuffer == nullptr || (indices != nullptr && range.firstIndexByte <= indexBytes &&
                                                 uint64_t(range.indexCount) * 2 <= indexBytes - range.firstIndexByte);
        const MTLBuffer* outside = inside ? nullptr : indices;
        for (int32_t k = 0; inside && k < streamCount; ++k)
        {
            MTLBuffer* buffer = GetMetalCurrentBuffer(streams[k].buffer);
            // Computed in 64 bits so that a large baseVertex cannot overflow, and signed so that a
            // negative one is caught: stride 32 with baseVertex -1 gives -32 and the range is
            // skipped. The test covers where the stream starts, not how far the vertices reach.
            const int64_t offset = int64_t(streams[k].stride) * int64_t(range.baseVertex);
            inside = buffer == nullptr || (offset >= 0 && uint64_t(offset) <= buffer->length());
            outside = inside ? nullptr : buffer;
        }
        if (!inside)
        {
            // Logged once per buffer: a broken mesh draws every frame.
            if (std::find(m_ReportedBuffers.begin(), m_ReportedBuffers.end(), outside) == m_ReportedBuffers.end())
            {
                m_ReportedBuffers.push_back(outside);
                ErrorString(FormatString("Metal: draw range %d reads outside its buffers; skipped", int(r)));
            }
            continue;
        }
        // Streams are looked at again only for the first range drawn and when baseVertex changes.
        // Because first and previousBase are updated only after a range passes the checks, a
        // skipped range cannot suppress the binding for the next one.
        if ((first || range.baseVertex != previousBase) && streamCount > 0)
        {
            for (int32_t k = 0; k < streamCount; ++k)
            {
                MTLBuffer* buffer = GetMetalCurrentBuffer(streams[k].buffer);
                const int32_t offset = int32_t(streams[k].stride) * range.baseVertex;
                if (buffer != m_BoundVertexBuffers[k] || offset != m_BoundVertexOffsets[k])
                {
                    m_BoundVertexBuffers[k] = buffer;
                    m_BoundVertexOffsets[k] = offset;
                    // Stream k goes to buffer index k + 1. The default attribute buffer below
                    // follows the same rule with its own stream number.
                    encoder->setVertexBuffer(buffer, uint64_t(offset), uint64_t(k + 1));
                }
            }
        }
        previousBase = range.baseVertex;
        if (key.missingInput)
            encoder->setVertexBuffer(m_DefaultAttributes.Get(), 0, kMetalDefaultChannelStream + 1);
        const MTLPrimitiveType type = TranslateTopologyMetal(range.topology);
        // An instance count of 0 is drawn as one instance. Non-indexed ranges use firstVertex and
        // vertexCount instead of the index fields.
        if (indexBuffer != nullptr)
            encoder->drawIndexedPrimitives(type, range.indexCount, MTLIndexTypeUInt16, indices, range.firstIndexByte,
                                           std::max<uint32_t>(range.instanceCount, 1));
        else
            encoder->drawPrimitives(type, range.firstVertex, range.vertexCount, std::max<uint32_t>(range.instanceCount, 1));
        const uint32_t count = indexBuffer != nullptr ? range.indexCount : range.vertexCount;
        stats.AddDraw(GetPrimitiveCount(count, GfxPrimitiveType(range.topology)), range.vertexCount);
        // A batch is counted once per call, at the first range that is really drawn; a call whose
        // ranges are all skipped adds none.
        if (first)
            ++stats.batches;
        first = false;
    }
}

// --- Labels ---------------------------------------------------------------------------------------

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    if (MTLTexture* metal = m_Textures.FindTexture(texture))
        metal->label = name != nullptr ? name : "";
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    RenderSurfaceMetal* metal = AsMetalSurface(surface);
    // A surface flagged as never used is left alone here, just as SurfacePixelFormat treats it as
    // having no attachment. Otherwise both textures get the same label, and a null name becomes an
    // empty one.
    if (metal == nullptr || (metal->flags & kSurfaceCreateNeverUsed) != 0)
        return;
    if (metal->texture != nullptr)
        metal->texture->label = name != nullptr ? name : "";
    if (metal->secondTexture != nullptr)
        metal->secondTexture->label = name != nullptr ? name : "";
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // The label goes on the Metal buffer that is current now; a buffer object that has none yet is
    // left unnamed.
    if (MTLBuffer* metal = GetMetalCurrentBuffer(buffer))
        metal->label = name != nullptr ? name : "";
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // The back-end test must pass before the cast, as in SetShadersThreadable.
    if (program != nullptr && program->GetBackendValue() == 2)
        static_cast<GpuProgramMetal*>(program)->SetLabel(name);
}
