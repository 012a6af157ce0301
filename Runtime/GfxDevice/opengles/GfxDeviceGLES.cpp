#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DebugGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/ShellGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GpuProgram.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
GfxDeviceGLES* s_DeviceGLES = nullptr;

// The context key of the main context.
void* const kMainContextKey = reinterpret_cast<void*>(uintptr_t(1));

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

GfxDeviceGLES::GfxDeviceGLES() : m_Api(), m_State(m_Api), m_ConstantBuffers(m_Api)
{
    m_WorldMatrix.SetIdentity();
    m_ViewMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    ShellSeamsGLES& shell = Seam<ShellSeamsGLES>();
    if (m_Initialised)
    {
        // Everything below deletes GL objects of the main context.
        if (shell.makeContextCurrent != nullptr && shell.getMainScreenContext != nullptr)
            shell.makeContextCurrent(shell.getMainScreenContext());
        if (shell.destroyMainDisplaySurface != nullptr)
            shell.destroyMainDisplaySurface();
        ReleaseImmediateGeometry();
        m_ConstantBuffers.Clear();
        DeleteDynamicVBO();
        BufferManagerGLES::Destroy();
        m_State.ReleaseBuiltinSamplers();
    }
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
    if (!hasContext)
    {
        ErrorString("OpenGL ES: the application shell has no GL context; the device cannot be initialised.");
        return false;
    }

    // 2-3. The state block and the API object become the current ones.
    g_DeviceStateGLES = &m_State;
    if (!m_Api.Init(level))
        return false;
    m_Renderer = GetRendererForLevel(level);
    s_DeviceGLES = this;
    m_Initialised = true;

    // 4. The main context, and the main display's surfaces on it.
    SetActiveContext(kMainContextKey);
    if (shell.createMainDisplaySurface != nullptr && !shell.createMainDisplaySurface())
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
    GLuint defaultVertexArray = m_Api.GetDefaultVertexArray();
    m_State.Init(0, defaultVertexArray, true);
    InvalidateState();
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_IsDeviceReady = true;
    return true;
}

// --- State -----------------------------------------------------------------------------

void GfxDeviceGLES::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    m_State.dirtyBits = kDeviceStateAllDirtyGLES;
    GLuint defaultVertexArray = m_Api.GetDefaultVertexArray();
    m_State.Reset(0, defaultVertexArray, true);
    ApplyFrontFace();
    UpdateSRGBWrite();
}

void GfxDeviceGLES::BeforePluginEvent() {}

void GfxDeviceGLES::AfterPluginEvent() { InvalidateState(); }

int32_t GfxDeviceGLES::GetDeviceLevel() const { return m_Api.GetCaps().gles.featureLevel; }

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    ClearWithStateOverride((clearFlags & kGfxClearColor) != 0, (clearFlags & kGfxClearDepth) != 0,
                           (clearFlags & kGfxClearStencil) != 0, color, stencil, depth);
}

// OpenGL needs no flip of its own.
void GfxDeviceGLES::SetInvertProjectionMatrix(bool) {}

// --- Frames and contexts -----------------------------------------------------------------

bool GfxDeviceGLES::HasValidContext() const { return true; }

void GfxDeviceGLES::BeginFrame() { m_InsideFrame = true; }

void GfxDeviceGLES::EndFrame()
{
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

void GfxDeviceGLES::SetActiveContext(void*)
{
    GLuint defaultVertexArray = m_Api.GetDefaultVertexArray();
    m_State.Reset(0, defaultVertexArray, true);
}

void GfxDeviceGLES::ResetAfterContextLoss()
{
    BufferManagerGLES::Get().ReleaseAll();
    DeleteDynamicVBO();
    ErrorString("Cannot reload shaders on this platform");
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
