#pragma once
// GfxDevice: the one interface through which every rendering subsystem
// drives the GPU, and the behaviour all devices share.
//
// The virtual operations are declared in a fixed order (numbers 0-198 in the
// comments below; GfxThreadableDevice adds 199-200). The threaded client's
// command numbers follow that order, and every device provides the
// operations in it: never reorder, insert only at the end. Pure operations
// are the back end's; the others have a base behaviour (noted beside them)
// that a back end may override.
//
// Base behaviour (GfxDevice.cpp and the files named beside each section):
// immediate-mode drawing and shapes (ImmediateModeBuilder.h), dynamic
// batching (GfxDeviceBatching.cpp), geometry jobs (GeometryJobTable.h),
// the buffer lists, the default vertex buffers, render-surface bookkeeping,
// projection helpers, the built-in parameter block (BuiltinParamValues.h),
// statistics (GfxDeviceStats.h), plug-in events and the reference-counted
// releases. Creation, the current device and thread ownership are
// GfxDeviceSetup.h.
//
// Calling conventions for every device:
// - Operations are called from the thread that owns the device.
// - BeginFrame ... EndFrame bracket a frame's rendering; PresentFrameWithInfo
//   follows EndFrame.
// - Every draw (DrawBuffers, DrawNullGeometry, immediate drawing, dynamic
//   batching) commits pending state first (BeforeDrawCall), inside the device.
// - State objects from the four Create*State operations live until the
//   device is destroyed; callers never destroy them.
//
// Frame order of the player loop, which devices rely on: while IsValidState
// is false, HandleInvalidState (give up the frame when it fails); BeginFrame
// unless inside a frame; per display SetActiveDisplay and the cameras (a
// stereo display twice, SetStereoTarget 1 then 0); SyncAllGeometryJobs;
// when presenting EndFrame, SetInvertProjectionMatrix(false),
// PresentFrameWithInfo(null).

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/HandleAllocator.h"
#include "Runtime/GfxDevice/BuiltinParamValues.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "Runtime/Utilities/Seam.h"

class ImmediateModeBuilder;

// The vertices of one mesh as dynamic batching reads them, one interleaved
// stream of stride bytes: position (3 floats) at offset 0; with a normal,
// its 3 floats right after the position; with a tangent, 4 floats at
// tangentOffset; the remaining channels of the batch (colour, texture
// coordinates) as extraBytes bytes at extraOffset, copied unchanged. The
// batch's vertices are position, normal, the extra bytes, tangent.
struct DynamicBatchMeshData
{
    const uint8_t* vertices = nullptr;
    uint32_t stride = 0;
    uint32_t tangentOffset = 0;
    uint32_t extraOffset = 12;
    uint32_t extraBytes = 0;
};

// The shader layer's creation and deletion of GPU programs and
// sub-programs, which the base CreateGpuProgram and DestroyGpuProgram (and
// devices below the shader layer) use. Filled by the shader layer at
// start-up; without it creation yields null and deletion does nothing.
TAVIX_SEAMS(GpuProgramServices,
    GpuProgram* (*createGpuProgram)(int32_t programType, const char* source, uint32_t sourceLength,
                                    GpuProgramCreationOutput& output);
    void (*destroyGpuProgram)(GpuProgram* program);
    void (*destroySubProgram)(Tessary::SubProgram* subProgram);
)

TAVIX_SEAMS(GfxPluginSeams,
    // The loaded native plug-ins' rendering-event callbacks
    // (IssueRenderingPluginsEvent): fills out with up to maxCount callbacks
    // and returns how many. Filled by the plug-in loader; null means none.
    int32_t (*renderingEvents)(GfxPluginRenderingEvent* out, int32_t maxCount);
)

// The next value of the process-wide texture ID counter (the first is 11):
// what GfxDevice::CreateTextureID answers, reachable without a device (the
// data builder names textures with it).
TextureID AllocateTextureID();

class GfxDevice
{
public:
    GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // 0-1. Finishes geometry jobs, deletes the dynamic VBO, empties the
    // buffer lists. Each back end calls ReleaseImmediateGeometry first, in
    // its own destructor, while its buffer operations are still in place.
    virtual ~GfxDevice();

