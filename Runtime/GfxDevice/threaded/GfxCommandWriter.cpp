/*
 * Turns the client's graphics calls into entries of a command stream that the worker reads back in
 * the same order. A method writes its command identifier first and then its fields, as single
 * values, fixed records or variable-length blocks whose size or presence is carried by an earlier
 * field or by an object the command names. Methods that end in Publish hand over their own command
 * together with the unpublished ones written before it; the others stay queued until such a call.
 * Objects mostly travel as bare addresses, so what they point to has to outlive the command's
 * execution, while records and arrays passed with a byte size travel by value. The order of calls
 * is the order of execution, so state has to be written before the work that depends on it.
 */
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"

#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// Fields of each command: GfxCommandRecords.h and the worker's readers
// (GfxDeviceWorkerCommands*.cpp) read exactly these, in this order.

namespace
{
// Copies the rectangle member by member, so the layout in the stream is fixed by GfxCmdRect and
// not by how RectInt happens to be declared.
GfxCmdRect CommandRect(const RectInt& rect)
{
    return GfxCmdRect{rect.x, rect.y, rect.width, rect.height};
}
}

// --- State ---------------------------------------------------------------------------

void GfxCommandWriter::InvalidateState()
{
    Command(kGfxCmd_InvalidateState);
}

void GfxCommandWriter::SetStoredOption(int32_t option)
{
    Command(kGfxCmd_SetStoredOption);
    I32(option);
}

void GfxCommandWriter::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    Command(kGfxCmd_Clear);
    GfxCmdClearRecord record{clearFlags, {color.r, color.g, color.b, color.a}, depth, stencil};
    Rec(record);
    // Viewport, scissor and similar state commands do not publish, so this call also sends
    // whatever state was queued ahead of the clear.
    Publish();
}

void GfxCommandWriter::SetUserBackfaceMode(bool enable)
{
    Command(kGfxCmd_SetUserBackfaceMode);
    Bool32(enable);
}

void GfxCommandWriter::SetForceCullMode(int32_t cullMode)
{
    Command(kGfxCmd_SetForceCullMode);
    I32(cullMode);
}

void GfxCommandWriter::SetInvertProjectionMatrix(bool enable)
{
    Command(kGfxCmd_SetInvertProjectionMatrix);
    Bool32(enable);
}

void GfxCommandWriter::BlendBarrier()
{
    Command(kGfxCmd_BlendBarrier);
}

// Only the address of the client's record is written. The record must stay alive until the worker
// has run the command, and the creation must precede any SetBlendState that names the same record.
// The depth, stencil and raster versions below follow the same pattern.
void GfxCommandWriter::CreateBlendState(ClientDeviceBlendState* state)
{
    Command(kGfxCmd_CreateBlendState);
    Ptr(state);
    Publish();
}

void GfxCommandWriter::CreateDepthState(ClientDeviceDepthState* state)
{
    Command(kGfxCmd_CreateDepthState);
    Ptr(state);
    Publish();
}

void GfxCommandWriter::CreateStencilState(ClientDeviceStencilState* state)
{
    Command(kGfxCmd_CreateStencilState);
    Ptr(state);
    Publish();
}

void GfxCommandWriter::CreateRasterState(ClientDeviceRasterState* state)
{
    Command(kGfxCmd_CreateRasterState);
    Ptr(state);
    Publish();
}

void GfxCommandWriter::SetSRGBWrite(bool enable)
{
    Command(kGfxCmd_SetSRGBWrite);
    Bool32(enable);
}

void GfxCommandWriter::SetCrossFadeValue(float value)
{
    Command(kGfxCmd_SetCrossFadeValue);
    F32(value);
}

void GfxCommandWriter::SetOddNegativeScale(bool negativeScale)
{
    Command(kGfxCmd_SetOddNegativeScale);
    // Written with Byte32, unlike the Bool32 flags around it; the helper has to match what the
    // worker reads for this command.
    Byte32(negativeScale ? 1 : 0);
}

void GfxCommandWriter::SetViewport(const RectInt& rect)
{
    Command(kGfxCmd_SetViewport);
    Rec(CommandRect(rect));
}

void GfxCommandWriter::SetScissorRect(const RectInt& rect)
{
    Command(kGfxCmd_SetScissorRect);
    Rec(CommandRect(rect));
}

