// The OpenGL ES device's transforms, current program and draw preparation,
// buffers, vertex declarations and draws.

#include <algorithm>

#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/opengles/ContextStatesGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GpuProgram.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// Vertex streams a draw may name (a declaration's stream index is 8 bits;
// no caller uses more than a handful).
constexpr int32_t kMaxVertexStreamsGLES = 8;

// Buffer-backed dynamic geometry: chunks packed into shared buffers of at
// least these sizes.
constexpr uint32_t kDynamicVertexBytes = 1048576;
constexpr uint32_t kDynamicIndexBytes = 65536;

// The tag test is what makes the static_cast in SetShadersThreadable valid: a program of another
// kind, or null, answers false and is never cast.
bool IsGlslProgram(const GpuProgram* program)
{
    return program != nullptr && program->GetKindTag() == kGlslProgramKindTagGLES;
}
}

// --- Transforms --------------------------------------------------------------------------

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_State.worldMatrix = matrix;
    // Two separate marks: worldViewStale says the cached world-view product is old, the dirty bit
    // says the current program has not received the new matrix. GetWorldViewMatrix clears only the
    // first, so asking for the product does not hide the change from the next draw.
    m_State.worldViewStale = true;
    m_State.dirtyBits |= kDeviceStateWorldDirtyGLES;
}

// The view matrix has no copy in m_State; it lives in the built-in parameter values, where
// GetViewMatrix reads it. Because the world matrix is reset here, a caller sets the view first and
// the object's world matrix after it.
void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_State.dirtyBits |= kDeviceStateWorldDirtyGLES | kDeviceStateViewDirtyGLES;
    BuiltinParamValues& builtins = GetBuiltinParamValues();
    builtins.SetMatrixParam(kShaderMatView, matrix);
    // Built from the projection stored at this moment. SetProjectionMatrix does not renew this
    // product, so a new projection reaches it with the next SetViewMatrix.
    builtins.SetMatrixParam(kShaderMatViewProj, builtins.GetMatrixParam(kShaderMatProj) * matrix);
    // The reset is a world change too, which is why the world bit was raised above together with
    // the view bit: a program that reads only the world matrix must still receive the identity.
    m_State.worldMatrix.SetIdentity();
    m_State.worldViewStale = true;
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Kept twice: m_State serves the getters, the built-in values serve the model-view-projection
    // product at draw time. worldViewStale stays as it is, since projection is no factor of the
    // world-view product.
    m_State.projectionMatrix = matrix;
    GetBuiltinParamValues().SetMatrixParam(kShaderMatProj, matrix);
    m_State.dirtyBits |= kDeviceStateProjectionDirtyGLES;
}

const Matrix4x4f& GfxDeviceGLES::GetWorldViewMatrix()
{
    if (m_State.worldViewStale)
    {
        // Matrices apply right to left: a vertex goes through world, then view. The result is a
        // reference to the cached member, so its contents change when the product is next
        // recomputed.
        m_State.worldViewMatrix = GetBuiltinParamValues().GetMatrixParam(kShaderMatView) * m_State.worldMatrix;
        m_State.worldViewStale = false;
    }
    return m_State.worldViewMatrix;
}

const Matrix4x4f& GfxDeviceGLES::GetWorldMatrix() const { return m_State.worldMatrix; }
const Matrix4x4f& GfxDeviceGLES::GetViewMatrix() const { return GetBuiltinParamValues().GetMatrixParam(kShaderMatView); }
const Matrix4x4f& GfxDeviceGLES::GetProjectionMatrix() const { return m_State.projectionMatrix; }
// GL takes the projection as it was set, so the device projection and the plain one are the same
// matrix here.
const Matrix4x4f& GfxDeviceGLES::GetDeviceProjectionMatrix() const { return m_State.projectionMatrix; }

// --- Programs ------------------------------------------------------------------------------

