#pragma once
// The host's main display on OpenGL ES. EGL's own framebuffer is name 0,
// which the engine reads as "no framebuffer", so the display is the main
// screen's display surface (GlesHelper.h): framebuffer objects of its own
// over an RGBA8 screen renderbuffer and a depth renderbuffer (depth 24 with
// stencil where the driver packs them). The engine renders into it as its
// default target; present copies it out (to a window, where there is one).
//
// The engine entries below make render-surface records over the shell's GL
// objects, as the platform's display code does for its renderbuffers.
//
// Main thread, with the device's GL context current.

#include <cstdint>
#include <vector>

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
// released first. Without a record, null unless an API is selected
// (TavixSelectedRenderingAPI: OpenGL ES 2 or 3, or Metal).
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

// The main display's surface (DisplayManager.h: the main screen's
// connection, registered at this size when the host has not registered it)
// made with the device at the size, single-sampled at the screen's size,
// its engine framebuffer the current context's default target. An earlier
// surface of the main display is destroyed first. False, logged, when the
// framebuffer is not complete (nothing is left behind). Without a size: the
// registered main screen's, else the screen manager's, else 1024 x 768.
bool TavixCreateMainDisplaySurfaceGLES(DeviceServicesGLES& device, int32_t width, int32_t height);
bool TavixCreateMainDisplaySurfaceGLES(DeviceServicesGLES& device);
// Destroys the main display's surface (the context must be current).
void TavixDestroyMainDisplaySurfaceGLES(DeviceServicesGLES& device);
// The main display surface's engine colour and depth surfaces (null
// without a surface).
RenderSurfaceBase* TavixGetMainDisplayColorSurface();
RenderSurfaceBase* TavixGetMainDisplayDepthSurface();
// The framebuffer the engine renders the main display into; 0 while there
// is no display.
GLuint TavixGetMainDisplayFramebufferGLES();
// Screenshots may be captured from the main display's surface at present.
void TavixEnableMainDisplayScreenshots();

// Reads the framebuffer's pixels (width x height, RGBA8) into rgba with the
// top row first (GL gives the bottom row first). False for an empty size.
bool ReadDisplayFramebufferGLES(DeviceServicesGLES& device, GLuint framebuffer, int32_t width, int32_t height,
                                std::vector<uint8_t>& rgba);

// The main display's image: the framebuffer it resolves into (the target
// when it renders at another size than the screen's, else the screen), at
// its render size, top row first. This is the grab hook of screenshots,
// which the display's present runs. Read at its own size whatever the
// super-size factor (there is no larger rendering to read). False, logged,
// without a display.
bool TavixGrabMainDisplayGLES(int32_t superSize, ScreenshotImage& image);

// Fills the device's shell entries for the main display (creation at the
// screen's size; destruction of every display's surface made with the
// device) and the screenshot grab hook; entries already filled are kept.
void InstallDisplaySurfaceGLES();
