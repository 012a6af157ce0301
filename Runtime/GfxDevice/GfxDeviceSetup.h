#pragma once
// Creation of the graphics device and the accessors through which the whole
// engine reaches it.
//
// Start-up calls InitializeGfxDevice once; it picks the back end from the
// rendering API the application shell selected (2 OpenGL ES 2 -> renderer 8,
// 3 OpenGL ES 3 -> renderer 11, 4 Metal -> renderer 16, anything else ->
// renderer 4, no device), creates the device directly on the calling thread
// and installs it as the current device. Back ends live in libraries of
// their own and put their factories in the back-end table at start-up
// (renderers 8, 11 and 17 share the OpenGL ES factory, 16 is Metal), so this
// library links none of them.
//
// Devices are made under the GfxDevice memory label (TAVIX_NEW(..., kMemGfxDevice))
// and destroyed with DestroyGfxDevice.
//
// Threads: the globals are plain pointers written during start-up and
// clean-up on the main thread (and by a render thread when it takes the real
// device); readers do not lock. Texture and unique IDs are atomic.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/Seam.h"

class GfxDevice;

// Device creation flags.
enum GfxDeviceCreationFlags : uint32_t
{
    kGfxCreateThreaded = 1,          // the client device gets a render thread
    kGfxCreateWorkerOption = 2,      // passed to the render thread's device creation
    kGfxCreateDirect = 4,            // the real device now, on this thread, no client
    kGfxCreateClientOnly = 8,        // a client device without a real device (recording only)
    kGfxCreateNoWorkerThread = 0x10, // the worker gets no thread even with kGfxCreateThreaded
    kGfxCreateDontInstall = 0x20,    // do not install the device as the current device
};

// Threading modes.
enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,      // no client device (or its creation failed)
    kGfxThreadingModeThreaded = 1,    // client device with a render thread
    kGfxThreadingModeNonThreaded = 2, // client device without a render thread
};

// --- Current device -----------------------------------------------------------
GfxDevice& GetGfxDevice();            // the current device (must exist)
GfxDevice* GetUncheckedGfxDevice();   // null before initialisation
bool IsGfxDevice();
void SetGfxDevice(GfxDevice* device);

// The real device when a client device records commands, else the current one.
GfxDevice& GetRealGfxDevice();
GfxDevice* GetUncheckedRealGfxDevice();
// Installs the real device; the calling thread becomes its owner.
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
// True when no real device is installed or the calling thread owns it.
bool IsRealGfxDeviceThreadOwner();
// Destroys the installed real device and clears the pointer.
void DestroyRealGfxDevice();

void SetGfxThreadingMode(GfxThreadingMode mode);
GfxThreadingMode GetGfxThreadingMode();

// --- Creation ---------------------------------------------------------------
// Runs the before-device-creation callbacks, creates the device for the
// selected API and installs it (unless kGfxCreateDontInstall), then lets the
// capabilities derive their rendering-path flags, creates the texture-ID maps
// and makes the back buffer the active render target. Null when no device
// results: the caller ends start-up.
GfxDevice* InitializeGfxDevice(uint32_t flags);
GfxDevice* CreateGfxDevice(GfxDeviceRenderer renderer, uint32_t flags);
// 8, 11 or 17: CreateGfxDeviceGLES(4); 16: the Metal factory; else null.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer);
// Level 4 becomes the selected API minus 1 when that API is 2 to 5; the
// level picks the factory's renderer (1 -> 8, 2-4 -> 11, 6-13 -> 17).
GfxDevice* CreateGfxDeviceGLES(int32_t level);
// Runs the device's virtual destructor and frees it (null is ignored).
void DestroyGfxDevice(GfxDevice* device);
// Destroys the current device and clears the current and real pointers and
// the texture-ID maps (engine clean-up).
void CleanupGfxDevice();

// The threading a test or the host's -gfxThreading option forces: 0 the
// automatic rule (the device is made directly), 1 a client with a render
// thread, 2 a client without one. InitializeGfxDevice reads it.
void SetGfxForcedThreading(int32_t forced);
int32_t GetGfxForcedThreading();

// --- Back-end table -------------------------------------------------------------
// A back end's factory: a constructed and initialised device for the
// renderer (and, for OpenGL ES, the GL level), or null when it cannot make
// one. Filled at start-up by the back ends' libraries (or the host).
typedef GfxDevice* (*GfxDeviceFactory)(GfxDeviceRenderer renderer, int32_t level);
void SetGfxDeviceFactory(GfxDeviceRenderer renderer, GfxDeviceFactory factory);
GfxDeviceFactory GetGfxDeviceFactory(GfxDeviceRenderer renderer);
void ClearGfxDeviceFactories();
// The client device's creation (CreateGfxDevice without kGfxCreateDirect):
// filled by the threaded device's library at start-up; without it such a
// creation reports the client and fails.
typedef GfxDevice* (*GfxDeviceClientFactory)(GfxDeviceRenderer renderer, uint32_t flags);
void SetGfxDeviceClientFactory(GfxDeviceClientFactory factory);
GfxDeviceClientFactory GetGfxDeviceClientFactory();

// --- What start-up asks of the shell and the texture layer ---------------------
// The rendering API the shell selected (2, 3, 4; 0 none): the host's
// GfxDeviceSetupSeams::selectedRenderingAPI, 0 without it.
int32_t GetSelectedRenderingAPI();
TAVIX_SEAMS(GfxDeviceSetupSeams,
    // Makes the back buffer the active render target (the render-texture
    // layer's RenderTexture::SetActive with no texture); skipped while empty.
    void (*activateBackBuffer)();
    // The rendering API the shell selected (2, 3, 4; 0 none); the host fills it.
    int32_t (*selectedRenderingAPI)();
)
