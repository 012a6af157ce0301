#pragma once
// The host's main display on OpenGL ES. EGL's own framebuffer is name 0,
// which the engine reads as "no framebuffer", so the display is a
// framebuffer object of its own: an RGBA8 colour renderbuffer and a depth
// renderbuffer (depth 24 with stencil where the driver packs them), at the
// screen's size. The engine renders into it as its default target; present
// copies it out (to a window, where there is one).
//
// The engine entries below make render-surface records over the shell's GL
// objects, as the platform's display code does for its renderbuffers.
//
// Main thread, with the device's GL context current.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"

class DeviceServicesGLES;
struct ScreenshotImage;

// --- Engine entries for the shell's surfaces -------------------------------------------

// Fills a record (made when none is given) over the shell's texture or
// renderbuffer; a texture without a texture ID gets one. format: the GL
// internal format.
RenderSurfaceBase* TavixCreateRenderSurfaceGLES(DeviceServicesGLES& device, RenderSurfaceBase* surface, bool isColor,
                                               GLuint texture, GLuint renderbuffer, uint32_t format,
                                               const ShellSurfaceDescGLES& desc);
// A record of a surface without storage (a placeholder): width, height and
// the back-buffer flag from the description. A given record's texture is
// released first.
RenderSurfaceBase* TavixInitRenderSurface(DeviceServicesGLES& device, RenderSurfaceBase* surface, bool isColor,
                                          const ShellSurfaceDescGLES& desc);
void TavixDestroyRenderSurface(DeviceServicesGLES& device, RenderSurfaceBase* surface);
// Records that the pair renders into the framebuffer (the render targets'
// cache).
void TavixSetFramebufferForSurfaceGLES(DeviceServicesGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                       GLuint framebuffer);
// target 0: draw binding, 1: read binding (through the GL state cache).
void TavixBindFramebufferGLES(DeviceServicesGLES& device, int32_t target, GLuint framebuffer);

// --- The main display -------------------------------------------------------------------

// Makes the display's GL objects and records at the size (the screen
// manager's when there is one, else 1024 x 768, for the entry without a
// size) and makes them the current context's default target. False, logged,
// when the framebuffer is not complete (nothing is left behind).
bool TavixCreateMainDisplaySurfaceGLES(DeviceServicesGLES& device, int32_t width, int32_t height);
bool TavixCreateMainDisplaySurfaceGLES(DeviceServicesGLES& device);
// Deletes them (the context must be current).
void TavixDestroyMainDisplaySurfaceGLES(DeviceServicesGLES& device);
RenderSurfaceBase* TavixGetMainDisplayColorSurface();
RenderSurfaceBase* TavixGetMainDisplayDepthSurface();
// 0 while there is no display.
GLuint TavixGetMainDisplayFramebufferGLES();

// The display as the last frame left it, read back from GL through the
// device (GL gives the bottom row first; the image is flipped to top
// first). The display is read at its own size whatever the super-size
// factor (there is no larger rendering to read). False, logged, without a
// display or an OpenGL ES device.
bool TavixGrabMainDisplayGLES(int32_t superSize, ScreenshotImage& image);

// Fills the device's shell entries for the main display (creation at the
// screen's size, destruction) and the screenshot grab hook; entries already
// filled are kept.
void InstallDisplaySurfaceGLES();
