// The client device: textures, programs and their values, buffers and
// draws, geometry jobs and batching, skinning, compute.

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Shaders/GpuProgram.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// --- Textures and programs -------------------------------------------------------------------

void GfxDeviceClient::SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* textures)
{
    // The writer takes the call while commands are being serialised, otherwise the real device
    // runs it before this returns. Most forwarding methods below share this shape; the test
    // differs where a call must not follow the current stream.
    if (Serializing())
        m_Writer.SetTextures(stage, count, textures);
    else
        m_RealDevice->SetTextures(stage, count, textures);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension dimension, int32_t filterMode,
                                       int32_t wrapMode, int32_t anisoLevel, bool hasMipMaps, int32_t colorSpace,
                                       float mipBias, int32_t shadowCompare)
{
    if (Either())
    {
        CheckNotLent("SetTextureParams");
        m_Writer.SetTextureParams(texture, dimension, filterMode, wrapMode, anisoLevel, hasMipMaps, colorSpace,
                                  mipBias, shadowCompare);
    }
    else
        m_RealDevice->SetTextureParams(texture, dimension, filterMode, wrapMode, anisoLevel, hasMipMaps, colorSpace,
                                       mipBias, shadowCompare);
}

// The sheet goes to the writer by reference and no reference count is touched here, unlike the
// shared variant below, which puts the sheet's address in the command.
void GfxDeviceClient::SetShaderParameters(const ShaderPropertySheet& values)
{
    if (Serializing())
        m_Writer.SetShaderParameters(values);
    else
        m_RealDevice->SetShaderParameters(values);
}

// Passes the sheet itself instead of its values, so the sheet has to outlive this call when the
// command runs later on the render thread.
void GfxDeviceClient::SetShaderParametersShared(const ShaderPropertySheet& values)
{
    // The reference is taken before the command is written. Taken afterwards, the render thread
    // could already have run the command and dropped a reference that was not yet counted. The
    // direct branch takes none, because the real device is called while the caller still holds the
    // sheet.
    if (Serializing())
    {
        // The render thread drops this reference after the call.
        const_cast<ShaderPropertySheet&>(values).AddRef();
        m_Writer.SetShaderParametersShared(&values);
    }
    else
        m_RealDevice->SetShaderParametersShared(values);
}

// Blocks until the worker has built the program, because the caller needs both the returned
// pointer and the filled output at once. The command carries the addresses of output and of a
// local variable, so this frame must not end before the worker has replied.
GpuProgram* GfxDeviceClient::CreateGpuProgram(int32_t programType, const char* source, uint32_t sourceLength,
                                              GpuProgramCreationOutput& output)
{
    // Without a worker there is nobody to answer the command, so the real device is called
    // directly. With no real device either, the result is null and output is left as the caller
    // passed it.
    if (!m_Threaded || m_Worker == nullptr)
        return m_RealDevice != nullptr ? m_RealDevice->CreateGpuProgram(programType, source, sourceLength, output)
                                       : nullptr;
    CheckNotLent("CreateGpuProgram");
    // Always through the ring, even while a display list is recorded.
    GpuProgram* result = nullptr;
    // The writer is pointed at the first context's stream for this one command only. A command put
    // in a recorded list would not run now, and the wait below would have no reply to receive.
    m_Writer.SetStream(&m_Contexts[0].stream);
    m_Writer.CreateGpuProgram(programType, source, sourceLength, &output, &result);
    // Restores the stream that was current, so that commands after this call go back into the list
    // being recorded, if there is one.
    m_Writer.SetStream(m_CurrentStream);
    // The worker wrote result before posting its reply: the semaphore's post
    // and wait order that write before this read.
    WaitForWorker();
    return result;
}