void GfxCommandWriter::DisableScissor()
{
    Command(kGfxCmd_DisableScissor);
}

void GfxCommandWriter::SetWireframe(bool wire)
{
    Command(kGfxCmd_SetWireframe);
    Bool32(wire);
}

void GfxCommandWriter::SetGlobalDepthBias(float bias, float slopeBias)
{
    Command(kGfxCmd_SetGlobalDepthBias);
    F32(bias);
    F32(slopeBias);
}

// --- Textures, programs, parameters ---------------------------------------------------

void GfxCommandWriter::SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* textures)
{
    // A negative count or a missing array becomes an empty binding list, and the command is still
    // written. Without this, a count of -1 would turn into 4294967295 in the unsigned casts below
    // and give a huge copy size.
    if (count < 0 || textures == nullptr)
        count = 0;
    Command(kGfxCmd_SetTextures);
    // Stage in the low 32 bits, count in the high 32 bits: stage 2 with 3 textures gives
    // 0x0000000300000002. The inner uint32_t casts stop a negative value from spreading its sign
    // bits into the other half.
    Q64(uint64_t(uint32_t(stage)) | uint64_t(uint32_t(count)) << 32);
    Rec(textures, uint32_t(count) * sizeof(GfxTextureBinding));
}

void GfxCommandWriter::SetTextureParams(TextureID texture, TextureDimension dimension, int32_t filterMode,
                                        int32_t wrapMode, int32_t anisoLevel, bool hasMipMaps, int32_t colorSpace,
                                        float mipBias, int32_t shadowCompare)
{
    Command(kGfxCmd_SetTextureParams);
    // The record's order differs from the parameter order: mipBias and the mip map flag come
    // before colorSpace. Three zero bytes pad the one-byte flag to four, so the next field starts
    // on a 4-byte boundary.
    GfxCmdTextureParamsRecord record{uint32_t(texture), uint32_t(dimension), uint32_t(filterMode), uint32_t(wrapMode),
                                     uint32_t(anisoLevel), mipBias, uint8_t(hasMipMaps ? 1 : 0), {0, 0, 0},
                                     uint32_t(colorSpace), uint32_t(shadowCompare)};
    Rec(record);
    Publish();
}

void GfxCommandWriter::SetShaderParameters(const ShaderPropertySheet& values)
{
    const size_t size = values.GetFlattenedSize();
    Command(kGfxCmd_SetShaderParameters);
    Ptr64(size);
    // The exact size goes into the size field, while the reserved block is rounded up to a
    // multiple of 4: 10 bytes are announced and 12 reserved. A reader has to apply the same
    // rounding to find the next command.
    const uint32_t reserved = (uint32_t(size) + 3u) & ~3u;
    if (void* block = Reserve(reserved, 1))
        values.WriteFlattened(block);
}

void GfxCommandWriter::SetShaderParametersShared(const ShaderPropertySheet* values)
{
    Command(kGfxCmd_SetShaderParametersShared);
    Ptr(values);
}

// The source text is not copied into the stream; its address and length are. The output and result
// addresses are where the worker's answers arrive, so nothing can be read from them when this
// method returns.
void GfxCommandWriter::CreateGpuProgram(int32_t programType, const char* source, uint32_t sourceLength,
                                        GpuProgramCreationOutput* output, GpuProgram** result)
{
    Command(kGfxCmd_CreateGpuProgram);
    GfxCmdCreateGpuProgramRecord record{uint32_t(programType), 0, GfxCmdPointerBits(source), sourceLength, 0,
                                        GfxCmdPointerBits(output), GfxCmdPointerBits(result)};
    Rec8(record);
    Publish();
}

