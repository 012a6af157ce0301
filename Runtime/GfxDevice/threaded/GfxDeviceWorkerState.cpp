// The worker's handlers for state, transforms, programs, parameters,
// geometry jobs and batching.

#include "Runtime/GfxDevice/threaded/GfxDeviceWorkerCommands.h"

#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Reads a matrix straight into m_Data, so the recorded values must already be in that member's
// layout; nothing is transposed or converted here. The world, view and projection handlers all go
// through this helper.
Matrix4x4f ReadMatrix(GfxCommandReader& in)
{
    Matrix4x4f matrix;
    in.Rec(matrix.m_Data);
    return matrix;
}

// Shared by the viewport and scissor handlers. The fields are passed on as position then size, so
// a record of 10, 20, 300, 200 is a rect 300 wide and 200 high at 10, 20, not one ending at 300,
// 200.
RectInt ReadRect(GfxCommandReader& in)
{
    GfxCmdRect rect{};
    in.Rec(rect);
    return RectInt(rect.x, rect.y, rect.width, rect.height);
}

// The reader parameter is unnamed because this command carries no payload. The same goes for the
// other handlers written this way: whoever records such a command must add nothing after it, as
// nothing here would consume it.
void CmdInvalidateState(GfxDeviceWorker& w, GfxCommandReader&)
{
    RealDevice(w).InvalidateState();
}

void CmdSetStoredOption(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetStoredOption(in.I32());
}

void CmdClear(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdClearRecord record{};
    in.Rec(record);
    // The record holds the colour as four plain values in r, g, b, a order; they are moved into
    // the engine's colour type one by one, so that order is part of the record's format.
    ColorRGBAf color;
    color.r = record.color[0];
    color.g = record.color[1];
    color.b = record.color[2];
    color.a = record.color[3];
    RealDevice(w).Clear(record.flags, color, record.depth, record.stencil);
}

void CmdSetUserBackfaceMode(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetUserBackfaceMode(in.Bool32());
}

void CmdSetForceCullMode(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetForceCullMode(in.I32());
}

void CmdSetInvertProjectionMatrix(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetInvertProjectionMatrix(in.Bool32());
}

void CmdBlendBarrier(GfxDeviceWorker& w, GfxCommandReader&)
{
    RealDevice(w).BlendBarrier();
}

// The command carries a pointer to the client's state object, not a copy of its description. The
// worker reads sourceState through it and writes the device's object back into realState, so the
// client object has to stay alive until this has run. A null pointer creates nothing. The depth,
// stencil and raster versions follow the same pattern.
void CmdCreateBlendState(GfxDeviceWorker& w, GfxCommandReader& in)
{
    if (ClientDeviceBlendState* state = in.Ptr<ClientDeviceBlendState*>())
        state->realState = RealDevice(w).CreateBlendState(state->sourceState);
}

void CmdCreateDepthState(GfxDeviceWorker& w, GfxCommandReader& in)
{
    if (ClientDeviceDepthState* state = in.Ptr<ClientDeviceDepthState*>())
        state->realState = RealDevice(w).CreateDepthState(state->sourceState);
}

void CmdCreateStencilState(GfxDeviceWorker& w, GfxCommandReader& in)
{
    if (ClientDeviceStencilState* state = in.Ptr<ClientDeviceStencilState*>())
        state->realState = RealDevice(w).CreateStencilState(state->sourceState);
}

void CmdCreateRasterState(GfxDeviceWorker& w, GfxCommandReader& in)
{
    if (ClientDeviceRasterState* state = in.Ptr<ClientDeviceRasterState*>())
        state->realState = RealDevice(w).CreateRasterState(state->sourceState);
}

// Swaps the client's state object for the realState that CmdCreateBlendState stored in it. The
// create command must therefore run before the first set command for the same object, or the
// device gets whatever realState held earlier.
void CmdSetBlendState(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const ClientDeviceBlendState* state = in.Ptr<const ClientDeviceBlendState*>();
    // A null client state is still forwarded, as a null device state, so the call reaches the
    // device either way. The other three state setters do the same.
    RealDevice(w).SetBlendState(state != nullptr ? state->realState : nullptr);
}