// Works in three steps: find each stage's program and update the active flags, pack the stages'
// values into one scratch buffer, then hand programs and values to the writer or to the real
// device's threadable interface. When recording, a last step moves the new patch records from
// scratch positions to stream positions.
void GfxDeviceClient::SetShadersMainThread(Tessary::SubProgram* const* programs, const ShaderPropertySheet* values,
                                           const ShaderPropertySheet* extraValues)
{
    // The flags are cleared in a pass of their own, before any stage is looked at. The main loop
    // then only ever sets flags to true, which matters for a program that covers two stages: a
    // vertex entry can switch on the fragment flag, and the later, empty fragment entry must not
    // switch it off again.
    DisplayListContext& context = *m_CurrentContext;
    for (bool& active : context.stageActive)
        active = false;
    // Stages that are skipped keep null here, so a null entry tells the receiver that the stage
    // has no program.
    GpuProgram* gpuPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    for (int32_t stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        Tessary::SubProgram* program = programs != nullptr ? programs[stage] : nullptr;
        if (program == nullptr)
            continue;
        // The GPU program is fetched on this thread and may be created by this call. This happens
        // before any command of this method is written, so a creation that uses the writer cannot
        // land in the middle of the shader command.
        gpuPrograms[stage] = program->GetOrCreateGpuProgram();
        parameters[stage] = &program->GetParameters().MakeReady();
        // A stage whose GPU program is null stays inactive, although its parameters entry is
        // already set. Code that reads the two arrays must test the program, not the parameters.
        if (gpuPrograms[stage] == nullptr)
            continue;
        context.stageActive[stage] = true;
        // A GLSL program holds both stages.
        if (gpuPrograms[stage]->GetKindTag() == 6)
            context.stageActive[kShaderVertex] = context.stageActive[kShaderFragment] = true;
    }
    // Set even when all stages turned out empty: it records that shaders were set in this context,
    // not that any stage is active.
    context.shadersSet = true;

    // With no threadable interface and nothing to serialise, the real device takes the subprograms
    // and sheets as they are and packs the values itself. The flags above are already updated, so
    // IsShaderActive gives the right answer on this path too.
    if (!Serializing() && m_RealThreadable == nullptr)
    {
        m_RealDevice->SetShadersMainThread(programs, values, extraValues);
        return;
    }
    // The stages' values, one after another in the scratch buffer. While
    // recording, the values a later call must refresh get patch records;
    // their positions, relative to the scratch buffer until the values are
    // written, then become positions in the recorded stream.
    ParameterPatchList* patches = m_RecordingDepth != 0 && Serializing() ? &context.patches : nullptr;
    // Offsets are kept instead of pointers while the buffer is being filled, because appending a
    // later stage can move its memory and leave an earlier pointer dangling.
    size_t offsets[kShaderTypeCount] = {};
    uint32_t lengths[kShaderTypeCount] = {};
    // Each stage's patch records: [first, end) per patch list.
    uint32_t firstPatch[kShaderTypeCount][ParameterPatchList::kKindCount] = {};
    // A range is empty when both ends are equal. Stages that are skipped keep 0 and 0, so the
    // adjustment at the end of the method passes over them.
    uint32_t endPatch[kShaderTypeCount][ParameterPatchList::kKindCount] = {};
    // The scratch buffer is a member reused from call to call, so it has to start empty for the
    // offsets to count from this call's first byte.
    m_ValueScratch.clear();
    for (int32_t stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        // Stored before the skip test, so an empty stage also has a valid offset, with a length of
        // 0. If the vertex values take 64 bytes and the next stage has no program, that stage gets
        // offset 64 and length 0, and the one after it starts at 64 as well.
        offsets[stage] = m_ValueScratch.size();
        if (programs == nullptr || programs[stage] == nullptr)
            continue;
        // Only the values of a stage with a program are written.
        ParameterPatchList* stagePatches = gpuPrograms[stage] != nullptr ? patches : nullptr;
        // The patch lists belong to the context and may already hold records of earlier shader
        // calls. Noting the list sizes before and after PrepareValues marks off exactly the
        // records this stage adds.
        if (stagePatches != nullptr)
            for (int32_t kind = 0; kind < ParameterPatchList::kKindCount; ++kind)
                firstPatch[stage][kind] = uint32_t(stagePatches->patches[kind].size());
        bool missingTexture = false;
        // Called for a stage with a subprogram even if its GPU program is null; in that case no
        // patch records are collected and missing textures are not asked for.
        programs[stage]->GetParameters().PrepareValues(values, extraValues, m_ValueScratch, 0, stagePatches,
                                                       stagePatches != nullptr ? &missingTexture : nullptr);
        if (stagePatches != nullptr)
            for (int32_t kind = 0; kind < ParameterPatchList::kKindCount; ++kind)
                endPatch[stage][kind] = uint32_t(stagePatches->patches[kind].size());
        // A texture found nowhere could not be refreshed by a replay.
        if (missingTexture)
            context.failed = true;
        // The length is whatever PrepareValues appended: growth from 64 to 112 bytes gives offset
        // 64 and length 48.
        lengths[stage] = uint32_t(m_ValueScratch.size() - offsets[stage]);
    }
    // Pointers are taken only now that nothing more is appended. They stay valid until the scratch
    // buffer is next changed, so the calls below must be done with them when they return.
    const uint8_t* stageValues[kShaderTypeCount] = {};
    for (int32_t stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        if (programs != nullptr && programs[stage] != nullptr)
            stageValues[stage] = m_ValueScratch.data() + offsets[stage];
    // Reached with a threadable real device and no serialising. The packed values are used
    // directly, and no positions need adjusting because patches are collected only while
    // serialising.
    if (!Serializing())
    {
        m_RealThreadable->SetShadersThreadable(gpuPrograms, parameters, stageValues);
        return;
    }
    uint64_t positions[kShaderTypeCount] = {};
    // Positions are requested only while recording. They report where each stage's values ended up
    // in the stream, which is known only once the writer has placed them.
    m_Writer.SetShaders(gpuPrograms, parameters, stageValues, lengths, patches != nullptr ? positions : nullptr);
    if (patches == nullptr)
        return;
    // Moves each new record from the scratch buffer to the stream. With a stage offset of 64, a
    // record at scratch position 80 lies 16 bytes into its stage; if the stage's values were
    // written at stream position 1000, the record becomes 1016. Records of earlier calls lie
    // outside the ranges and must not be touched, since they already hold stream positions.
    for (int32_t kind = 0; kind < ParameterPatchList::kKindCount; ++kind)
    {
        dynamic_array<ParameterPatch>& list = patches->patches[kind];
        for (int32_t stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
            for (uint32_t i = firstPatch[stage][kind]; i < endPatch[stage][kind]; ++i)
                list[i].position = list[i].position - offsets[stage] + positions[stage];
    }
}

// Answers from the flags SetShadersMainThread left in the current context, so no wait for the
// render thread is needed. The range tests come first and keep an invalid stage from indexing the
// array; such a stage is reported as inactive.
bool GfxDeviceClient::IsShaderActive(ShaderType stage) const
{
    return stage > kShaderNone && stage < kShaderTypeCount && m_CurrentContext->stageActive[stage];
}

void GfxDeviceClient::DestroySubProgram(Tessary::SubProgram* subProgram)
{
    MarkNotReplayable();
    if (Serializing())
        m_Writer.DestroySubProgram(subProgram);
    else
        m_RealDevice->DestroySubProgram(subProgram);
}

// The choice depends on who owns the real device, not on Serializing(): a thread that owns it
// destroys the program at once, any other thread of a threaded client sends a command. With no
// real device on the direct path the call does nothing.
void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    if (m_Threaded && !IsRealGfxDeviceThreadOwner())
        m_Writer.DestroyGpuProgram(program);
    else if (m_RealDevice != nullptr)
        m_RealDevice->DestroyGpuProgram(program);
}

void GfxDeviceClient::SetConstantBufferInfo(int32_t bufferID, int32_t size)
{
    if (Serializing())
        m_Writer.SetConstantBufferInfo(bufferID, size);
    else
        m_RealDevice->SetConstantBufferInfo(bufferID, size);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    MarkNotReplayable();
    if (Serializing())
        m_Writer.SetGpuProgramName(program, name);
    else
        m_RealDevice->SetGpuProgramName(program, name);
}

// --- Buffers and draws ---------------------------------------------------------------------

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    // The caller gets the proxy immediately, whichever branch runs. When serialising, its
    // realBuffer is still unset on return, so client code must pass the proxy along and leave
    // finding the real buffer to the render thread.
    GfxBuffer* proxy = ThreadedBuffer::Create(kGfxBufferKindIndex);
    RegisterBuffer(proxy);
    if (Serializing())
        m_Writer.CreateIndexBuffer(proxy);
    else
        ThreadedBuffer::From(proxy)->realBuffer = m_RealDevice->CreateIndexBuffer();
    return static_cast<IndexBuffer*>(proxy);
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    // Same scheme as CreateIndexBuffer, with the other buffer kind.
    GfxBuffer* proxy = ThreadedBuffer::Create(kGfxBufferKindVertex);
    RegisterBuffer(proxy);
    if (Serializing())
        m_Writer.CreateVertexBuffer(proxy);
    else
        ThreadedBuffer::From(proxy)->realBuffer = m_RealDevice->CreateVertexBuffer();
    return static_cast<VertexBuffer*>(proxy);
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                                   uint32_t flags)
{
    if (buffer == nullptr)
        return;
    // Usage, mode and size are stored on the proxy at call time, not when the command runs. The
    // client can therefore read them straight after this call, while the render thread may still
    // be behind.
    buffer->m_Usage = usage;
    buffer->m_Mode = mode;
    buffer->m_BufferSize = size;
    if (Serializing())
        m_Writer.UpdateBuffer(buffer, usage, mode, size, data, flags);
    else
        m_RealDevice->UpdateBuffer(ThreadedBuffer::Real(buffer), usage, mode, size, data, flags);
}

