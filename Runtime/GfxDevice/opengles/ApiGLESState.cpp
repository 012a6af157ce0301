// ApiGLES: the state reset, the cached state wrappers and the draws.
//
// Every filter compares one cached word (an attribute record: its six words)
// before reaching the driver; the caches are plain arrays indexed by unit,
// slot or target.
#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// Levels 6 to 13 count as desktop and IsOpenGLESLevel accepts 1 to 4, so a level such as 5 belongs
// to neither.
bool IsDesktopLevel(int32_t level) { return level >= 6 && level <= 13; }

// The device state may not exist yet, for example during start-up, so a null pointer is accepted.
void MarkVertexInputDirty()
{
    if (g_DeviceStateGLES != nullptr)
        g_DeviceStateGLES->MarkVertexInputDirty();
}
}

// Writes only the caches and makes no GL call. The real context is brought into line by InitState,
// not here.
void ApiGLES::ClearCaches()
{
    m_EnabledCapabilities = 0;
    m_Program = 0;
    m_ProgramDrawsPatches = false;
    std::fill(std::begin(m_Framebuffers), std::end(m_Framebuffers), 0u);
    std::fill(std::begin(m_Buffers), std::end(m_Buffers), 0u);
    std::fill(std::begin(m_UniformBuffers), std::end(m_UniformBuffers), 0u);
    std::fill(std::begin(m_TransformFeedbackBuffers), std::end(m_TransformFeedbackBuffers), 0u);
    std::fill(std::begin(m_StorageBuffers), std::end(m_StorageBuffers), 0u);
    std::fill(std::begin(m_AtomicCounterBuffers), std::end(m_AtomicCounterBuffers), 0u);
    m_VertexArray = 0;
    m_DefaultVertexArray = 0;
    m_EnabledVertexAttribs = 0;
    std::memset(m_VertexAttribs, 0, sizeof(m_VertexAttribs));
    m_StencilState = nullptr;
    m_StencilReference = 0;
    m_CullMode = 0;
    m_Wireframe = 0;
    m_PatchVertices = 0;
    m_ActiveTexture = 0;
    for (TextureUnitGLES& unit : m_TextureUnits)
        unit = {0, kTexDim2D, 0};
}

bool ApiGLES::IsOpenGLESLevel() const { return m_Caps->gles.featureLevel >= 1 && m_Caps->gles.featureLevel <= 4; }

// Clamping keeps a driver that reports more units than m_TextureUnits holds from causing writes
// past the array; a negative value becomes 0.
int32_t ApiGLES::GetTextureUnitCount() const
{
    return std::clamp(m_Caps->maxTexImageUnits, 0, int32_t(kMaxTextureUnitsGLES));
}

// --- Reset ---------------------------------------------------------------------