void CmdSetDepthState(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const ClientDeviceDepthState* state = in.Ptr<const ClientDeviceDepthState*>();
    RealDevice(w).SetDepthState(state != nullptr ? state->realState : nullptr);
}

void CmdSetStencilState(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const ClientDeviceStencilState* state = in.Ptr<const ClientDeviceStencilState*>();
    // The reference value follows the pointer in the stream and is read even when the state is
    // null, which keeps the reader in step with what was recorded.
    const int32_t stencilRef = in.I32();
    RealDevice(w).SetStencilState(state != nullptr ? state->realState : nullptr, stencilRef);
}

void CmdSetRasterState(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const ClientDeviceRasterState* state = in.Ptr<const ClientDeviceRasterState*>();
    RealDevice(w).SetRasterState(state != nullptr ? state->realState : nullptr);
}

void CmdSetSRGBWrite(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetSRGBWrite(in.Bool32());
}

void CmdSetWorldMatrix(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetWorldMatrix(ReadMatrix(in));
}

void CmdSetViewMatrix(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetViewMatrix(ReadMatrix(in));
}

void CmdSetProjectionMatrix(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetProjectionMatrix(ReadMatrix(in));
}

void CmdSetCrossFadeValue(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetCrossFadeValue(in.F32());
}

void CmdSetOddNegativeScale(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // Any non-zero value counts as true. This flag is read with Byte32 where the other flags here
    // use Bool32, so the code that records it has to use the matching write.
    RealDevice(w).SetOddNegativeScale(in.Byte32() != 0);
}

void CmdSetViewport(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetViewport(ReadRect(in));
}

void CmdSetScissorRect(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetScissorRect(ReadRect(in));
}

void CmdDisableScissor(GfxDeviceWorker& w, GfxCommandReader&)
{
    RealDevice(w).DisableScissor();
}

void CmdSetWireframe(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetWireframe(in.Bool32());
}

void CmdSetGlobalDepthBias(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The two values are read into locals first because C++ does not fix the order in which call
    // arguments are evaluated. With both reads inside the call, bias and slopeBias could come out
    // swapped.
    const float bias = in.F32();
    const float slopeBias = in.F32();
    RealDevice(w).SetGlobalDepthBias(bias, slopeBias);
}

void CmdSetTextures(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // One 64-bit field packs two numbers: the stage in the low 32 bits and the binding count in
    // the high 32. For example 0x0000000300000001 means stage 1 with 3 bindings, and the array of
    // bindings follows directly.
    const uint64_t field = in.Q64();
    const ShaderType stage = ShaderType(int32_t(uint32_t(field)));
    const uint32_t count = uint32_t(field >> 32);
    const GfxTextureBinding* bindings =
        static_cast<const GfxTextureBinding*>(in.Reserve(count * uint32_t(sizeof(GfxTextureBinding)), 1));
    // Without a binding array the command is dropped, and the textures set before it stay as they
    // were.
    if (bindings == nullptr)
        return;
    RealDevice(w).SetTextures(stage, int32_t(count), bindings);
}

void CmdSetTextureParams(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdTextureParamsRecord r{};
    in.Rec(r);
    // The record's fields are cast to the types the device call takes, with no range check on the
    // enum values. hasMipMaps becomes a bool by comparing with zero, and mipBias passes through
    // unchanged.
    RealDevice(w).SetTextureParams(TextureID(r.texture), TextureDimension(r.dimension), int32_t(r.filterMode),
                                   int32_t(r.wrapMode), int32_t(r.anisoLevel), r.hasMipMaps != 0,
                                   int32_t(r.colorSpace), r.mipBias, int32_t(r.shadowCompare));
}

// Rebuilds a property sheet from a flattened block stored inline in the stream, as a 64-bit size
// followed by that many bytes. The sheet is a local that ends with this handler, unlike the shared
// variant below, which is handed an existing sheet by pointer.
void CmdSetShaderParameters(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const uint64_t size = in.Ptr64();
    // Bytes takes a 32-bit length, so a larger size would be cut down by the cast: 0x100000010
    // would turn into 0x10 and the rest of the block would be taken for commands. Marking the
    // reader broken stops that misreading.
    if (size > 0xFFFFFFFFu)
    {
        in.MarkBroken();
        return;
    }
    const void* block = in.Bytes(uint32_t(size));
    if (block == nullptr)
        return;
    ShaderPropertySheet sheet(kMemShader);
    sheet.ReadFlattened(block, size_t(size));
    RealDevice(w).SetShaderParameters(sheet);
}