// Without serialising, this maps the real buffer. Otherwise the caller receives a temporary block,
// and EndBufferWrite sends its bytes to the render thread. A null return means nothing may be
// written.
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    ThreadedBuffer* proxy = ThreadedBuffer::From(buffer);
    if (proxy == nullptr)
        return nullptr;
    // No staging block is recorded on this path, and EndBufferWrite relies on that to tell a real
    // mapping from a staged write.
    if (!Serializing())
        return m_RealDevice->BeginBufferWrite(proxy->realBuffer, offset, size);
    // Offset 0 with size 0 stands for the whole buffer: for a buffer of 4096 bytes the size
    // becomes 4096. A size of 0 at any other offset is not widened and gives null below, as does
    // an empty buffer.
    if (offset == 0 && size == 0)
        size = buffer->GetBufferSize();
    // One staged write per buffer at a time. A second begin before the matching end would
    // overwrite the pointer and leak the first block, so it is refused with null.
    if (size == 0 || proxy->stagingMemory != nullptr)
        return nullptr;
    // The block is not filled with the buffer's present contents, so the caller must write every
    // byte it later reports as written.
    proxy->stagingMemory = TAVIX_MALLOC_ALIGNED(kMemGfxThread, size, 32);
    proxy->stagingOffset = offset;
    proxy->stagingSize = size;
    return proxy->stagingMemory;
}