    // --- State -------------------------------------------------------------------
    // 2. Forget cached state. Base: user backface off, forced cull mode none,
    // the immediate builder's current vertex reset.
    virtual void InvalidateState();
    // 3-4. Around native plug-in rendering. Base: InvalidateState.
    virtual void BeforePluginEvent();
    virtual void AfterPluginEvent();
    // 5. API level (OpenGL ES: the GL level). Base: 0.
    virtual int32_t GetDeviceLevel() const;
    // 6. An integer option nothing else reads. Base: stores it.
    virtual void SetStoredOption(int32_t option);
    // 7. Clears the active render target (GfxClearFlags).
    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil) = 0;
    // 8. Render upside down. Base: when the flag changes, negates elements
    // (1,1) and (1,3) of the stored projection and sets the projection
    // parameters' sign (-1 inverted, +1 not).
    virtual void SetInvertProjectionMatrix(bool enable);
    // 9. Barrier for advanced blending. Base: none.
    virtual void BlendBarrier();
    // 10-13. Cached state objects; equal descriptions give the same object.
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    // 14-17. Bind state objects.
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) = 0;
    // 18. Bits callers OR into stencil references. Base: stores them.
    virtual void SetGlobalStencilRefBits(int32_t bits);
    // 19-20. Linear-to-sRGB conversion on write.
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    // 21-22. Flip front faces on request; override the raster state's cull
    // mode (CullMode, kCullUnknown for none).
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetForceCullMode(int32_t cullMode) = 0;
    // 23-24.
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // --- Transforms --------------------------------------------------------------
    // 25. Base: SetWorldMatrix, then SetOddNegativeScale with bit 2 (value 4)
    // of the transform type.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int32_t transformType);
    // 26-33. SetViewMatrix also resets the world matrix to identity;
    // GetWorldViewMatrix is recomputed when world or view changed.
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual const Matrix4x4f& GetWorldViewMatrix() = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    // 34. GL-style clip space to the device's: nothing when bit 0 of
    // alreadyDevice is set; else, with invertY, negate the second row; then
    // each column's z becomes (z + w) / 2 (depth -1..1 becomes 0..1).
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, uint32_t alreadyDevice, bool invertY) const;
    // 35. Level-of-detail cross-fade. Base: writes (x, q, 0, 0) into the
    // built-in LOD fade vector, q = floor(16x) / 16 at most 0.9375.
    virtual void SetCrossFadeValue(float value);
    // 36. Mirrored transforms flip front faces.
    virtual void SetOddNegativeScale(bool negativeScale) = 0;
    // 37-42. Viewport and scissor; SetScissorRect enables scissoring.
    virtual void SetViewport(const RectInt& rect) = 0;
    // Called before every viewport or scissor change made through the pixel
    // utilities; no device needs to act on it here.
    void EmptyRectHook(const RectInt& rect) { (void)rect; }
    // True while a target made active is not bound yet (the OpenGL ES device
    // binds lazily, before the first draw or clear into it): a blit then
    // binds its destination itself rather than draw into that target.
    bool HasPendingRenderTarget() const { return m_PendingRenderTarget; }
    void SetPendingRenderTarget(bool pending) { m_PendingRenderTarget = pending; }
    // The bound colour and depth surfaces keep their contents (a render loop
    // draws on without clearing): the threaded client forgets what it knew
    // of their contents; the other devices keep them anyway.
    void KeepTargetContents() { ClearActiveSurfaceMarks(); }
    // The same for one surface (null ignored).
    void KeepSurfaceContents(RenderSurfaceBase* surface) { ClearSurfaceMark(surface); }
    // A usage hint for one surface, forwarded by the threaded client; no
    // back end here acts on it. Render loops pass (0, -4) for a buffer whose
    // use ended for this camera.
    void SetSurfaceHint(RenderSurfaceBase* surface, int32_t hint, int32_t value)
    {
        PrepareRenderSurface(surface, hint, value);
    }
    // Work prepared on jobs and drawn by the device: waits for the fence,
    // then runs the callback. No device here has a render thread, so the
    // calling thread runs it at once.
    void RunRenderJob(void (*callback)(void* userData), void* userData, JobFence& fence);
    // Drops the caller's reference on data a render job may still read.
    void ReleaseSharedObject(ThreadSharedObject* object);
    virtual RectInt GetViewport() const = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectInt GetScissorRect() const = 0;

    // --- Textures and programs ------------------------------------------------
    // 43. Bind textures to a stage.
    virtual void SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* textures) = 0;
    // 44. Sampler state of a texture. colorSpace: the texture's colour-space
    // setting when the active colour space is linear, else 0; shadowCompare:
    // 2 for ordinary textures.
    virtual void SetTextureParams(TextureID texture, TextureDimension dimension, int32_t filterMode,
                                  int32_t wrapMode, int32_t anisoLevel, bool hasMipMaps, int32_t colorSpace,
                                  float mipBias, int32_t shadowCompare) = 0;
    // 45. Per-draw values for the current GPU programs.
    virtual void SetShaderParameters(const ShaderPropertySheet& values) = 0;
    // 46. The same, values possibly shared. Base: SetShaderParameters.
    virtual void SetShaderParametersShared(const ShaderPropertySheet& values);
    // 47. Base: the shader layer's program for the type and this device's
    // renderer (GpuProgramServices); null for types the renderer lacks.
    virtual GpuProgram* CreateGpuProgram(int32_t programType, const char* source, uint32_t sourceLength,
                                         GpuProgramCreationOutput& output);
    // 48. Programs and values of every stage from the main thread
    // (programs: kShaderTypeCount entries, entry 0 unused).
    virtual void SetShadersMainThread(Tessary::SubProgram* const* programs, const ShaderPropertySheet* values,
                                      const ShaderPropertySheet* extraValues) = 0;
    // 49. The current program has that stage.
    virtual bool IsShaderActive(ShaderType stage) const = 0;
    // 50. Deletes a sub-program with its GPU program and parameters.
    virtual void DestroySubProgram(Tessary::SubProgram* subProgram) = 0;
    // 51. Base: deletes it (GpuProgramServices).
    virtual void DestroyGpuProgram(GpuProgram* program);
    // 52. Base: none.
    virtual void SetConstantBufferInfo(int32_t bufferID, int32_t size);

    // --- Buffers and draws ------------------------------------------------------
    // 53-54. New buffers, registered in the device's lists. Base: null.
    virtual IndexBuffer* CreateIndexBuffer();
    virtual VertexBuffer* CreateVertexBuffer();
    // 55. Replaces a buffer's contents. Base: none.
    virtual void UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                              uint32_t flags);
    // 56-57. Maps size bytes from offset for writing (size 0: the whole
    // buffer), null when it cannot; EndBufferWrite unmaps. Base: null, none.
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size);
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten);
    // 58. Unregisters and destroys a buffer. Base: none.
    virtual void DeleteBuffer(GfxBuffer* buffer);
    // 59. The cached declaration of a channel layout. Base: null.
    virtual VertexDeclaration* GetVertexDeclaration(const ChannelLayoutKey& layout);
    // 60. The main draw: 16-bit indices (or none), vertex streams, ranges.
    // Base: none.
    virtual void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                             const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                             const VertexChannelBindings& bindings);
    // 61-64. Geometry jobs (GeometryJobTable.h): jobs that fill mapped
    // buffers, or one dynamic-VBO chunk, while the caller goes on; a job's
    // writes end at SyncGeometryJob or SyncAllGeometryJobs. chunkOut
    // (optional) receives the chunk handle.
    virtual void ScheduleGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs, uint32_t count);
    virtual void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs,
                                                uint32_t count, GfxPrimitiveType topology,
                                                DynamicVBOChunkHandle* chunkOut);
    virtual void SyncGeometryJob(GeometryJobFence fence);
    virtual void SyncAllGeometryJobs();
    // 65. Base: adds {1 batch, objects, primitives, vertices} to the static
    // batching counters.
    virtual void AddStaticBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects);
    // 66-68. Dynamic batching (GfxDeviceBatching.cpp): merges small meshes
    // into one dynamic-VBO chunk and one draw. A mesh past the capacities
    // reserved at the begin is dropped with a logged error.
    virtual void BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask, uint32_t stride,
                                      VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                      GfxPrimitiveType topology);
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh, uint32_t firstVertex,
                                  uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, uint32_t flags);
    virtual void EndDynamicBatching(int32_t transformType);
    // 69. Base: adds to the dynamic batching counters.
    virtual void AddDynamicBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects);
    // 70. Base: counts one shader pass set-up.
    virtual void IncrementSetPassCalls();
    // 71-73. Drop one reference; at zero the object is destroyed (shared mesh
    // data, shared texture data, an asynchronous command's argument).
    virtual void ReleaseSharedMeshData(ThreadSharedObject* sharedData);
    virtual void ReleaseSharedTextureData(ThreadSharedObject* sharedData);
    virtual void ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* argument);
    // 74-77. GPU skinning. Base: null, none.
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer();
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer);
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* boneMatrices,
                                      int32_t boneCount);
    virtual void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences, GPUSkinPoseBuffer* poseBuffer,
                           GfxBuffer* destination, uint32_t vertexCount, uint32_t bonesPerVertex,
                           uint32_t channelMask, bool lastThisFrame);
    // CPU skinning of a frame's renderers: one job per slot. Base: maps
    // each slot's output buffer and hands its address to the job through
    // the first word of the slot's record (a job whose buffer cannot be
    // mapped writes where its record says), runs the jobs as one group,
    // waits for them, and unmaps the buffers.
    virtual void ExecuteSkinningJobs(JobFunc function, const SkinningJobSlot* slots, int32_t count);

    // --- Render targets and surfaces --------------------------------------------
    // 78.
    virtual void SetRenderTargets(const GfxRenderTargetSetup& setup) = 0;
    // 79-80. Base: AllocRenderSurface, fill the record, then the back end's
    // platform creation; a failed creation sets flag 0x40 (no storage).
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                         int32_t samples, int32_t depth, TextureDimension dimension,
                                                         int32_t format, uint32_t createFlags);
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                         int32_t samples, TextureDimension dimension,
                                                         int32_t depthFormat, uint32_t createFlags);
    // 81. Base: nothing for a null or back-buffer surface; else platform
    // destruction, DeallocRenderSurface and the handle cleared.
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface);
    // 82-84. Multisample resolve; depth into a texture (base: none);
    // contents need not be kept.
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    virtual void DiscardContents(RenderSurfaceHandle& surface) = 0;
    // 85-86. The client's per-surface contents state. Base: none.
    virtual void ClearActiveSurfaceMarks();
    virtual void ClearSurfaceMark(RenderSurfaceBase* surface);
    // 87-91. The active render target; width and height (base) are those of
    // colour surface 0 (0 when there is none).
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const = 0;
    virtual int32_t GetActiveRenderTargetCount() const = 0;
    virtual int32_t GetActiveRenderTargetWidth() const;
    virtual int32_t GetActiveRenderTargetHeight() const;
    // 92-94. The back-buffer surfaces (null until set). The setter copies
    // both records into the device's own and marks them back-buffer.
    virtual RenderSurfaceHandle GetBackBufferColorSurface();
    virtual RenderSurfaceHandle GetBackBufferDepthSurface();
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // 95. The back end's surface record size (at least sizeof(RenderSurfaceBase)).
    virtual size_t GetRenderSurfaceRecordSize(bool isColor) const = 0;
    // 96-97. Base: a zeroed record of that size (samples 1, colour flag), and
    // its release.
    virtual RenderSurfaceBase* AllocRenderSurface(bool isColor);
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);
    // 98-100. The back end's storage for a surface.
    virtual bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) = 0;
    virtual bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) = 0;
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) = 0;
    // 101. Base: copies the whole record (GetRenderSurfaceRecordSize bytes).
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source);
    // 102. Base: both sizes within the capabilities' maximum render-texture size.
    virtual bool CanCreateRenderTexture(int32_t width, int32_t height, int32_t format) const;
    // 103. A surface hint (SetSurfaceHint): the surface and two values.
    virtual void PrepareRenderSurface(RenderSurfaceBase* surface, int32_t hint, int32_t value) = 0;

    // --- Textures ------------------------------------------------------------------
    // 104-105. Base: the next process-wide texture ID (the first is 11); none.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture);
    // 106-107. External textures. Base: records nativeTexture for the ID in
    // the texture-ID map (NativeTextureMap.h) and removes it again.
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension);
    virtual void UnregisterNativeTexture(TextureID texture);
    // 108-112. Uploads (format: the engine's texture format number).
    virtual void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize,
                                 int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                 int32_t textureKind, int32_t colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t mipLevel,
                                        int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                                        int32_t colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int32_t faceDataSize,
                                   int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                   int32_t colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width,
                                 int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                 uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    // 113-114. Sparse textures. Base: tile size 1 x 1; none.
    virtual SparseTextureInfo CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                                  int32_t mipCount, int32_t colorSpace);
    virtual void UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                         const uint8_t* data, int32_t dataSize, int32_t dataPitch);

    // --- Frames -------------------------------------------------------------------
    // 115-118.
    virtual bool HasValidContext() const = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    // 119. Base: PresentFrame.
    virtual void PresentFrameWithInfo(const GfxPresentInfo* info);
    // 120. Base: passes the frame (16 bits) to the dynamic VBO, made first
    // if needed.
    virtual void SetDynamicVBOFrameIndex(uint32_t frame);
    // 121-122. False while the device is lost; one recovery attempt (base: true).
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState();
    // 123. The client calls it on the real device directly. Base: none.
    virtual void InvokeRealDeviceHook();
    // 124. Wait until the GPU is idle.
    virtual void FinishRendering() = 0;
    // 125-127. Client-side CPU fences. Base: 0, 0, none.
    virtual uint32_t InsertCPUFence();
    virtual uint32_t GetNextCPUFence();
    virtual void WaitOnCPUFence(uint32_t fence);
    // 128-129. Make the context current on / give it up from this thread.
    // Base: none.
    virtual void AcquireThreadOwnership();
    virtual void ReleaseThreadOwnership();

    // --- Immediate mode (ImmediateModeBuilder.h) ------------------------------
    // 130. Shape 0 box (quads), 1 sphere (a dodecahedron of triangles) of
    // half-size size around (x, y, z); any other shape logs
    // "Unknown ImmediateShape" and draws nothing.
    virtual void ImmediateShape(int32_t shape, const VertexChannelBindings& bindings, float x, float y, float z,
                                float size);
    // 131-137. Vertices are written straight into mapped memory in chunks of
    // 768 and drawn at ImmediateEnd or when a chunk fills (a strip carries
    // its last two vertices over). Texture units outside 0-3 are ignored.
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int32_t unit, float x, float y, float z);
    virtual void ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings);
    virtual void ImmediateEnd();

    // --- Read-back -----------------------------------------------------------------
    // 138-140. RGBA8 pixels of the active target; into an image; into a
    // render texture.
    virtual bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height,
                                   uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                               int32_t destX, int32_t destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y,
                                       int32_t width, int32_t height) = 0;
    // 141. Commit pending state before a draw.
    virtual void BeforeDrawCall() = 0;
    // 142. No device overrides it.
    virtual void ReservedNoOp();
    // 143. Base: none.
    virtual void SetActiveContext(void* context);

    // --- Statistics (GfxDeviceStats.h) ----------------------------------------
    // 144-149. Clear the current counters; start and end frame timing; copy
    // the counters to the saved record and back; a hook after the frame
    // (base: none).
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveFrameStats();
    virtual void RestoreFrameStats();
    virtual void PostFrameStats();
    // 150. Added to every raster state. Base: stores both.
    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    // 151-154. Debug labels. Base: none.
    virtual void SetTextureName(TextureID texture, const char* name);
    virtual void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name);
    virtual void SetBufferName(GfxBuffer* buffer, const char* name);
    virtual void SetGpuProgramName(GpuProgram* program, const char* name);
    // 155. Rebuild after the context was recreated.
    virtual void ResetAfterContextLoss() = 0;
    // 156. Base: none.
    virtual void FlushCommands();
    // 157-160. Base: render-texture format 0, HDR format 2, null, 0.
    virtual int32_t GetDefaultRenderTextureFormat() const;
    virtual int32_t GetDefaultHDRRenderTextureFormat() const;
    virtual void* GetNativeDevicePointer();
    virtual intptr_t GetNativeTexturePointer(TextureID texture);
    // 161. Base: for every loaded plug-in with a rendering-event callback,
    // on the real device: BeforePluginEvent, the callback, AfterPluginEvent.
    virtual void IssueRenderingPluginsEvent(int32_t eventID);
    // 162. Base: BeforePluginEvent, callback(eventID), AfterPluginEvent.
    virtual void IssuePluginEventWithCallback(GfxPluginRenderingEvent callback, int32_t eventID);
    // 163-164. Base: the next value of a second process-wide counter (the
    // first is 1); none.
    virtual int32_t AllocateUniqueID();
    virtual void ReleaseUniqueID(int32_t id);

    // --- Compute (base: none, false, null) ------------------------------------
    // 165-185.
    virtual void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size);
    virtual void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size);
    virtual void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset);
    virtual void SetRandomWriteTargetTexture(int32_t index, TextureID texture);
    virtual void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer);
    virtual void ClearRandomWriteTargets();
    virtual bool HasRandomWriteTargets() const;
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* source, size_t sourceLength);
    virtual void DestroyComputeProgram(ComputeProgramHandle& program);
    virtual void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeProgramResources& resources,
                                                bool keepExisting);
    virtual void CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes, ConstantBufferHandle* outBuffers);
    virtual void DestroyComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers);
    virtual void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags);
    virtual void DestroyComputeBuffer(ComputeBufferID buffer);
    virtual void SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& param, size_t byteSize,
                                   const void* data);
    virtual void UpdateComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                              const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                              const int32_t* bindPoints);
    virtual void UpdateComputeResources(const ComputeResourceBindings& bindings);
    virtual void PrepareComputeProgram(ComputeProgramHandle program);
    virtual void DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z);
    virtual void DrawNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount);
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t byteOffset);

    // --- Displays, VR, uploads ------------------------------------------------
    // 186. Eye 0 left, 1 right. Base: none.
    virtual void SetStereoTarget(int32_t eye);
    // 187-189. Would pass the integer to the VR device; none is ever
    // installed, so they do nothing.
    virtual void VRDeviceEventA(int32_t value);
    virtual void VRDeviceEventB(int32_t value);
    virtual void VRDeviceEventC(int32_t value);
    // 190-192. Base: true, 0, 0.
    virtual bool QueryReady();
    virtual int32_t GetDeviceFlags() const;
    virtual int32_t GetSecondaryDeviceFlags() const;
    // 193. Base: false.
    virtual bool SetActiveDisplay(uint32_t displayIndex);
    // 194-195. The asynchronous upload manager's time slice (ms; ring size
    // in MB), and a wait for one request: time slices of 2 ms until its
    // completion count moved past the one seen. Base: nothing without the
    // manager.
    virtual void AsyncResourceUpload(int32_t timeSliceMS, int32_t bufferSizeMB);
    virtual void SyncAsyncResourceUpload(void* request, uint32_t completionCountSeen, int32_t bufferSizeMB);
    // 196. Base: copies the whole block.
    virtual void SetBuiltinParamValues(const BuiltinParamValues& values);
    // 197. Base: waits for the fence when set, then function(argument) here.
    virtual void ExecuteAsync(GfxDeviceAsyncCommand::Func function, GfxDeviceAsyncCommand::Arg* argument,
                              JobFence& fence);
    // 198. The device's kind of dynamic VBO, made with TAVIX_NEW under
    // kMemGfxDevice (the base deletes it with the device).
    virtual DynamicVBO* CreateDynamicVBO() = 0;

    // --- Non-virtual base members -------------------------------------------
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsDeviceReady() const { return m_IsDeviceReady; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    bool GetUserBackfaceMode() const { return m_UserBackfaceMode; }
    int32_t GetStoredOption() const { return m_StoredOption; }
    int32_t GetGlobalStencilRefBits() const { return m_GlobalStencilRefBits; }
    float GetGlobalDepthBias() const { return m_GlobalDepthBias; }
    float GetGlobalSlopeDepthBias() const { return m_GlobalSlopeDepthBias; }

    BuiltinParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }

    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    // The counters of the last frame EndFrameStats closed.
    const GfxDrawStats& GetLastFrameStats() const { return m_LastFrameStats; }

    // The dynamic VBO, created through CreateDynamicVBO on first use;
    // PeekDynamicVBO does not create it.
    DynamicVBO& GetDynamicVBO();
    DynamicVBO* PeekDynamicVBO() const { return m_DynamicVBO; }
    // Deletes the dynamic VBO now (a back end whose buffers need its context
    // current, or one that re-creates them after a context loss); the next
    // GetDynamicVBO makes a new one.
    void DeleteDynamicVBO();

    // The buffer lists (one per GfxBufferKind), for back ends.
    void RegisterBuffer(GfxBuffer* buffer);
    void UnregisterBuffer(GfxBuffer* buffer);
    GfxBuffer* GetFirstBuffer(GfxBufferKind kind) const { return m_BufferLists[kind]; }

    // Default vertex buffer 0 or 1 holding at least vertexCount vertices of
    // 8 bytes (buffer 0: FF FF FF FF 00 00 00 00 per vertex, buffer 1:
    // 00 00 FF 00 FF 00 00 00), grown to a power of two; null when the
    // device makes no buffers. stride receives 8.
    VertexBuffer* GetDefaultVertexBuffer(int32_t kind, uint32_t vertexCount, uint32_t* stride);

    // A fresh geometry job handle for ScheduleGeometryJobs.
    GeometryJobFence CreateGeometryJobFence() { return m_GeometryJobFences.Allocate(); }
    // Ends the job of a slot whose handle its owner already checked and
    // freed (the threaded client keeps the handles, the render thread's
    // device the jobs).
    void EndGeometryJobSlot(uint32_t slotIndex) { m_GeometryJobs.EndJob(*this, slotIndex); }
    // Handles naming a renderer's CPU skinning job of the frame (0: none).
    uint32_t AllocateSkinJobHandle() { return m_SkinJobHandles.Allocate(); }
    void FreeSkinJobHandle(uint32_t handle)
    {
        if (handle != 0 && m_SkinJobHandles.IsValid(handle))
            m_SkinJobHandles.Free(handle);
    }

    // Deletes the immediate builder and the default vertex buffers through
    // DeleteBuffer. Back ends call it early in their destructors.
    void ReleaseImmediateGeometry();

    // The immediate builder (tests and back ends read its vertex format).
    ImmediateModeBuilder& GetImmediateModeBuilder() { return *m_Immediate; }