void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                         const uint8_t* const* values)
{
    GpuProgram* program = programs[kShaderVertex];
    // A program without a parameter layout is treated like no program, because the draw-time
    // matrix writes read their slots from that layout.
    if (!IsGlslProgram(program) || parameters[kShaderVertex] == nullptr)
    {
        // Both pointers go to null together; BeforeDrawCall and SetShaderParameters test them and
        // then skip all program work.
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
        m_State.SetProgram(0, false, 0);
        return;
    }
    m_CurrentProgram = static_cast<GlslGpuProgramGLES*>(program);
    // Only the pointer is kept, so the layout has to stay alive for as long as the program is
    // current.
    m_CurrentParameters = parameters[kShaderVertex];
    // Without a value block the program is only put in use, and its uniforms keep what they last
    // received.
    if (values[kShaderVertex] != nullptr)
        m_CurrentProgram->ApplyGpuProgram(*m_CurrentParameters, values[kShaderVertex]);
    else
        m_CurrentProgram->UseProgram();
}

void GfxDeviceGLES::SetShaderParameters(const ShaderPropertySheet& values)
{
    if (m_CurrentProgram == nullptr || m_CurrentParameters == nullptr)
        return;
    GpuProgramParameters& parameters = const_cast<GpuProgramParameters&>(*m_CurrentParameters);
    // The scratch array is shared by all calls and emptied first, so no values of an earlier sheet
    // remain in it.
    m_ParameterScratch.clear();
    parameters.PrepareOverrideValues(values, m_ParameterScratch);
    m_CurrentProgram->ApplyGpuProgram(parameters, m_ParameterScratch.data());
}

bool GfxDeviceGLES::IsShaderActive(ShaderType stage) const
{
    // The stage numbers of ShaderType and of the GLSL program's shaders agree.
    return m_CurrentProgram != nullptr && m_CurrentProgram->HasStage(int32_t(stage));
}

void GfxDeviceGLES::SetConstantBufferInfo(int32_t bufferID, int32_t size)
{
    // The test comes before the unsigned conversion, in which a size of -1 would turn into
    // 4294967295.
    if (size > 0)
        m_ConstantBuffers.Add(bufferID, uint32_t(size));
}

void GfxDeviceGLES::DestroySubProgram(Tessary::SubProgram* subProgram)
{
    // The destroy function is a table entry that may be empty; the call then does nothing.
    if (subProgram != nullptr && Seam<GpuProgramServices>().destroySubProgram != nullptr)
        Seam<GpuProgramServices>().destroySubProgram(subProgram);
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    // Done before the base class receives the program: a pointer left here would make the next
    // BeforeDrawCall use a destroyed program. The null test keeps a null argument from matching an
    // already empty current program.
    if (program != nullptr && program == m_CurrentProgram)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
    }
    GfxThreadableDevice::DestroyGpuProgram(program);
}

// --- Draw preparation ----------------------------------------------------------------------