// Finishes what BeginBufferWrite started. The staging pointer decides which kind of write it was,
// and the staging fields are reset at the end so that the next begin can succeed.
void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    ThreadedBuffer* proxy = ThreadedBuffer::From(buffer);
    if (proxy == nullptr)
        return;
    // Either the real buffer was mapped directly or no staged write is open. When serialising,
    // only the second is left, for example after a begin that returned null, and there is nothing
    // to send.
    if (proxy->stagingMemory == nullptr)
    {
        if (!Serializing())
            m_RealDevice->EndBufferWrite(proxy->realBuffer, bytesWritten);
        return;
    }
    // The count is limited to the block, so that the writer never reads past its end: 300 bytes
    // reported for a 256 byte block are sent as 256.
    if (bytesWritten > proxy->stagingSize)
        bytesWritten = size_t(proxy->stagingSize);
    // Writing nothing sends no command, but the block is still released below.
    if (bytesWritten != 0)
        m_Writer.EndBufferWrite(buffer, proxy->stagingOffset, bytesWritten, proxy->stagingMemory);
    // Freed as soon as the command is written, so the command has to carry the bytes themselves; a
    // stored pointer would dangle by the time the render thread ran it.
    TAVIX_FREE(kMemGfxThread, proxy->stagingMemory);
    proxy->stagingMemory = nullptr;
    proxy->stagingOffset = 0;
    proxy->stagingSize = 0;
}

// Takes over the buffer: the caller's pointer must not be used afterwards. Null is ignored.
void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    ThreadedBuffer* proxy = ThreadedBuffer::From(buffer);
    if (proxy == nullptr)
        return;
    UnregisterBuffer(buffer);
    // A write that was begun but never ended is dropped here. Its bytes are not sent, since the
    // buffer they were meant for is going away.
    if (proxy->stagingMemory != nullptr)
    {
        TAVIX_FREE(kMemGfxThread, proxy->stagingMemory);
        proxy->stagingMemory = nullptr;
    }
    if (Serializing())
    {
        // The render thread deletes the real buffer, then the proxy.
        m_Writer.DeleteBuffer(buffer);
        return;
    }
    // The real buffer can be null if the real device failed to create it; the proxy still has to
    // be destroyed.
    if (proxy->realBuffer != nullptr)
        m_RealDevice->DeleteBuffer(proxy->realBuffer);
    ThreadedBuffer::Destroy(buffer);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    MarkNotReplayable();
    if (Serializing())
        m_Writer.SetBufferName(buffer, name);
    else
        m_RealDevice->SetBufferName(ThreadedBuffer::Real(buffer), name);
}

// Returns one proxy per cached layout and asks for the real declaration only the first time that
// proxy is seen. The proxy can come back before its real declaration exists, as the threaded
// branch does not wait.
VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const ChannelLayoutKey& layout)
{
    ThreadedVertexDeclaration* proxy =
        static_cast<ThreadedVertexDeclaration*>(m_Declarations.GetVertexDeclaration(layout));
    if (proxy == nullptr || proxy->created)
        return proxy;
    // Set when the request is made, not when it is answered, so a second call with the same layout
    // sends no second command.
    proxy->created = true;
    if (m_Threaded)
    {
        CheckNotLent("GetVertexDeclaration");
        m_Writer.GetVertexDeclaration(proxy, layout);
    }
    else
        proxy->realDeclaration = m_RealDevice->GetVertexDeclaration(layout);
    return proxy;
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                  const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                  const VertexChannelBindings& bindings)
{
    // Runs ahead of both branches, so anything it writes or sets comes before the draw itself.
    BeforeDrawCall();
    if (m_Threaded)
    {
        CheckNotLent("DrawBuffers");
        m_Writer.DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, bindings);
        return;
    }
    // Null streams or a count of zero or less all become 0, which keeps the size calculation below
    // from turning a negative count into a huge one. The real device is then given null and 0.
    const int32_t count = streams != nullptr && streamCount > 0 ? streamCount : 0;
    // The caller's array is const and names proxies, so a translated copy is built. The storage is
    // shared with ScheduleGeometryJobs and UpdateComputeConstantBuffers, and its contents hold
    // only until the next of these calls.
    m_JobScratch.resize_uninitialized(size_t(count) * sizeof(VertexStreamSource));
    VertexStreamSource* real = reinterpret_cast<VertexStreamSource*>(m_JobScratch.data());
    for (int32_t i = 0; i < count; ++i)
    {
        // The whole entry is copied first, so its other fields survive and only the buffer pointer
        // is replaced.
        real[i] = streams[i];
        real[i].buffer = ThreadedBuffer::Real(streams[i].buffer);
    }
    m_RealDevice->DrawBuffers(ThreadedBuffer::Real(indexBuffer), count != 0 ? real : nullptr, count, ranges,
                              rangeCount, ThreadedVertexDeclaration::Real(declaration), bindings);
}

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount)
{
    if (Serializing())
        m_Writer.DrawNullGeometry(topology, vertexCount, instanceCount);
    else
        m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t byteOffset)
{
    if (Serializing())
        m_Writer.DrawNullGeometryIndirect(topology, buffer, byteOffset);
    else
        m_RealDevice->DrawNullGeometryIndirect(topology, buffer, byteOffset);
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    // Chunks cross to the render thread by value; without serialising they
    // go to the real device's own dynamic VBO.
    return TAVIX_NEW(ThreadedDynamicVBO, kMemGfxDevice)(*this);
}

