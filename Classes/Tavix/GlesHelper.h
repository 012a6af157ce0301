#pragma once
// A display's OpenGL ES surface: the GL objects the engine renders into and
// that reach the display. The screen buffer is an RGBA8 renderbuffer of the
// layer's drawable size (the host's layer: a window's or the headless
// screen's size). A render size other than the screen's renders into a
// linear, edge-clamped target texture copied over the screen at present;
// multisampling renders into multisample buffers resolved at present.
//
// Records and operations follow one another as the display connection asks:
// screen buffers, target buffers, depth buffer, engine surfaces; destroyed in
// the same order. Every GL call runs inside an EAGLContextScope on the
// surface's context and its error, if any, is printed (CheckGLESError).
//
// Main thread.

#include <cstdint>
#include <vector>

#include "Classes/Tavix/ShellGlobals.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

class DeviceServicesGLES;

// The host's layer: what gives the screen renderbuffer its storage, and
// where a presented screen renderbuffer goes: a shown window, or (headless,
// hidden) nowhere, the renderbuffer kept for read-back.
struct HostLayerGLES
{
    int32_t drawableWidth = 0;
    int32_t drawableHeight = 0;
    void* window = nullptr;  // the host window (HostWindow.h), null headless
    bool shown = true;
    std::vector<uint8_t> frame;  // the last frame read back for the window
};

struct TavixDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer;
    RenderSurfaceBase* engineDepthBuffer;
    RenderSurfaceBase* systemColorBuffer;
    RenderSurfaceBase* systemDepthBuffer;
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    void* cvPixelBuffer;
    uint32_t renderWidth, renderHeight;
    uint32_t screenWidth, screenHeight;
    int32_t sampleCount;
    int32_t useTextureCache;
    int32_t srgbFormat;
    int32_t noDepthAndStencil;
    int32_t screenshotEnabled;
    int32_t api;
};

struct TavixDisplaySurfaceGLES : TavixDisplaySurfaceBase
{
    HostLayerGLES* layer;
    void* context;
    GLuint screenFramebuffer;
    GLuint screenColorRenderbuffer;
    GLuint targetFramebuffer;
    GLuint targetColorRT;
    GLuint msaaFramebuffer;
    GLuint msaaColorRenderbuffer;
    RenderSurfaceBase* resolvedColorBuffer;
    GLuint depthRenderbuffer;
    uint32_t colorFormat;
    uint32_t depthFormat;
};

// Switches to the requested context while it lives (no switch for null or
// the current one), and back afterwards.
class EAGLContextScope
{
public:
    explicit EAGLContextScope(void* context);
    explicit EAGLContextScope(const TavixDisplaySurfaceGLES& surface) : EAGLContextScope(surface.context) {}
    ~EAGLContextScope();
    EAGLContextScope(const EAGLContextScope&) = delete;
    EAGLContextScope& operator=(const EAGLContextScope&) = delete;

private:
    void* m_Previous = nullptr;
    void* m_Requested = nullptr;
};

// The process's capabilities, set once for the API (2 or 3): discard,
// multisampling and packed depth-stencil. OpenGL ES 3 has all three; OpenGL
// ES 2 asks the driver's extensions, and counts multisampling only where
// discard is there too (the multisample storage needs both).
void InitRenderingGLES(DeviceServicesGLES& device, int32_t api);
bool IsDiscardSupportedGLES();
bool IsMultisamplingSupportedGLES();
bool IsPackedDepthStencilSupportedGLES();
// Tests: the flags as a process without OpenGL ES has them.
void ResetRenderingCapsGLES();

// A new context sharing the given one's objects (null when none can be made).
void* CreateSharedEAGLContext(void* context);

void CreateScreenBuffersGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface);
void DestroyScreenBuffersGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface);
void CreateTargetBuffersGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface);
void DestroyTargetBuffersGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface);
void CreateDepthBufferGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface);
void DestroyDepthBufferGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface);
void CreateEngineSurfacesGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface);
void DestroyEngineSurfacesGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface);
// Resolve, screenshot, the render delegate's onFrameResolved, the copy of
// the target to the screen, and invalidation of what is not needed again.
void PreparePresentGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface);
// The screen renderbuffer goes to the layer: copied into its window when it
// has a shown one (HostWindow.h), else kept as it is for read-back.
void PresentGLES(DeviceServicesGLES& device, TavixDisplaySurfaceGLES* surface);
inline void BeginDisplayFrameGLES(TavixDisplaySurfaceGLES*) {}
inline void EndDisplayFrameGLES(TavixDisplaySurfaceGLES*) {}

// Prints "OpenGLES error 0x%04X in %s:%i" for a pending GL error.
void CheckGLESError(DeviceServicesGLES& device, const char* file, int line);
