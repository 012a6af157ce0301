#pragma once
// GfxDeviceGLES: the GfxDevice of the OpenGL ES renderers (8 ES 2.0, 11 ES
// 3.x, 17 desktop core levels). It drives GL only through its ApiGLES and
// keeps its cached state in DeviceStateGLES.
//
// Life: InstallGfxDeviceGLES puts the creation into the back-end table;
// creation constructs the device and runs Init for the GL level, which asks
// the application shell for its main context (ShellGLES.h) and fails,
// logged, without one. Frames run BeginFrame ... EndFrame, PresentFrame
// (the shell's present). Destruction releases every GL object while the
// main context is current.
//
// Render state: the four Create*State operations translate a description
// once and cache the object (equal descriptions, one object); the Set*State
// operations issue only the GL calls of fields that differ from the bound
// object (GfxDeviceGLESState.cpp).
//
// Threads: every operation runs on the thread that owns the GL context;
// AcquireThreadOwnership / ReleaseThreadOwnership move the context.

#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ContextStatesGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationCacheGLES.h"
#include "Runtime/Shaders/GpuProgramParameters.h"

class GlslGpuProgramGLES;
class DataBufferGLES;

// Random-write slots and storage-counter buffers of the device.
enum
{
    kRandomWriteSlotsGLES = 8,
    kStorageCounterBindingsGLES = 8,
};

// A compute buffer of the device: its GL buffer, where its counter lives
// once it was bound with one (storage-counter binding, byte offset), its
// shape, the creation flags (bit 8, kComputeBufferIndirectArgsGLES, marks
// indirect arguments) and the barrier-counter value of its last write.
struct ComputeBufferGLES
{
    DataBufferGLES* buffer = nullptr;
    int32_t binding = -1;
    uint32_t counterOffset = 0;
    uint32_t count = 0;
    uint32_t stride = 0;
    uint32_t size = 0;  // count x stride
    uint32_t flags = 0;
    uint32_t lastWrite = 0;
};
constexpr uint32_t kComputeBufferIndirectArgsGLES = 0x100u;

