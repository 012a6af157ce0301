#pragma once
// GfxCommandWriter: one function per command the client writes, each
// writing the command's identifier and fields (GfxCommandRecords.h) in the
// order the worker reads them, publishing where the command must reach the
// render thread promptly. The writer never waits: after a synchronous
// command (CreateGpuProgram, CreateSparseTexture, FinishRendering,
// CaptureScreenshot, ReadbackImage, SetActiveContext, Quit, the two
// ownership commands, GetComputeBufferData, ResolveComputeProgramResources)
// the caller waits for the worker's reply, and until then keeps alive what
// the fields point to (result variables on its stack among them).
//
// Arguments are the client's objects: state records, buffer and pose
// buffer proxies, declaration proxies, client surface records and compute
// records (ThreadedResources.h); the worker swaps in their real objects.
//
// Threads: the client's thread only.

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"

class BuiltinParamValues;
class ThreadedDisplayList;

class GfxCommandWriter : public GfxCommandFieldWriter
{
public:
    using GfxCommandFieldWriter::GfxCommandFieldWriter;

    // --- State ---
    void InvalidateState();
    void SetStoredOption(int32_t option);
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil);
    void SetUserBackfaceMode(bool enable);
    void SetForceCullMode(int32_t cullMode);
    void SetInvertProjectionMatrix(bool enable);
    void BlendBarrier();
    void CreateBlendState(ClientDeviceBlendState* state);
    void CreateDepthState(ClientDeviceDepthState* state);
    void CreateStencilState(ClientDeviceStencilState* state);
    void CreateRasterState(ClientDeviceRasterState* state);
    // The commands of every draw's state are written here, inline.
    void SetBlendState(const ClientDeviceBlendState* state) { CommandPtr(kGfxCmd_SetBlendState, state); }
    void SetDepthState(const ClientDeviceDepthState* state) { CommandPtr(kGfxCmd_SetDepthState, state); }
    void SetStencilState(const ClientDeviceStencilState* state, int32_t stencilRef)
    {
        CommandPtr(kGfxCmd_SetStencilState, state);
        I32(stencilRef);
    }
    void SetRasterState(const ClientDeviceRasterState* state) { CommandPtr(kGfxCmd_SetRasterState, state); }
    void SetSRGBWrite(bool enable);
    void SetWorldMatrix(const Matrix4x4f& matrix) { CommandRec(kGfxCmd_SetWorldMatrix, matrix.m_Data, 64); }
    void SetViewMatrix(const Matrix4x4f& matrix) { CommandRec(kGfxCmd_SetViewMatrix, matrix.m_Data, 64); }
    void SetProjectionMatrix(const Matrix4x4f& matrix) { CommandRec(kGfxCmd_SetProjectionMatrix, matrix.m_Data, 64); }
    void SetCrossFadeValue(float value);
    void SetOddNegativeScale(bool negativeScale);
    void SetViewport(const RectInt& rect);
    void SetScissorRect(const RectInt& rect);
    void DisableScissor();
    void SetWireframe(bool wire);
    void SetGlobalDepthBias(float bias, float slopeBias);

    // --- Textures, programs, parameters ---
    void SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* textures);
    void SetTextureParams(TextureID texture, TextureDimension dimension, int32_t filterMode, int32_t wrapMode,
                          int32_t anisoLevel, bool hasMipMaps, int32_t colorSpace, float mipBias,
                          int32_t shadowCompare);
    // The sheet flattened into the stream (the worker rebuilds a copy).
    void SetShaderParameters(const ShaderPropertySheet& values);
    // The sheet by address: the caller added a reference the worker drops.
    void SetShaderParametersShared(const ShaderPropertySheet* values);
    void CreateGpuProgram(int32_t programType, const char* source, uint32_t sourceLength,
                          GpuProgramCreationOutput* output, GpuProgram** result);
    // Per stage (kShaderTypeCount entries, entry 0 unused): the program, its
    // parameters and its packed values (length 0 for none); a stage's
    // values travel only when it has a program.
    // valuePositions (optional): receives each written stage's stream
    // position of its values (where a recording's patches point).
    void SetShaders(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                    const uint8_t* const* values, const uint32_t* valueLengths, uint64_t* valuePositions = nullptr);
    void DestroySubProgram(Tessary::SubProgram* subProgram);
    void DestroyGpuProgram(GpuProgram* program);
    void SetConstantBufferInfo(int32_t bufferID, int32_t size);
    void SetGpuProgramName(GpuProgram* program, const char* name);

    // --- Geometry jobs and batching ---
    void SyncAllGeometryJobs();
    // The job's slot (the handle without its generation bits).
    void SyncGeometryJob(uint32_t slotIndex);
    void ScheduleGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs, uint32_t count);
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs,
                                        uint32_t count, GfxPrimitiveType topology,
                                        const DynamicVBOChunkHandle& chunk);
    void BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask, uint32_t stride,
                              VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                              GfxPrimitiveType topology);
    void DynamicBatchMesh(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh, uint32_t firstVertex,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, uint32_t flags);
    void EndDynamicBatching(int32_t transformType);
    void AddStaticBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects);
    void AddDynamicBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects);
    void IncrementSetPassCalls();
    void ReleaseSharedMeshData(ThreadSharedObject* sharedData);
    void ReleaseSharedTextureData(ThreadSharedObject* sharedData);
    void ReleaseAsyncCommandArg(ThreadSharedObject* argument);

    // --- Skinning ---
    void CreateGPUSkinPoseBuffer(ThreadedGPUSkinPoseBuffer* proxy);
    void DeleteGPUSkinPoseBuffer(ThreadedGPUSkinPoseBuffer* proxy);
    void UpdateSkinPoseBuffer(ThreadedGPUSkinPoseBuffer* proxy, const Matrix4x4f* boneMatrices, int32_t boneCount);
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences, GPUSkinPoseBuffer* poseBuffer,
                   GfxBuffer* destination, uint32_t vertexCount, uint32_t bonesPerVertex, uint32_t channelMask,
                   bool lastThisFrame);

    // --- Render surfaces ---
    void AllocRenderSurface(ClientRenderSurface* surface, bool isColor);
    void CreateColorRenderSurfacePlatform(ClientRenderSurface* surface, int32_t format);
    void CreateDepthRenderSurfacePlatform(ClientRenderSurface* surface, int32_t depthFormat);
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface);
    void DeallocRenderSurface(RenderSurfaceBase* surface);
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source);
    void DiscardContents(RenderSurfaceBase* surface);
    void SetRenderTargets(const GfxRenderTargetSetup& setup);
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination);
    void ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    void PrepareRenderSurface(RenderSurfaceBase* surface, int32_t hint, int32_t value);
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y,
                               int32_t width, int32_t height);
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name);
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);

    // --- Textures ---
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension);
    void UnregisterNativeTexture(TextureID texture);
    // byPointer: the caller keeps data alive and unchanged until the upload
    // executed (the flags then carry kGfxUploadDataByPointer).
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize,
                         int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                         int32_t textureKind, int32_t colorSpace, bool byPointer);
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format, int32_t colorSpace);
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int32_t faceDataSize, int32_t size,
                           int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace,
                           bool byPointer);
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags, bool byPointer);
    void DeleteTexture(TextureID texture);
    void CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format, int32_t mipCount,
                             int32_t colorSpace, SparseTextureInfo* result);
    void UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                 const uint8_t* data, int32_t dataSize, int32_t dataPitch);
    void SetTextureName(TextureID texture, const char* name);

    // --- Frames and synchronisation ---
    void BeginFrame();
    void EndFrame();
    // signal: the worker signals its present semaphore after presenting.
    void PresentFrame(bool signal, uint32_t frameNumber, const GfxPresentInfo* region);
    void FinishRendering();
    void InsertCPUFence();
    void SetActiveContext(void* context);
    void Quit();
    void AcquireThreadOwnership();
    void ReleaseThreadOwnership();
    void HandleInvalidState(uint8_t* result);
    void ResetFrameStats();
    void BeginFrameStats();
    // With the counts the client's thread made itself this frame (set-pass
    // calls, procedural draws, batching): the real device adds them to its own.
    void EndFrameStats(const GfxDrawStats& clientCounts = GfxDrawStats());
    void SaveFrameStats();
    void RestoreFrameStats();
    void PostFrameStats();
    void SetDynamicVBOFrameIndex(uint32_t frame);
    // A call of a recorded list (the caller added the reference the worker
    // drops at the list's end), then the current value of every patch, one
    // reservation per non-empty patch list. Not published: like the draws
    // it stands for, it rides along until the next publishing command.
    void CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* properties,
                         const BuiltinParamValues* builtins);
    // The last command of every recorded list.
    void EndDisplayList() { Command(kGfxCmd_EndDisplayList); }
    bool SetActiveDisplay(uint32_t displayIndex);
    void AsyncResourceUpload(int32_t timeSliceMS, int32_t bufferSizeMB);
    void SyncAsyncResourceUpload(void* request, uint32_t completionCountSeen, int32_t bufferSizeMB);
    void SetStereoTarget(int32_t eye);
    void VRDeviceEventA(int32_t value);
    void VRDeviceEventB(int32_t value);
    void VRDeviceEventC(int32_t value);
    void IssueRenderingPluginsEvent(int32_t eventID);
    void IssuePluginEventWithCallback(GfxPluginRenderingEvent callback, int32_t eventID);

    // --- Immediate mode and read-back ---
    void ImmediateVertex(float x, float y, float z);
    void ImmediateNormal(float x, float y, float z);
    void ImmediateColor(float r, float g, float b, float a);
    void ImmediateTexCoordAll(float x, float y, float z);
    void ImmediateTexCoord(int32_t unit, float x, float y, float z);
    void ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings);
    void ImmediateEnd();
    void CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* rgba32,
                           bool* result);
    void ReadbackImage(ImageReference* image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                       int32_t destX, int32_t destY, bool* result);

    // --- Buffers and draws ---
    void CreateIndexBuffer(GfxBuffer* proxy);
    void CreateVertexBuffer(GfxBuffer* proxy);
    void DeleteBuffer(GfxBuffer* proxy);
    void UpdateBuffer(GfxBuffer* proxy, int32_t usage, int32_t mode, size_t size, const void* data, uint32_t flags);
    // The staged bytes [offset, offset + size) of a BeginBufferWrite.
    void EndBufferWrite(GfxBuffer* proxy, uint64_t offset, uint64_t size, const void* staging);
    void SetBufferName(GfxBuffer* proxy, const char* name);
    void GetVertexDeclaration(ThreadedVertexDeclaration* proxy, const ChannelLayoutKey& layout);
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& bindings);
    // A released dynamic-geometry chunk carried by value (vertexCount ×
    // stride vertex bytes, then indexCount × 2 index bytes when there are
    // indices), then published; and a draw of it.
    void DynamicVBOChunkRelease(const GfxCmdDynamicVBOChunkRecord& record, const void* vertices,
                                const uint16_t* indices);
    void DynamicVBOChunkDraw(const GfxCmdDynamicVBODrawRecord& record);
    void DrawNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount);
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t byteOffset);

    // --- Compute ---
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size);
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size);
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset);
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture);
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer);
    void ClearRandomWriteTargets();
    void CreateComputeProgram(ComputeProgramRecord* record, const uint8_t* source, size_t sourceLength);
    void DestroyComputeProgram(ComputeProgramRecord* record);
    void ResolveComputeProgramResources(ComputeProgramRecord* record, ComputeProgramResources* resources,
                                        bool keepExisting);
    void CreateComputeConstantBuffers(uint32_t count, ComputeConstantBufferRecord* const* records);
    void DestroyComputeConstantBuffers(uint32_t count, ComputeConstantBufferRecord* const* records);
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags);
    void DestroyComputeBuffer(ComputeBufferID buffer);
    void UpdateComputeConstantBuffers(uint32_t count, ComputeConstantBufferRecord* const* records, uint32_t dirtyMask,
                                      const uint8_t* data, size_t dataSize, const uint32_t* sizes,
                                      const uint32_t* offsets, const int32_t* bindPoints);
    void PrepareComputeProgram(ComputeProgramRecord* record);
    void UpdateComputeResources(const ComputeResourceBindings& bindings);
    void DispatchComputeProgram(ComputeProgramRecord* record, uint32_t x, uint32_t y, uint32_t z);

private:
    void Name(GfxCommand id, const void* object, const char* name);
};