// Takes the sheet by pointer instead of copying its contents. The handler calls Release once for
// each non-null sheet, so whoever records the command must hand over one reference with it.
void CmdSetShaderParametersShared(GfxDeviceWorker& w, GfxCommandReader& in)
{
    ShaderPropertySheet* sheet = in.Ptr<ShaderPropertySheet*>();
    if (sheet == nullptr)
        return;
    RealDevice(w).SetShaderParametersShared(*sheet);
    // Must stay after the device call, which still uses the sheet; releasing first could free it
    // while it is being read.
    sheet->Release();
}

// Builds a program and replies to a waiting client. The source, output and result are all pointers
// into the client's memory, which stays valid because the client is blocked until the reply. Every
// path through the handler reaches SignalReply, and a new early return would leave the client
// waiting.
void CmdCreateGpuProgram(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdCreateGpuProgramRecord r{};
    in.Rec8(r);
    dynamic_array<uint8_t>& source = w.GetScratch();
    // One byte more than the source, for the terminator. With a sourceLength of 5, the text fills
    // bytes 0 to 4 and byte 5 becomes zero; with 0, the scratch holds just the terminator, an
    // empty string.
    source.resize_uninitialized(r.sourceLength + 1);
    if (r.sourceLength != 0 && r.source != 0)
        std::memcpy(source.data(), GfxCmdPointer<const void*>(r.source), r.sourceLength);
    source[r.sourceLength] = 0;
    GpuProgramCreationOutput* output = GfxCmdPointer<GpuProgramCreationOutput*>(r.output);
    // Stays null when there is no output object, and that null is still written to the result, so
    // the client reads a definite answer.
    GpuProgram* program = nullptr;
    if (output != nullptr)
        program = RealDevice(w).CreateGpuProgram(int32_t(r.programType), reinterpret_cast<const char*>(source.data()),
                                                  r.sourceLength, *output);
    if (GpuProgram** result = GfxCmdPointer<GpuProgram**>(r.result))
        *result = program;
    // The writer waits for this reply: give its space back first. The reply's
    // semaphore post orders the result's write before the writer's read.
    in.Release();
    w.SignalReply();
}

// Handles all stages in one command: a fixed record with the program and parameter pointers, then
// a length and a value block for each stage that has a program. With programs only in stages 0 and
// 2, the stream holds length 0, block 0, length 2, block 2.
void CmdSetShaders(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdShadersRecord r{};
    in.Rec8(r);
    GpuProgram* programs[kShaderTypeCount];
    const GpuProgramParameters* parameters[kShaderTypeCount];
    const uint8_t* values[kShaderTypeCount];
    for (int32_t stage = 0; stage < kShaderTypeCount; ++stage)
    {
        programs[stage] = GfxCmdPointer<GpuProgram*>(r.programs[stage]);
        parameters[stage] = GfxCmdPointer<const GpuProgramParameters*>(r.parameters[stage]);
        values[stage] = nullptr;
        // A stage without a program has no length or block in the stream. Reading one here would
        // consume the next stage's data, so the writer must skip on the same condition.
        if (programs[stage] == nullptr)
            continue;
        const uint32_t length = in.U32();
        values[stage] = static_cast<const uint8_t*>(in.Bytes(length));
        // Once the reader is broken, later lengths mean nothing, so no shaders are set at all
        // rather than only some stages.
        if (in.IsBroken())
            return;
        // An empty block is passed as null, whatever pointer Bytes gave for zero bytes, so the
        // device sees one form of "no values".
        if (length == 0)
            values[stage] = nullptr;
    }
    RealDevice(w).SetShadersThreadable(programs, parameters, values);
}

void CmdDestroySubProgram(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).DestroySubProgram(in.Ptr<Tessary::SubProgram*>());
}

void CmdDestroyGpuProgram(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).DestroyGpuProgram(in.Ptr<GpuProgram*>());
}

void CmdSetConstantBufferInfo(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const int32_t bufferID = in.I32();
    const int32_t size = in.I32();
    RealDevice(w).SetConstantBufferInfo(bufferID, size);
}