class GfxDeviceGLES : public GfxThreadableDevice, public DeviceServicesGLES
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    // Initialises the device for the GL level (1 ES 2.0, 2-4 ES 3.x, 6-13
    // desktop; a desktop level may be lowered to what the driver has). False,
    // logged, when the shell has no main context or GL answers nothing: the
    // device is then unusable and is destroyed by its creator.
    bool Init(int32_t level);

    ConstantBuffersGLES& GetConstantBuffers() { return m_ConstantBuffers; }
    // Null before Init.
    ContextStatesGLES* GetContextStates() { return m_ContextStates; }
    // The current context's default framebuffer.
    GLuint GetDefaultFramebuffer() const;

    // --- What the render-target code asks of the device (DeviceServicesGLES) --
    GfxDevice& GetDevice() override { return *this; }
    ApiGLES& GetApi() override { return m_Api; }
    DeviceStateGLES& GetDeviceState() override { return m_State; }
    RenderTargetsGLES& GetTargets() override;
    // A barrier of the kind at once when data last written by a shader at
    // writeTime (a barrier-counter value) has not been behind one since.
    void BarrierForRead(uint32_t writeTime, int32_t kind) override;
    VertexStreamGLES GetDefaultVertexStream(int32_t kind, uint32_t vertexCount) override;

    // --- State (GfxDeviceGLES.cpp) ------------------------------------------------
    void InvalidateState() override;
    void BeforePluginEvent() override;
    void AfterPluginEvent() override;
    int32_t GetDeviceLevel() const override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;

    // --- Render state (GfxDeviceGLESState.cpp) ------------------------------------
    void BlendBarrier() override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetOddNegativeScale(bool negativeScale) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    RectInt GetScissorRect() const override;

    // The cached object equal to state (the bound one when null) but for one
    // field; state itself when the field already matches.
    const DeviceBlendStateGLES* BlendStateWithWriteMask(const DeviceBlendStateGLES* state, uint32_t writeMask);
    const DeviceDepthStateGLES* DepthStateWithWrite(const DeviceDepthStateGLES* state, bool write);
    const DeviceStencilStateGLES* StencilStateWithWriteMask(const DeviceStencilStateGLES* state, uint8_t writeMask);
    // Clears the bound target with full write masks for what it clears
    // (colour mask 15, depth writes on, stencil write mask 255 at the current
    // reference); those variants stay bound.
    void ClearWithStateOverride(bool clearColor, bool clearDepth, bool clearStencil, const ColorRGBAf& color,
                                int32_t stencil, float depth) override;
    // GL line smoothing, where the driver has it (desktop levels).
    void SetAntiAliasedLines(bool enable);
    // Re-applies the sRGB write flag: after a render-target change, or after
    // the flag changed.
    void UpdateSRGBWrite();

    // --- Transforms (GfxDeviceGLESDraw.cpp) -------------------------------------
    // SetViewMatrix makes the world matrix identity; GetWorldViewMatrix
    // computes the product only after world or view changed.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;

    // --- Programs and draw preparation (GfxDeviceGLESDraw.cpp) --------------------
    // Only what the sheet holds is written into the current program.
    void SetShaderParameters(const ShaderPropertySheet& values) override;
    bool IsShaderActive(ShaderType stage) const override;
    // ConstantBuffersGLES::Add for the buffer's name ID and size.
    void SetConstantBufferInfo(int32_t bufferID, int32_t size) override;
    void DestroySubProgram(Tessary::SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    // One GLSL program holds every stage: the vertex stage's entry becomes
    // the current program and receives its values; any other program (or
    // none) leaves no current program.
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* values) override;
    // The current program (null for none) and its parameters.
    GlslGpuProgramGLES* GetCurrentProgram() const { return m_CurrentProgram; }
    // Binds the active target, writes the built-in matrices the current
    // program reads and that changed since it last received them, uploads
    // dirty constant buffers and, with compute, binds the random-write
    // targets and issues the barriers the draw needs.
    void BeforeDrawCall() override;

    // --- Buffers and draws (GfxDeviceGLESDraw.cpp) -------------------------------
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
    void DrawNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount) override;
    DynamicVBO* CreateDynamicVBO() override;
    // GPU skinning through transform feedback (TransformFeedbackSkinningGLES.h):
    // no pose buffer without transform feedback.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* boneMatrices,
                              int32_t boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences, GPUSkinPoseBuffer* poseBuffer,
                   GfxBuffer* destination, uint32_t vertexCount, uint32_t bonesPerVertex, uint32_t channelMask,
                   bool lastThisFrame) override;

    // --- Textures (GfxDeviceGLESTextures.cpp) ------------------------------------
    void SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, int32_t filterMode, int32_t wrapMode,
                          int32_t anisoLevel, bool hasMipMaps, int32_t colorSpace, float mipBias,
                          int32_t shadowCompare) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    SparseTextureInfo CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                          int32_t mipCount, int32_t colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                 const uint8_t* data, int32_t dataSize, int32_t dataPitch) override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    int32_t GetDefaultRenderTextureFormat() const override;
    int32_t GetDefaultHDRRenderTextureFormat() const override;

    // --- Render targets and surfaces (GfxDeviceGLESTextures.cpp) ----------------
    // Nothing for a setup whose attachments equal both the active and the
    // bound setup's, unless it asks to be bound again (flag 0x10).
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int32_t GetActiveRenderTargetCount() const override;
    size_t GetRenderSurfaceRecordSize(bool isColor) const override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void PrepareRenderSurface(RenderSurfaceBase* surface, int32_t hint, int32_t value) override;

    // --- Texture uploads (GfxDeviceGLESTextures.cpp) ------------------------------
    // The data's byte count bounds every upload: levels past it are not sent.
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize,
                         int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                         int32_t textureKind, int32_t colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format,
                                int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int32_t faceDataSize,
                           int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                           int32_t colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    // --- Compute, random-write targets and memory barriers (ComputeGLES.cpp) -----
    // Everything here does nothing (or answers null, false) where the
    // capabilities have no compute shaders. Barriers are lazy: textures and
    // compute buffers keep the barrier-counter value of their last shader
    // write, every barrier kind the value it was last issued at, and a read
    // that needs a kind adds it to the pending bits, which the next draw or
    // dispatch issues in one glMemoryBarrier (only the bits its kind of
    // work allows).
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    // Nothing past the buffer's size.
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    // The append/consume counter of source (a buffer bound with a counter)
    // as 4 bytes into destination at byteOffset.
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset) override;
    // Slots 0-7; another index warns and changes nothing. A slot holds a
    // texture or a buffer: setting one clears the other. Draws bind them
    // (BeforeDrawCall); without compute nothing is kept.
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override;
    // Null when the source does not compile; a handle holding program 0
    // when it does not link (dispatches and resolves then do nothing).
    ComputeProgramHandle CreateComputeProgram(const uint8_t* source, size_t sourceLength) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeProgramResources& resources,
                                        bool keepExisting) override;
    void CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes, ConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers) override;
    // Refused (logged) unless the data holds at least the uniform's
    // elements; elements beyond them are dropped with a warning.
    void SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& param, size_t byteSize,
                           const void* data) override;
    void UpdateComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int32_t* bindPoints) override;
    void UpdateComputeResources(const ComputeResourceBindings& bindings) override;
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z) override;
    // Draws with the arguments a compute buffer holds at byteOffset; a
    // buffer a shader wrote since the last command barrier gets one first.
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t byteOffset) override;

    // The render texture of the ID as image unit `unit` (write-only, level
    // 0): nothing for ID 0, a texture without a record or one that is not a
    // render texture; a warning for a format the capabilities refuse.
    void BindImageTexture(TextureID texture, int32_t unit);
    // The compute buffer at the storage binding, with its append/consume
    // counter (counter information: ComputeProgramResources.h) at the
    // counter's binding; nothing for ID 0 or an unknown ID.
    void BindStorageBuffer(ComputeBufferID buffer, int32_t binding, int64_t counter, bool resetCounter, bool markUsed,
                           bool markWritten);
    // Issues the pending barriers the current work allows (the draw set
    // unless a dispatch or indirect draw chose its own), then moves the
    // barrier counter on and allows the draw set again.
    void FlushMemoryBarriers();
    // The barrier counter and the state of the barrier kinds (tests).
    uint32_t GetBarrierCounter() const { return m_State.barrierCounter; }
    uint32_t GetPendingBarriers() const { return m_State.pendingBarriers; }
    // The record of a compute buffer, null for an unknown ID (tests).
    const ComputeBufferGLES* FindComputeBuffer(ComputeBufferID buffer) const;

    // --- Frames and contexts (GfxDeviceGLES.cpp) ----------------------------------
    bool HasValidContext() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void SetActiveContext(void* context) override;
    void ResetAfterContextLoss() override;
    void SetStereoTarget(int32_t eye) override;
    int32_t GetSecondaryDeviceFlags() const override;
    bool SetActiveDisplay(uint32_t displayIndex) override;
    GfxThreadableDevice* FinishThreadedCreation(bool threaded) override;

    // --- Read-back (GfxDeviceGLESTextures.cpp) -------------------------------------
    // RGBA8 rows of the default framebuffer (the display), bottom row first
    // as GL reads them.
    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                       int32_t destX, int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;

    // Once-per-frame finish workaround: whether the frame already finished.
    bool m_FinishedThisFrame = false;