void GfxDeviceClient::SetDynamicVBOFrameIndex(uint32_t frame)
{
    if (m_Threaded)
        m_Writer.SetDynamicVBOFrameIndex(frame);
    else
        m_RealDevice->SetDynamicVBOFrameIndex(frame);
    // Runs in both modes, because the client has a dynamic VBO of its own whose frame index must
    // advance along with the real device's.
    GfxDevice::SetDynamicVBOFrameIndex(frame);
}

// --- Geometry jobs and batching --------------------------------------------------------------

// Jobs that fill mapped buffers run on the real device's table (the render
// thread maps the real buffers); jobs that fill a dynamic-VBO chunk run on
// this client's table and its dynamic VBO, whose chunk handles the caller
// draws with. A job's slot is in one table or the other, and ending a slot
// without a job does nothing, so a sync ends the slot in both.

void GfxDeviceClient::SyncAllGeometryJobs()
{
    GfxDevice::SyncAllGeometryJobs();
    if (m_Threaded)
        m_Writer.SyncAllGeometryJobs();
    else
        m_RealDevice->SyncAllGeometryJobs();
}

void GfxDeviceClient::SyncGeometryJob(GeometryJobFence fence)
{
    // A fence that is no longer valid is ignored, so its slot is not ended on behalf of a job that
    // may have taken it over since.
    if (!GetGeometryJobFences().IsValid(fence))
        return;
    GetGeometryJobFences().Free(fence);
    // The slot number is the low 24 bits of the fence: 0x02000005 gives slot 5. Only this number
    // is passed on, as the fence has already been checked and freed here.
    EndGeometryJobSlot(fence & 0xFFFFFFu);
    if (m_Threaded)
        m_Writer.SyncGeometryJob(fence & 0xFFFFFFu);
    else
        m_RealDevice->EndGeometryJobSlot(fence & 0xFFFFFFu);
}

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs,
                                           uint32_t count)
{
    if (m_Threaded)
    {
        // The jobs go out with the proxies still in them, since the real buffers may not exist yet
        // when this runs.
        m_Writer.ScheduleGeometryJobs(function, jobs, count);
        return;
    }
    // The real device maps the real buffers.
    m_JobScratch.resize_uninitialized(size_t(count) * sizeof(GeometryJobInstruction));
    GeometryJobInstruction* real = reinterpret_cast<GeometryJobInstruction*>(m_JobScratch.data());
    for (uint32_t i = 0; i < count; ++i)
    {
        // Copies each instruction whole into the uninitialised scratch memory and then swaps in
        // the two real buffers. The caller's array keeps its proxies and can be used again.
        std::memcpy(static_cast<void*>(&real[i]), &jobs[i], sizeof(GeometryJobInstruction));
        real[i].vertexBuffer = ThreadedBuffer::Real(jobs[i].vertexBuffer);
        real[i].indexBuffer = ThreadedBuffer::Real(jobs[i].indexBuffer);
    }
    m_RealDevice->ScheduleGeometryJobs(function, real, count);
}

void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs,
                                                     uint32_t count, GfxPrimitiveType topology,
                                                     DynamicVBOChunkHandle* chunkOut)
{
    GfxDevice::ScheduleDynamicVBOGeometryJobs(function, jobs, count, topology, chunkOut);
}

void GfxDeviceClient::AddStaticBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects)
{
    if (m_Threaded)
        m_Writer.AddStaticBatchStats(primitives, vertices, objects);
    else
        m_RealDevice->AddStaticBatchStats(primitives, vertices, objects);
}

void GfxDeviceClient::BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask,
                                           uint32_t stride, VertexDeclaration* declaration, uint32_t maxVertices,
                                           uint32_t maxIndices, GfxPrimitiveType topology)
{
    // Begin, one DynamicBatchMesh per mesh and End form one sequence. All three choose by
    // m_Threaded, so a whole batch goes the same way. The declaration is resolved only on the
    // direct path; the writer gets the proxy, whose real declaration may not be filled in yet.
    if (m_Threaded)
        m_Writer.BeginDynamicBatching(bindings, channelMask, stride, declaration, maxVertices, maxIndices, topology);
    else
        m_RealDevice->BeginDynamicBatching(bindings, channelMask, stride, ThreadedVertexDeclaration::Real(declaration),
                                           maxVertices, maxIndices, topology);
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh,
                                       uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                       uint32_t indexCount, uint32_t flags)
{
    if (m_Threaded)
        m_Writer.DynamicBatchMesh(matrix, mesh, firstVertex, vertexCount, indices, indexCount, flags);
    else
        m_RealDevice->DynamicBatchMesh(matrix, mesh, firstVertex, vertexCount, indices, indexCount, flags);
}

void GfxDeviceClient::EndDynamicBatching(int32_t transformType)
{
    // Called once for the batch as a whole, not for each mesh added to it.
    BeforeDrawCall();
    if (m_Threaded)
        m_Writer.EndDynamicBatching(transformType);
    else
        m_RealDevice->EndDynamicBatching(transformType);
}

void GfxDeviceClient::AddDynamicBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects)
{
    if (m_Threaded)
        m_Writer.AddDynamicBatchStats(primitives, vertices, objects);
    else
        m_RealDevice->AddDynamicBatchStats(primitives, vertices, objects);
}