void GfxCommandWriter::SetShaders(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                  const uint8_t* const* values, const uint32_t* valueLengths,
                                  uint64_t* valuePositions)
{
    Command(kGfxCmd_SetShaders);
    // Every stage has a slot in this fixed part, with a null program where it is unused. Those
    // nulls tell the reader which stages have a value block after the record.
    GfxCmdShadersRecord record{};
    for (int32_t stage = 0; stage < kShaderTypeCount; ++stage)
    {
        record.programs[stage] = GfxCmdPointerBits(programs[stage]);
        record.parameters[stage] = GfxCmdPointerBits(parameters[stage]);
    }
    Rec8(record);
    // The variable part holds a length and then the value bytes, for stages with a program only.
    // With programs in stages 1 and 2 and lengths 64 and 0, the record is followed by 64, the 64
    // bytes, and a lone 0.
    for (int32_t stage = 0; stage < kShaderTypeCount; ++stage)
    {
        // A skipped stage also leaves its valuePositions entry untouched, so the caller must not
        // read that entry as a position.
        if (programs[stage] == nullptr)
            continue;
        U32(valueLengths[stage]);
        // Taken after the length and before the bytes, so that it marks the values themselves.
        // Moved above the length, it would make a recording's patches land on the length field.
        if (valuePositions != nullptr)
            valuePositions[stage] = GetStream()->GetWritePosition();
        Bytes(values[stage], valueLengths[stage]);
    }
}

void GfxCommandWriter::DestroySubProgram(Tessary::SubProgram* subProgram)
{
    Command(kGfxCmd_DestroySubProgram);
    Ptr(subProgram);
}

void GfxCommandWriter::DestroyGpuProgram(GpuProgram* program)
{
    Command(kGfxCmd_DestroyGpuProgram);
    Ptr(program);
}

void GfxCommandWriter::SetConstantBufferInfo(int32_t bufferID, int32_t size)
{
    Command(kGfxCmd_SetConstantBufferInfo);
    I32(bufferID);
    I32(size);
}

// Shared body of the naming commands; the identifier says which kind of object the address refers
// to. The length is worked out once and used for both the record and the bytes, so the two cannot
// disagree.
void GfxCommandWriter::Name(GfxCommand id, const void* object, const char* name)
{
    const uint32_t length = NameFieldLength(name);
    Command(id);
    GfxCmdNameRecord record{GfxCmdPointerBits(object), length, 0};
    Rec8(record);
    NameBytes(name, length);
}

void GfxCommandWriter::SetGpuProgramName(GpuProgram* program, const char* name)
{
    Name(kGfxCmd_SetGpuProgramName, program, name);
}

// --- Geometry jobs and batching ------------------------------------------------------

void GfxCommandWriter::SyncAllGeometryJobs()
{
    Command(kGfxCmd_SyncAllGeometryJobs);
    // SyncGeometryJob below does not publish; it waits for the next command that does.
    Publish();
}

void GfxCommandWriter::SyncGeometryJob(uint32_t slotIndex)
{
    Command(kGfxCmd_SyncGeometryJob);
    U32(slotIndex);
}

// The instructions are written by value, preceded by their count so the reader knows how far the
// array extends. Pointers inside an instruction are copied as they are, so their targets must
// outlive the job.
void GfxCommandWriter::ScheduleGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs,
                                            uint32_t count)
{
    Command(kGfxCmd_ScheduleGeometryJobs);
    Ptr64(reinterpret_cast<uintptr_t>(function));
    U32(count);
    Rec8(jobs, count * uint32_t(sizeof(GeometryJobInstruction)));
    Publish();
}

void GfxCommandWriter::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs,
                                                      uint32_t count, GfxPrimitiveType topology,
                                                      const DynamicVBOChunkHandle& chunk)
{
    Command(kGfxCmd_ScheduleDynamicVBOGeometryJobs);
    Ptr64(reinterpret_cast<uintptr_t>(function));
    U32(count);
    Rec8(jobs, count * uint32_t(sizeof(GeometryJobInstruction)));
    // Topology and chunk come after the variable-length array, so a reader reaches them only by
    // stepping over exactly count instructions.
    U32(uint32_t(topology));
    Rec8(chunk);
    Publish();
}

// Opens a batch that DynamicBatchMesh fills and EndDynamicBatching closes. It does not publish, so
// it normally goes out with the first mesh. The channel bindings are copied, the declaration goes
// by address.
void GfxCommandWriter::BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask,
                                            uint32_t stride, VertexDeclaration* declaration, uint32_t maxVertices,
                                            uint32_t maxIndices, GfxPrimitiveType topology)
{
    Command(kGfxCmd_BeginDynamicBatching);
    GfxCmdBeginBatchingRecord record{bindings,    channelMask, stride, 0, GfxCmdPointerBits(declaration),
                                     maxVertices, maxIndices,  uint32_t(topology), 0};
    Rec8(record);
}