protected:
    // The geometry-job handles (a client device keeps the handles while its
    // real device runs the jobs).
    HandleAllocator& GetGeometryJobFences() { return m_GeometryJobFences; }

    // Back ends set these.
    GfxDeviceRenderer m_Renderer = kGfxRendererNull;
    bool m_InsideFrame = false;
    bool m_IsDeviceReady = false;
    bool m_InvertProjectionMatrix = false;
    bool m_UserBackfaceMode = false;
    bool m_OddNegativeScale = false;
    int32_t m_ForceCullMode = kCullUnknown;
    int32_t m_GlobalStencilRefBits = 0;
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    int32_t m_StoredOption = 0;
    bool m_PendingRenderTarget = false;

    BuiltinParamValues m_BuiltinParamValues;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    GfxDrawStats m_LastFrameStats;

    RenderSurfaceHandle m_BackBufferColor;
    RenderSurfaceHandle m_BackBufferDepth;

private:
    friend class ImmediateModeBuilder;

    // Dynamic batching between BeginDynamicBatching and EndDynamicBatching.
    struct DynamicBatchState
    {
        double startTime = 0.0;
        VertexChannelBindings bindings;
        uint32_t channelMask = 0;
        uint32_t stride = 0;
        VertexDeclaration* declaration = nullptr;
        uint32_t maxVertices = 0;
        uint32_t maxIndices = 0;
        GfxPrimitiveType topology = kPrimitiveTriangles;
        DynamicVBOChunkHandle chunk;
        uint8_t* vertexWrite = nullptr;
        uint16_t* indexWrite = nullptr;
        uint32_t vertexTotal = 0;
        uint32_t indexTotal = 0;
        uint32_t meshCount = 0;
        // The last mesh layout that passed the checks (its vertex pointer
        // unused) and its vertex kernel, null for the scalar copy: a run of
        // meshes of one layout is checked and dispatched once. listKernel is
        // the kernel while a chunk of a triangle list is open, else null.
        DynamicBatchMeshData layout;
        TransformVerticesFunc vertexKernel = nullptr;
        TransformVerticesFunc listKernel = nullptr;
        bool layoutChecked = false;
        bool haveChunk = false;
        bool active = false;
        bool normal = false;
        bool tangent = false;
    };

    // Checks a mesh layout against the batch (logging a refusal) and keeps
    // it with its vertex kernel when it fits.
    bool AcceptMeshLayout(const DynamicBatchMeshData& mesh);
    // DynamicBatchMesh for every mesh off its usual path.
    void DynamicBatchMeshChecked(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount);

    ImmediateModeBuilder* m_Immediate = nullptr;
    VertexBuffer* m_DefaultVertexBuffers[2] = {nullptr, nullptr};
    uint32_t m_DefaultVertexBufferCounts[2] = {0, 0};
    DynamicVBO* m_DynamicVBO = nullptr;
    GfxBuffer* m_BufferLists[2] = {nullptr, nullptr};
    GeometryJobTable m_GeometryJobs;
    HandleAllocator m_GeometryJobFences;
    HandleAllocator m_SkinJobHandles;
    DynamicBatchState m_Batch;
};