void ApiGLES::InitState(GLuint defaultFramebuffer, GLuint& defaultVertexArray)
{
    const GraphicsCaps& caps = *m_Caps;
    const GraphicsCapsGLES& gles = caps.gles;
    const int32_t level = gles.featureLevel;
    // With caching off the wrappers issue their calls even where the cached value already matches,
    // since nothing is known about the context yet. It is turned on again only as the last step.
    m_Caching = false;

    // 1. The context and thread the caches now describe.
    m_Context = GetCurrentContextGLES();
    m_Thread = GetCurrentThreadID();
    m_EnabledCapabilities = 0;

    // 2. Capabilities.
    Disable(kCapDepthTest);
    Disable(kCapBlend);
    Disable(kCapStencilTest);
    Disable(kCapPolygonOffsetFill);
    Disable(kCapScissorTest);
    if (caps.hasSRGBWriteControl)
        Disable(kCapFramebufferSRGB);
    Enable(kCapDither);
    // GL_MULTISAMPLE is a desktop capability that core OpenGL ES lacks, hence the level test.
    if (IsDesktopLevel(level) && caps.hasMultiSample)
        Enable(kCapMultisample);
    if (gles.usesSeamlessCubeMaps)
        Enable(kCapTextureCubeMapSeamless);

    // 3. Fixed-function state.
    glDepthFunc(GL_NEVER);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // Front and back keep separate stencil state in GL, so each face is reset.
    for (GLenum face : {GLenum(GL_FRONT), GLenum(GL_BACK)})
    {
        glStencilFuncSeparate(face, GL_ALWAYS, 0, 0xFF);
        glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    glStencilMask(0xFF);
    // SetStencilState compares by address, so with null here no real state can match and the first
    // one is sent in full.
    m_StencilState = nullptr;
    m_StencilReference = 0;
    SetCullMode(kCullBack);
    glFrontFace(GL_CW);
    if (gles.hasWireframe)
        SetWireframe(false);

    // 4. Samplers.
    const int32_t unitCount = GetTextureUnitCount();
    // Entries beyond unitCount keep the invalid name, as do all of them on a driver without
    // sampler objects.
    for (TextureUnitGLES& unit : m_TextureUnits)
        unit.sampler = kInvalidNameGLES;
    if (gles.hasSamplerObjects)
    {
        for (int32_t unit = 0; unit < unitCount; ++unit)
            BindSampler(unit, 0);
    }

    // 5. Buffers.
    std::fill(std::begin(m_Buffers), std::end(m_Buffers), kInvalidNameGLES);
    BindBufferTarget(kBufferTargetArray, 0);
    BindBufferTarget(kBufferTargetElementArray, 0);
    if (gles.hasQueryBufferObject)
        BindBufferTarget(kBufferTargetQuery, 0);
    if (gles.hasIndirectParameters)
        BindBufferTarget(kBufferTargetParameter, 0);
    if (caps.hasIndirectDraw)
        BindBufferTarget(kBufferTargetDrawIndirect, 0);
    if (gles.hasCopyBuffer)
    {
        BindBufferTarget(kBufferTargetCopyRead, 0);
        BindBufferTarget(kBufferTargetCopyWrite, 0);
    }
    if (gles.hasUniformBuffers)
    {
        // The loop covers the smaller of the driver's limit and the cache size: with a limit of 84
        // and a cache of 16, for instance, slots 0 to 15 are reset.
        const int32_t count = std::clamp(gles.maxUniformBufferBindings, 0, int32_t(kMaxUniformBufferBindingsGLES));
        for (int32_t slot = 0; slot < count; ++slot)
        {
            m_UniformBuffers[slot] = kInvalidNameGLES;
            BindUniformBuffer(slot, 0);
        }
    }
    // No real patch size is -1, so the first SetPatchVertices call reaches the driver.
    m_PatchVertices = -1;
    if (caps.hasTransformFeedback)
    {
        const int32_t count =
            std::clamp(gles.maxTransformFeedbackBuffers, 0, int32_t(kMaxTransformFeedbackBindingsGLES));
        for (int32_t slot = 0; slot < count; ++slot)
        {
            m_TransformFeedbackBuffers[slot] = kInvalidNameGLES;
            BindTransformFeedbackBuffer(slot, 0);
        }
    }
    if (caps.hasComputeShaders)
    {
        const int32_t storage =
            std::clamp(gles.maxShaderStorageBufferBindings, 0, int32_t(kMaxStorageBufferBindingsGLES));
        for (int32_t slot = 0; slot < storage; ++slot)
        {
            m_StorageBuffers[slot] = kInvalidNameGLES;
            BindStorageBuffer(slot, 0);
        }
        const int32_t counters =
            std::clamp(gles.maxAtomicCounterBufferBindings, 0, int32_t(kMaxAtomicCounterBindingsGLES));
        for (int32_t slot = 0; slot < counters; ++slot)
        {
            m_AtomicCounterBuffers[slot] = kInvalidNameGLES;
            BindAtomicCounterBuffer(slot, 0);
        }
        BindBufferTarget(kBufferTargetDispatchIndirect, 0);
    }

    // 6. Program and texture units, from the highest unit down so that unit 0
    // ends active.
    UseProgram(0, false);
    // The unit is unknown until the loop selects one; -1 matches no unit, so ActiveTexture cannot
    // skip the first call.
    m_ActiveTexture = -1;
    for (int32_t unit = unitCount - 1; unit >= 0; --unit)
    {
        m_TextureUnits[unit].texture = 0;
        ActiveTexture(unit);
        // Called directly rather than through the wrapper, so the record is written by hand:
        // texture 0 above and the 2D dimension below.
        glBindTexture(GL_TEXTURE_2D, 0);
        m_TextureUnits[unit].dimension = kTexDim2D;
    }

    // 7. Pixel storage.
    if (level >= 2)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Alignment 1 means rows are tightly packed. Three RGB8 pixels take 9 bytes, while GL's
    // default alignment of 4 would expect 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // 8. Framebuffers. With one GL_FRAMEBUFFER target the read binding is the
    // draw binding: binding 0 "for reading" would unbind the default
    // framebuffer again.
    m_Framebuffers[0] = kInvalidNameGLES;
    BindFramebuffer(0, defaultFramebuffer);
    if (gles.hasSeparateReadDrawFramebuffers)
    {
        m_Framebuffers[1] = kInvalidNameGLES;
        BindFramebuffer(1, 0);
    }

    // 9. Vertex arrays and attributes.
    if (gles.hasVertexArrayObject)
    {
        // The name may come from an earlier context, so GL is asked whether it is still a vertex
        // array here. Without that a dead name would be bound.
        if (defaultVertexArray == 0 || !IsVertexArray(defaultVertexArray))
            defaultVertexArray = CreateVertexArray();
        m_VertexArray = kInvalidNameGLES;
        BindVertexArray(defaultVertexArray);
    }
    m_DefaultVertexArray = defaultVertexArray;
    // The limit of 32 comes from m_EnabledVertexAttribs, which holds one bit per location.
    const int32_t attributeCount = std::clamp(gles.maxVertexAttributes, 0, 32);
    for (int32_t location = 0; location < attributeCount; ++location)
        glDisableVertexAttribArray(GLuint(location));
    m_EnabledVertexAttribs = 0;
    // With every byte 0xFF no record describes a real attribute, so the first IssueVertexAttrib
    // for each location sends its pointer.
    std::memset(m_VertexAttribs, 0xFF, sizeof(m_VertexAttribs));

    // 10.
    m_Caching = true;
}

// --- Capabilities ----------------------------------------------------------------

void ApiGLES::IssueEnable(CapabilityGLES capability)
{
    if (capability < 0 || capability >= kCapabilityCountGLES)
        return;
    m_EnabledCapabilities |= uint64_t(1) << capability;
    glEnable(TranslateGLES::GetCapability(capability));
}

void ApiGLES::IssueDisable(CapabilityGLES capability)
{
    if (capability < 0 || capability >= kCapabilityCountGLES)
        return;
    m_EnabledCapabilities &= ~(uint64_t(1) << capability);
    glDisable(TranslateGLES::GetCapability(capability));
}

// Answers from the cached bits without a driver query, so it sees only changes made through this
// class. BlitFramebuffer relies on it to decide whether sRGB must be turned back on.
bool ApiGLES::IsEnabled(CapabilityGLES capability) const
{
    if (capability < 0 || capability >= kCapabilityCountGLES)
        return false;
    return (m_EnabledCapabilities & (uint64_t(1) << capability)) != 0;
}

// --- Program -------------------------------------------------------------------------

void ApiGLES::IssueUseProgram(GLuint program, bool drawsPatches)
{
    m_Program = program;
    m_ProgramDrawsPatches = drawsPatches;
    glUseProgram(program);
}

// --- Texture units -------------------------------------------------------------------

void ApiGLES::IssueActiveTexture(int32_t unit)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return;
    m_ActiveTexture = unit;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
}