// The name's bytes come after the record, and their number is in the record, so the record has to
// be read first.
void CmdSetGpuProgramName(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdNameRecord r{};
    in.Rec8(r);
    const char* name = in.NameBytes(r.length);
    RealDevice(w).SetGpuProgramName(GfxCmdPointer<GpuProgram*>(r.object), name);
}

// --- Geometry jobs and batching ---

void CmdSyncAllGeometryJobs(GfxDeviceWorker& w, GfxCommandReader&)
{
    RealDevice(w).SyncAllGeometryJobs();
}

// Only the low 24 bits of the handle select the slot; the top 8 are dropped. A handle of
// 0x05000012 ends the job in slot 0x12, which is 18.
void CmdSyncGeometryJob(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The client checked and freed the handle; the slot's job is here.
    RealDevice(w).EndGeometryJobSlot(in.U32() & 0xFFFFFFu);
}

// The instructions with their buffer proxies replaced by the real buffers,
// in the worker's scratch array.
const GeometryJobInstruction* ReadJobs(GfxDeviceWorker& w, GfxCommandReader& in, uint32_t count)
{
    // The recorded array is const and is left as it was; the buffer pointers are replaced in the
    // copy.
    const GeometryJobInstruction* recorded = static_cast<const GeometryJobInstruction*>(
        in.Reserve(count * uint32_t(sizeof(GeometryJobInstruction)), 8));
    if (recorded == nullptr)
        return nullptr;
    // The returned pointer refers to this scratch array, which CmdCreateGpuProgram also uses. The
    // next resize may move or overwrite it, so a caller must use the jobs before anything else
    // takes the scratch.
    dynamic_array<uint8_t>& scratch = w.GetScratch();
    scratch.resize_uninitialized(size_t(count) * sizeof(GeometryJobInstruction));
    GeometryJobInstruction* jobs = reinterpret_cast<GeometryJobInstruction*>(scratch.data());
    for (uint32_t i = 0; i < count; ++i)
    {
        std::memcpy(static_cast<void*>(&jobs[i]), &recorded[i], sizeof(GeometryJobInstruction));
        // The client records its own buffer wrappers, which the real device cannot use, so both
        // pointers are unwrapped before the jobs reach it.
        jobs[i].vertexBuffer = ThreadedBuffer::Real(jobs[i].vertexBuffer);
        jobs[i].indexBuffer = ThreadedBuffer::Real(jobs[i].indexBuffer);
    }
    return jobs;
}

void CmdScheduleGeometryJobs(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GeometryJobFunc* function = reinterpret_cast<GeometryJobFunc*>(uintptr_t(in.Ptr64()));
    const uint32_t count = in.U32();
    const GeometryJobInstruction* jobs = ReadJobs(w, in, count);
    // A null result means the instructions could not be read, and nothing is scheduled.
    if (jobs != nullptr)
        RealDevice(w).ScheduleGeometryJobs(function, jobs, count);
}

// Like CmdScheduleGeometryJobs, but with a topology and a chunk handle stored after the
// instruction array. These can only be located once ReadJobs has moved past the array, so the
// reads must keep this order.
void CmdScheduleDynamicVBOGeometryJobs(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GeometryJobFunc* function = reinterpret_cast<GeometryJobFunc*>(uintptr_t(in.Ptr64()));
    const uint32_t count = in.U32();
    const GeometryJobInstruction* jobs = ReadJobs(w, in, count);
    const GfxPrimitiveType topology = GfxPrimitiveType(in.I32());
    DynamicVBOChunkHandle chunk;
    // This read can fail even though the jobs were read, which is why the reader's state is tested
    // as well as the pointer before scheduling. The chunk is a local, so its address is good only
    // during the device call.
    in.Rec8(chunk);
    if (jobs != nullptr && !in.IsBroken())
        RealDevice(w).ScheduleDynamicVBOGeometryJobs(function, jobs, count, topology, &chunk);
}

// The vertex declaration is a client wrapper as well and is unwrapped like the buffers in
// ReadJobs; the remaining values come straight from the record.
void CmdBeginDynamicBatching(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdBeginBatchingRecord r{};
    in.Rec8(r);
    RealDevice(w).BeginDynamicBatching(r.bindings, r.channelMask, r.stride,
                                       ThreadedVertexDeclaration::Real(GfxCmdPointer<VertexDeclaration*>(r.declaration)),
                                       uint32_t(r.maxVertices), uint32_t(r.maxIndices), GfxPrimitiveType(r.topology));
}