void GfxDeviceGLES::WriteBuiltinMatrix(const GpuProgramParameters::BuiltinMatrixParam& slot, const Matrix4x4f& matrix)
{
    // The key decides what slot.index means: with key 0 it is the location of a plain uniform,
    // otherwise the byte offset inside a constant buffer.
    if (slot.constantBufferKey == 0)
    {
        if (slot.rowCount == 3 && slot.columnCount == 3)
        {
            const float* m = matrix.GetPtr();
            // The matrix is stored column by column in fours, while GL wants nine packed floats
            // for a 3x3 uniform. Elements 3, 7 and 11 (the fourth row) and 12 to 15 (the
            // translation column) are left out.
            const float upperLeft[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
            m_Api.glUniformMatrix3fv(slot.index, 1, GL_FALSE, upperLeft);
        }
        else
            m_Api.glUniformMatrix4fv(slot.index, 1, GL_FALSE, matrix.GetPtr());
        return;
    }
    // The key names the device's copy of the buffer: name ID | size << 16.
    const int32_t entry =
        m_ConstantBuffers.Find(int32_t(slot.constantBufferKey & 0xFFFFu), -1, slot.constantBufferKey >> 16);
    // For example, key 0x01000005 looks for name ID 5 with size 256. A negative entry means the
    // device has no such buffer, and the matrix is dropped. The data reaches GL later, through the
    // Upload step of BeforeDrawCall, which therefore has to follow the matrix writes.
    if (entry >= 0)
        m_ConstantBuffers.SetData(entry, uint32_t(slot.index), matrix.GetPtr(), sizeof(Matrix4x4f));
}

void GfxDeviceGLES::WriteBuiltinMatrices(uint32_t dirtyBits)
{
    // Needs a current parameter layout and an up-to-date world-view product; BeforeDrawCall, the
    // caller, sees to both. A slot index of -1 means the program does not read that matrix, so its
    // product, transpose or inverse is not computed.
    const GpuProgramParameters& parameters = *m_CurrentParameters;
    const GpuProgramParameters::BuiltinMatrixParam& mvpSlot = parameters.GetBuiltinMatrixParam(kShaderInstanceMatMVP);
    const GpuProgramParameters::BuiltinMatrixParam& mvSlot = parameters.GetBuiltinMatrixParam(kShaderInstanceMatMV);
    const GpuProgramParameters::BuiltinMatrixParam& mSlot = parameters.GetBuiltinMatrixParam(kShaderInstanceMatM);
    const GpuProgramParameters::BuiltinMatrixParam& invMSlot = parameters.GetBuiltinMatrixParam(kShaderInstanceMatInvM);
    const GpuProgramParameters::BuiltinMatrixParam& transMVSlot =
        parameters.GetBuiltinMatrixParam(kShaderInstanceMatTransMV);
    const GpuProgramParameters::BuiltinMatrixParam& invTransMVSlot =
        parameters.GetBuiltinMatrixParam(kShaderInstanceMatInvTransMV);
    // Reads the cache directly, without the staleness test of GetWorldViewMatrix.
    const Matrix4x4f& worldView = m_State.worldViewMatrix;
    const bool worldOrView = (dirtyBits & (kDeviceStateWorldDirtyGLES | kDeviceStateViewDirtyGLES)) != 0;

    // No bit is tested here, because a change of world, view or projection each alters this
    // product. After a projection change alone it is the only matrix written.
    if (mvpSlot.index != -1)
        WriteBuiltinMatrix(mvpSlot, GetBuiltinParamValues().GetMatrixParam(kShaderMatProj) * worldView);
    if (worldOrView)
    {
        if (mvSlot.index != -1)
            WriteBuiltinMatrix(mvSlot, worldView);
        if (transMVSlot.index != -1)
        {
            // Transposes a copy, since the cached product must stay intact for the writes below
            // and for later draws.
            Matrix4x4f transposed = worldView;
            WriteBuiltinMatrix(transMVSlot, transposed.Transpose());
        }
        if (invTransMVSlot.index != -1)
        {
            Matrix4x4f inverse;
            // The inverse transpose keeps normals perpendicular to their surface under uneven
            // scale: where positions are scaled by 2 along x, normals are scaled by 0.5.
            InvertMatrix4x4General3D(worldView, inverse);
            WriteBuiltinMatrix(invTransMVSlot, inverse.Transpose());
        }
    }
    // These two depend on the world matrix alone. They are also written after SetViewMatrix, which
    // raises the world bit for its reset to identity.
    if ((dirtyBits & kDeviceStateWorldDirtyGLES) != 0)
    {
        if (mSlot.index != -1)
            WriteBuiltinMatrix(mSlot, m_State.worldMatrix);
        if (invMSlot.index != -1)
        {
            Matrix4x4f inverse;
            InvertMatrix4x4General3D(m_State.worldMatrix, inverse);
            WriteBuiltinMatrix(invMSlot, inverse);
        }
    }
}

void GfxDeviceGLES::BeforeDrawCall()
{
    // 1.
    Targets().Prepare();
    // 2. The current program in use again (a blit may have used another).
    if (m_CurrentProgram != nullptr)
        m_CurrentProgram->UseProgram();
    // Has to precede the matrix writes, which take the product from the cache as it stands.
    if (m_State.worldViewStale)
    {
        m_State.worldViewMatrix = GetBuiltinParamValues().GetMatrixParam(kShaderMatView) * m_State.worldMatrix;
        m_State.worldViewStale = false;
    }
    // 3. The bits say what this program has not received: written, they are
    // cleared (a program change sets them all again).
    if (m_CurrentProgram != nullptr && m_CurrentParameters != nullptr && m_State.dirtyBits != 0)
    {
        WriteBuiltinMatrices(m_State.dirtyBits);
        // Reached only with a program: while there is none, the bits stay set and keep collecting
        // changes.
        m_State.dirtyBits = 0;
    }
    // 4.
    m_ConstantBuffers.Upload();
    // 5. Inline for the common case: no slot in use, nothing pending.
    if (m_HasCompute)
    {
        // Despite its name this is the highest slot index in use, so 0 means slot 0 is taken and
        // only -1 means none.
        if (m_RandomWriteCount >= 0)
            BindRandomWriteTargets();
        // Comes after the binds, so that the barriers pending by then are issued ahead of this
        // draw. It also runs with no slot in use, because the barrier counter has to move on with
        // every draw.
        FlushMemoryBarriersInline();
    }
}

// --- Buffers -------------------------------------------------------------------------------

IndexBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    IndexBufferGLES* buffer = TAVIX_NEW(IndexBufferGLES, kMemGfxDevice)();
    // Registration lets DeleteRemainingBuffers find a buffer its caller never deleted;
    // DeleteBuffer takes it out again.
    RegisterBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    VertexBufferGLES* buffer = TAVIX_NEW(VertexBufferGLES, kMemGfxDevice)();
    RegisterBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                                 uint32_t)
{
    if (buffer == nullptr)
        return;
    // The kind chooses the concrete type, and every kind but index is handled as a vertex buffer.
    // The casts are unchecked, so only buffers made by this device's create operations may come
    // in. The flags argument is ignored.
    if (buffer->GetKind() == kGfxBufferKindIndex)
        static_cast<IndexBufferGLES*>(static_cast<IndexBuffer*>(buffer))->Update(usage, mode, size, data);
    else
        static_cast<VertexBufferGLES*>(static_cast<VertexBuffer*>(buffer))->Update(usage, mode, size, data);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    // Null in, null out: the caller has to test the pointer before writing. EndBufferWrite closes
    // the write with the number of bytes really written.
    if (buffer == nullptr)
        return nullptr;
    if (buffer->GetKind() == kGfxBufferKindIndex)
        return static_cast<IndexBufferGLES*>(static_cast<IndexBuffer*>(buffer))->BeginWrite(m_Api.GetCaps(), offset,
                                                                                          size);
    return static_cast<VertexBufferGLES*>(static_cast<VertexBuffer*>(buffer))->BeginWrite(m_Api.GetCaps(), offset,
                                                                                        size);
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    if (buffer->GetKind() == kGfxBufferKindIndex)
        static_cast<IndexBufferGLES*>(static_cast<IndexBuffer*>(buffer))->EndWrite(bytesWritten);
    else
        static_cast<VertexBufferGLES*>(static_cast<VertexBuffer*>(buffer))->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The skinning code and the device's register drop their pointers first, while the buffer
    // still exists; memory is released last.
    TransformFeedbackSkinning::ForgetDestination(buffer);
    UnregisterBuffer(buffer);
    if (buffer->GetKind() == kGfxBufferKindIndex)
    {
        // Deleted as the concrete type and under the same memory label it was allocated with.
        IndexBufferGLES* index = static_cast<IndexBufferGLES*>(static_cast<IndexBuffer*>(buffer));
        TAVIX_DELETE(index, kMemGfxDevice);
    }
    else
    {
        VertexBufferGLES* vertex = static_cast<VertexBufferGLES*>(static_cast<VertexBuffer*>(buffer));
        TAVIX_DELETE(vertex, kMemGfxDevice);
    }
}