// Selects the unit, then binds the texture even if the record already names it. Use it where the
// cached texture cannot be relied on.
void ApiGLES::ForceActiveTexture(int32_t unit, GLuint texture, TextureDimension dimension)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return;
    ActiveTexture(unit);
    // The whole record is replaced, so the sampler is copied over; sampler bindings are
    // independent of the texture.
    m_TextureUnits[unit] = {texture, dimension, m_TextureUnits[unit].sampler};
    glBindTexture(m_Translate->GetTextureTarget(dimension), texture);
}

void ApiGLES::IssueBindTexture(GLuint texture, TextureDimension dimension)
{
    if (m_ActiveTexture < 0 || m_ActiveTexture >= kMaxTextureUnitsGLES)
    {
        // The active unit is not known (the reset is under way): bind without
        // recording.
        glBindTexture(m_Translate->GetTextureTarget(dimension), texture);
        return;
    }
    // There is one record per unit although GL keeps one binding per texture target. Binding a
    // cube map after a 2D texture overwrites the record, while the 2D binding still exists in GL.
    TextureUnitGLES& unit = m_TextureUnits[m_ActiveTexture];
    unit.texture = texture;
    unit.dimension = dimension;
    glBindTexture(m_Translate->GetTextureTarget(dimension), texture);
}