void GfxCommandWriter::DynamicBatchMesh(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh,
                                        uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                        uint32_t indexCount, uint32_t flags)
{
    Command(kGfxCmd_DynamicBatchMesh);
    GfxCmdBatchMeshRecord record{};
    // 64 bytes are the 16 floats of the 4x4 matrix.
    std::memcpy(record.matrix, matrix.m_Data, 64);
    std::memcpy(record.mesh, &mesh, sizeof(mesh));
    record.firstVertex = firstVertex;
    record.vertexCount = vertexCount;
    // Only the address of the indices is stored, unlike the matrix and the mesh description, which
    // are copied. The index array must stay valid and unchanged until the worker has processed
    // this mesh.
    record.indices = GfxCmdPointerBits(indices);
    record.indexCount = indexCount;
    record.flags = flags;
    Rec8(record);
    Publish();
}

void GfxCommandWriter::EndDynamicBatching(int32_t transformType)
{
    Command(kGfxCmd_EndDynamicBatching);
    I32(transformType);
    Publish();
}

void GfxCommandWriter::AddStaticBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects)
{
    Command(kGfxCmd_AddStaticBatchStats);
    Rec(GfxCmdStatsRecord{primitives, vertices, objects});
}

void GfxCommandWriter::AddDynamicBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects)
{
    Command(kGfxCmd_AddDynamicBatchStats);
    Rec(GfxCmdStatsRecord{primitives, vertices, objects});
}

void GfxCommandWriter::IncrementSetPassCalls()
{
    Command(kGfxCmd_IncrementSetPassCalls);
}

// Queuing the release places it behind the commands written earlier, so those that still use the
// data are executed first. The caller must not count on it having happened when this returns. The
// two methods below work alike.
void GfxCommandWriter::ReleaseSharedMeshData(ThreadSharedObject* sharedData)
{
    Command(kGfxCmd_ReleaseSharedMeshData);
    Ptr(sharedData);
}

void GfxCommandWriter::ReleaseSharedTextureData(ThreadSharedObject* sharedData)
{
    Command(kGfxCmd_ReleaseSharedTextureData);
    Ptr(sharedData);
}

void GfxCommandWriter::ReleaseAsyncCommandArg(ThreadSharedObject* argument)
{
    Command(kGfxCmd_ReleaseAsyncCommandArg);
    Ptr(argument);
}

// --- Frames and synchronisation -----------------------------------------------------

void GfxCommandWriter::BeginFrame()
{
    Command(kGfxCmd_BeginFrame);
}

// Not published here; it goes out with PresentFrame or whichever publishing command comes next.
void GfxCommandWriter::EndFrame()
{
    Command(kGfxCmd_EndFrame);
}

void GfxCommandWriter::PresentFrame(bool signal, uint32_t frameNumber, const GfxPresentInfo* region)
{
    Command(kGfxCmd_PresentFrame);
    // Eight bytes in one 64-bit value: the signal flag, the region flag, two zero bytes and the
    // frame number. On a little-endian machine, signalling frame 5 without a region gives
    // 0x0000000500000001.
    GfxCmdPresentField field{uint8_t(signal ? 1 : 0), uint8_t(region != nullptr ? 1 : 0), {0, 0}, frameNumber};
    uint64_t bits;
    // Copying the bytes avoids reading the struct through a pointer of another type, which the
    // language does not allow.
    std::memcpy(&bits, &field, 8);
    Q64(bits);
    // The region is present only when the second flag byte is 1. This test and the one that sets
    // the flag must stay the same, or the reader would take the region for the next command, or
    // the reverse.
    if (region != nullptr)
    {
        // Zeroed first, so any bytes of the record beyond the size of GfxPresentInfo have a
        // defined value.
        GfxCmdPresentRegion record{};
        std::memcpy(record.bytes, region, sizeof(*region));
        Rec(record);
    }
    Publish();
}

void GfxCommandWriter::FinishRendering()
{
    Command(kGfxCmd_FinishRendering);
    Publish();
}

void GfxCommandWriter::InsertCPUFence()
{
    Command(kGfxCmd_InsertCPUFence);
    Publish();
}

void GfxCommandWriter::SetActiveContext(void* context)
{
    Command(kGfxCmd_SetActiveContext);
    Ptr(context);
    Publish();
}

