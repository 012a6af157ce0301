/*
 * Creates the Metal device, follows frames from start to commit, and turns target changes and
 * clears into render passes. Setting targets only records them in m_Setup; a pass opens later,
 * through Clear or EnsureRenderPass, because Metal takes clears and load actions when an encoder
 * is created. m_PassState tells whether targets are set, a pass is open or one has ended, and
 * viewport and scissor reach the encoder only while it is open. The command buffer, encoder and
 * frame counters sit in MetalBackendState, shared with the constant ring and the final blit. The
 * shell drives frames through the Tavix functions.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/ShellMetal.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Metal calls this on a thread of its own once the GPU has finished the command buffer, hence the
// atomic store. The frame number travels inside the pointer value, so nothing is allocated or
// freed. ConstantBufferRing compares the stored number with the frame a buffer was taken in.
void PublishMetalFrameCompleted(void* userData, MTLCommandBuffer*)
{
    GetMetalBackendState().lastCompletedFrame.store(uint32_t(uintptr_t(userData)), std::memory_order_relaxed);
}

// Makes a back buffer record without giving it textures, so the handles exist before the display
// has supplied a surface; BeginFrame later copies the display's description into it. The flipped
// mark makes SetViewport and SetScissorRect mirror their rectangles.
RenderSurfaceMetal* MakeBackBufferRecord(GfxDevice& device, bool isColor)
{
    RenderSurfaceMetal* surface = AsMetalSurface(device.AllocRenderSurface(isColor));
    if (surface == nullptr)
        return nullptr;
    surface->samples = 1;
    surface->dim = kTexDim2D;
    surface->flipped = 1;
    surface->backBuffer = 1;
    return surface;
}
}

// --- Creation -------------------------------------------------------------------------

void FillGraphicsCapsMetal(const char* deviceName, int32_t physicalMemoryMB)
{
    PrintConsoleMessage("Initializing Metal device caps\n");
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.rendererString = deviceName != nullptr ? deviceName : "";
    caps.vendorString = "Apple";
    caps.driverVersionString = "Metal";
    caps.versionString = "Metal";
    caps.fullVersionString = "Metal";
    caps.shaderCaps = 30;
    caps.alwaysPresentVertexChannels = 134;
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = 4096;
    caps.maxAnisoLevel = 16;
    caps.hasAnisoFilter = true;
    caps.maxTexImageUnits = caps.maxTexUnits = caps.maxTexCoords = 16;
    caps.maxMRTs = 4;
    caps.npotTextures = kNPOTFull;
    caps.npotRenderTextures = kNPOTFull;
    // Rounds the memory up to a power of two and reports a quarter: 1000 MB becomes 1024, so 256
    // MB. Zero or negative input counts as 1 MB, and the largest int32_t ends at 2^31, which
    // uint32_t still holds.
    uint32_t memory = 1;
    while (memory < uint32_t(physicalMemoryMB > 0 ? physicalMemoryMB : 1))
        memory <<= 1;
    caps.videoMemoryMB = float(memory) / 4.0f;
    caps.has3DTexture = true;
    caps.hasNativeDepthTexture = true;
    caps.hasRenderToCubemap = true;
    caps.hasDepthStencilTexture = true;
    caps.hasNativeShadowMap = true;
    caps.hasShadowSamplers = true;
    caps.hasHalfFloatVertices = true;
    caps.hasMultiSample = true;
    caps.hasMipMappedRenderTextures = true;
    caps.hasMipMaxLevel = true;
    caps.hasMipLevelBias = true;
    caps.hasTwoSidedStencil = true;
    caps.hasBlendOwnColorFactors = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendReverseSubtract = true;
    caps.hasBlendMinMax = true;
    caps.hasTransformFeedback = false;
    caps.hasTimerQuery = false;
    caps.hasComputeShaders = false;
    // The linear-colour flag: this device renders in linear space too.
    caps.hasLinearColorRendering = true;
    caps.hasRenderTextures = true;
    caps.hasCameraRenderTextures = true;
    caps.hasStencil = true;
    caps.hasRenderTargetStencil = true;
    caps.hasDontCareLoadAction = true;
    caps.hasSRGBTextures = true;
    caps.hasSRGBWriteControl = true;
    for (int32_t format = 9; format <= 12; ++format)
        caps.supportsTextureFormat[format] = false;
    for (int32_t format = 14; format <= 20; ++format)
        caps.supportsTextureFormat[format] = true;
    for (int32_t format = 30; format <= 33; ++format)
        caps.supportsTextureFormat[format] = true;
    for (int32_t format = 41; format <= 47; ++format)
        caps.supportsTextureFormat[format] = true;
    // ASTC has no path to the stand-in's textures: decoded on upload.
    for (int32_t format = 48; format <= 59; ++format)
        caps.supportsTextureFormat[format] = false;
    // This loop only switches formats on; 7, 9 and 10 keep whatever the caps held before.
    for (int32_t format = 0; format <= 19; ++format)
        if (format != 7 && format != 9 && format != 10)
            caps.supportsRenderTextureFormat[format] = true;
}

// The display is set up before its size and the Metal device are asked for. Without a Metal device
// the result is null and the caps are not filled. Missing shell hooks are tolerated: the size is
// then logged as 0x0 and memory taken as 1024 MB.
GfxDevice* CreateGfxDeviceMetal()
{
    ShellSeamsMetal& shell = Seam<ShellSeamsMetal>();
    if (shell.initMainDisplayRendering != nullptr)
        shell.initMainDisplayRendering();
    uint32_t width = 0, height = 0;
    if (shell.getScreenSize != nullptr)
        shell.getScreenSize(&width, &height);
    PrintConsoleMessage("Init: screen size %ux%u\n", width, height);
    MTLDevice* metal = shell.getMetalDevice != nullptr ? shell.getMetalDevice() : nullptr;
    if (metal == nullptr)
        return nullptr;
    FillGraphicsCapsMetal(metal->name(), shell.getPhysicalMemoryMB != nullptr ? shell.getPhysicalMemoryMB() : 1024);
    // The device record lives in memory of its own, as the real-device
    // creation frees it.
    return TAVIX_NEW(GfxDeviceMetal, kMemGfxDevice)(metal);
}

namespace
{
GfxDevice* CreateGfxDeviceMetalBackend(GfxDeviceRenderer, int32_t) { return CreateGfxDeviceMetal(); }
}

void InstallGfxDeviceMetal()
{
    SetGfxDeviceFactory(kGfxRendererMetal, &CreateGfxDeviceMetalBackend);
    InstallGpuProgramMetal();
}

// Checks the renderer before the cast, so callers get null instead of another backend's object
// misread as a Metal device.
GfxDeviceMetal* GetRealGfxDeviceMetal()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr && device->GetRenderer() == kGfxRendererMetal ? static_cast<GfxDeviceMetal*>(device)
                                                                           : nullptr;
}

// Resets the shared backend state early, since later steps use it: NextBuffer reads the frame
// counter and device from there. The ring takes its first buffer here, so StageData has memory to
// point into before the first StartFrame.
GfxDeviceMetal::GfxDeviceMetal(MTLDevice* device)
{
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_ViewMatrix.SetIdentity();
    m_DeviceProjectionMatrix.SetIdentity();
    MetalBackendState& state = GetMetalBackendState();
    ResetMetalBackendState(device);
    ShellSeamsMetal& shell = Seam<ShellSeamsMetal>();
    LookUpMetalDescriptorClasses(shell.getMetalBundle != nullptr ? shell.getMetalBundle() : nullptr);
    state.constantBuffers = &m_ConstantBuffers;
    m_Caches.SetSystemAtLeast81(shell.systemAtLeast81 == nullptr || shell.systemAtLeast81());
    CreateNativeTextureMaps();

    m_BackBufferColor = RenderSurfaceHandle(MakeBackBufferRecord(*this, true));
    m_BackBufferDepth = RenderSurfaceHandle(MakeBackBufferRecord(*this, false));
    m_ConstantBuffers.NextBuffer();
    InvalidateState();
    ResetFrameStats();
    m_GlobalSlopeDepthBias = 0.0f;
    m_GlobalDepthBias = 0.0f;
    m_Renderer = kGfxRendererMetal;
    m_IsDeviceReady = true;
    m_UserBackfaceMode = false;
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DefaultAttributes.Adopt(device->newBufferWithBytes(ones, sizeof(ones), 0));
    m_DefaultAttributes->label = "DefaultAttributes";
}

// The shell drops its display surfaces while the device it is handed still exists; then the
// encoder, caches and textures go, and leftover buffers last. That last loop relies on
// DeleteBuffer taking each buffer off the list GetFirstBuffer reads, or it would not end.
GfxDeviceMetal::~GfxDeviceMetal()
{
    if (Seam<ShellSeamsMetal>().destroyMainDisplaySurfaces != nullptr)
        Seam<ShellSeamsMetal>().destroyMainDisplaySurfaces(*this);
    ReleaseImmediateGeometry();
    DeleteDynamicVBO();
    MetalBackendState& state = GetMetalBackendState();
    state.encoder.Reset();
    m_Declarations.Clear();
    m_ConstantBuffers.Reset();
    m_Caches.Clear();
    for (RenderSurfaceMetal* surface : {BackBufferColor(), BackBufferDepth()})
        if (surface != nullptr)
        {
            MetalRelease(surface->texture);
            MetalRelease(surface->secondTexture);
            surface->texture = surface->secondTexture = nullptr;
        }
    // Buffers still registered belong to this device's storage.
    for (int kind = 0; kind < 2; ++kind)
        while (GfxBuffer* buffer = GetFirstBuffer(GfxBufferKind(kind)))
            DeleteBuffer(buffer);
    // A device made in the meantime may have put its own ring here, which must stay.
    if (state.constantBuffers == &m_ConstantBuffers)
        state.constantBuffers = nullptr;
}

// --- Frames -----------------------------------------------------------------------------

MTLCommandBuffer* GfxDeviceMetal::EnsureCommandBuffer()
{
    MetalBackendState& state = GetMetalBackendState();
    // The command buffer is kept until PrepareCommitFrame takes it away; the next call here then
    // makes a new one.
    if (!state.commandBuffer)
    {
        ShellSeamsMetal& shell = Seam<ShellSeamsMetal>();
        MTLCommandQueue* queue = shell.getMainDisplayCommandQueue != nullptr ? shell.getMainDisplayCommandQueue() : nullptr;
        if (queue == nullptr)
        {
            // No display (tests, tools): a queue of the device's own.
            if (!m_OwnQueue)
                m_OwnQueue.Adopt(state.device->newCommandQueue());
            queue = m_OwnQueue.Get();
        }
        state.commandBuffer.Set(queue->commandBuffer());
    }
    return state.commandBuffer.Get();
}

// Opens a frame on the surfaces the shell passes in. The counter goes up first, so the constant
// buffer taken at the end is stamped with the new frame number and the completion of an older
// frame cannot release it for reuse. No pass is begun yet.
void GfxDeviceMetal::StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    MetalBackendState& state = GetMetalBackendState();
    state.frameCounter.fetch_add(1, std::memory_order_seq_cst);
    EnsureCommandBuffer();
    SetBackBufferColorDepthSurface(color, depth);
    if (BackBufferColor() != nullptr)
        BackBufferColor()->loadAction = 1;
    if (BackBufferDepth() != nullptr)
        BackBufferDepth()->loadAction = 1;
    GfxRenderTargetSetup setup;
    setup.color[0] = m_BackBufferColor;
    setup.depth = m_BackBufferDepth;
    setup.colorCount = 1;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    setup.flags = 0;
    setup.colorLoadAction = BackBufferColor() != nullptr ? BackBufferColor()->loadAction : 0;
    setup.depthLoadAction = BackBufferDepth() != nullptr ? BackBufferDepth()->loadAction : 0;
    SetRenderTargets(setup);
    m_ConstantBuffers.NextBuffer();
}

// Hands the frame's command buffer to the caller uncommitted; null when there is none. The
// completion handler has to be added before the commit, as Metal refuses it afterwards. With frame
// 12, completion stores 12, and the ring may then reuse buffers taken in frame 12 or earlier.
MTLCommandBuffer* GfxDeviceMetal::PrepareCommitFrame()
{
    MetalBackendState& state = GetMetalBackendState();
    MTLCommandBuffer* buffer = state.commandBuffer.Get();
    if (buffer == nullptr)
        return nullptr;
    // Retain and autorelease keep the object alive for the caller after the state's reference is
    // dropped below.
    buffer->retain();
    buffer->autorelease();
    state.commandBuffer.Reset();
    const uint32_t frame = state.frameCounter.load(std::memory_order_relaxed);
    buffer->addCompletedHandler(&PublishMetalFrameCompleted, reinterpret_cast<void*>(uintptr_t(frame)));
    return buffer;
}

// Asks the shell for the display's surfaces once per frame number; a second BeginFrame with the
// same number skips that part. The descriptions are copied into the device's own records, so
// handles to those records stay valid when the display changes its surfaces.
void GfxDeviceMetal::BeginFrame()
{
    MetalBackendState& state = GetMetalBackendState();
    const int32_t frame = int32_t(state.frameCounter.load(std::memory_order_relaxed));
    if (m_BackBufferFetchFrame != frame)
    {
        ShellSeamsMetal& shell = Seam<ShellSeamsMetal>();
        if (shell.startDisplayFrameRendering != nullptr)
            shell.startDisplayFrameRendering();
        RenderSurfaceBase* color = shell.getMainDisplayColorSurface != nullptr ? shell.getMainDisplayColorSurface() : nullptr;
        RenderSurfaceBase* depth = shell.getMainDisplayDepthSurface != nullptr ? shell.getMainDisplayDepthSurface() : nullptr;
        if (color != nullptr && BackBufferColor() != nullptr)
            CopyRenderSurfaceDesc(BackBufferColor(), color);
        if (depth != nullptr && BackBufferDepth() != nullptr)
            CopyRenderSurfaceDesc(BackBufferDepth(), depth);
        m_BackBufferFetchFrame = frame;
    }
    m_InsideFrame = true;
    EnsureCommandBuffer();
}

void GfxDeviceMetal::EndFrame() { m_InsideFrame = false; }

// Ends the pass first, because a command buffer with an open encoder cannot be committed. The
// shell gets the draw statistics; nothing is committed here.
void GfxDeviceMetal::PresentFrame()
{
    EndRenderPass();
    MetalFrameStats frame = {};
    frame.stats = m_Stats.GetDrawStats();
    ShellSeamsMetal& shell = Seam<ShellSeamsMetal>();
    if (shell.notifyPresent != nullptr)
        shell.notifyPresent(frame);
    InvalidateState();
}

bool GfxDeviceMetal::HasValidContext() const { return true; }
bool GfxDeviceMetal::IsValidState() { return true; }
void GfxDeviceMetal::FinishRendering() {}
void GfxDeviceMetal::ResetAfterContextLoss() {}
void* GfxDeviceMetal::GetNativeDevicePointer() { return GetMetalBackendState().device.Get(); }
bool GfxDeviceMetal::SetActiveDisplay(uint32_t) { return false; }

// --- Passes ------------------------------------------------------------------------------

void GfxDeviceMetal::BeginRenderPass(uint32_t clearFlags, const float color[4], int32_t stencil, float depth)
{
    MetalBackendState& state = GetMetalBackendState();
    MTLCommandBuffer* buffer = EnsureCommandBuffer();
    // A face of -1, as StartFrame sets, becomes slice 0; 3 stays 3.
    const uint64_t slice = uint64_t(std::clamp(m_Setup.cubemapFace, 0, 5));
    MTLRenderPassDescriptor* pass = MetalNewDescriptor<MTLRenderPassDescriptor>(kMetalClassRenderPassDescriptor);
    const int32_t count = std::clamp(m_Setup.colorCount, 0, int32_t(kMaxSupportedRenderTargets));
    for (int32_t i = 0; i < count; ++i)
    {
        RenderSurfaceMetal* surface = AsMetalSurface(m_Setup.color[i]);
        if (surface == nullptr || surface->texture == nullptr)
            continue;
        MTLRenderPassColorAttachmentDescriptor* attachment =
            MetalNewDescriptor<MTLRenderPassColorAttachmentDescriptor>(kMetalClassRenderPassColorAttachmentDescriptor);
        attachment->texture.Set(surface->texture);
        attachment->slice = slice;
        attachment->level = uint64_t(std::max(m_Setup.mipLevel, 0));
        attachment->clearColor = {color[0], color[1], color[2], color[3]};
        // The setup carries load and store actions for target 0 alone; the others are loaded and
        // stored.
        const uint8_t loadAction = i == 0 ? m_Setup.colorLoadAction : uint8_t(kLoadActionLoad);
        const uint8_t storeAction = i == 0 ? m_Setup.colorStoreAction : 0;
        attachment->loadAction = (clearFlags & kGfxClearColor) != 0     ? MTLLoadActionClear
                                 : loadAction == kLoadActionDontCare ? MTLLoadActionDontCare
                                                                     : MTLLoadActionLoad;
        attachment->storeAction = storeAction == 1 ? MTLStoreActionDontCare : MTLStoreActionStore;
        if (surface->samples >= 2)
        {
            // Always resolved, whatever the store action asked.
            attachment->storeAction = MTLStoreActionMultisampleResolve;
            attachment->resolveTexture.Set(surface->secondTexture);
            attachment->resolveSlice = slice;
            attachment->resolveLevel = attachment->level;
        }
        pass->colorAttachments[i].Adopt(attachment);
    }
    RenderSurfaceMetal* depthSurface = AsMetalSurface(m_Setup.depth);
    // Depth and stencil share these actions; a multisampled depth surface gets no resolve texture
    // and is dropped at the end of the pass.
    const MTLLoadAction depthLoad = m_Setup.depthLoadAction == kLoadActionDontCare ? MTLLoadActionDontCare : MTLLoadActionLoad;
    const MTLStoreAction depthStore = m_Setup.depthStoreAction == 1 || (depthSurface != nullptr && depthSurface->samples >= 2)
                                          ? MTLStoreActionDontCare
                                          : MTLStoreActionStore;
    if (depthSurface != nullptr && depthSurface->texture != nullptr)
    {
        MTLRenderPassDepthAttachmentDescriptor* attachment =
            MetalNewDescriptor<MTLRenderPassDepthAttachmentDescriptor>(kMetalClassRenderPassDepthAttachmentDescriptor);
        attachment->texture.Set(depthSurface->texture);
        attachment->slice = slice;
        attachment->clearDepth = depth;
        attachment->loadAction = (clearFlags & kGfxClearDepth) != 0 ? MTLLoadActionClear : depthLoad;
        attachment->storeAction = depthStore;
        pass->depthAttachment.Adopt(attachment);
    }
    // On a depth surface secondTexture is the stencil plane, with an attachment of its own.
    if (depthSurface != nullptr && depthSurface->secondTexture != nullptr)
    {
        MTLRenderPassStencilAttachmentDescriptor* attachment = MetalNewDescriptor<MTLRenderPassStencilAttachmentDescriptor>(
            kMetalClassRenderPassStencilAttachmentDescriptor);
        attachment->texture.Set(depthSurface->secondTexture);
        attachment->slice = slice;
        attachment->clearStencil = uint32_t(stencil);
        attachment->loadAction = (clearFlags & kGfxClearStencil) != 0 ? MTLLoadActionClear : depthLoad;
        attachment->storeAction = depthStore;
        pass->stencilAttachment.Adopt(attachment);
    }
    state.encoder.Set(buffer->renderCommandEncoderWithDescriptor(pass));
    pass->release();
    // Must be set before the two calls below, which do nothing unless a pass is open. A new
    // encoder knows nothing of earlier viewports or scissors, so both are sent again.
    m_PassState = kMetalPassOpen;
    ApplyViewport();
    ApplyScissor();
}

// Opens a pass on the current targets if none is open, with the load actions of the setup; the
// clear values are unused because no clear flag is given.
void GfxDeviceMetal::EnsureRenderPass()
{
    if (m_PassState == kMetalPassOpen)
        return;
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    BeginRenderPass(0, clear, 0, 1.0f);
}

// Closes the open pass, builds mipmaps if the target asks for them, and points m_Setup back at the
// back buffer. Callers that want to keep their targets must save m_Setup first, as Clear does.
// Without an open pass it does nothing, so the targets stay as they are.
void GfxDeviceMetal::EndRenderPass()
{
    if (m_PassState != kMetalPassOpen)
        return;
    MetalBackendState& state = GetMetalBackendState();
    // MetalFinalBlitDraw ends and clears the encoder itself, so it can be missing even here.
    if (state.encoder)
        state.encoder->endEncoding();
    state.encoder.Reset();
    RenderSurfaceMetal* color = AsMetalSurface(m_Setup.color[0]);
    const uint32_t autoMips = kSurfaceCreateMipmap | kSurfaceCreateAutoGenerateMips;
    // Both flags are needed, not just one. Mipmaps take a blit encoder, which can start only after
    // the render encoder has ended.
    if (color != nullptr && color->texture != nullptr && (color->flags & autoMips) == autoMips && state.commandBuffer)
    {
        MTLBlitCommandEncoder* blit = state.commandBuffer->blitCommandEncoder();
        if (blit != nullptr)
        {
            blit->generateMipmapsForTexture(color->texture);
            blit->endEncoding();
        }
    }
    m_PassState = kMetalPassEnded;
    m_Setup.color[0] = m_BackBufferColor;
    m_Setup.depth = m_BackBufferDepth;
    m_Setup.mipLevel = 0;
    m_Setup.colorLoadAction = kLoadActionLoad;
    m_Setup.depthLoadAction = kLoadActionLoad;
    m_Setup.colorStoreAction = 0;
    m_Setup.depthStoreAction = 0;
    if (BackBufferColor() != nullptr)
    {
        // The record's load action is a one-time mark: it goes into the next setup and is then set
        // to 0, so a discard counts once.
        m_Setup.colorLoadAction = BackBufferColor()->loadAction == kLoadActionDontCare ? kLoadActionDontCare : kLoadActionLoad;
        BackBufferColor()->loadAction = 0;
    }
    const int32_t width = BackBufferColor() != nullptr ? BackBufferColor()->width : 0;
    const int32_t height = BackBufferColor() != nullptr ? BackBufferColor()->height : 0;
    ResetViewportAndScissor(width, height);
}

// --- Render targets -------------------------------------------------------------------

void GfxDeviceMetal::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    // This comes before the new setup is stored: it reads the old colour target for mipmaps and
    // overwrites m_Setup itself.
    EndRenderPass();
    m_Setup = setup;
    m_PassState = kMetalPassTargetsSet;
    const RenderSurfaceBase* color = m_Setup.color[0].object;
    const int32_t mip = std::clamp(m_Setup.mipLevel, 0, 31);
    // At mip 2 a target 1024 wide gets a viewport 256 wide.
    ResetViewportAndScissor(color != nullptr ? color->width >> mip : 0, color != nullptr ? color->height >> mip : 0);
}

// Setting the same targets again is skipped, which avoids ending a pass and starting another.
// Surfaces, count, mip and face are compared; load and store actions are not, so they alone do not
// count as a change.
void GfxDeviceMetal::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    bool same = setup.colorCount == m_Setup.colorCount && setup.mipLevel == m_Setup.mipLevel &&
                setup.cubemapFace == m_Setup.cubemapFace && setup.depth == m_Setup.depth;
    for (int i = 0; same && i < kMaxSupportedRenderTargets; ++i)
        same = setup.color[i] == m_Setup.color[i];
    if (same)
        return;
    ++m_Stats.GetDrawStats().renderTargetChanges;
    InvalidateState();
    SetRenderTargetsImpl(setup);
}

// Encodes nothing; it marks the record, and for the back buffer colour EndRenderPass takes the
// mark into the next setup.
void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle& surface)
{
    if (surface.IsValid())
        surface.object->loadAction = kLoadActionDontCare;
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int32_t index) const
{
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_Setup.color[index] : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderDepthSurface() const { return m_Setup.depth; }
int32_t GfxDeviceMetal::GetActiveRenderTargetCount() const { return m_Setup.colorCount; }

void GfxDeviceMetal::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
    if (BackBufferColor() != nullptr)
        BackBufferColor()->flipped = 1;
    if (BackBufferDepth() != nullptr)
        BackBufferDepth()->flipped = 1;
}

size_t GfxDeviceMetal::GetRenderSurfaceRecordSize(bool) const { return sizeof(RenderSurfaceMetal); }

// Metal clears when a pass begins, so this opens a new pass with clear as its load action. If
// targets were just set, no pass has started and the clear simply becomes its beginning. Otherwise
// an open pass is ended and the same targets are taken up again, with viewport and scissor back at
// full size.
void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    if (m_PassState != kMetalPassTargetsSet)
    {
        const GfxRenderTargetSetup saved = m_Setup;
        InvalidateState();
        EndRenderPass();
        m_Setup = saved;
        m_PassState = kMetalPassTargetsSet;
        const RenderSurfaceBase* target = m_Setup.color[0].object;
        const int32_t mip = std::clamp(m_Setup.mipLevel, 0, 31);
        ResetViewportAndScissor(target != nullptr ? target->width >> mip : 0, target != nullptr ? target->height >> mip : 0);
    }
    const float values[4] = {color.r, color.g, color.b, color.a};
    BeginRenderPass(clearFlags, values, stencil, depth);
}

// --- Viewport and scissor ---------------------------------------------------------------

void GfxDeviceMetal::ResetViewportAndScissor(int32_t width, int32_t height)
{
    // A rectangle over the full height is the same when mirrored, so caller and device values can
    // be equal. Nothing is encoded; BeginRenderPass sends them.
    m_CallerViewport = m_CallerScissor = m_Viewport = m_Scissor = RectInt(0, 0, width, height);
}

void GfxDeviceMetal::ApplyViewport()
{
    MetalBackendState& state = GetMetalBackendState();
    if (m_PassState != kMetalPassOpen || !state.encoder)
        return;
    state.encoder->setViewport(MTLViewport{double(m_Viewport.x), double(m_Viewport.y), double(m_Viewport.width),
                                           double(m_Viewport.height), 0.0, 1.0});
}

void GfxDeviceMetal::ApplyScissor()
{
    MetalBackendState& state = GetMetalBackendState();
    if (m_PassState != kMetalPassOpen || !state.encoder)
        return;
    // Metal refuses a scissor outside the target: clip to it.
    const RenderSurfaceBase* target = m_Setup.color[0].object != nullptr ? m_Setup.color[0].object : m_Setup.depth.object;
    const int32_t mip = std::clamp(m_Setup.mipLevel, 0, 31);
    const int32_t width = target != nullptr ? std::max(target->width >> mip, 1) : 1;
    const int32_t height = target != nullptr ? std::max(target->height >> mip, 1) : 1;
    // On a target 100 wide, a scissor at x -10 with width 50 becomes x 0 with right edge 40, so 40
    // wide.
    const int32_t x = std::clamp(m_Scissor.x, 0, width - 1), y = std::clamp(m_Scissor.y, 0, height - 1);
    const int32_t right = std::clamp(m_Scissor.x + m_Scissor.width, x, width);
    const int32_t bottom = std::clamp(m_Scissor.y + m_Scissor.height, y, height);
    state.encoder->setScissorRect(MTLScissorRect{uint64_t(x), uint64_t(y), uint64_t(right - x), uint64_t(bottom - y)});
}

// Keeps two rectangles: the caller's, returned by GetViewport, and the device's, mirrored when the
// colour target is flipped. The second is applied at once in an open pass and otherwise waits in
// m_Viewport.
void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    m_CallerViewport = rect;
    const RenderSurfaceMetal* color = AsMetalSurface(m_Setup.color[0]);
    m_Viewport = color != nullptr && color->flipped ? FlipRectVertically(rect, color->height) : rect;
    ApplyViewport();
}

RectInt GfxDeviceMetal::GetViewport() const { return m_CallerViewport; }

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    m_CallerScissor = rect;
    const RenderSurfaceMetal* color = AsMetalSurface(m_Setup.color[0]);
    m_Scissor = color != nullptr && color->flipped ? FlipRectVertically(rect, color->height) : rect;
    ApplyScissor();
}

// Metal has no switch to turn the scissor off, so it is widened to the whole target.
void GfxDeviceMetal::DisableScissor()
{
    const RenderSurfaceBase* color = m_Setup.color[0].object;
    m_Scissor = m_CallerScissor = RectInt(0, 0, color != nullptr ? color->width : 0, color != nullptr ? color->height : 0);
    ApplyScissor();
}

bool GfxDeviceMetal::IsScissorEnabled() const { return false; }
RectInt GfxDeviceMetal::GetScissorRect() const { return m_CallerScissor; }

// --- Shell entry points ---------------------------------------------------------------

void TavixStartFrameMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Does nothing when the real device is missing or belongs to another renderer.
    if (GfxDeviceMetal* device = GetRealGfxDeviceMetal())
        device->StartFrame(color, depth);
}

MTLCommandBuffer* TavixPrepareCommitFrameMTL()
{
    GfxDeviceMetal* device = GetRealGfxDeviceMetal();
    return device != nullptr ? device->PrepareCommitFrame() : nullptr;
}

MTLCommandBuffer* TavixGetCurrentCommandBufferMTL()
{
    // Makes no command buffer of its own, so the result is null after PrepareCommitFrame until one
    // is needed again. Retain and autorelease let the caller use it past the moment the device
    // drops its reference.
    MTLCommandBuffer* buffer = GetMetalBackendState().commandBuffer.Get();
    if (buffer != nullptr)
    {
        buffer->retain();
        buffer->autorelease();
    }
    return buffer;
}

// Unlike TavixStartFrameMTL, this does not raise the frame counter or take a new constant buffer.
void TavixSetBackBufferMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (GfxDeviceMetal* device = GetRealGfxDeviceMetal())
        device->SetBackBufferColorDepthSurface(color, depth);
}
