#include "Runtime/Player/PlayerGfxDevice.h"

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/LoadingHooks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Modules/NativePluginRegistry.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Preload/PreloadManagerHooks.h"
#include "Runtime/Settings/GraphicsSettingsSeam.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// AsyncUploadTimeSlicedUpdate: once a frame and from the preload manager.
void AsyncUploadTimeSlice()
{
    // The quality level's time slice (ms) and ring-buffer size (MB).
    int32_t timeSlice = 2, bufferSize = 4;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
    {
        timeSlice = quality->GetCurrent().asyncUploadTimeSlice;
        bufferSize = quality->GetCurrent().asyncUploadBufferSize;
    }
    GetGfxDevice().AsyncResourceUpload(timeSlice, bufferSize);
}

// Loading thread: a texture read in the background queued its streamed
// pixels when it was read; its handle is the load's upload command.
void PrepareUpload(Object& object, void*& command, uint64_t& fence)
{
    command = nullptr;
    fence = 0;
    const Texture2D* texture = dynamic_object_cast<Texture2D>(&object);
    if (texture == nullptr)
        return;
    const AsyncUploadHandle handle = texture->GetAsyncUploadHandle();
    command = handle.request;
    fence = handle.request != nullptr ? handle.completionCount : 0;
}

bool IsUploadFinished(void* command, uint64_t fence)
{
    return AsyncUploadManager::HasCompleted(static_cast<const AsyncUploadRequest*>(command), uint32_t(fence));
}

void InstallHooks()
{
    PlayerGfxDeviceHooks& hooks = Seam<PlayerGfxDeviceHooks>();
    hooks.isStateUsable = [] { return GetGfxDevice().IsValidState(); };
    hooks.attemptRecovery = [] {
        // A recovered device lost what was written on it directly.
        const bool recovered = GetGfxDevice().HandleInvalidState();
        if (recovered)
            InvokeGfxDeviceResourcesRecreated();
        return recovered;
    };
    hooks.isInsideFrame = [] { return GetGfxDevice().IsInsideFrame(); };
    hooks.beginFrame = [] { GetGfxDevice().BeginFrame(); };
    hooks.endFrame = [] { GetGfxDevice().EndFrame(); };
    hooks.presentFrame = [] { GetGfxDevice().PresentFrameWithInfo(nullptr); };
    hooks.setInvertProjection = [](bool invert) { GetGfxDevice().SetInvertProjectionMatrix(invert); };
    hooks.setActiveDisplay = [](int32_t display) { GetGfxDevice().SetActiveDisplay(uint32_t(display)); };
    // Displays are drawn into the back buffer, whatever target the frame's
    // scripts and off-screen cameras left active.
    hooks.setBackBufferActive = [] { RenderTexture::SetActive(nullptr); };
    // Geometry jobs end once every display was drawn.
    hooks.finishRendering = [] { GetGfxDevice().SyncAllGeometryJobs(); };
    // The per-draw switch saved around the GUI layer is the wireframe flag.
    hooks.getPerDrawStateSwitch = [] { return int32_t(GetGfxDevice().GetWireframe() ? 1 : 0); };
    hooks.setPerDrawStateSwitch = [](int32_t value) { GetGfxDevice().SetWireframe(value != 0); };
    hooks.setDynamicGeometryFrame = [](uint32_t frame) { GetGfxDevice().SetDynamicVBOFrameIndex(frame); };
    // The frame's statistics become the last frame's (presentation and the
    // player's report read those) before the next frame counts anew.
    hooks.resetFrameStats = [] {
        GetGfxDevice().EndFrameStats();
        // A render thread's totals come back here (of the last frame it ended).
        GetGfxDevice().PostFrameStats();
        GetGfxDevice().ResetFrameStats();
    };
    hooks.asyncUploadTimeSlice = &AsyncUploadTimeSlice;
    Seam<PreloadManagerHooks>().asyncUploadTimeSlicedUpdate = &AsyncUploadTimeSlice;
    Seam<LoadingHooks>().prepareUpload = &PrepareUpload;
    Seam<LoadingHooks>().isUploadFinished = &IsUploadFinished;
    hooks.resetCachedState = [] { GetGfxDevice().InvalidateState(); };
    // Clean-up runs it too, possibly after the device is gone.
    hooks.orientationChanged = [] {
        if (IsGfxDevice())
            GetGfxDevice().InvokeRealDeviceHook();
    };
    Seam<SettingsGraphicsHooks>().isGfxDevice = &IsGfxDevice;
    SetGfxDeviceStartHook([] { GetGfxDevice().BeginFrameStats(); });
    // A screenshot asked for in this frame is this frame's: the render
    // thread first presents what was recorded before the request.
    Seam<ScreenshotSeams>().catchUpPresents = [] {
        if (GetGfxThreadingMode() == kGfxThreadingModeThreaded && IsGfxDevice())
            GetGfxDevice().FinishRendering();
    };
    Seam<GfxPluginSeams>().renderingEvents = &CopyNativePluginRenderingEvents;
}

void UninstallHooks()
{
    PlayerGfxDeviceHooks& hooks = Seam<PlayerGfxDeviceHooks>();
    hooks.isStateUsable = nullptr;
    hooks.attemptRecovery = nullptr;
    hooks.isInsideFrame = nullptr;
    hooks.beginFrame = nullptr;
    hooks.endFrame = nullptr;
    hooks.presentFrame = nullptr;
    hooks.setInvertProjection = nullptr;
    hooks.setActiveDisplay = nullptr;
    hooks.setBackBufferActive = nullptr;
    hooks.finishRendering = nullptr;
    hooks.getPerDrawStateSwitch = nullptr;
    hooks.setPerDrawStateSwitch = nullptr;
    hooks.setDynamicGeometryFrame = nullptr;
    hooks.resetFrameStats = nullptr;
    hooks.asyncUploadTimeSlice = nullptr;
    Seam<PreloadManagerHooks>().asyncUploadTimeSlicedUpdate = nullptr;
    Seam<LoadingHooks>().prepareUpload = nullptr;
    Seam<LoadingHooks>().isUploadFinished = nullptr;
    hooks.resetCachedState = nullptr;
    hooks.orientationChanged = nullptr;
    Seam<SettingsGraphicsHooks>().isGfxDevice = nullptr;
    SetGfxDeviceStartHook(nullptr);
    Seam<ScreenshotSeams>().catchUpPresents = nullptr;
    Seam<GfxPluginSeams>().renderingEvents = nullptr;
}
}

bool InitializePlayerGfxDevice()
{
    if (InitializeGfxDevice(0) == nullptr)
    {
        PrintConsoleMessage("   %s\n", "gfx device intialization failed");
        return false;
    }
    InstallHooks();
    return true;
}

void CleanupPlayerGfxDevice()
{
    if (!IsGfxDevice())
        return;
    UninstallHooks();
    CleanupGfxDevice();
}
