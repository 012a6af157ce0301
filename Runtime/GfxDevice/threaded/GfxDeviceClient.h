#pragma once
// GfxDeviceClient: the main thread's device when creation asks for a client
// (CreateGfxDevice without kGfxCreateDirect). It keeps its own copy of the
// state callers query (matrices, rectangles, bound surfaces, flags), owns
// the state-object caches and hands out proxies (ThreadedResources.h), and
// passes every other operation on:
//   - threaded (a render thread owns the real device): as a command in the
//     ring the worker reads (GfxCommandWriter); the synchronous commands
//     wait for the worker's reply;
//   - without a render thread: to the real device at once, each proxy
//     argument replaced by its real object.
// Each operation has a gate: "serialising" (the serialise flag: threaded
// and not lending the device to this thread, or recording), "threaded"
// (the threaded flag) or "either"; an operation writes its command when
// its gate is met and calls the real device otherwise.
//
// Frames: the main thread records at most one frame ahead of the render
// thread's presents (BeginFrame waits for the previous present's signal).
// CPU fences number 1, 2, 3, ... and compare by signed 32-bit difference.
// AcquireThreadOwnership/ReleaseThreadOwnership lend the real device to the
// calling thread (nesting; only the outermost pair hands it over).
//
// Threads: one thread uses the client (the main thread); it takes no locks
// of its own. The only shared points are the ring and the worker's waits.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

class GfxDeviceWorker;
class GfxThreadableDevice;

class GfxDeviceClient : public GfxDevice
{
public:
    // The ring the worker reads when threaded (8 MiB).
    static const uint32_t kRingSize = 8u * 1024u * 1024u;

    GfxDeviceClient(bool threaded, uint32_t creationFlags);
    ~GfxDeviceClient() override;

    // Binds the real device: copies its renderer and options, caches its
    // device flags, takes its back-buffer surfaces and creates the default
    // state objects on it directly.
    void AttachRealDevice(GfxDevice* device);
    // Creates the default state objects on the real device (creation does
    // it while this thread holds the device).
    void CreateDefaultStates();
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    int32_t GetThreadOwnershipDepth() const { return m_OwnershipDepth; }
    ThreadedStreamBuffer* GetCurrentStream() const { return m_CurrentStream; }
    // The stream's writer, for the client's own dynamic VBO.
    GfxCommandWriter& GetWriter() { return m_Writer; }
    bool IsPresentPending() const { return m_PresentPending; }
    // Surface-contents tracking (the states 1-3 of bound records); off by default.
    void SetSurfaceContentsTracking(bool enable) { m_TrackSurfaceContents = enable; }
    static uint32_t GetContentsState(const RenderSurfaceBase* surface)
    {
        return surface != nullptr ? static_cast<const ClientRenderSurface*>(surface)->contentsState : 0;
    }

