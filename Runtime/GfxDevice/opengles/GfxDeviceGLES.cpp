#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ContextLossSeams.h"
#include "Runtime/GfxDevice/opengles/ContextStatesGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DebugGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/ShellGLES.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GpuProgram.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
GfxDeviceGLES* s_DeviceGLES = nullptr;

GfxDeviceRenderer GetRendererForLevel(int32_t level)
{
    if (level == 1)
        return kGfxRendererOpenGLES20;
    if (level >= 2 && level <= 4)
        return kGfxRendererOpenGLES3x;
    return kGfxRendererOpenGLCore;
}
}

GfxDeviceGLES* GetRealGfxDeviceGLES()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr && device == s_DeviceGLES ? s_DeviceGLES : nullptr;
}

GfxDeviceGLES::GfxDeviceGLES() : m_Api(), m_State(m_Api), m_ConstantBuffers(m_Api) {}

GfxDeviceGLES::~GfxDeviceGLES()
{
    ShellSeamsGLES& shell = Seam<ShellSeamsGLES>();
    if (m_Initialised)
    {
        // Everything below deletes GL objects of the main context.
        if (shell.makeContextCurrent != nullptr && shell.getMainScreenContext != nullptr)
            shell.makeContextCurrent(shell.getMainScreenContext());
        if (shell.destroyMainDisplaySurface != nullptr)
            shell.destroyMainDisplaySurface(*this);
        ReleaseImmediateGeometry();
        TransformFeedbackSkinning::ReleasePrograms(true);
        m_ConstantBuffers.Clear();
        ReleaseComputeObjects(false);
        DeleteDynamicVBO();
        DeleteRemainingBuffers();
        BufferManagerGLES::Destroy();
        m_State.ReleaseBuiltinSamplers();
        GetShellBlitterGLES().Release();
    }
    // The back-buffer records belong to the context states' targets.
    m_BackBufferColor.Reset();
    m_BackBufferDepth.Reset();
    TAVIX_DELETE(m_ContextStates, kMemGfxDevice);
    m_ContextStates = nullptr;
    if (g_DeviceStateGLES == &m_State)
        g_DeviceStateGLES = nullptr;
    if (s_DeviceGLES == this)
        s_DeviceGLES = nullptr;
}

bool GfxDeviceGLES::Init(int32_t level)
{
    // 1. The shell's main display and its context. Without a context every
    // GL call would go nowhere: the device fails here instead.
    ShellSeamsGLES& shell = Seam<ShellSeamsGLES>();
    const bool hasContext = shell.initMainDisplayRendering != nullptr && shell.initMainDisplayRendering(level);
    GetShellBlitterGLES().Release(false);
    if (!hasContext)
    {
        ErrorString("OpenGL ES: the application shell has no GL context; the device cannot be initialised.");
        return false;
    }

    // 2-3. The state block and the API object become the current ones.
    if (shell.getMainScreenContext != nullptr)
        m_SavedContext = shell.getMainScreenContext();
    g_DeviceStateGLES = &m_State;
    m_ContextStates = TAVIX_NEW(ContextStatesGLES, kMemGfxDevice)(*this);
    if (!m_Api.Init(level))
        return false;
    m_Renderer = GetRendererForLevel(level);
    m_HasCompute = m_Api.GetCaps().hasComputeShaders;
    s_DeviceGLES = this;
    m_Initialised = true;

    // 4. The main context, and the main display's surfaces on it.
    SetActiveContext(const_cast<void*>(ContextStatesGLES::kMainContextKey));
    if (shell.createMainDisplaySurface != nullptr && !shell.createMainDisplaySurface(*this))
    {
        ErrorString("OpenGL ES: the application shell could not create the main display's surfaces.");
        return false;
    }

    // 5.
    const GraphicsCaps& caps = m_Api.GetCaps();
    m_Api.GetDebug().InsertMessage("OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
    PrintConsoleMessage("OPENGL LOG: Creating OpenGL%s%d.%d graphics device\n", level >= 1 && level <= 4 ? " ES " : " ",
                        caps.majorVersion, caps.minorVersion);

    // 6-8. Default states (the state reset records them as bound), then a
    // full invalidation.
    m_State.Init(m_ContextStates->DefaultFramebuffer(), m_ContextStates->DefaultVertexArray(), true);
    InvalidateState();
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_RasterVariants = false;
    m_IsDeviceReady = true;
    return true;
}

// --- State -----------------------------------------------------------------------------

void GfxDeviceGLES::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    m_RasterVariants = m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f;
    m_State.dirtyBits = kDeviceStateAllDirtyGLES;
    m_State.Reset(m_ContextStates->DefaultFramebuffer(), m_ContextStates->DefaultVertexArray(), true);
    ApplyFrontFace();
    UpdateSRGBWrite();
    Targets().ResetApplied();
}