void GfxDeviceClient::IncrementSetPassCalls()
{
    if (m_Threaded)
        m_Writer.IncrementSetPassCalls();
    else
        m_RealDevice->IncrementSetPassCalls();
}

void GfxDeviceClient::ReleaseSharedMeshData(ThreadSharedObject* sharedData)
{
    // Sent through the writer when threaded, which keeps the release behind commands already
    // written that may still use the data. The same goes for the two release methods that follow.
    if (m_Threaded)
        m_Writer.ReleaseSharedMeshData(sharedData);
    else
        m_RealDevice->ReleaseSharedMeshData(sharedData);
}

void GfxDeviceClient::ReleaseSharedTextureData(ThreadSharedObject* sharedData)
{
    if (m_Threaded)
        m_Writer.ReleaseSharedTextureData(sharedData);
    else
        m_RealDevice->ReleaseSharedTextureData(sharedData);
}

void GfxDeviceClient::ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* argument)
{
    if (m_Threaded)
        m_Writer.ReleaseAsyncCommandArg(argument);
    else
        m_RealDevice->ReleaseAsyncCommandArg(argument);
}

// --- Skinning ------------------------------------------------------------------------------

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    // The proxy is returned at once; when threaded, its realBuffer is filled in only when the
    // command runs.
    ThreadedGPUSkinPoseBuffer* proxy = TAVIX_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxThread)();
    if (m_Threaded)
        m_Writer.CreateGPUSkinPoseBuffer(proxy);
    else
        proxy->realBuffer = m_RealDevice->CreateGPUSkinPoseBuffer();
    return proxy;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer)
{
    if (poseBuffer == nullptr)
        return;
    ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
    if (m_Threaded)
    {
        // The proxy is handed over with the command and not deleted here, because commands written
        // earlier may still refer to it. The caller must not use it again.
        m_Writer.DeleteGPUSkinPoseBuffer(proxy);
        return;
    }
    if (proxy->realBuffer != nullptr)
        m_RealDevice->DeleteGPUSkinPoseBuffer(proxy->realBuffer);
    TAVIX_DELETE(proxy, kMemGfxThread);
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* boneMatrices,
                                           int32_t boneCount)
{
    ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
    if (proxy == nullptr)
        return;
    // The count is kept on the proxy right away, so the client can read it before the render
    // thread has handled the update.
    proxy->boneCount = boneCount;
    if (m_Threaded)
        m_Writer.UpdateSkinPoseBuffer(proxy, boneMatrices, boneCount);
    else
        m_RealDevice->UpdateSkinPoseBuffer(proxy->realBuffer, boneMatrices, boneCount);
}

void GfxDeviceClient::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences, GPUSkinPoseBuffer* poseBuffer,
                                GfxBuffer* destination, uint32_t vertexCount, uint32_t bonesPerVertex,
                                uint32_t channelMask, bool lastThisFrame)
{
    if (m_Threaded)
    {
        m_Writer.SkinOnGPU(source, influences, poseBuffer, destination, vertexCount, bonesPerVertex, channelMask,
                           lastThisFrame);
        return;
    }
    // The source is const and names a proxy, so a local copy carries the real buffer while its
    // other fields stay as given.
    VertexStreamSource real = source;
    real.buffer = ThreadedBuffer::Real(source.buffer);
    m_RealDevice->SkinOnGPU(real, ThreadedBuffer::Real(influences), ThreadedGPUSkinPoseBuffer::Real(poseBuffer),
                            ThreadedBuffer::Real(destination), vertexCount, bonesPerVertex, channelMask,
                            lastThisFrame);
}

// --- Textures ----------------------------------------------------------------------------------

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension)
{
    if (Serializing())
        m_Writer.RegisterNativeTexture(texture, nativeTexture, dimension);
    else
        m_RealDevice->RegisterNativeTexture(texture, nativeTexture, dimension);
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (Serializing())
        m_Writer.UnregisterNativeTexture(texture);
    else
        m_RealDevice->UnregisterNativeTexture(texture);
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                      size_t dataSize, int32_t width, int32_t height, int32_t format,
                                      int32_t mipCount, uint32_t uploadFlags, int32_t textureKind, int32_t colorSpace)
{
    MarkNotReplayable();
    if (Either())
    {
        CheckNotLent("UploadTexture2D");
        m_Writer.UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags,
                                 textureKind, colorSpace, false);
    }
    else
        m_RealDevice->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                      uploadFlags, textureKind, colorSpace);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize,
                                             int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height,
                                             int32_t format, int32_t colorSpace)
{
    MarkNotReplayable();
    if (Either())
    {
        CheckNotLent("UploadTextureSubData2D");
        m_Writer.UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace);
    }
    else
        m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format,
                                             colorSpace);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int32_t faceDataSize,
                                        int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                        int32_t colorSpace)
{
    MarkNotReplayable();
    if (Either())
    {
        CheckNotLent("UploadTextureCube");
        m_Writer.UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags,
                                   colorSpace, false);
    }
    else
        m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags,
                                        colorSpace);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width,
                                      int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                      uint32_t uploadFlags)
{
    MarkNotReplayable();
    if (Either())
    {
        CheckNotLent("UploadTexture3D");
        m_Writer.UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags, false);
    }
    else
        m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (Serializing())
        m_Writer.DeleteTexture(texture);
    else
        m_RealDevice->DeleteTexture(texture);
}

