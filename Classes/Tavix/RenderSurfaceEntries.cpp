/*
 * Turns the shell's pairs of colour and depth surfaces into render-target setups for the GLES
 * device. A frame begins by binding the pair with its contents kept, while the final copy discards
 * them and draws the engine's image over the whole pair. When a display's surfaces change,
 * TavixDisplaySurfaceGone has to run while the old ones still exist;
 * TavixOnDisplaySurfaceRecreated then moves the default target and the screen size to the new
 * ones. TavixInitGLESContext fills the only state kept here, the engine's copy of the main
 * context.
 */
#include "Classes/Tavix/RenderSurfaceEntries.h"

#include <vector>

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/ScreenManagerIPhone.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTargetsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Textures/LowerResBlitTexture.h"

namespace
{
void* s_EngineContext = nullptr;

// One load action serves colour and depth alike. kLoadActionLoad keeps what the surfaces hold;
// kLoadActionDontCare leaves it undefined, which suits only a caller that redraws everything.
GfxRenderTargetSetup MakeSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint8_t loadAction)
{
    GfxRenderTargetSetup setup;
    if (color != nullptr)
    {
        setup.color[0] = RenderSurfaceHandle(color);
        setup.colorCount = 1;
    }
    setup.depth = RenderSurfaceHandle(depth);
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    setup.colorLoadAction = loadAction;
    setup.depthLoadAction = loadAction;
    return setup;
}

GLuint FramebufferOfPair(DeviceServicesGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetSetupGLES setup;
    setup.Init(ToSurfaceGLES(color), ToSurfaceGLES(depth));
    return device.GetTargets().GetFramebuffer(setup);
}
}

void TavixSetRenderTarget(DeviceServicesGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    device.GetDevice().SetRenderTargets(MakeSetup(color, depth, kLoadActionLoad));
}

void TavixBeginMainDisplayFrame(DeviceServicesGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Called for its effect: the pair's framebuffer exists before the pair is bound, and the
    // returned name is not needed.
    FramebufferOfPair(device, color, depth);
    device.GetDevice().SetRenderTargets(MakeSetup(color, depth, kLoadActionLoad));
    TavixStartDisplayFrameRendering();
}

void TavixStartDisplayFrameRendering() {}

void TavixBlitToDisplaySurface(DeviceServicesGLES& device, RenderSurfaceBase* source, RenderSurfaceBase* color,
                               RenderSurfaceBase* depth)
{
    ScreenManager* screen = GetScreenManagerPtr();
    LowerResBlitTexture* blit = screen != nullptr ? screen->GetLowerResBlitTexture() : nullptr;
    if (blit == nullptr || source == nullptr || source->textureID == 0 || color == nullptr)
    {
        ErrorString("OpenGL ES: the engine's image cannot be copied to the display (no blit texture, source "
                    "texture or destination)");
        return;
    }

    // The blit texture stands for the source's storage from now on.
    if (TextureRecordGLES* record = GetOrCreateTextureRecordGLES(blit->GetTextureID()))
    {
        record->name = GetTextureNameGLES(source->textureID);
        record->target = kTexDim2D;
    }
    blit->SetSize(source->width, source->height);
    // One texel's step in texture coordinates: a 1024 by 768 source gives 1/1024 and 1/768. The
    // casts matter, as integer division would give 0.
    blit->SetTexelSize(1.0f / float(source->width), 1.0f / float(source->height));

    // Whatever the display held is overwritten whole: neither its colour
    // nor its depth needs loading.
    device.GetDevice().SetRenderTargets(MakeSetup(color, depth, kLoadActionDontCare));
    RenderTargetsGLES& targets = device.GetTargets();
    targets.Prepare();
    targets.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    TextureBlitterGLES& blitter = GetShellBlitterGLES();
    // The clear has already been issued, so if the blit program cannot be set up the display shows
    // transparent black and not the undefined contents a don't-care load leaves.
    if (!blitter.Init(device, TextureBlitterGLES::kAlphaCopy, false))
        return;
    // Offset (0, 0) and scale (1, 1) take in the whole source.
    const float uvOffsetAndScale[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    blitter.Blit(device, blit->GetTextureID(), uvOffsetAndScale);
}

void TavixOnDisplaySurfaceRecreated(DeviceServicesGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Both surfaces are dereferenced below; a missing one ends the call here, with the old default
    // target and screen size still in place.
    if (color == nullptr || depth == nullptr)
    {
        ErrorString("OpenGL ES: a recreated display surface needs a colour and a depth surface");
        return;
    }
    RenderTargetsGLES& targets = device.GetTargets();
    targets.SetDefaultTarget(*ToSurfaceGLES(color), *ToSurfaceGLES(depth), FramebufferOfPair(device, color, depth));
    targets.ResetApplied();
    TavixSetScreenSize(color->width, color->height);
    device.GetDevice().SetRenderTargets(MakeSetup(color, depth, kLoadActionLoad));
}

void TavixDisplaySurfaceGone(DeviceServicesGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Blocks until GL has completed the commands issued so far, so no queued drawing still needs
    // the surfaces when the caller lets them go.
    device.GetApi().glFinish();
    std::vector<Object*> cameras;
    Object::FindAllDerivedObjects(kClassCamera, cameras, false);
    for (Object* object : cameras)
    {
        Camera& camera = *static_cast<Camera*>(object);
        // A null argument must match nothing: without the null tests, a camera whose depth surface
        // is null would equal a null depth and lose its target texture. The colour loop is skipped
        // after a depth match and stops at its first colour match.
        bool rendersInto = depth != nullptr && camera.GetTargetDepthSurface() == depth;
        for (int32_t i = 0; i < camera.GetTargetColorSurfaceCount() && !rendersInto; ++i)
            rendersInto = color != nullptr && camera.GetTargetColorSurface(i) == color;
        if (rendersInto)
            camera.SetTargetTexture(nullptr);
    }
}

bool TavixIsScreenshotRequested() { return IsScreenshotRequested(); }
void TavixCaptureScreenshot() { CaptureScreenshot(); }

bool TavixInitGLESContext(int32_t level)
{
    // The host makes its main context here, so the copy is taken after.
    if (!TavixInitMainDisplayRendering(level))
        return false;
    s_EngineContext = TavixGetMainScreenContextGLES();
    void* rendering = TavixGetMainScreenContextGLES();
    // Without a main context the rendering context is made current instead and the remaining steps
    // still run, but the result is false, since it depends on s_EngineContext alone.
    if (rendering == nullptr)
        rendering = TavixGetRenderingContextGLES();
    TavixMakeContextCurrentGLES(rendering);
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->ResetCameraAspects();
    GetShellBlitterGLES().Release(false);
    return s_EngineContext != nullptr;
}

void* TavixGetEngineEAGLContext() { return s_EngineContext; }