// Samplers are bound by unit number, so the active texture unit does not matter and is left as it
// is.
void ApiGLES::IssueBindSampler(int32_t unit, GLuint sampler)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return;
    m_TextureUnits[unit].sampler = sampler;
    glBindSampler(GLuint(unit), sampler);
}

// The three getters read the cache and never the driver. A unit out of range gives the invalid
// name, or kTexDimNone for the dimension.
GLuint ApiGLES::GetBoundTexture(int32_t unit) const
{
    return unit >= 0 && unit < kMaxTextureUnitsGLES ? m_TextureUnits[unit].texture : kInvalidNameGLES;
}

TextureDimension ApiGLES::GetBoundTextureDimension(int32_t unit) const
{
    return unit >= 0 && unit < kMaxTextureUnitsGLES ? m_TextureUnits[unit].dimension : kTexDimNone;
}

GLuint ApiGLES::GetBoundSampler(int32_t unit) const
{
    return unit >= 0 && unit < kMaxTextureUnitsGLES ? m_TextureUnits[unit].sampler : kInvalidNameGLES;
}

// --- Buffers -------------------------------------------------------------------------

BufferTargetGLES ApiGLES::GetUploadTarget(BufferTargetGLES target) const
{
    if (m_Caps->gles.isMali)
        return target;
    if (!m_Caps->gles.hasCopyBuffer)
        return kBufferTargetArray;
    return target == kBufferTargetCopyRead ? kBufferTargetCopyRead : kBufferTargetCopyWrite;
}

// Binds to exactly the given target, without the upload rule. The target is used as an index
// unchecked, so it must be a valid one.
void ApiGLES::BindBufferTarget(BufferTargetGLES target, GLuint buffer)
{
    if (m_Caching && m_Buffers[target] == buffer)
        return;
    m_Buffers[target] = buffer;
    glBindBuffer(m_Translate->GetBufferTarget(target), buffer);
}

// Returns the GL enum of the target really bound, and callers must pass that one to the following
// GL call. For a target out of range nothing is bound and kInvalidEnumGLES comes back.
GLenum ApiGLES::BindBuffer(GLuint buffer, BufferTargetGLES target)
{
    if (target < 0 || int32_t(target) >= int32_t(kBufferTargetCountGLES))
        return kInvalidEnumGLES;
    const BufferTargetGLES upload = GetUploadTarget(target);
    BindBufferTarget(upload, buffer);
    return m_Translate->GetBufferTarget(upload);
}

// Always calls GL, with no comparison, so the binding is 0 afterwards whatever the cache held.
void ApiGLES::UnbindBuffer(BufferTargetGLES target)
{
    if (target < 0 || int32_t(target) >= int32_t(kBufferTargetCountGLES))
        return;
    const BufferTargetGLES upload = GetUploadTarget(target);
    m_Buffers[upload] = 0;
    glBindBuffer(m_Translate->GetBufferTarget(upload), 0);
}

void ApiGLES::IssueBindElementArrayBuffer(GLuint buffer)
{
    m_Buffers[kBufferTargetElementArray] = buffer;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    // The index buffer binding is stored in the vertex array object, so changing it here makes the
    // vertex input set up earlier outdated.
    MarkVertexInputDirty();
}

void ApiGLES::BindDrawIndirectBuffer(GLuint buffer) { BindBufferTarget(kBufferTargetDrawIndirect, buffer); }

GLuint ApiGLES::GetBufferBinding(BufferTargetGLES target) const
{
    return target >= 0 && int32_t(target) < int32_t(kBufferTargetCountGLES) ? m_Buffers[target] : kInvalidNameGLES;
}

