/*
 * Fixes the numbers that both ends of the command stream have to agree on, and the constants for
 * data sent in pieces. The commands run upwards from 10001 without a gap, so subtracting the first
 * value gives a dense index from 0 to 162. Assertions at the end stop the build when an added or
 * removed entry has shifted the ones behind it.
 */
#pragma once
// The identifiers of the threaded device's command stream: the client
// (main thread) writes one 32-bit identifier per device call, followed by
// the call's fields (GfxCommandWriter.h lists them); the worker (render
// thread) reads the identifier, dispatches on identifier - 10001 and calls
// the real device (GfxDeviceWorker.h).
//
// The numbers are the format: never renumber. Entries named Unused have no
// writer and reach the worker's unhandled-command path.

#include <cstdint>

// The uint32_t base makes an identifier exactly the 32 bits that go into the stream. Only the
// first command has a written number; each later one is the previous plus one, so its position in
// the list is its value. The numbers noted beside some entries are there for checking by eye.
enum GfxCommand : uint32_t
{
    kGfxCmd_InvalidateState = 10001,
    // A placeholder still takes up its number. Without this one, SetStoredOption would drop from
    // 10003 to 10002 and all the commands after it would move as well.
    kGfxCmd_Unused10002,
    kGfxCmd_SetStoredOption,
    kGfxCmd_Clear,
    kGfxCmd_SetUserBackfaceMode,
    kGfxCmd_SetForceCullMode,
    kGfxCmd_SetInvertProjectionMatrix,
    kGfxCmd_BlendBarrier,
    kGfxCmd_CreateBlendState,
    kGfxCmd_CreateDepthState,
    kGfxCmd_CreateStencilState, // 10011
    kGfxCmd_CreateRasterState,
    kGfxCmd_SetBlendState,
    kGfxCmd_SetDepthState,
    kGfxCmd_SetStencilState,
    kGfxCmd_SetRasterState,
    kGfxCmd_SetSRGBWrite,
    kGfxCmd_SetWorldMatrix,
    kGfxCmd_SetViewMatrix,
    kGfxCmd_SetProjectionMatrix,
    kGfxCmd_SetCrossFadeValue, // 10021
    kGfxCmd_SetOddNegativeScale,
    kGfxCmd_SetViewport,
    kGfxCmd_SetScissorRect,
    kGfxCmd_DisableScissor,
    kGfxCmd_SetTextures,
    kGfxCmd_SetTextureParams,
    kGfxCmd_SetShaderParameters,
    kGfxCmd_SetShaderParametersShared,
    kGfxCmd_CreateGpuProgram,
    kGfxCmd_SetShaders, // 10031
    kGfxCmd_DestroySubProgram,
    kGfxCmd_SetConstantBufferInfo,
    kGfxCmd_SyncAllGeometryJobs,
    kGfxCmd_SyncGeometryJob,
    kGfxCmd_ScheduleGeometryJobs,
    kGfxCmd_ScheduleDynamicVBOGeometryJobs,
    kGfxCmd_BeginDynamicBatching,
    kGfxCmd_AddStaticBatchStats,
    kGfxCmd_DynamicBatchMesh,
    kGfxCmd_EndDynamicBatching, // 10041
    kGfxCmd_AddDynamicBatchStats,
    kGfxCmd_IncrementSetPassCalls,
    kGfxCmd_ReleaseSharedMeshData,
    kGfxCmd_ReleaseSharedTextureData,
    kGfxCmd_ReleaseAsyncCommandArg,
    kGfxCmd_CreateGPUSkinPoseBuffer,
    kGfxCmd_DeleteGPUSkinPoseBuffer,
    kGfxCmd_UpdateSkinPoseBuffer,
    kGfxCmd_SkinOnGPU,
    kGfxCmd_CreateColorRenderSurfacePlatform, // 10051
    kGfxCmd_CreateDepthRenderSurfacePlatform,
    kGfxCmd_DestroyRenderSurfacePlatform,
    kGfxCmd_DiscardContents,
    kGfxCmd_SetRenderTargets,
    kGfxCmd_ResolveColorSurface,
    kGfxCmd_ResolveDepthIntoTexture,
    kGfxCmd_PrepareRenderSurface,
    kGfxCmd_RegisterNativeTexture,
    kGfxCmd_UnregisterNativeTexture,
    kGfxCmd_UploadTexture2D, // 10061
    kGfxCmd_UploadTextureSubData2D,
    kGfxCmd_UploadTextureCube,
    kGfxCmd_UploadTexture3D,
    kGfxCmd_DeleteTexture,
    kGfxCmd_CreateSparseTexture,
    kGfxCmd_UploadSparseTextureTile,
    kGfxCmd_BeginFrame,
    kGfxCmd_EndFrame,
    kGfxCmd_PresentFrame,
    kGfxCmd_HandleInvalidState, // 10071
    kGfxCmd_FinishRendering,
    kGfxCmd_InsertCPUFence,
    kGfxCmd_ImmediateVertex,
    kGfxCmd_ImmediateNormal,
    kGfxCmd_ImmediateColor,
    kGfxCmd_ImmediateTexCoordAll,
    kGfxCmd_ImmediateTexCoord,
    kGfxCmd_ImmediateBegin,
    kGfxCmd_ImmediateEnd,
    kGfxCmd_CaptureScreenshot, // 10081
    kGfxCmd_ReadbackImage,
    kGfxCmd_GrabIntoRenderTexture,
    kGfxCmd_SetActiveContext,
    kGfxCmd_ResetFrameStats,
    kGfxCmd_BeginFrameStats,
    kGfxCmd_EndFrameStats,
    kGfxCmd_SaveFrameStats,
    kGfxCmd_RestoreFrameStats,
    kGfxCmd_PostFrameStats,
    kGfxCmd_SetGlobalDepthBias, // 10091
    kGfxCmd_Unused10092,
    kGfxCmd_SetWireframe,
    kGfxCmd_Quit,
    kGfxCmd_CreateIndexBuffer,
    kGfxCmd_CreateVertexBuffer,
    kGfxCmd_DeleteBuffer,
    kGfxCmd_UpdateBuffer,
    kGfxCmd_EndBufferWrite,
    kGfxCmd_GetVertexDeclaration,
    kGfxCmd_DrawBuffers, // 10101
    kGfxCmd_DynamicVBOChunkRelease,
    kGfxCmd_DynamicVBOChunkDraw,
    kGfxCmd_SetDynamicVBOFrameIndex,
    kGfxCmd_CallDisplayList,
    kGfxCmd_EndDisplayList,
    // These six placeholders cover 10107 to 10112 and thereby hold AllocRenderSurface at 10113, a
    // value that is asserted below.
    kGfxCmd_Unused10107,
    kGfxCmd_Unused10108,
    kGfxCmd_Unused10109,
    kGfxCmd_Unused10110,
    kGfxCmd_Unused10111, // 10111
    kGfxCmd_Unused10112,
    kGfxCmd_AllocRenderSurface,
    kGfxCmd_CopyRenderSurfaceDesc,
    kGfxCmd_DeallocRenderSurface,
    // The client's ReleaseThreadOwnership: the worker takes the device back.
    kGfxCmd_ReleaseThreadOwnership,
    // The client's AcquireThreadOwnership: the worker gives the device up.
    kGfxCmd_AcquireThreadOwnership,
    // Nine placeholders, 10118 to 10126, hold IssueRenderingPluginsEvent at 10127, which is
    // asserted too.
    kGfxCmd_Unused10118,
    kGfxCmd_Unused10119,
    kGfxCmd_Unused10120,
    kGfxCmd_Unused10121, // 10121
    kGfxCmd_Unused10122,
    kGfxCmd_Unused10123,
    kGfxCmd_Unused10124,
    kGfxCmd_Unused10125,
    kGfxCmd_Unused10126,
    kGfxCmd_IssueRenderingPluginsEvent,
    kGfxCmd_IssuePluginEventWithCallback,
    kGfxCmd_SetComputeBufferData,
    kGfxCmd_GetComputeBufferData,
    kGfxCmd_CopyComputeBufferCount, // 10131
    kGfxCmd_SetRandomWriteTargetTexture,
    kGfxCmd_SetRandomWriteTargetBuffer,
    kGfxCmd_ClearRandomWriteTargets,
    kGfxCmd_CreateComputeProgram,
    kGfxCmd_DestroyComputeProgram,
    kGfxCmd_ResolveComputeProgramResources,
    kGfxCmd_CreateComputeConstantBuffers,
    kGfxCmd_DestroyComputeConstantBuffers,
    kGfxCmd_CreateComputeBuffer,
    kGfxCmd_DestroyComputeBuffer, // 10141
    kGfxCmd_UpdateComputeConstantBuffers,
    kGfxCmd_PrepareComputeProgram,
    kGfxCmd_UpdateComputeResources,
    kGfxCmd_DispatchComputeProgram,
    kGfxCmd_DrawNullGeometry,
    kGfxCmd_DrawNullGeometryIndirect,
    kGfxCmd_Unused10148,
    kGfxCmd_DestroyGpuProgram,
    kGfxCmd_SetStereoTarget,
    kGfxCmd_VRDeviceEventA, // 10151
    kGfxCmd_VRDeviceEventB,
    kGfxCmd_VRDeviceEventC,
    kGfxCmd_StreamSwitch,
    kGfxCmd_StreamReturn,
    kGfxCmd_SetTextureName,
    kGfxCmd_SetRenderSurfaceName,
    kGfxCmd_SetBufferName,
    kGfxCmd_SetGpuProgramName,
    kGfxCmd_SetActiveDisplay,
    kGfxCmd_AsyncResourceUpload, // 10161
    kGfxCmd_SyncAsyncResourceUpload,
    kGfxCmd_SetBackBufferColorDepthSurface,