void GfxDeviceGLES::DeleteRemainingBuffers()
{
    // Always takes the first buffer afresh, as each deletion changes the list. The loop ends
    // because DeleteBuffer unregisters what it deletes.
    for (GfxBufferKind kind : {kGfxBufferKindVertex, kGfxBufferKindIndex})
        while (GfxBuffer* buffer = GetFirstBuffer(kind))
            DeleteBuffer(buffer);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const ChannelLayoutKey& layout)
{
    return m_DeclarationCache.GetVertexDeclaration(layout);
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    // Shared buffer sizes are given only where the driver can stream through mapped ranges;
    // elsewhere both are passed as 0.
    if (m_Api.GetCaps().gles.hasMapBufferRangeStreaming)
        return TAVIX_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, 2, kDynamicVertexBytes, kDynamicIndexBytes);
    return TAVIX_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, 1, 0, 0);
}

VertexStreamGLES GfxDeviceGLES::GetDefaultVertexStream(int32_t kind, uint32_t vertexCount)
{
    uint32_t stride = 0;
    const DrawBufferCommonGLES* buffer = GetDrawBufferGLES(GetDefaultVertexBuffer(kind, vertexCount, &stride));
    VertexStreamGLES stream;
    // Without a default buffer the stream is returned as constructed, and the stride is not copied
    // either.
    if (buffer != nullptr)
    {
        stream.buffer = buffer->GetGLName();
        stream.stride = stride;
    }
    return stream;
}

