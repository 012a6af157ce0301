/*
 * Turns the calls of the GfxDevice interface into fields that can be read back and, while logging
 * is on, into log lines. Setters store their argument in a member and the matching getters return
 * that member, so rendering code under test sees its own settings again. Draw helpers build a
 * RecordedDraw and hand it to RecordDraw, from where GetDraws exposes it. A test usually clears
 * the log, runs engine code, then compares GetLog, GetDraws and the state getters with what it
 * expects. The switches for device loss and chunk failure let it steer the engine into its error
 * paths.
 */
#pragma once
// RecordingGfxDevice: a complete GfxDevice that draws nothing. Every
// operation is a plain operation on plain state (state objects cached by
// value, buffers and the dynamic VBO in CPU memory, textures as records,
// transforms, viewport, render targets) and is written to a log as
// "Name(arguments)"; draws are also kept with copies of their vertices and
// indices. Tests drive the engine's rendering code against it, and the
// player starts with it where no OpenGL ES device exists.
//
// Its renderer is 4 (the null device) unless the creator gives another.
// Owned by the device's thread like any device.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

// One draw as the device saw it.
struct RecordedDraw
{
    // The defaults describe an empty triangle draw, so a helper fills in just the fields its kind
    // of draw has. A field left at its default therefore may mean "not applicable" rather than a
    // zero that was passed in; check dynamicVBO first to know which kind of draw the record
    // describes.
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    bool dynamicVBO = false;       // drawn from a dynamic-VBO chunk
    int32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    // Counted in bytes, while firstVertex counts vertices. With 16-bit indices, a value of 12
    // means that the range starts at the seventh index, since 12 / 2 = 6.
    uint32_t firstIndexByte = 0;
    std::vector<VertexStreamSource> streams; // DrawBuffers' streams
    ChannelLayoutKey layout{};               // DrawBuffers' declaration's channels
    // Tightly packed, so vertex i starts at byte i x stride. Four vertices with a stride of 32
    // give 128 bytes, and vertex 2 starts at byte 64. The bytes are a copy, so they still show
    // what was drawn after the source buffer is rewritten or deleted.
    std::vector<uint8_t> vertices; // the drawn vertices (stream 0), vertexCount x stride bytes
    // An empty vector is how a non-indexed draw is told from an indexed one, together with an
    // indexCount of 0. The element type limits an index to 65535.
    std::vector<uint16_t> indices; // the drawn indices (none for a non-indexed draw)
};

// A texture as the device keeps it.
struct RecordedTexture
{
    TextureDimension dimension = kTexDimNone;
    int32_t width = 0;
    int32_t height = 0;
    // Starts at 1 and not 0 because a 2D texture has one slice; a product of width, height and
    // depth then also works for textures that have no depth argument.
    int32_t depth = 1;
    int32_t format = 0;
    int32_t mipCount = 0;
    // Just the size of the data is kept, not the data itself. A test can check how much was
    // uploaded but cannot read texels back from this record.
    size_t dataSize = 0;
};