    // First and Last are second names for existing commands, not commands of their own. An entry
    // appended after the present last one has to become kGfxCmd_Last, or the count would leave it
    // out.
    kGfxCmd_First = kGfxCmd_InvalidateState,
    kGfxCmd_Last = kGfxCmd_SetBackBufferColorDepthSurface,
};

// Both ends are included, hence the plus one: 10163 - 10001 + 1 = 163. An index is valid when it
// is below this count.
constexpr uint32_t kGfxCommandCount = kGfxCmd_Last - kGfxCmd_First + 1;
static_assert(kGfxCommandCount == 163);
// The total alone would not notice one entry added and another removed, since it stays the same.
// These values, spread over the list, catch the entries that moved in between. DrawBuffers at
// 10101, for example, has the index 100.
static_assert(kGfxCmd_Quit == 10094 && kGfxCmd_DrawBuffers == 10101 && kGfxCmd_AllocRenderSurface == 10113 &&
              kGfxCmd_IssueRenderingPluginsEvent == 10127 && kGfxCmd_DestroyGpuProgram == 10149 &&
              kGfxCmd_SetTextureName == 10156);

// The marker after each piece of a streamed block.
constexpr uint32_t kGfxStreamedPieceMarker = 1234;
// Streamed blocks travel in pieces of this many bytes.
constexpr uint32_t kGfxStreamedPieceSize = 4096;
