#pragma once
// The engine's entries around a display's frame on OpenGL ES: the render
// target the shell asks for, the start of the main display's frame, the
// final copy of the engine's image into a display's own surface, a display
// surface that was made anew or has gone, screenshots at present time, and
// the context set-up the device asks for at initialisation.
//
// The records are those of DisplaySurfaceGLES.h's entries (the device's
// render-surface records over the shell's GL objects).
//
// Main thread, with the device's GL context current.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

class DeviceServicesGLES;

// One colour surface (none for null: a depth-only target) and the depth
// surface, mip level 0, no cube face, no pending actions.
void TavixSetRenderTarget(DeviceServicesGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);

// The pair's framebuffer (looked up or made) becomes the device's target,
// then the displays begin their frame (TavixStartDisplayFrameRendering).
void TavixBeginMainDisplayFrame(DeviceServicesGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The displays' begin-frame step. Nothing happens on OpenGL ES until a
// display manager exists (its begin-frame hooks do nothing there).
void TavixStartDisplayFrameRendering();

// Copies the engine's image (source: a colour surface over a texture) over
// the whole destination pair: the screen manager's blit texture is pointed
// at the source's texture and drawn with the shell's blit program after a
// clear to transparent black. Logged and nothing drawn without a blit
// texture, a source texture or a destination.
void TavixBlitToDisplaySurface(DeviceServicesGLES& device, RenderSurfaceBase* source, RenderSurfaceBase* color,
                               RenderSurfaceBase* depth);

// The main display's surfaces were made anew: their framebuffer becomes the
// default target, the screen takes the colour surface's size and the pair
// is bound.
void TavixOnDisplaySurfaceRecreated(DeviceServicesGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// A display's surfaces are about to go: GL finishes its work with them and
// every camera that renders into either of them goes back to the back buffer.
void TavixDisplaySurfaceGone(DeviceServicesGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);

// A screenshot is pending; capture it from the bound read framebuffer.
bool TavixIsScreenshotRequested();
void TavixCaptureScreenshot();

// The device's context set-up: keeps the main context as the engine's own
// copy, sets up the main display's rendering at the GL level, makes the
// rendering context current, resets the aspect of every camera that follows
// the screen and forgets the blit program (a new context has none). False
// when there is no main context.
bool TavixInitGLESContext(int32_t level);
// The engine's copy of the main context (null before TavixInitGLESContext).
void* TavixGetEngineEAGLContext();