// State and log are separate: ClearLog and SetLogging affect the log and the draw copies, while
// the bound states, matrices, textures and targets live on. Many getters return references or
// pointers to live members, so a caller that wants to compare before and after must take a copy
// first.
class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    // Both arguments have defaults, so a test can create the device with none. The level must be
    // stored here, because m_Level has no initializer of its own and GetDeviceLevel returns it as
    // it stands.
    explicit RecordingGfxDevice(GfxDeviceRenderer renderer = kGfxRendererNull, int32_t level = 0);
    ~RecordingGfxDevice() override;

    // --- What tests read and set ---------------------------------------------
    const std::vector<std::string>& GetLog() const { return m_Log; }
    // The last SetShadersThreadable's parameters and packed values of the
    // stage (null when it bound none there).
    const GpuProgramParameters* GetLastStageParameters(int32_t stage) const { return m_LastParameters[stage]; }
    // Returns the pointer the device holds, not a copy, so it may be read only while the memory
    // given to SetShadersThreadable is still alive. The stage indexes the array directly with no
    // range check: it must be at least 0 and below kShaderTypeCount.
    const uint8_t* GetLastStageValues(int32_t stage) const { return m_LastValues[stage]; }
    // The reference is to the live vector. A further draw can make it reallocate, and ClearLog
    // empties it, so do not hold a reference to one element across device calls.
    const std::vector<RecordedDraw>& GetDraws() const { return m_Draws; }
    void ClearLog()
    {
        // Both lists are emptied together so that the log lines and the draws cover the same span
        // of calls. Bound state, textures and the last stage parameters stay as they were.
        m_Log.clear();
        m_Draws.clear();
    }
    // Logging and draw copies on (the default) or off; state is kept either way.
    void SetLogging(bool enable) { m_Logging = enable; }
    // Lose the device (IsValidState false) and say whether recovery works.
    void SetDeviceLost(bool lost, bool recovers)
    {
        // Both flags are replaced on each call. SetDeviceLost(true, false) sets up a loss that
        // cannot be recovered, and SetDeviceLost(false, true) puts back the values a new device
        // starts with.
        m_Lost = lost;
        m_Recovers = recovers;
    }
    // Make dynamic-VBO chunk reservations fail.
    void SetFailDynamicVBOChunks(bool fail) { m_FailChunks = fail; }
    // The flag is private, so code outside this class, such as a dynamic VBO object, has to ask
    // for it here.
    bool IsFailingDynamicVBOChunks() const { return m_FailChunks; }
    // The pointer leads into m_Textures, whose map nodes do not move: adding or removing other
    // textures leaves it valid, but it dangles once this texture's own entry is erased.
    const RecordedTexture* FindTexture(TextureID texture) const;
    // Refers to the live setup, which changes when other targets are set. Copy it to compare the
    // targets before and after a pass.
    const GfxRenderTargetSetup& GetActiveRenderTargets() const { return m_ActiveTargets; }
    const ColorRGBAf& GetClearColor() const { return m_ClearColor; }
    // Everything logged in this form, for the device's own helpers.
    void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Lets a helper find out first whether a record is wanted, and so avoid copying vertices and
    // indices for a draw that would not be kept.
    bool IsLogging() const { return m_Logging; }
    // Takes an rvalue so that the vertex and index vectors can be moved into the list instead of
    // copied again. Treat the argument as used up after the call.
    void RecordDraw(RecordedDraw&& draw);

    // --- The interface --------------------------------------------------------------
    void InvalidateState() override;
    void BeforePluginEvent() override;
    void AfterPluginEvent() override;
    int32_t GetDeviceLevel() const override { return m_Level; }
    void SetStoredOption(int32_t option) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void BlendBarrier() override;
    // The result points to an object that the device's cache owns, and the same holds for the
    // three creators below. Callers may keep the pointer and bind it as often as they like, but
    // must not delete it or use it after the device is gone.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    // The reference value travels beside the state object and is not part of it, so one cached
    // stencil state can serve draws with different reference values.
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetGlobalStencilRefBits(int32_t bits) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int32_t transformType) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    // Not const, unlike the other matrix getters, because it may have to rebuild m_WorldView when
    // the dirty flag is set. The returned reference shows new values after a later rebuild.
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    // Defined out of line because this class has no view matrix member to return, whereas the
    // world and projection matrices are its own fields.
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    // Returns the same member as GetProjectionMatrix, so the two results are equal whatever was
    // set. Tests cannot use this device to observe a conversion between the two.
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetCrossFadeValue(float value) override;
    void SetOddNegativeScale(bool negativeScale) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    // Returns the stored rectangle whether or not scissoring is on, so ask IsScissorEnabled before
    // taking it as the area that limits drawing.
    RectInt GetScissorRect() const override { return m_Scissor; }
    void SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, int32_t filterMode, int32_t wrapMode,
                          int32_t anisoLevel, bool hasMipMaps, int32_t colorSpace, float mipBias,
                          int32_t shadowCompare) override;
    void SetShaderParameters(const ShaderPropertySheet& values) override;
    void SetShaderParametersShared(const ShaderPropertySheet& values) override;
    GpuProgram* CreateGpuProgram(int32_t programType, const char* source, uint32_t sourceLength,
                                 GpuProgramCreationOutput& output) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroySubProgram(Tessary::SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetConstantBufferInfo(int32_t bufferID, int32_t size) override;
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                      uint32_t flags) override;
    // Opens a write that EndBufferWrite must close on the same buffer. The caller fills the
    // returned memory within the size asked for here, then reports the bytes it really wrote,
    // which may be fewer.
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    // The declaration belongs to m_Declarations, which destroys it when it is cleared. Callers use
    // the pointer for draws and must not delete it.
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
    // Starts a batch that DynamicBatchMesh calls fill and EndDynamicBatching finishes, in that
    // order. The limits are given up front, so the vertices and indices of the meshes added in
    // between must together stay within maxVertices and maxIndices.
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
    void ExecuteSkinningJobs(JobFunc function, const SkinningJobSlot* slots, int32_t count) override;
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                                 int32_t depth, TextureDimension dimension, int32_t format,
                                                 uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                                 TextureDimension dimension, int32_t depthFormat,
                                                 uint32_t createFlags) override;
    // Takes the caller's handle by reference, so the call can change that handle, but copies of it
    // held elsewhere are not updated and must not be used afterwards.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void ClearActiveSurfaceMarks() override;
    void ClearSurfaceMark(RenderSurfaceBase* surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveTargets.depth; }
    int32_t GetActiveRenderTargetCount() const override { return m_ActiveTargets.colorCount; }
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // The answer is the same for either value of the argument. A surface record has room for the
    // RenderSurfaceBase fields alone, so the platform functions below must not store anything
    // beyond them unless this size grows as well.
    size_t GetRenderSurfaceRecordSize(bool) const override { return sizeof(RenderSurfaceBase); }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    bool CanCreateRenderTexture(int32_t width, int32_t height, int32_t format) const override;
    void PrepareRenderSurface(RenderSurfaceBase* surface, int32_t hint, int32_t value) override;
    TextureID CreateTextureID() override;
    void FreeTextureID(TextureID texture) override;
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
    // Stays true even after SetDeviceLost(true, ...). Loss is reported through IsValidState alone,
    // so code that checks just for a context does not notice it.
    bool HasValidContext() const override { return true; }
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
    void ImmediateShape(int32_t shape, const VertexChannelBindings& bindings, float x, float y, float z,
                        float size) override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings) override;
    void ImmediateEnd() override;
    // The caller supplies the memory. At four bytes per pixel, a 64 x 32 capture needs 64 x 32 x 4
    // = 8192 bytes.
    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                       int32_t destX, int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    void BeforeDrawCall() override;
    void ReservedNoOp() override;
    void SetActiveContext(void* context) override;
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
    void IssueRenderingPluginsEvent(int32_t eventID) override;
    void IssuePluginEventWithCallback(GfxPluginRenderingEvent callback, int32_t eventID) override;
    int32_t AllocateUniqueID() override;
    void ReleaseUniqueID(int32_t id) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset) override;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* source, size_t sourceLength) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeProgramResources& resources,
                                        bool keepExisting) override;
    void CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes, ConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& param, size_t byteSize,
                           const void* data) override;
    void UpdateComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int32_t* bindPoints) override;
    void UpdateComputeResources(const ComputeResourceBindings& bindings) override;
    void PrepareComputeProgram(ComputeProgramHandle program) override;
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t byteOffset) override;
    void SetStereoTarget(int32_t eye) override;
    void VRDeviceEventA(int32_t value) override;
    void VRDeviceEventB(int32_t value) override;
    void VRDeviceEventC(int32_t value) override;
    bool SetActiveDisplay(uint32_t displayIndex) override;
    void AsyncResourceUpload(int32_t timeSliceMS, int32_t bufferSizeMB) override;
    void SyncAsyncResourceUpload(void* request, uint32_t completionCountSeen, int32_t bufferSizeMB) override;
    void SetBuiltinParamValues(const BuiltinParamValues& values) override;
    void ExecuteAsync(GfxDeviceAsyncCommand::Func function, GfxDeviceAsyncCommand::Arg* argument,
                      JobFence& fence) override;
    DynamicVBO* CreateDynamicVBO() override;
    GfxThreadableDevice* FinishThreadedCreation(bool threaded) override;
    // Each argument is an array indexed by shader stage. The device keeps the parameter and value
    // pointers for GetLastStageParameters and GetLastStageValues without copying what they point
    // to, so the caller's memory must outlive any such read.
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* values) override;