    // --- State -----------------------------------------------------------------
    void InvalidateState() override;
    void BeforePluginEvent() override {}
    void AfterPluginEvent() override {}
    int32_t GetDeviceLevel() const override;
    void SetStoredOption(int32_t option) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void BlendBarrier() override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetGlobalStencilRefBits(int32_t bits) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }

    // --- Transforms ----------------------------------------------------------------
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    // View, device projection and view-projection are the built-in block's.
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetCrossFadeValue(float value) override;
    void SetOddNegativeScale(bool negativeScale) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorState == 1; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    // --- Textures and programs ---------------------------------------------------
    void SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, int32_t filterMode, int32_t wrapMode,
                          int32_t anisoLevel, bool hasMipMaps, int32_t colorSpace, float mipBias,
                          int32_t shadowCompare) override;
    void SetShaderParameters(const ShaderPropertySheet& values) override;
    void SetShaderParametersShared(const ShaderPropertySheet& values) override;
    GpuProgram* CreateGpuProgram(int32_t programType, const char* source, uint32_t sourceLength,
                                 GpuProgramCreationOutput& output) override;
    void SetShadersMainThread(Tessary::SubProgram* const* programs, const ShaderPropertySheet* values,
                              const ShaderPropertySheet* extraValues) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroySubProgram(Tessary::SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetConstantBufferInfo(int32_t bufferID, int32_t size) override;

    // --- Buffers and draws -----------------------------------------------------------
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                      uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const ChannelLayoutKey& layout) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& bindings) override;
    void ScheduleGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs, uint32_t count) override;
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs, uint32_t count,
                                       GfxPrimitiveType topology, DynamicVBOChunkHandle* chunkOut) override;
    void SyncGeometryJob(GeometryJobFence fence) override;
    void SyncAllGeometryJobs() override;
    void AddStaticBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects) override;
    void BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask, uint32_t stride,
                              VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                              GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh, uint32_t firstVertex,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, uint32_t flags) override;
    void EndDynamicBatching(int32_t transformType) override;
    void AddDynamicBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects) override;
    void IncrementSetPassCalls() override;
    void ReleaseSharedMeshData(ThreadSharedObject* sharedData) override;
    void ReleaseSharedTextureData(ThreadSharedObject* sharedData) override;
    void ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* argument) override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* boneMatrices, int32_t boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences, GPUSkinPoseBuffer* poseBuffer,
                   GfxBuffer* destination, uint32_t vertexCount, uint32_t bonesPerVertex, uint32_t channelMask,
                   bool lastThisFrame) override;

    // --- Render targets and surfaces ---------------------------------------------------
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void ClearActiveSurfaceMarks() override;
    void ClearSurfaceMark(RenderSurfaceBase* surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return RenderSurfaceHandle(m_ActiveDepth); }
    int32_t GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    int32_t GetActiveRenderTargetWidth() const override;
    int32_t GetActiveRenderTargetHeight() const override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    size_t GetRenderSurfaceRecordSize(bool) const override { return sizeof(ClientRenderSurface); }
    RenderSurfaceBase* AllocRenderSurface(bool isColor) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    bool CanCreateRenderTexture(int32_t width, int32_t height, int32_t format) const override;
    void PrepareRenderSurface(RenderSurfaceBase* surface, int32_t hint, int32_t value) override;

    // --- Textures ------------------------------------------------------------------------
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize,
                         int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                         int32_t textureKind, int32_t colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int32_t faceDataSize, int32_t size,
                           int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    SparseTextureInfo CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                          int32_t mipCount, int32_t colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                 const uint8_t* data, int32_t dataSize, int32_t dataPitch) override;

    // --- Frames, fences, ownership (GfxDeviceClientFrames.cpp) ------------------------------
    bool HasValidContext() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrameWithInfo(const GfxPresentInfo* info) override;
    void SetDynamicVBOFrameIndex(uint32_t frame) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void InvokeRealDeviceHook() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // --- Immediate mode and read-back ---------------------------------------------------
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                       int32_t destX, int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    void BeforeDrawCall() override;
    void SetActiveContext(void* context) override;

    // --- Statistics ----------------------------------------------------------------------
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveFrameStats() override;
    void RestoreFrameStats() override;
    void PostFrameStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void ResetAfterContextLoss() override;
    void FlushCommands() override;
    int32_t GetDefaultRenderTextureFormat() const override;
    int32_t GetDefaultHDRRenderTextureFormat() const override;
    void* GetNativeDevicePointer() override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    void IssueRenderingPluginsEvent(int32_t eventID) override;
    void IssuePluginEventWithCallback(GfxPluginRenderingEvent callback, int32_t eventID) override;

    // --- Compute ---------------------------------------------------------------------------
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset) override;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* source, size_t sourceLength) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeProgramResources& resources,
                                        bool keepExisting) override;
    void CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes, ConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void UpdateComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int32_t* bindPoints) override;
    void UpdateComputeResources(const ComputeResourceBindings& bindings) override;
    void PrepareComputeProgram(ComputeProgramHandle program) override;
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t byteOffset) override;

    // --- Displays, VR, uploads -----------------------------------------------------------
    void SetStereoTarget(int32_t eye) override;
    void VRDeviceEventA(int32_t value) override;
    void VRDeviceEventB(int32_t value) override;
    void VRDeviceEventC(int32_t value) override;
    bool QueryReady() override;
    int32_t GetDeviceFlags() const override { return m_DeviceFlags; }
    bool SetActiveDisplay(uint32_t displayIndex) override;
    void AsyncResourceUpload(int32_t timeSliceMS, int32_t bufferSizeMB) override;
    void SyncAsyncResourceUpload(void* request, uint32_t completionCountSeen, int32_t bufferSizeMB) override;
    void SetBuiltinParamValues(const BuiltinParamValues& values) override;
    DynamicVBO* CreateDynamicVBO() override;

    // 199-200. Display-list recording: from BeginRecording every operation
    // gated on serialising is recorded into context 1's growable stream,
    // with or without a render thread (synchronous operations excepted:
    // their results cannot wait for a replay). EndRecording closes the
    // list, returns to context 0, plays the list once with properties and
    // hands it out (one reference, the caller's), or releases it and gives
    // false and null when a recorded operation cannot be replayed. One list
    // is recorded at a time: BeginRecording while recording is refused.
    virtual bool BeginRecording();
    virtual bool EndRecording(GfxDisplayList** outList, const ShaderPropertySheet* properties);
    bool IsRecording() const { return m_RecordingDepth != 0; }
    // After a call of a list that set shaders: the stages it left active.
    void SetRecordedStageFlags(const bool* stageActive);
    // A list called while recording: the recording holds its reference.
    void KeepCalledList(ThreadedDisplayList* list) { m_CurrentContext->calledLists.push_back(list); }