// Shared by the four indexed buffer kinds. Slots at or above cacheSize are still bound but never
// filtered, since there is no entry to compare. A filtered call leaves the generic binding as it
// is, so callers must not count on this to set it.
void ApiGLES::BindIndexedBuffer(GLenum target, GLuint* cache, int32_t cacheSize, BufferTargetGLES generic,
                                int32_t slot, GLuint buffer)
{
    if (slot < 0)
        return;
    if (slot < cacheSize)
    {
        if (m_Caching && cache[slot] == buffer)
            return;
        cache[slot] = buffer;
    }
    // glBindBufferBase binds the target's generic binding too.
    m_Buffers[generic] = buffer;
    glBindBufferBase(target, GLuint(slot), buffer);
}

void ApiGLES::BindUniformBuffer(int32_t slot, GLuint buffer)
{
    BindIndexedBuffer(GL_UNIFORM_BUFFER, m_UniformBuffers, kMaxUniformBufferBindingsGLES, kBufferTargetUniform, slot,
                      buffer);
}

void ApiGLES::BindTransformFeedbackBuffer(int32_t slot, GLuint buffer)
{
    BindIndexedBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, m_TransformFeedbackBuffers, kMaxTransformFeedbackBindingsGLES,
                      kBufferTargetTransformFeedback, slot, buffer);
}

void ApiGLES::BindStorageBuffer(int32_t slot, GLuint buffer)
{
    BindIndexedBuffer(GL_SHADER_STORAGE_BUFFER, m_StorageBuffers, kMaxStorageBufferBindingsGLES,
                      kBufferTargetShaderStorage, slot, buffer);
}

void ApiGLES::BindAtomicCounterBuffer(int32_t slot, GLuint buffer)
{
    BindIndexedBuffer(GL_ATOMIC_COUNTER_BUFFER, m_AtomicCounterBuffers, kMaxAtomicCounterBindingsGLES,
                      kBufferTargetAtomicCounter, slot, buffer);
}

// --- Vertex arrays and attributes ----------------------------------------------------

GLuint ApiGLES::CreateVertexArray()
{
    GLuint vertexArray = 0;
    if (glGenVertexArrays != nullptr)
        glGenVertexArrays(1, &vertexArray);
    return vertexArray;
}

// The handle becomes 0 rather than kInvalidNameGLES, and InitState takes 0 as the request to
// create a new one.
void ApiGLES::DeleteVertexArray(GLuint& vertexArray)
{
    if (vertexArray == 0 || vertexArray == kInvalidNameGLES || glDeleteVertexArrays == nullptr)
        return;
    // GL falls back to vertex array 0 when the bound one is deleted.
    if (m_VertexArray == vertexArray)
        m_VertexArray = 0;
    if (m_DefaultVertexArray == vertexArray)
        m_DefaultVertexArray = 0;
    glDeleteVertexArrays(1, &vertexArray);
    vertexArray = 0;
}

void ApiGLES::BindVertexArray(GLuint vertexArray)
{
    if (m_Caching && m_VertexArray == vertexArray)
        return;
    m_VertexArray = vertexArray;
    glBindVertexArray(vertexArray);
}

// GL answers false for a name that was generated but never bound, so a fresh result of
// CreateVertexArray passes only after its first bind.
bool ApiGLES::IsVertexArray(GLuint vertexArray) const
{
    return glIsVertexArray != nullptr && glIsVertexArray(vertexArray) == GL_TRUE;
}