void CmdAddStaticBatchStats(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdStatsRecord r{};
    in.Rec(r);
    RealDevice(w).AddStaticBatchStats(r.primitives, r.vertices, r.objects);
}

// Uses the same record layout as the static version; only the device counter call differs, so a
// change to GfxCmdStatsRecord affects both.
void CmdAddDynamicBatchStats(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdStatsRecord r{};
    in.Rec(r);
    RealDevice(w).AddDynamicBatchStats(r.primitives, r.vertices, r.objects);
}

// The matrix and mesh description travel inside the record, but the indices are only a pointer.
// That index memory must stay alive and unchanged until this command has run.
void CmdDynamicBatchMesh(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdBatchMeshRecord r{};
    in.Rec8(r);
    Matrix4x4f matrix(r.matrix);
    DynamicBatchMeshData mesh;
    // The record keeps the mesh description as raw bytes, so it is copied into a properly typed
    // object before use. The copy length comes from the type, so r.mesh must be at least that
    // large.
    std::memcpy(static_cast<void*>(&mesh), r.mesh, sizeof(mesh));
    RealDevice(w).DynamicBatchMesh(matrix, mesh, r.firstVertex, r.vertexCount,
                                   GfxCmdPointer<const uint16_t*>(r.indices), r.indexCount, r.flags);
}

void CmdEndDynamicBatching(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).EndDynamicBatching(in.I32());
}

void CmdIncrementSetPassCalls(GfxDeviceWorker& w, GfxCommandReader&)
{
    RealDevice(w).IncrementSetPassCalls();
}

// Passes the pointer on without looking at it. As the release is itself a queued command, it
// happens on the worker when the command is handled, not when the client asks for it. The next two
// handlers work alike.
void CmdReleaseSharedMeshData(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).ReleaseSharedMeshData(in.Ptr<ThreadSharedObject*>());
}

void CmdReleaseSharedTextureData(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).ReleaseSharedTextureData(in.Ptr<ThreadSharedObject*>());
}

void CmdReleaseAsyncCommandArg(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).ReleaseAsyncCommandArg(in.Ptr<GfxDeviceAsyncCommand::Arg*>());
}
}