void GfxCommandWriter::Quit()
{
    Command(kGfxCmd_Quit);
    Publish();
}

void GfxCommandWriter::AcquireThreadOwnership()
{
    Command(kGfxCmd_AcquireThreadOwnership);
    Publish();
}

void GfxCommandWriter::ReleaseThreadOwnership()
{
    Command(kGfxCmd_ReleaseThreadOwnership);
    Publish();
}

// Only the address travels, so the byte behind it has to stay alive until the worker has handled
// the command.
void GfxCommandWriter::HandleInvalidState(uint8_t* result)
{
    Command(kGfxCmd_HandleInvalidState);
    Ptr(result);
    Publish();
}

// None of the frame statistics commands from here to PostFrameStats publishes. Their place in the
// stream decides which commands they cover, so they must be written exactly around the work to be
// counted.
void GfxCommandWriter::ResetFrameStats()
{
    Command(kGfxCmd_ResetFrameStats);
}

void GfxCommandWriter::BeginFrameStats()
{
    Command(kGfxCmd_BeginFrameStats);
}

// The counts are copied into the stream, so the client may reset its own counters as soon as this
// returns.
void GfxCommandWriter::EndFrameStats(const GfxDrawStats& clientCounts)
{
    Command(kGfxCmd_EndFrameStats);
    Rec8(clientCounts);
}

void GfxCommandWriter::SaveFrameStats()
{
    Command(kGfxCmd_SaveFrameStats);
}

void GfxCommandWriter::RestoreFrameStats()
{
    Command(kGfxCmd_RestoreFrameStats);
}

void GfxCommandWriter::PostFrameStats()
{
    Command(kGfxCmd_PostFrameStats);
}

void GfxCommandWriter::SetDynamicVBOFrameIndex(uint32_t frame)
{
    Command(kGfxCmd_SetDynamicVBOFrameIndex);
    U32(frame);
    Publish();
}

bool GfxCommandWriter::SetActiveDisplay(uint32_t displayIndex)
{
    Command(kGfxCmd_SetActiveDisplay);
    U32(displayIndex);
    Publish();
    // True means only that the command was written; it says nothing about whether the worker could
    // switch displays.
    return true;
}

void GfxCommandWriter::AsyncResourceUpload(int32_t timeSliceMS, int32_t bufferSizeMB)
{
    Command(kGfxCmd_AsyncResourceUpload);
    I32(timeSliceMS);
    I32(bufferSizeMB);
    Publish();
}

void GfxCommandWriter::SyncAsyncResourceUpload(void* request, uint32_t completionCountSeen, int32_t bufferSizeMB)
{
    // The interface's three arguments in the command's four places: the
    // request and the count as the two 64-bit values.
    Command(kGfxCmd_SyncAsyncResourceUpload);
    // Fills the first of the four places, for which there is no argument. Leaving it out would
    // shift every field after it.
    U32(0);
    // The 32-bit completion count is widened to fill the second 64-bit slot; it is a number there,
    // not an address.
    Rec8(GfxCmdTwoPointers{GfxCmdPointerBits(request), completionCountSeen});
    I32(bufferSizeMB);
    Publish();
}

void GfxCommandWriter::SetStereoTarget(int32_t eye)
{
    Command(kGfxCmd_SetStereoTarget);
    I32(eye);
}

void GfxCommandWriter::VRDeviceEventA(int32_t value)
{
    Command(kGfxCmd_VRDeviceEventA);
    I32(value);
}

void GfxCommandWriter::VRDeviceEventB(int32_t value)
{
    Command(kGfxCmd_VRDeviceEventB);
    I32(value);
}

void GfxCommandWriter::VRDeviceEventC(int32_t value)
{
    Command(kGfxCmd_VRDeviceEventC);
    I32(value);
}

void GfxCommandWriter::IssueRenderingPluginsEvent(int32_t eventID)
{
    Command(kGfxCmd_IssueRenderingPluginsEvent);
    I32(eventID);
}

void GfxCommandWriter::IssuePluginEventWithCallback(GfxPluginRenderingEvent callback, int32_t eventID)
{
    Command(kGfxCmd_IssuePluginEventWithCallback);
    // A function pointer does not convert implicitly to an object pointer, so it is written as an
    // integer in a 64-bit field.
    Ptr64(reinterpret_cast<uintptr_t>(callback));
    I32(eventID);
}