// Plug-in code renders into the active target: bind it now.
void GfxDeviceGLES::BeforePluginEvent() { Targets().Prepare(); }

void GfxDeviceGLES::AfterPluginEvent() { InvalidateState(); }

int32_t GfxDeviceGLES::GetDeviceLevel() const { return m_Api.GetCaps().gles.featureLevel; }

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    Targets().Clear(clearFlags, color, depth, stencil);
}

RenderTargetsGLES& GfxDeviceGLES::GetTargets() { return Targets(); }

GLuint GfxDeviceGLES::GetDefaultFramebuffer() const { return m_ContextStates->DefaultFramebuffer(); }

// OpenGL needs no flip of its own.
void GfxDeviceGLES::SetInvertProjectionMatrix(bool) {}

// --- Frames and contexts -----------------------------------------------------------------

bool GfxDeviceGLES::HasValidContext() const { return true; }

// Whatever was active, the frame starts on the display, whose old contents
// are not needed.
void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    Targets().SetActive(RenderTargetsGLES::kSlotDefault, true);
}

void GfxDeviceGLES::EndFrame()
{
    if (m_Api.GetCaps().gles.hasInvalidateFramebuffer)
        Targets().Invalidate(0, true);
    BufferManagerGLES::Get().AdvanceFrame();
    if (m_Api.GetCaps().gles.requiresFinishOncePerFrame)
        m_FinishedThisFrame = false;
    m_InsideFrame = false;
}

void GfxDeviceGLES::PresentFrame()
{
    ShellSeamsGLES& shell = Seam<ShellSeamsGLES>();
    if (shell.notifyPresent == nullptr)
        return;
    ShellPresentGLES frame;
    frame.stats = GetLastFrameStats();
    shell.notifyPresent(frame);
}

bool GfxDeviceGLES::IsValidState() { return true; }

bool GfxDeviceGLES::HandleInvalidState()
{
    ShellSeamsGLES& shell = Seam<ShellSeamsGLES>();
    bool recreated = false;
    if (shell.checkContext != nullptr && !shell.checkContext(&recreated))
        return false;
    if (recreated)
        ResetAfterContextLoss();
    InvalidateState();
    return true;
}

void GfxDeviceGLES::FinishRendering() { m_Api.Submit(1); }

void GfxDeviceGLES::AcquireThreadOwnership()
{
    ShellSeamsGLES& shell = Seam<ShellSeamsGLES>();
    if (m_SavedContext == nullptr && shell.getRenderingContext != nullptr)
        m_SavedContext = shell.getRenderingContext();
    if (shell.makeContextCurrent != nullptr)
        shell.makeContextCurrent(m_SavedContext);
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    m_Api.Submit(0);
    ShellSeamsGLES& shell = Seam<ShellSeamsGLES>();
    if (shell.makeContextCurrent != nullptr)
        shell.makeContextCurrent(nullptr);
}