private:
    // Supplies the two steps that depend on the device, making and destroying a declaration, while
    // the base class does the caching.
    class DeclarationCache : public VertexDeclarationCache
    {
    public:
        // Clear has to run here and not be left to the base destructor. By then this part of the
        // object is gone, and virtual calls would no longer reach the DestroyVertexDeclaration
        // override below.
        ~DeclarationCache() override { Clear(); }

    protected:
        VertexDeclaration* CreateVertexDeclaration(const ChannelLayoutKey& layout) override;
        // Must release a declaration in the way that matches CreateVertexDeclaration, with the
        // same allocator label, since it gets back the pointers made there.
        void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
    };

    // A deque keeps its elements at fixed addresses when it grows at the end. Callers and the
    // bound-state pointers below hold addresses of cached states, and a vector would leave them
    // dangling when it reallocates. For the same reason, do not erase single entries or insert in
    // the middle.
    template<class T> using Cache = std::deque<T, StlAllocator<T, kMemGfxDevice>>;

    std::vector<std::string> m_Log;
    std::vector<RecordedDraw> m_Draws;
    bool m_Logging = true;
    bool m_Lost = false;
    bool m_Recovers = true;
    bool m_FailChunks = false;
    int32_t m_Level;

    Cache<DeviceBlendState> m_BlendStates;
    Cache<DeviceDepthState> m_DepthStates;
    Cache<DeviceStencilState> m_StencilStates;
    Cache<DeviceRasterState> m_RasterStates;
    // The four bound-state pointers borrow from the caches above and own nothing. They are null
    // until a state is bound, so code that reads them must allow for null.
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    int32_t m_StencilRef = 0;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;

    Matrix4x4f m_World;
    Matrix4x4f m_Projection;
    Matrix4x4f m_WorldView;
    // Starts true so that the first GetWorldViewMatrix computes a result rather than returning an
    // unset matrix. Whatever changes the world or view matrix has to set it again. With the world
    // moved by (1, 0, 0) and the view by (0, 0, -5), the origin maps to (1, 0, -5); if the world
    // then moves to (2, 0, 0) without the flag being set, the old (1, 0, -5) is still returned.
    bool m_WorldViewDirty = true;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    ColorRGBAf m_ClearColor;
    // One entry for each shader stage, and all start false: no stage is active on a new device.
    bool m_ActiveStages[kShaderTypeCount] = {};
    // Borrowed pointers, as are the values below. Both arrays use the same stage index and should
    // be updated together, so that the packed values are always read with the parameters that
    // describe their layout.
    const GpuProgramParameters* m_LastParameters[kShaderTypeCount] = {};
    const uint8_t* m_LastValues[kShaderTypeCount] = {};

    GfxRenderTargetSetup m_ActiveTargets;
    // Keyed by texture ID, with one record per ID, so uploading again under the same ID must
    // update that record rather than add a second. Its nodes come from the kMemGfxDevice
    // allocator, like the state caches.
    std::map<TextureID, RecordedTexture, std::less<TextureID>,
             StlAllocator<std::pair<const TextureID, RecordedTexture>, kMemGfxDevice>>
        m_Textures;
    // As the last member it is destroyed first, after the device's destructor body has run.
    // Destroying a declaration may therefore still rely on the members above, but not on work that
    // the destructor body has already undone.
    DeclarationCache m_Declarations;
};

// The factory the back-end table takes: a RecordingGfxDevice of the
// renderer and level (made under kMemGfxDevice).
GfxDevice* CreateRecordingGfxDevice(GfxDeviceRenderer renderer, int32_t level);
