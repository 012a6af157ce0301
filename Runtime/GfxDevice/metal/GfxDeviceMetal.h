#pragma once
// GfxDeviceMetal: the GfxDevice of the Metal renderer (16), over the Metal
// stand-in. A frame is recorded into one command buffer (more when a
// read-back commits early), one render pass at a time; passes open lazily
// (EnsureRenderPass before a draw, BeginRenderPass for a clear) and end
// when the targets change, a clear arrives, a read-back needs the result
// or the frame is presented. Pass state: 0 targets set, no pass; 1 a pass
// is open; 2 the pass ended and the targets fell back to the back buffer.
//
// Life: InstallGfxDeviceMetal puts CreateGfxDeviceMetal into the back-end
// table (renderer 16) and the Metal program types into the program table.
// Creation asks the shell (ShellMetal.h) for the MTLDevice: without one no
// device is made. The shell's frame code calls the entry points below.
//
// Threads: the main thread (the device is never threaded here).

#include <cstdint>

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "Runtime/GfxDevice/metal/MetalBackendState.h"
#include "Runtime/GfxDevice/metal/RenderStateCachesMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/TextureRegistryMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Math/Matrix4x4.h"

class GpuProgramMetal;
class ImageReference;

enum MetalPassState : int32_t
{
    kMetalPassTargetsSet = 0,
    kMetalPassOpen = 1,
    kMetalPassEnded = 2,
};

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    explicit GfxDeviceMetal(MTLDevice* device);
    ~GfxDeviceMetal() override;

    // --- Frames and passes (GfxDeviceMetal.cpp) ---------------------------------
    // TavixStartFrameMTL's work: the frame counter, a command buffer, the
    // back-buffer surfaces, targets, the ring's next buffer.
    void StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // TavixPrepareCommitFrameMTL's work: the current command buffer
    // (autoreleased; null when none), taken out of the state, with a handler
    // that publishes this frame as completed.
    MTLCommandBuffer* PrepareCommitFrame();
    // A command buffer for the frame, made when there is none.
    MTLCommandBuffer* EnsureCommandBuffer();
    // SetRenderTargets without the equality test, counter and invalidation.
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup);
    void BeginRenderPass(uint32_t clearFlags, const float color[4], int32_t stencil, float depth);
    void EnsureRenderPass();
    void EndRenderPass();
    int32_t GetPassState() const { return m_PassState; }
    void SetPassState(int32_t state) { m_PassState = state; }
    const GfxRenderTargetSetup& GetCurrentSetup() const { return m_Setup; }
    GfxRenderTargetSetup& GetCurrentSetup() { return m_Setup; }
    // The rectangles as last applied (flipped where the target is).
    RectInt GetAppliedViewport() const { return m_Viewport; }
    RectInt GetAppliedScissor() const { return m_Scissor; }
    ConstantBufferRing& GetConstantBuffers() { return m_ConstantBuffers; }
    RenderStateCachesMetal& GetStateCaches() { return m_Caches; }
    TextureRegistryMetal& GetTextures() { return m_Textures; }

    // --- State -------------------------------------------------------------------
    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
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
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override;

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetOddNegativeScale(bool negativeScale) override;

    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    RectInt GetScissorRect() const override;

    void SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, int32_t filterMode, int32_t wrapMode,
                          int32_t anisoLevel, bool hasMipMaps, int32_t colorSpace, float mipBias,
                          int32_t shadowCompare) override;
    void SetShaderParameters(const ShaderPropertySheet& values) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroySubProgram(Tessary::SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* values) override;
    void SetConstantBufferInfo(int32_t bufferID, int32_t size) override;

    // --- Buffers ----------------------------------------------------------------
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                      uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const ChannelLayoutKey& layout) override;
    DynamicVBO* CreateDynamicVBO() override;
    void BeforeDrawCall() override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& bindings) override;

    // --- Render targets (GfxDeviceMetal.cpp) --------------------------------------
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int32_t GetActiveRenderTargetCount() const override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    size_t GetRenderSurfaceRecordSize(bool isColor) const override;

    // --- Textures and surfaces (TexturesMetal.cpp) ---------------------------------
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    void PrepareRenderSurface(RenderSurfaceBase* surface, int32_t hint, int32_t value) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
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
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                       int32_t destX, int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;

    // --- Labels, frames, the rest -----------------------------------------------------
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    bool HasValidContext() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    void FinishRendering() override;
    void ResetAfterContextLoss() override;
    void* GetNativeDevicePointer() override;
    bool SetActiveDisplay(uint32_t displayIndex) override;

    // The frame for which the back-buffer surfaces were last fetched.
    int32_t GetBackBufferFetchFrame() const { return m_BackBufferFetchFrame; }
    MTLBuffer* GetDefaultAttributeBuffer() const { return m_DefaultAttributes.Get(); }