private:
    // The gates of the forwarding rule.
    bool Serializing() const { return m_Serialize; }
    bool Either() const { return m_Serialize || m_Threaded; }
    // The gate of the synchronous operations: never recorded (the reply
    // would come at a replay, into a caller's stack long gone); while
    // recording they go to the ring (threaded, device not lent) or to the
    // real device.
    bool SerializingSync() const { return m_RecordingDepth == 0 ? m_Serialize : m_Threaded && m_OwnershipDepth == 0; }
    // Points the writer at the ring for one synchronous command.
    struct RingWriterScope
    {
        explicit RingWriterScope(GfxDeviceClient& client) : self(client)
        {
            self.m_Writer.SetStream(&self.m_Contexts[0].stream);
        }
        ~RingWriterScope() { self.m_Writer.SetStream(self.m_CurrentStream); }
        GfxDeviceClient& self;
    };
    // An operation that cannot be replayed was recorded.
    void MarkNotReplayable()
    {
        if (m_RecordingDepth != 0)
            m_CurrentContext->failed = true;
    }
    // Waits for the worker's reply to a synchronous command (not without a
    // worker), whether or not the device is installed.
    void WaitForWorker();
    // Debug builds: a command gated on threaded written while the main
    // thread holds the real device would run on both threads at once.
    void CheckNotLent(const char* operation) const;
    GfxThreadableDevice* RealThreadable() const { return m_RealThreadable; }

    void CreateDefaultRasterStates();
    void CreateDefaultDepthStates();
    void CreateDefaultBlendStates();
    void TrackUnboundSurfaces(RenderSurfaceBase* const* colors, RenderSurfaceBase* depth);
    void CheckSurfaceDimensions() const;
    void SetContents(RenderSurfaceBase* surface, uint32_t state);
    // The setup with every record replaced by its real surface (back buffer
    // for null), for the real device.
    GfxRenderTargetSetup RealSetup(const GfxRenderTargetSetup& setup) const;
    bool TracksSurfaceContents() const { return m_TrackSurfaceContents; }

    // The 12- and 2-byte descriptions the caches are keyed by.
    typedef std::array<uint8_t, 12> StateKey;
    template<class T> static StateKey KeyOf(const T& description);
    template<class T> using StateCache =
        std::map<StateKey, T, std::less<StateKey>, StlAllocator<std::pair<const StateKey, T>, kMemGfxDevice>>;

    ClientDeviceBlendState m_DefaultBlend[16];
    ClientDeviceDepthState m_DefaultDepth[18];
    ClientDeviceRasterState m_DefaultRaster[3];
    GfxDeviceWorker* m_Worker = nullptr;
    GfxDevice* m_RealDevice = nullptr;
    GfxThreadableDevice* m_RealThreadable = nullptr;
    bool m_Threaded;
    bool m_Serialize;
    int32_t m_RecordingDepth = 0;
    ThreadedStreamBuffer* m_CurrentStream = nullptr;
    DisplayListContext m_Contexts[2];
    DisplayListContext* m_CurrentContext;
    GfxCommandWriter m_Writer;
    StateCache<ClientDeviceBlendState> m_BlendCache;
    StateCache<ClientDeviceStencilState> m_StencilCache;
    StateCache<ClientDeviceRasterState> m_RasterCache;

    Matrix4x4f m_World;
    Matrix4x4f m_Projection;  // as the caller passed it
    Matrix4x4f m_WorldView;
    uint32_t m_MatrixDirty = 7;
    RectInt m_Viewport;
    RectInt m_Scissor;
    int32_t m_ScissorState = -1;
    RenderSurfaceBase* m_ActiveColor[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int32_t m_ActiveColorCount = 1;
    int32_t m_ActiveCubeFace = -1;
    ThreadedVertexDeclarationCache m_Declarations;

    int32_t m_OwnershipDepth = 0;
    uint32_t m_CPUFence = 0;
    int32_t m_DeviceFlags = 0;
    uint32_t m_PresentedFrames = 0;
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_HasRandomWriteTargets = false;
    bool m_TrackSurfaceContents = false;
    // Prepared shader values, reused from call to call.
    dynamic_array<uint8_t> m_ValueScratch;
    // Geometry-job instructions with real buffers (client without a thread).
    dynamic_array<uint8_t> m_JobScratch;
};

// Creation of a client (CreateGfxDevice without kGfxCreateDirect): the
// message, the threading mode, the client, its real device (through the
// worker) and the ownership bracket around the real device's
// FinishThreadedCreation(false). Null, threading mode 0, when no real
// device results.
GfxDevice* CreateGfxDeviceClient(GfxDeviceRenderer renderer, uint32_t flags);
// Puts CreateGfxDeviceClient into the device creation's client slot.
void InstallGfxDeviceClient();
// The engine clean-up's step for the textures waiting for the render thread
// to release them (their deletions and their shared data's releases, queued
// in its ring): returns once that thread has released them. Without a render
// thread every release happened at its call and nothing waits.
void ClearPendingTextureReleases();