SparseTextureInfo GfxDeviceClient::CreateSparseTexture(TextureID texture, int32_t width, int32_t height,
                                                       int32_t format, int32_t mipCount, int32_t colorSpace)
{
    MarkNotReplayable();
    // This call returns a value, so the serialising path has to wait for the worker instead of
    // just queueing the command.
    if (!SerializingSync())
        return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
    SparseTextureInfo result;
    // Both tile sizes start at 1, so they are defined and not zero even if the worker leaves the
    // result untouched.
    result.tileWidth = 1;
    result.tileHeight = 1;
    RingWriterScope ring(*this);
    m_Writer.CreateSparseTexture(texture, width, height, format, mipCount, colorSpace, &result);
    // The command holds the address of the local result. Returning earlier would hand back
    // unfinished values and let the worker write into a dead stack frame.
    WaitForWorker();
    return result;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                              const uint8_t* data, int32_t dataSize, int32_t dataPitch)
{
    MarkNotReplayable();
    if (Serializing())
        m_Writer.UploadSparseTextureTile(texture, tileX, tileY, mipLevel, data, dataSize, dataPitch);
    else
        m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mipLevel, data, dataSize, dataPitch);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    MarkNotReplayable();
    if (Serializing())
        m_Writer.SetTextureName(texture, name);
    else
        m_RealDevice->SetTextureName(texture, name);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    MarkNotReplayable();
    if (Serializing())
        m_Writer.SetRenderSurfaceName(surface, name);
    else
        m_RealDevice->SetRenderSurfaceName(ClientRenderSurface::Real(surface), name);
}

// --- Compute ----------------------------------------------------------------------------------

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    MarkNotReplayable();
    if (Serializing())
        m_Writer.SetComputeBufferData(buffer, data, size);
    else
        m_RealDevice->SetComputeBufferData(buffer, data, size);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    if (!SerializingSync())
    {
        m_RealDevice->GetComputeBufferData(buffer, destination, size);
        return;
    }
    RingWriterScope ring(*this);
    m_Writer.GetComputeBufferData(buffer, destination, size);
    // The worker writes straight into the caller's memory. After the wait the data can be read,
    // and the destination need not stay valid any longer than this call.
    WaitForWorker();
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                             uint32_t byteOffset)
{
    if (Serializing())
        m_Writer.CopyComputeBufferCount(source, destination, byteOffset);
    else
        m_RealDevice->CopyComputeBufferCount(source, destination, byteOffset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    // Kept on the client at call time, so HasRandomWriteTargets can answer without asking the
    // render thread. Any set call raises the flag, whatever index or texture it is given, and only
    // ClearRandomWriteTargets lowers it.
    m_HasRandomWriteTargets = true;
    if (Serializing())
        m_Writer.SetRandomWriteTargetTexture(index, texture);
    else
        m_RealDevice->SetRandomWriteTargetTexture(index, texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer)
{
    m_HasRandomWriteTargets = true;
    if (Serializing())
        m_Writer.SetRandomWriteTargetBuffer(index, buffer);
    else
        m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_HasRandomWriteTargets = false;
    if (Serializing())
        m_Writer.ClearRandomWriteTargets();
    else
        m_RealDevice->ClearRandomWriteTargets();
}

bool GfxDeviceClient::HasRandomWriteTargets() const
{
    return m_HasRandomWriteTargets;
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* source, size_t sourceLength)
{
    MarkNotReplayable();
    // The record serves as the handle, so a handle that is not null does not prove that the
    // program was built: realProgram may still be pending or may be null.
    ComputeProgramRecord* record = TAVIX_NEW(ComputeProgramRecord, kMemGfxThread)();
    if (Serializing())
        m_Writer.CreateComputeProgram(record, source, sourceLength);
    else
        record->realProgram = m_RealDevice->CreateComputeProgram(source, sourceLength);
    return record;
}

// Takes the handle by reference and clears it, so a second destroy through the same variable does
// nothing. Other copies of the handle are not cleared and must not be used.
void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ComputeProgramRecord* record = static_cast<ComputeProgramRecord*>(program);
    program = nullptr;
    if (record == nullptr)
        return;
    if (Serializing())
    {
        // The record goes with the command and is not deleted here, since commands written earlier
        // may still name it.
        m_Writer.DestroyComputeProgram(record);
        return;
    }
    if (record->realProgram != nullptr)
        m_RealDevice->DestroyComputeProgram(record->realProgram);
    TAVIX_DELETE(record, kMemGfxThread);
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeProgramResources& resources,
                                                     bool keepExisting)
{
    // Without a program, resources is left exactly as it was passed in.
    if (program == nullptr)
        return;
    if (!SerializingSync())
    {
        m_RealDevice->ResolveComputeProgramResources(ComputeProgramRecord::Real(program), resources, keepExisting);
        return;
    }
    RingWriterScope ring(*this);
    m_Writer.ResolveComputeProgramResources(static_cast<ComputeProgramRecord*>(program), &resources, keepExisting);
    // The command carries the address of the caller's resources, which the worker fills in; the
    // wait keeps them alive and complete on return.
    WaitForWorker();
}

void GfxDeviceClient::CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes,
                                                   ConstantBufferHandle* outBuffers)
{
    // All records are made on this thread first, so the caller holds a full set of handles on
    // return even though the real buffers may follow later.
    for (uint32_t i = 0; i < count; ++i)
    {
        ComputeConstantBufferRecord* record = TAVIX_NEW(ComputeConstantBufferRecord, kMemGfxThread)();
        record->size = sizes[i];
        outBuffers[i] = record;
    }
    if (Serializing())
    {
        // The array of handles is read as an array of record pointers. That works only because
        // each entry is a record made by this device, so no other kind of handle may be put in it.
        m_Writer.CreateComputeConstantBuffers(count, reinterpret_cast<ComputeConstantBufferRecord* const*>(outBuffers));
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // Real buffers are created one at a time, because each result goes into a separate record
        // and not into one array.
        ConstantBufferHandle real = nullptr;
        m_RealDevice->CreateComputeConstantBuffers(1, &sizes[i], &real);
        static_cast<ComputeConstantBufferRecord*>(outBuffers[i])->realBuffer = real;
    }
}