private:
    void ApplyViewport();
    void ApplyScissor();
    void ResetViewportAndScissor(int32_t width, int32_t height);
    RenderSurfaceMetal* BackBufferColor() const { return AsMetalSurface(m_BackBufferColor); }
    RenderSurfaceMetal* BackBufferDepth() const { return AsMetalSurface(m_BackBufferDepth); }

    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldViewMatrix;
    Matrix4x4f m_ViewMatrix;
    Matrix4x4f m_DeviceProjectionMatrix;
    uint32_t m_MatrixDirty = 0;

    ConstantBufferRing m_ConstantBuffers;
    GpuProgramMetal* m_Programs[kShaderTypeCount] = {};
    const GpuProgramParameters* m_Parameters[kShaderTypeCount] = {};

    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    int32_t m_StencilRef = -1;

    MTLBuffer* m_BoundVertexBuffers[4] = {};
    int32_t m_BoundVertexOffsets[4] = {-1, -1, -1, -1};
    TextureID m_BoundTextures[kShaderTypeCount][32] = {};
    bool m_TexturesDirty = true;
    MTLRenderPipelineState* m_LastPipeline = nullptr;

    RenderStateCachesMetal m_Caches;
    MetalPipelineKey m_PipelineKey;  // built per draw in place
    dynamic_array<const MTLBuffer*> m_ReportedBuffers{kMemGfxDevice};  // ranges outside them were logged
    VertexDeclarationCacheMetal m_Declarations;
    TextureRegistryMetal m_Textures;
    dynamic_array<uint8_t> m_UploadScratch{kMemTempAlloc};

    GfxRenderTargetSetup m_Setup;
    int32_t m_PassState = kMetalPassTargetsSet;
    RectInt m_CallerViewport = {0, 0, 0, 0};
    RectInt m_CallerScissor = {0, 0, 0, 0};
    RectInt m_Viewport = {0, 0, 0, 0};
    RectInt m_Scissor = {0, 0, 0, 0};

    MetalRef<MTLBuffer> m_DefaultAttributes;
    MetalRef<MTLCommandQueue> m_OwnQueue;
    int32_t m_BackBufferFetchFrame = -1;
    bool m_SwappedFrontFace = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
};

GfxDeviceMetal* GetRealGfxDeviceMetal();

// --- Creation and the shell's entry points ------------------------------------------
GfxDevice* CreateGfxDeviceMetal();
void InstallGfxDeviceMetal();
// Fills the device's capability record (GraphicsCaps) for a Metal device.
void FillGraphicsCapsMetal(const char* deviceName, int32_t physicalMemoryMB);
void TavixStartFrameMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth);
MTLCommandBuffer* TavixPrepareCommitFrameMTL();
MTLCommandBuffer* TavixGetCurrentCommandBufferMTL();
void TavixSetBackBufferMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// --- Display surfaces and read-back (TexturesMetal.cpp) --------------------------------
// The shell's description of a display surface: size, depth, samples and
// the flipped flag (the fifth value).
struct MetalSurfaceDesc
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    int32_t flipped;
};
RenderSurfaceBase* MetalAllocRenderSurface(bool isColor, const MetalSurfaceDesc& desc);
TextureID MetalSurfaceTextureID(RenderSurfaceBase* surface, MTLTexture* texture);
RenderSurfaceBase* MetalFillRenderSurface(RenderSurfaceBase* surface, bool isColor, int32_t dimension,
                                          TextureID texture, MTLPixelFormat format, uint32_t flags,
                                          const MetalSurfaceDesc& desc);
// Reads a region of the surface (y from the bottom) after committing the
// frame's work so far; fills the view over bytes it allocates (the caller
// frees them with FreeMetalReadRegion). False when the surface has no
// texture.
bool MetalReadRegion(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                     ImageReference& view);
void FreeMetalReadRegion(ImageReference& view);