// --- Draws ---------------------------------------------------------------------------------

void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                const VertexChannelBindings& bindings)
{
    // 1.
    if (declaration == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    const GraphicsCaps& caps = m_Api.GetCaps();

    // 2.
    uint32_t maxVertices = 0;
    // One vertex input serves all ranges, so it is set up for the largest: counts of 100, 250 and
    // 40 give 250.
    for (int32_t i = 0; i < rangeCount; ++i)
        maxVertices = std::max(maxVertices, ranges[i].vertexCount);
    // Only the first range's base vertex is read, so all ranges of one call have to share it.
    const int32_t baseVertex = ranges[0].baseVertex;
    // For indexed draws the base vertex is applied in exactly one place. With a base of 100 and
    // the capability, the vertex input gets 0 and DrawElements gets 100; without it, the vertex
    // input gets 100 and DrawElements gets 0.
    const bool drawBaseVertex = caps.hasDrawBaseVertex;

    // 3.
    VertexStreamGLES glStreams[kMaxVertexStreamsGLES];
    // Keeps the writes to glStreams inside its eight elements: streams past the eighth are
    // ignored, and a negative count becomes 0. The limited count also bounds the marking loop at
    // the end.
    streamCount = std::clamp(streamCount, 0, kMaxVertexStreamsGLES);
    for (int32_t i = 0; i < streamCount; ++i)
    {
        const DrawBufferCommonGLES* buffer = GetDrawBufferGLES(streams[i].buffer);
        // A stream without a buffer gets GL name 0.
        glStreams[i].buffer = buffer != nullptr ? buffer->GetGLName() : 0;
        glStreams[i].stride = streams[i].stride;
    }
    SetVertexInputGLES(m_Api, this, bindings, static_cast<VertexDeclarationGLES*>(declaration)->GetLayout(),
                       glStreams, drawBaseVertex ? 0u : uint32_t(std::max(baseVertex, 0)), streamCount, maxVertices);
    // The index buffer is part of the vertex input: a new binding marks the
    // built-in matrices dirty, so it is bound before they are written (after
    // them it would make the next draw write them all again).
    DrawBufferCommonGLES* index = GetDrawBufferGLES(indexBuffer);
    if (index != nullptr)
        m_Api.BindElementArrayBuffer(index->GetGLName());
    // Runs once for the whole call: targets, matrices, constant buffers and barriers are the same
    // for every range.
    BeforeDrawCall();

    // 4-5.
    const int32_t geometryTopology =
        m_CurrentProgram != nullptr && m_CurrentProgram->HasStage(GlslGpuProgramGLES::kStageGeometry)
            ? m_CurrentProgram->GetGeometryInputTopology()
            : -1;
    GfxDrawStats& stats = GetFrameStats().GetDrawStats();
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        const GfxPrimitiveType topology = GfxPrimitiveType(range.topology);
        // A topology of -1 stands for no geometry stage, hence nothing to compare. The message
        // does not stop the draw, and the flag keeps it from repeating for the rest of the
        // device's life.
        if (geometryTopology != -1 && range.topology != geometryTopology && !m_ReportedTopologyMismatch)
        {
            ErrorString("The given primitive topology does not match with the topology expected by the geometry "
                        "shader");
            m_ReportedTopologyMismatch = true;
        }
        if (index != nullptr)
        {
            // The start is a byte offset into the index buffer, not an index number: with 16-bit
            // indices, starting at index 300 means 600.
            m_Api.DrawElements(topology, range.firstIndexByte, int32_t(range.indexCount),
                               drawBaseVertex ? baseVertex : 0, int32_t(range.instanceCount));
            // Primitives come from the indices, vertices from the range: a cube as a triangle list
            // with 36 indices over 24 vertices adds 12 and 24.
            stats.AddDraw(GetPrimitiveCount(range.indexCount, topology), range.vertexCount);
        }
        else
        {
            m_Api.DrawArrays(topology, int32_t(range.firstVertex), int32_t(range.vertexCount),
                             int32_t(range.instanceCount));
            stats.AddDraw(GetPrimitiveCount(range.vertexCount, topology), range.vertexCount);
        }
    }
    // One call counts as one batch, however many ranges it draws.
    ++stats.batches;

    // 6.
    if (index != nullptr)
        index->MarkUsed();
    // Buffers are marked after the draws are issued, so the mark covers all of them.
    for (int32_t i = 0; i < streamCount; ++i)
        if (DrawBufferCommonGLES* buffer = GetDrawBufferGLES(streams[i].buffer))
            buffer->MarkUsed();
}