// Fills the table that maps each command id to its handler; t must have room for every id used
// here. A new handler in this file needs an entry here too. All handlers share one signature, so
// pairing an id with the wrong one still compiles, and that handler would then read a payload laid
// out for another command.
void RegisterGfxStateCommands(GfxCommandHandler* t)
{
    SetGfxCommandHandler(t, kGfxCmd_InvalidateState, CmdInvalidateState);
    SetGfxCommandHandler(t, kGfxCmd_SetStoredOption, CmdSetStoredOption);
    SetGfxCommandHandler(t, kGfxCmd_Clear, CmdClear);
    SetGfxCommandHandler(t, kGfxCmd_SetUserBackfaceMode, CmdSetUserBackfaceMode);
    SetGfxCommandHandler(t, kGfxCmd_SetForceCullMode, CmdSetForceCullMode);
    SetGfxCommandHandler(t, kGfxCmd_SetInvertProjectionMatrix, CmdSetInvertProjectionMatrix);
    SetGfxCommandHandler(t, kGfxCmd_BlendBarrier, CmdBlendBarrier);
    SetGfxCommandHandler(t, kGfxCmd_CreateBlendState, CmdCreateBlendState);
    SetGfxCommandHandler(t, kGfxCmd_CreateDepthState, CmdCreateDepthState);
    SetGfxCommandHandler(t, kGfxCmd_CreateStencilState, CmdCreateStencilState);
    SetGfxCommandHandler(t, kGfxCmd_CreateRasterState, CmdCreateRasterState);
    SetGfxCommandHandler(t, kGfxCmd_SetBlendState, CmdSetBlendState);
    SetGfxCommandHandler(t, kGfxCmd_SetDepthState, CmdSetDepthState);
    SetGfxCommandHandler(t, kGfxCmd_SetStencilState, CmdSetStencilState);
    SetGfxCommandHandler(t, kGfxCmd_SetRasterState, CmdSetRasterState);
    SetGfxCommandHandler(t, kGfxCmd_SetSRGBWrite, CmdSetSRGBWrite);
    SetGfxCommandHandler(t, kGfxCmd_SetWorldMatrix, CmdSetWorldMatrix);
    SetGfxCommandHandler(t, kGfxCmd_SetViewMatrix, CmdSetViewMatrix);
    SetGfxCommandHandler(t, kGfxCmd_SetProjectionMatrix, CmdSetProjectionMatrix);
    SetGfxCommandHandler(t, kGfxCmd_SetCrossFadeValue, CmdSetCrossFadeValue);
    SetGfxCommandHandler(t, kGfxCmd_SetOddNegativeScale, CmdSetOddNegativeScale);
    SetGfxCommandHandler(t, kGfxCmd_SetViewport, CmdSetViewport);
    SetGfxCommandHandler(t, kGfxCmd_SetScissorRect, CmdSetScissorRect);
    SetGfxCommandHandler(t, kGfxCmd_DisableScissor, CmdDisableScissor);
    SetGfxCommandHandler(t, kGfxCmd_SetWireframe, CmdSetWireframe);
    SetGfxCommandHandler(t, kGfxCmd_SetGlobalDepthBias, CmdSetGlobalDepthBias);
    SetGfxCommandHandler(t, kGfxCmd_SetTextures, CmdSetTextures);
    SetGfxCommandHandler(t, kGfxCmd_SetTextureParams, CmdSetTextureParams);
    SetGfxCommandHandler(t, kGfxCmd_SetShaderParameters, CmdSetShaderParameters);
    SetGfxCommandHandler(t, kGfxCmd_SetShaderParametersShared, CmdSetShaderParametersShared);
    SetGfxCommandHandler(t, kGfxCmd_CreateGpuProgram, CmdCreateGpuProgram);
    SetGfxCommandHandler(t, kGfxCmd_SetShaders, CmdSetShaders);
    SetGfxCommandHandler(t, kGfxCmd_DestroySubProgram, CmdDestroySubProgram);
    SetGfxCommandHandler(t, kGfxCmd_DestroyGpuProgram, CmdDestroyGpuProgram);
    SetGfxCommandHandler(t, kGfxCmd_SetConstantBufferInfo, CmdSetConstantBufferInfo);
    SetGfxCommandHandler(t, kGfxCmd_SetGpuProgramName, CmdSetGpuProgramName);
    SetGfxCommandHandler(t, kGfxCmd_SyncAllGeometryJobs, CmdSyncAllGeometryJobs);
    SetGfxCommandHandler(t, kGfxCmd_SyncGeometryJob, CmdSyncGeometryJob);
    SetGfxCommandHandler(t, kGfxCmd_ScheduleGeometryJobs, CmdScheduleGeometryJobs);
    SetGfxCommandHandler(t, kGfxCmd_ScheduleDynamicVBOGeometryJobs, CmdScheduleDynamicVBOGeometryJobs);
    SetGfxCommandHandler(t, kGfxCmd_BeginDynamicBatching, CmdBeginDynamicBatching);
    SetGfxCommandHandler(t, kGfxCmd_AddStaticBatchStats, CmdAddStaticBatchStats);
    SetGfxCommandHandler(t, kGfxCmd_AddDynamicBatchStats, CmdAddDynamicBatchStats);
    SetGfxCommandHandler(t, kGfxCmd_DynamicBatchMesh, CmdDynamicBatchMesh);
    SetGfxCommandHandler(t, kGfxCmd_EndDynamicBatching, CmdEndDynamicBatching);
    SetGfxCommandHandler(t, kGfxCmd_IncrementSetPassCalls, CmdIncrementSetPassCalls);
    SetGfxCommandHandler(t, kGfxCmd_ReleaseSharedMeshData, CmdReleaseSharedMeshData);
    SetGfxCommandHandler(t, kGfxCmd_ReleaseSharedTextureData, CmdReleaseSharedTextureData);
    SetGfxCommandHandler(t, kGfxCmd_ReleaseAsyncCommandArg, CmdReleaseAsyncCommandArg);
}