// Enables the array and describes its data as two separately filtered steps. Locations from
// kMaxVertexAttribRecordsGLES up to 31 have no record, so their pointer is sent on each call.
void ApiGLES::IssueVertexAttrib(uint32_t location, GLuint buffer, int32_t kind, int32_t componentCount,
                                int32_t format, uint32_t stride, uintptr_t offset)
{
    if (location >= 32)
        return;
    const uint32_t bit = 1u << location;
    // DisableVertexAttrib leaves the record in place and GL keeps the pointer of a disabled array,
    // so enabling it again with the same layout needs only this call.
    if (!m_Caching || (m_EnabledVertexAttribs & bit) == 0)
    {
        m_EnabledVertexAttribs |= bit;
        glEnableVertexAttribArray(location);
    }

    // Kind, component count and format are folded into one key, so the comparison below covers
    // them with a single word.
    const VertexAttribRecordGLES record = {offset, stride, buffer, GetVertexAttribKeyGLES(kind, componentCount, format),
                                           0};
    if (location < kMaxVertexAttribRecordsGLES)
    {
        VertexAttribRecordGLES& stored = m_VertexAttribs[location];
        if (m_Caching && stored.offset == record.offset && stored.stride == record.stride &&
            stored.buffer == record.buffer && stored.key == record.key)
            return;
        stored = record;
    }
    // The pointer calls take their buffer from the GL_ARRAY_BUFFER binding at that moment, so this
    // bind must come first.
    BindBufferTarget(kBufferTargetArray, buffer);

    // With a buffer bound GL reads the pointer argument as a byte offset into it, not as an
    // address.
    const void* pointer = reinterpret_cast<const void*>(offset);
    if (kind == kVertexAttribFloat || kind == kVertexAttribNormalized)
        glVertexAttribPointer(location, componentCount, m_Translate->GetVertexFormat(format),
                              kind == kVertexAttribNormalized ? GL_TRUE : GL_FALSE, GLsizei(stride), pointer);
    else if (kind == kVertexAttribInteger)
        glVertexAttribIPointer(location, componentCount, m_Translate->GetVertexFormat(format), GLsizei(stride), pointer);
}

// Locations from 32 up have no bit in the mask and are ignored, just as in IssueVertexAttrib.
void ApiGLES::DisableVertexAttrib(uint32_t location)
{
    if (location >= 32)
        return;
    const uint32_t bit = 1u << location;
    if (m_Caching && (m_EnabledVertexAttribs & bit) == 0)
        return;
    m_EnabledVertexAttribs &= ~bit;
    glDisableVertexAttribArray(location);
}

// --- Patches, stencil, wireframe, culling ------------------------------------------------

void ApiGLES::SetPatchVertices(int32_t count)
{
    if (m_Caching && m_PatchVertices == count)
        return;
    m_PatchVertices = count;
    if (glPatchParameteri != nullptr)
        glPatchParameteri(GL_PATCH_VERTICES, count);
}

// A null state changes nothing. States are compared by address, so one must not be edited in place
// while it is current: the same pointer and reference would be filtered and the edit never sent.
void ApiGLES::SetStencilState(const DeviceStencilStateGLES* state, int32_t reference)
{
    if (state == nullptr)
        return;
    if (m_Caching && m_StencilState == state && m_StencilReference == reference)
        return;
    m_StencilState = state;
    m_StencilReference = reference;

    const GfxStencilState& source = state->sourceState;
    if (source.stencilEnable != 0)
        Enable(kCapStencilTest);
    else
        Disable(kCapStencilTest);
    // Separate front and back stencil is always there on this platform's
    // levels; the single form remains for a driver without it.
    if (glStencilFuncSeparate != nullptr && glStencilOpSeparate != nullptr)
    {
        glStencilFuncSeparate(GL_FRONT, state->funcFront, reference, source.readMask);
        glStencilOpSeparate(GL_FRONT, state->failFront, state->depthFailFront, state->passFront);
        glStencilFuncSeparate(GL_BACK, state->funcBack, reference, source.readMask);
        glStencilOpSeparate(GL_BACK, state->failBack, state->depthFailBack, state->passBack);
    }
    else
    {
        // The single form applies one setting to both faces, so the front values are used for
        // both.
        glStencilFunc(state->funcFront, reference, source.readMask);
        glStencilOp(state->failFront, state->depthFailFront, state->passFront);
    }
    // The write mask is shared by both faces. It also limits what a stencil clear can write.
    glStencilMask(source.writeMask);
}