void GfxDeviceClient::DestroyComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers)
{
    if (Serializing())
    {
        m_Writer.DestroyComputeConstantBuffers(count, reinterpret_cast<ComputeConstantBufferRecord* const*>(buffers));
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            ComputeConstantBufferRecord* record = static_cast<ComputeConstantBufferRecord*>(buffers[i]);
            // Null entries are skipped, so a partly filled array can be passed.
            if (record == nullptr)
                continue;
            ConstantBufferHandle real = record->realBuffer;
            if (real != nullptr)
                m_RealDevice->DestroyComputeConstantBuffers(1, &real);
            TAVIX_DELETE(record, kMemGfxThread);
        }
    }
    // Clears the caller's handles on both paths, and only after they have been read; clearing
    // first would leave nothing to destroy.
    for (uint32_t i = 0; i < count; ++i)
        buffers[i] = nullptr;
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    if (Serializing())
        m_Writer.CreateComputeBuffer(buffer, count, stride, flags);
    else
        m_RealDevice->CreateComputeBuffer(buffer, count, stride, flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID buffer)
{
    // An ID of 0 means no buffer, so no command is spent on it.
    if (buffer == 0)
        return;
    if (Serializing())
        m_Writer.DestroyComputeBuffer(buffer);
    else
        m_RealDevice->DestroyComputeBuffer(buffer);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                                   const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                   const int32_t* bindPoints)
{
    if (count == 0)
        return;
    if (Serializing())
    {
        // The data pointer comes without a length, so the length is the furthest end of any range,
        // not the sum of the sizes. Offsets 0 and 256 with sizes 64 and 128 give 384, which covers
        // the gap between them, where the sum would give only 192. Widening the offset to size_t
        // before adding avoids a 32-bit wrap where size_t is wider.
        size_t dataSize = 0;
        for (uint32_t i = 0; i < count; ++i)
            dataSize = std::max(dataSize, size_t(offsets[i]) + sizes[i]);
        m_Writer.UpdateComputeConstantBuffers(count, reinterpret_cast<ComputeConstantBufferRecord* const*>(buffers),
                                              dirtyMask, data, dataSize, sizes, offsets, bindPoints);
        return;
    }
    m_JobScratch.resize_uninitialized(size_t(count) * sizeof(ConstantBufferHandle));
    ConstantBufferHandle* real = reinterpret_cast<ConstantBufferHandle*>(m_JobScratch.data());
    for (uint32_t i = 0; i < count; ++i)
    {
        const ComputeConstantBufferRecord* record = static_cast<const ComputeConstantBufferRecord*>(buffers[i]);
        // A null handle stays null in its place and is not left out, so that each index still
        // matches its size, offset, bind point and mask entry.
        real[i] = record != nullptr ? record->realBuffer : nullptr;
    }
    m_RealDevice->UpdateComputeConstantBuffers(count, real, dirtyMask, data, sizes, offsets, bindPoints);
}

void GfxDeviceClient::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    if (Serializing())
        m_Writer.UpdateComputeResources(bindings);
    else
        m_RealDevice->UpdateComputeResources(bindings);
}

void GfxDeviceClient::PrepareComputeProgram(ComputeProgramHandle program)
{
    if (program == nullptr)
        return;
    if (Serializing())
        m_Writer.PrepareComputeProgram(static_cast<ComputeProgramRecord*>(program));
    else
        m_RealDevice->PrepareComputeProgram(ComputeProgramRecord::Real(program));
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z)
{
    if (program == nullptr)
        return;
    // The command names the record, not the real program, which may not have been created yet at
    // the time of this call. The direct path can look it up at once.
    if (Serializing())
        m_Writer.DispatchComputeProgram(static_cast<ComputeProgramRecord*>(program), x, y, z);
    else
        m_RealDevice->DispatchComputeProgram(ComputeProgramRecord::Real(program), x, y, z);
}