void GfxDeviceGLES::SetActiveContext(void* context)
{
    ContextStateGLES& state = m_ContextStates->MakeCurrent(m_Api, context);
    m_ActiveSetup = &state.targets.GetActiveSetup();
    m_State.Reset(m_ContextStates->DefaultFramebuffer(), state.defaultVertexArray, true);
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
    state.targets.SetDefaultTarget(color, depth, m_ContextStates->DefaultFramebuffer());
    state.targets.ResetApplied();
    state.targets.ProcessDeletions();
    // The back-buffer records are the current context's default surfaces.
    m_BackBufferColor = RenderSurfaceHandle(color);
    m_BackBufferDepth = RenderSurfaceHandle(depth);
}

void GfxDeviceGLES::ResetAfterContextLoss()
{
    ShellSeamsGLES& shell = Seam<ShellSeamsGLES>();
    ContextLossSeams& resources = Seam<ContextLossSeams>();
    // The context saved at initialisation went with the loss.
    if (shell.getMainScreenContext != nullptr)
        m_SavedContext = shell.getMainScreenContext();

    // 1. The old context's objects are gone. Buffers and samplers are
    // deleted before the new context makes anything (a name it never handed
    // out deletes nothing; one it handed out since would be another object).
    // The rest is forgotten: texture names (the texture layer releases its
    // textures only on the new context's state, and records nobody releases,
    // such as textures whose pixels are gone, would go on naming whatever
    // the new context hands out), framebuffers (detaching before deletion
    // would bind them) and programs (deleting a program the context never
    // made is a GL error).
    ForgetTextureNamesGLES();
    // Meshes hand their buffers back first, so that these are deleted too
    // (kept, their names would be handed out again by the new context and
    // a mesh would draw another's vertices).
    if (resources.releaseMeshes != nullptr)
        resources.releaseMeshes();
    ReleaseComputeObjects(true);
    // Like every other program, the skinning programs are only forgotten.
    TransformFeedbackSkinning::ReleasePrograms(false);
    BufferManagerGLES::Get().ReleaseAll();
    DeleteDynamicVBO();
    m_State.ReleaseBuiltinSamplers();
    GetShellBlitterGLES().Release(false);
    ErrorString("Cannot reload shaders on this platform");
    m_ContextStates->ReleaseAll();

    // 2. The main context's state again (no context is current after the
    // release); the texture layer drops its textures' and render textures'
    // device objects while the new context still has no renderbuffer; then
    // the display and the textures are made anew.
    SetActiveContext(const_cast<void*>(ContextStatesGLES::kMainContextKey));
    if (resources.releaseTextures != nullptr)
        resources.releaseTextures();
    if (shell.createMainDisplaySurface != nullptr)
        shell.createMainDisplaySurface(*this);
    if (resources.reloadTextures != nullptr)
        resources.reloadTextures();
    if (resources.reloadMeshes != nullptr)
        resources.reloadMeshes();
    RemakeComputeBuffers();
    InvalidateState();
}

void GfxDeviceGLES::SetStereoTarget(int32_t eye)
{
    const GLenum buffer = eye == 0 ? GL_BACK_LEFT : GL_BACK_RIGHT;
    m_Api.DrawBuffers(0, 1, &buffer);
}

int32_t GfxDeviceGLES::GetSecondaryDeviceFlags() const { return 0; }

bool GfxDeviceGLES::SetActiveDisplay(uint32_t) { return false; }

GfxThreadableDevice* GfxDeviceGLES::FinishThreadedCreation(bool) { return this; }

// --- Creation --------------------------------------------------------------------------

GfxDevice* CreateGfxDeviceGLESBackend(GfxDeviceRenderer, int32_t level)
{
    GfxDeviceGLES* device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
    if (!device->Init(level))
    {
        DestroyGfxDevice(device);
        return nullptr;
    }
    return device;
}

void InstallGfxDeviceGLES()
{
    for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererOpenGLCore})
        if (GetGfxDeviceFactory(renderer) == nullptr)
            SetGfxDeviceFactory(renderer, &CreateGfxDeviceGLESBackend);
    for (int32_t type = kGlslProgramTypeFirstGLES; type <= kGlslProgramTypeLastGLES; ++type)
        if (GetGpuProgramFactory(type) == nullptr)
            SetGpuProgramFactory(type, &CreateGlslGpuProgramGLES);
}