// Does nothing where glPolygonMode is missing, as in core OpenGL ES. Polygon offset has its own
// switch for line mode, which is turned on and off together with it.
void ApiGLES::SetWireframe(bool on)
{
    if (!m_Caps->gles.hasWireframe || glPolygonMode == nullptr)
        return;
    if (m_Caching && m_Wireframe == int32_t(on))
        return;
    m_Wireframe = int32_t(on);
    if (on)
    {
        Enable(kCapPolygonOffsetLine);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    else
    {
        Disable(kCapPolygonOffsetLine);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
}

void ApiGLES::SetCullMode(int32_t mode)
{
    // The range test relies on the cull modes being consecutive values from kCullOff to kCullBack.
    if (mode < kCullOff || mode > kCullBack)
        return;
    if (m_Caching && m_CullMode == mode)
        return;
    m_CullMode = mode;
    // Only the capability is switched off; GL keeps its last face, which has no effect until
    // culling is enabled again.
    if (mode == kCullOff)
    {
        Disable(kCapCullFace);
        return;
    }
    glCullFace(mode == kCullFront ? GL_FRONT : GL_BACK);
    Enable(kCapCullFace);
}

// --- Draws -------------------------------------------------------------------------------

GLenum ApiGLES::GetDrawTopology(GfxPrimitiveType topology) const
{
    return m_ProgramDrawsPatches ? GLenum(GL_PATCHES) : TranslateGLES::GetTopology(topology);
}

// An instance count of 0 or 1 takes the plain call, and so does a higher count on a driver without
// instancing; each of these draws the vertices once.
void ApiGLES::DrawArrays(GfxPrimitiveType topology, int32_t firstVertex, int32_t vertexCount, int32_t instanceCount)
{
    const GLenum mode = GetDrawTopology(topology);
    if (instanceCount > 1 && m_Caps->hasInstancing)
        glDrawArraysInstanced(mode, firstVertex, vertexCount, instanceCount);
    else
        glDrawArrays(mode, firstVertex, vertexCount);
}

// Indices are 16-bit and the offset is in bytes, so starting at index 300 means passing 600. The
// offset refers to the buffer bound as element array, which the caller must have bound.
void ApiGLES::DrawElements(GfxPrimitiveType topology, uintptr_t firstIndexByteOffset, int32_t indexCount,
                           int32_t baseVertex, int32_t instanceCount)
{
    const GLenum mode = GetDrawTopology(topology);
    const void* indices = reinterpret_cast<const void*>(firstIndexByteOffset);
    const bool instanced = instanceCount > 1 && m_Caps->hasInstancing;
    // A base vertex of 0 uses the plain calls, which give the same result and exist on more
    // drivers.
    if (baseVertex != 0 && m_Caps->hasDrawBaseVertex)
    {
        if (instanced)
            glDrawElementsInstancedBaseVertex(mode, indexCount, GL_UNSIGNED_SHORT, indices, instanceCount, baseVertex);
        else
            glDrawElementsBaseVertex(mode, indexCount, GL_UNSIGNED_SHORT, indices, baseVertex);
    }
    else if (instanced)
        glDrawElementsInstanced(mode, indexCount, GL_UNSIGNED_SHORT, indices, instanceCount);
    else
        glDrawElements(mode, indexCount, GL_UNSIGNED_SHORT, indices);
}

// Captures a single instance starting at vertex 0. The receiving buffers must already be bound
// with BindTransformFeedbackBuffer, because GL refuses to begin without them.
void ApiGLES::DrawCapture(GfxPrimitiveType topology, int32_t vertexCount)
{
    glBeginTransformFeedback(GetDrawTopology(topology));
    DrawArrays(topology, 0, vertexCount, 1);
    glEndTransformFeedback();
}

// The draw parameters are read from the buffer bound with BindDrawIndirectBuffer, at bufferOffset
// bytes from its start.
void ApiGLES::DrawArraysIndirect(GfxPrimitiveType topology, uintptr_t bufferOffset)
{
    glDrawArraysIndirect(GetDrawTopology(topology), reinterpret_cast<const void*>(bufferOffset));
}

// Each clear value is set only when its bit is requested, so the other arguments are ignored.
void ApiGLES::Clear(GLbitfield bits, const ColorRGBAf& color, float depth, int32_t stencil)
{
    if ((bits & GL_COLOR_BUFFER_BIT) != 0)
        glClearColor(color.r, color.g, color.b, color.a);
    if ((bits & GL_DEPTH_BUFFER_BIT) != 0)
    {
        // OpenGL ES has only the float form of this call, while older desktop versions have only
        // the double one.
        if (m_Caps->gles.hasClearDepthf)
            glClearDepthf(depth);
        else
            glClearDepth(depth);
    }
    if ((bits & GL_STENCIL_BUFFER_BIT) != 0)
        glClearStencil(stencil);
    // GL applies the write masks and the scissor test to clears. After InitState, for example, the
    // depth mask is off, so a depth clear has no effect until depth writes are enabled.
    glClear(bits);
}