private:
    // The GL front face for the two flags (clockwise when they are equal).
    void ApplyFrontFace();
    // The binds' work once their filter let an object through.
    __attribute__((noinline)) void ApplyBlendState(const DeviceBlendStateGLES* next);
    __attribute__((noinline)) void ApplyDepthState(const DeviceDepthStateGLES* next);
    __attribute__((noinline)) void ApplyRasterState(const DeviceRasterStateGLES* asked);
    // GetTargets without the virtual call.
    RenderTargetsGLES& Targets() const { return m_ContextStates->CurrentTargets(); }
    // Writes the current program's built-in matrices for the dirty bits.
    void WriteBuiltinMatrices(uint32_t dirtyBits);
    void WriteBuiltinMatrix(const GpuProgramParameters::BuiltinMatrixParam& slot, const Matrix4x4f& matrix);
    // Deletes the buffers callers left alive (device destruction).
    void DeleteRemainingBuffers();
    // glFinish before the first upload of a frame, where the driver needs it.
    void FinishOncePerFrame();
    // Binds the random-write slots for a draw (compute only).
    void BindRandomWriteTargets();
    // FlushMemoryBarriers without a call where nothing is pending (every
    // draw of a compute device runs it).
    void FlushMemoryBarriersInline()
    {
        if ((m_State.pendingBarriers & m_State.allowedBarriers) != 0)
            IssuePendingBarriers();
        // Also without a barrier: writes bound from now on are later than
        // anything issued so far.
        ++m_State.barrierCounter;
        m_State.allowedBarriers = kBarrierMaskDrawGLES;
    }
    __attribute__((noinline)) void IssuePendingBarriers();
    // The program-uniform entry point of the uniform's type and shape.
    void SetComputeUniformSetters(GLuint program, const ComputeUniformParam& param, const void* data);
    // The storage-counter buffer of a binding (0-7), made on first use.
    DataBufferGLES* GetStorageCounterBuffer(int32_t binding);
    // Releases the GL buffers of compute buffers and storage counters; the
    // records go too unless kept (a context loss: RemakeComputeBuffers then
    // gives each kept record a zeroed buffer on the new context).
    void ReleaseComputeObjects(bool keepRecords);
    void RemakeComputeBuffers();
    ComputeBufferGLES* FindComputeBufferRecord(ComputeBufferID buffer) const;

    ApiGLES m_Api;
    DeviceStateGLES m_State;
    ConstantBuffersGLES m_ConstantBuffers;
    ContextStatesGLES* m_ContextStates = nullptr;
    // The current context's active setup (blend and depth binds read its
    // surfaces on every call).
    const RenderTargetSetupGLES* m_ActiveSetup = nullptr;
    // Whether raster binds make a variant (global depth bias or forced cull).
    bool m_RasterVariants = false;
    // The shell's main context, saved at initialisation (or, without one, the
    // rendering context at the first ownership change).
    void* m_SavedContext = nullptr;
    bool m_Initialised = false;
    // The capabilities' compute flag, read at every draw.
    bool m_HasCompute = false;

    VertexDeclarationCacheGLES m_DeclarationCache;
    // The current program and its parameter layout (null: none).
    GlslGpuProgramGLES* m_CurrentProgram = nullptr;
    const GpuProgramParameters* m_CurrentParameters = nullptr;
    // Packed values of SetShaderParameters.
    dynamic_array<uint8_t> m_ParameterScratch{kMemGfxDevice};
    // The geometry-stage topology mismatch is reported once.
    bool m_ReportedTopologyMismatch = false;

    // Compute buffers by ID (records under kMemGfxDevice).
    std::map<ComputeBufferID, ComputeBufferGLES*, std::less<ComputeBufferID>,
             StlAllocator<std::pair<const ComputeBufferID, ComputeBufferGLES*>, kMemGfxDevice>>
        m_ComputeBuffers;
    // The counters of append/consume buffers, one buffer per binding 0-7.
    DataBufferGLES* m_StorageCounterBuffers[kStorageCounterBindingsGLES] = {};
    // Random-write slots: a texture or a compute buffer each (0: none), and
    // the highest slot in use (-1: none).
    TextureID m_RandomWriteTextures[kRandomWriteSlotsGLES] = {};
    ComputeBufferID m_RandomWriteBuffers[kRandomWriteSlotsGLES] = {};
    int32_t m_RandomWriteCount = -1;
    // GL programs already warned about a counter binding outside 0-7.
    dynamic_array<GLuint> m_CounterWarnedPrograms{kMemGfxDevice};
};

// The GL program of a compute program handle (0 for null or a program
// that did not link).
GLuint GetComputeProgramNameGLES(ComputeProgramHandle program);

// The real device as the OpenGL ES device; null when the real device is
// another kind (or none).
GfxDeviceGLES* GetRealGfxDeviceGLES();

// A constructed and initialised device for the renderer's GL level, null
// (logged) when initialisation fails. The back-end table's entry.
GfxDevice* CreateGfxDeviceGLESBackend(GfxDeviceRenderer renderer, int32_t level);

// Puts the OpenGL ES device into the back-end table for renderers 8, 11 and
// 17 and the GLSL program creation for program types 2 to 8 into the GPU
// program table, keeping entries already filled.
void InstallGfxDeviceGLES();
