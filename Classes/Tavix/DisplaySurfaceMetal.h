#pragma once
// The host's main display on Metal (the Metal stand-in): the display's
// command queue, a drawable per frame (a texture of the display's size,
// BGRA8, the "layer texture"), its colour and depth surface records for the
// device, and the frame's presentation: presentDrawable: and the commit of
// the frame's command buffer. The last presented drawable is what
// screenshots read; this host shows no window on Metal.
//
// Main thread.

#include <cstdint>

struct RenderSurfaceBase;
class MTLCommandQueue;
class MTLTexture;
class GfxDevice;

// Fills the Metal device's shell entries (ShellMetal.h) and the screenshot
// grab for runs on Metal. Safe when Metal is off: the device is then never
// made.
void InstallHostMetal();
// The frame begin of the shell on Metal: TavixStartFrameMTL with the main
// display's surfaces.
void TavixBeginMainDisplayFrameMetal();
// Commits the frame (TavixPrepareCommitFrameMTL's command buffer).
void TavixCommitFrameMTL();
// The entries of the shell's display on Metal.
MTLCommandQueue* TavixGetMainDisplayCommandQueue();
void TavixStartDisplayFrameRenderingMTL();
RenderSurfaceBase* TavixGetMainDisplayColorSurfaceMTL();
RenderSurfaceBase* TavixGetMainDisplayDepthSurfaceMTL();
// The display's records over the shell's textures (made when none is
// given).
RenderSurfaceBase* TavixSetColorSurfaceMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* second,
                                           int32_t width, int32_t height);
RenderSurfaceBase* TavixSetDepthSurfaceMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* second,
                                           int32_t width, int32_t height);
// The final blit of an offscreen frame into the display's drawable, on the
// present path before presentDrawable: (the engine's rendered texture goes
// under the back-buffer texture's ID).
void TavixBlitToDisplaySurfaceMTL(RenderSurfaceBase* source, int32_t backBufferTexture);
// The last presented drawable, null before the first present.
MTLTexture* TavixGetLastPresentedDrawableMTL();
// Releases the display's surfaces, made with the device, and its textures
// (the device's destruction).
void TavixDestroyMainDisplayMTL(GfxDevice& device);
