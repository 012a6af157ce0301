/*
 * Holds the pointers to the current and the real device, and creates and destroys what they point
 * to. InitializeGfxDevice turns the selected API into a renderer and the threading settings into
 * flags; CreateGfxDevice then goes either to the back-end table or to the client factory. Both
 * must be filled beforehand, or creation yields null. CleanupGfxDevice takes everything down again
 * but leaves the factories, so a device can be created anew.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// Installing a device here hands it over: CleanupGfxDevice deletes it.
GfxDevice* s_GfxDevice = nullptr;
// Null while no separate real device is installed; the getters then fall back to the current one.
GfxDevice* s_RealGfxDevice = nullptr;
// Written by whichever thread takes the real device (the render thread
// among them) and read by any: atomic.
std::atomic<ThreadId> s_RealGfxDeviceOwner{};
GfxThreadingMode s_ThreadingMode = kGfxThreadingModeDirect;
// 0 automatic, 1 force threaded, 2 force not threaded (the host option or a
// test sets it).
int32_t s_ForcedThreading = 0;
GfxDeviceClientFactory s_ClientFactory = nullptr;

// Also the bound that the table's setter and getter check a renderer against.
const int32_t kRendererSlots = 32;
GfxDeviceFactory s_Factories[kRendererSlots] = {};

// Renderers of other platforms that get the direct bit only when threading
// is automatic: 0, 1, 2, 6, 12, 13, 14, 18, 20.
const uint32_t kDirectOnlyWhenAutomaticMask = 0x147047;

GfxDeviceRenderer RendererForAPI(int32_t api)
{
    switch (api)
    {
    case 2: return kGfxRendererOpenGLES20;
    case 3: return kGfxRendererOpenGLES3x;
    case 4: return kGfxRendererMetal;
    default: return kGfxRendererNull;
    }
}

GfxDevice* CreateWithFactory(GfxDeviceRenderer renderer, int32_t level)
{
    GfxDeviceFactory factory = GetGfxDeviceFactory(renderer);
    return factory != nullptr ? factory(renderer, level) : nullptr;
}
}

// --- Current device -----------------------------------------------------------------

GfxDevice& GetGfxDevice()
{
    return *s_GfxDevice;
}

GfxDevice* GetUncheckedGfxDevice()
{
    return s_GfxDevice;
}

bool IsGfxDevice()
{
    return s_GfxDevice != nullptr;
}

void SetGfxDevice(GfxDevice* device)
{
    s_GfxDevice = device;
}

GfxDevice& GetRealGfxDevice()
{
    return s_RealGfxDevice != nullptr ? *s_RealGfxDevice : *s_GfxDevice;
}

GfxDevice* GetUncheckedRealGfxDevice()
{
    return s_RealGfxDevice != nullptr ? s_RealGfxDevice : s_GfxDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    // The pointer and its owner are two separate writes, so a reader on another thread may see the
    // new pointer with the former owner.
    s_RealGfxDevice = device;
    s_RealGfxDeviceOwner.store(GetCurrentThreadID());
}

void SetRealGfxDeviceThreadOwnership()
{
    s_RealGfxDeviceOwner.store(GetCurrentThreadID());
}

bool IsRealGfxDeviceThreadOwner()
{
    // Without a real device the owner is not read, so its initial value does not matter and any
    // thread passes.
    return s_RealGfxDevice == nullptr || pthread_equal(s_RealGfxDeviceOwner.load(), GetCurrentThreadID()) != 0;
}

void DestroyRealGfxDevice()
{
    DestroyGfxDevice(s_RealGfxDevice);
    s_RealGfxDevice = nullptr;
}

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    s_ThreadingMode = mode;
}

GfxThreadingMode GetGfxThreadingMode()
{
    return s_ThreadingMode;
}

// --- Creation -----------------------------------------------------------------------

GfxDevice* InitializeGfxDevice(uint32_t flags)
{
    // Runs before the settings are read, so a callback can still change the forced threading or
    // the selected API.
    GlobalCallbacks::Get().beforeGfxDeviceCreation.Invoke();

    // Forcing 1 wins even on a single processor; the automatic rule needs more than one and an
    // interactive session.
    const bool threaded =
        s_ForcedThreading == 1 || (GetProcessorCount() > 1 && IsInteractiveSession() && s_ForcedThreading != 2);

    const GfxDeviceRenderer renderer = RendererForAPI(GetSelectedRenderingAPI());
    // For API 3 on several processors in an interactive session, automatic threading gives 1 | 4 =
    // 5, and CreateGfxDevice tests the direct bit first, so the device is made on this thread.
    // Forcing 1 gives 1 and forcing 2 gives 0; both lack the direct bit and lead to the client
    // factory.
    uint32_t deviceFlags = 0;
    if (renderer < 32 && (kDirectOnlyWhenAutomaticMask & (1u << renderer)) != 0)
        deviceFlags = s_ForcedThreading == 0 ? uint32_t(kGfxCreateDirect) : 0u;
    else if (s_ForcedThreading != 0)
        deviceFlags = threaded ? uint32_t(kGfxCreateThreaded) : 0u;  // a client, as forced
    else
        deviceFlags = (threaded ? uint32_t(kGfxCreateThreaded) : 0u) | kGfxCreateDirect;
    // The caller's bits are only added, so kGfxCreateDirect passed in overrides a forced client.
    deviceFlags |= flags;

    GfxDevice* device = CreateGfxDevice(renderer, deviceFlags);
    if (device == nullptr)
        return nullptr;
    // When not installed, the current pointer stays as it was and the caller must keep the
    // returned one.
    if ((flags & kGfxCreateDontInstall) == 0)
        SetGfxDevice(device);

    GetActiveColorSpace();
    GetGraphicsCaps().ComputeRenderingPathFlags();
    // The maps and the upload manager are paired with the destroy calls in CleanupGfxDevice.
    CreateNativeTextureMaps();
    CreateAsyncUploadManager();
    if (Seam<GfxDeviceSetupSeams>().activateBackBuffer != nullptr)
        Seam<GfxDeviceSetupSeams>().activateBackBuffer();
    return device;
}

GfxDevice* CreateGfxDevice(GfxDeviceRenderer renderer, uint32_t flags)
{
    if ((flags & kGfxCreateDirect) != 0)
        return CreateRealGfxDevice(renderer);

    if (s_ClientFactory != nullptr)
        return s_ClientFactory(renderer, flags);
    // Without the threaded device's library: report the client and give up.
    const int32_t threaded = (flags & kGfxCreateThreaded) != 0 ? 1 : 0;
    PrintConsoleMessage("GfxDevice: creating device client; threaded=%i\n", threaded);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    return nullptr;
}

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer)
{
    switch (renderer)
    {
    case kGfxRendererOpenGLES20:
    case kGfxRendererOpenGLES3x:
    case kGfxRendererOpenGLCore:
        return CreateGfxDeviceGLES(4);
    case kGfxRendererMetal:
        return CreateWithFactory(kGfxRendererMetal, 0);
    default:
        return nullptr;
    }
}

// Level 4 stands for the selected API: API 2 gives level 1 and OpenGL ES 2, API 3 gives level 2
// and OpenGL ES 3. With an API outside 2 to 5 the level stays 4, which also means OpenGL ES 3.
// Levels in no range, such as 0, 5 or 14, give null.
GfxDevice* CreateGfxDeviceGLES(int32_t level)
{
    if (level == 4)
    {
        const int32_t api = GetSelectedRenderingAPI();
        if (api >= 2 && api <= 5)
            level = api - 1;
    }
    GfxDeviceRenderer renderer;
    if (level == 1)
        renderer = kGfxRendererOpenGLES20;
    else if (level >= 2 && level <= 4)
        renderer = kGfxRendererOpenGLES3x;
    else if (level >= 6 && level <= 13)
        renderer = kGfxRendererOpenGLCore;
    else
        return nullptr;
    return CreateWithFactory(renderer, level);
}

void DestroyGfxDevice(GfxDevice* device)
{
    TAVIX_DELETE(device, kMemGfxDevice);
}

void CleanupGfxDevice()
{
    // A client destroys its real device itself (on its render thread's
    // exit), so the current device goes first.
    GfxDevice* current = s_GfxDevice;
    // Cleared before the delete, so that code run by the destructor does not find a half-destroyed
    // current device.
    s_GfxDevice = nullptr;
    DestroyGfxDevice(current);
    // Null by now if the client destroyed its real device; the comparison keeps a device installed
    // under both pointers from being deleted twice.
    if (s_RealGfxDevice != nullptr && s_RealGfxDevice != current)
        DestroyRealGfxDevice();
    s_RealGfxDevice = nullptr;
    // After the device: a render thread may have been inside an update.
    DestroyAsyncUploadManager();
    DestroyNativeTextureMaps();
    ClearGfxDeviceCallbacks();
}

// --- Back-end table -------------------------------------------------------------------

void SetGfxDeviceFactory(GfxDeviceRenderer renderer, GfxDeviceFactory factory)
{
    // A renderer outside the table is ignored here and reads back as null from the getter.
    if (renderer >= 0 && renderer < kRendererSlots)
        s_Factories[renderer] = factory;
}

GfxDeviceFactory GetGfxDeviceFactory(GfxDeviceRenderer renderer)
{
    return renderer >= 0 && renderer < kRendererSlots ? s_Factories[renderer] : nullptr;
}

void SetGfxDeviceClientFactory(GfxDeviceClientFactory factory)
{
    s_ClientFactory = factory;
}

GfxDeviceClientFactory GetGfxDeviceClientFactory()
{
    return s_ClientFactory;
}

void SetGfxForcedThreading(int32_t forced)
{
    // Anything outside 0 to 2 means automatic, so 3 is stored as 0.
    s_ForcedThreading = forced >= 0 && forced <= 2 ? forced : 0;
}

int32_t GetGfxForcedThreading()
{
    return s_ForcedThreading;
}

void ClearGfxDeviceFactories()
{
    // The client factory is not part of the table and stays set.
    for (GfxDeviceFactory& factory : s_Factories)
        factory = nullptr;
}

// --- Shell and texture layer ------------------------------------------------------------

int32_t GetSelectedRenderingAPI()
{
    const GfxDeviceSetupSeams& seams = Seam<GfxDeviceSetupSeams>();
    // Without the host's function the result is 0, which maps to the null renderer and so to no
    // real device.
    return seams.selectedRenderingAPI != nullptr ? seams.selectedRenderingAPI() : 0;
}