// --- Immediate mode and read-back ---------------------------------------------------

void GfxCommandWriter::ImmediateVertex(float x, float y, float z)
{
    Command(kGfxCmd_ImmediateVertex);
    const float record[3] = {x, y, z};
    Rec(record);
    // Normals, colours and texture coordinates are not published on their own. Written before the
    // vertex they belong to, they go out with it here.
    Publish();
}

void GfxCommandWriter::ImmediateNormal(float x, float y, float z)
{
    Command(kGfxCmd_ImmediateNormal);
    const float record[3] = {x, y, z};
    Rec(record);
}

void GfxCommandWriter::ImmediateColor(float r, float g, float b, float a)
{
    Command(kGfxCmd_ImmediateColor);
    const float record[4] = {r, g, b, a};
    Rec(record);
}

void GfxCommandWriter::ImmediateTexCoordAll(float x, float y, float z)
{
    Command(kGfxCmd_ImmediateTexCoordAll);
    const float record[3] = {x, y, z};
    Rec(record);
}

void GfxCommandWriter::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    Command(kGfxCmd_ImmediateTexCoord);
    Rec(GfxCmdTexCoordRecord{uint32_t(unit), x, y, z});
}

void GfxCommandWriter::ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings)
{
    Command(kGfxCmd_ImmediateBegin);
    // Topology in the low 32 bits, and bit 32 says whether channel bindings follow: topology 4
    // with bindings gives 0x0000000100000004. With null bindings the command ends after this
    // value.
    Q64(uint64_t(uint32_t(topology)) | (bindings != nullptr ? uint64_t(1) << 32 : 0));
    if (bindings != nullptr)
        Rec(*bindings);
    Publish();
}

void GfxCommandWriter::ImmediateEnd()
{
    Command(kGfxCmd_ImmediateEnd);
    Publish();
}

// When this returns, neither the pixels nor the result flag has been filled in; both addresses
// must stay valid until the worker has replied. ReadbackImage works the same way.
void GfxCommandWriter::CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height,
                                         uint8_t* rgba32, bool* result)
{
    Command(kGfxCmd_CaptureScreenshot);
    Rec8(GfxCmdScreenshotRecord{left, bottom, width, height, GfxCmdPointerBits(rgba32), GfxCmdPointerBits(result)});
    Publish();
}

void GfxCommandWriter::ReadbackImage(ImageReference* image, int32_t left, int32_t bottom, int32_t width,
                                     int32_t height, int32_t destX, int32_t destY, bool* result)
{
    Command(kGfxCmd_ReadbackImage);
    Rec8(GfxCmdReadbackRecord{GfxCmdPointerBits(image), left, bottom, width, height, destX, destY,
                              GfxCmdPointerBits(result)});
    Publish();
}

// --- Display lists ---------------------------------------------------------------------

void GfxCommandWriter::CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* properties,
                                       const BuiltinParamValues* builtins)
{
    Command(kGfxCmd_CallDisplayList);
    Ptr(&list);
    const ParameterPatchList& patches = list.GetPatches();
    // The values follow in order of kind, then in the order of each kind's patch list. No count is
    // written, so the list whose address was just written is what tells how many values follow;
    // its patches must not change before the worker has read them.
    for (int32_t kind = 0; kind < ParameterPatchList::kKindCount; ++kind)
    {
        const dynamic_array<ParameterPatch>& records = patches.patches[kind];
        if (records.empty())
            continue;
        const uint32_t size = kDisplayListPatchValueSize[kind];
        // One block per kind, with the values packed back to back: 3 patches of 16 bytes reserve
        // 48 bytes and are written at offsets 0, 16 and 32.
        uint8_t* out = static_cast<uint8_t*>(Reserve(uint32_t(records.size()) * size, 1));
        if (out == nullptr)
            continue;
        for (const ParameterPatch& patch : records)
        {
            // Values are computed now, on the client's thread, from the current properties and
            // built-in parameters. Later changes to either do not affect this call, and the same
            // list can be called again with other values.
            ComputeDisplayListPatchValue(kind, patch, properties, builtins, out);
            out += size;
        }
    }
}