void GfxDeviceGLES::DrawNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount)
{
    // No vertex streams are set up here, so the vertex shader has to produce its vertices itself,
    // for instance from the vertex ID.
    BeforeDrawCall();
    m_Api.DrawArrays(topology, 0, vertexCount, instanceCount);
}

// ---- GPU skinning ----

GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    if (!GetGraphicsCaps().hasTransformFeedback)
        return nullptr;
    return TAVIX_NEW(TransformFeedbackSkinPoseBuffer, kMemGfxDevice)();
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer)
{
    if (poseBuffer == nullptr)
        return;
    TransformFeedbackSkinPoseBuffer* buffer = static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer);
    // The skinning code lets go of the pose buffer before its memory is released, so it keeps no
    // pointer to a deleted object.
    TransformFeedbackSkinning::ForgetPoseBuffer(buffer);
    TAVIX_DELETE(buffer, kMemGfxDevice);
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* boneMatrices,
                                         int32_t boneCount)
{
    // Null is accepted because CreateGPUSkinPoseBuffer answers null without transform feedback.
    if (poseBuffer != nullptr)
        static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer)->Update(boneMatrices, boneCount);
}

void GfxDeviceGLES::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences, GPUSkinPoseBuffer* poseBuffer,
                              GfxBuffer* destination, uint32_t vertexCount, uint32_t bonesPerVertex,
                              uint32_t channelMask, bool lastThisFrame)
{
    // Rasterisation is discarded, but GL still refuses a draw without a
    // complete framebuffer: the active target is bound as for any draw.
    if (lastThisFrame)
        Targets().Prepare();
    // Called whether or not this is the last skin of the frame, with the flag passed along. The
    // cast is unchecked: the pose buffer has to come from CreateGPUSkinPoseBuffer.
    TransformFeedbackSkinning::Skin(source, influences, static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer),
                                    destination, vertexCount, bonesPerVertex, channelMask, lastThisFrame);
}
