#pragma once
// Multisample resolves of the OpenGL ES device: whether a surface needs one
// before it can be read (drivers that render multisampled into textures
// never do), resolving a colour surface of the bound target into another
// surface, temporary resolve surfaces for grabs and read-back, and copying
// the bound depth into a depth texture.
//
// Threads: the GL thread.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

class ApiGLES;
class DeviceServicesGLES;

// The colour channels and alpha of a format row, from its external GL
// format; false when the format gives no answer (compressed, packed ...).
bool GetFormatChannelsGLES(const ApiGLES& api, FormatGLES format, int32_t& colorChannels, bool& hasAlpha);
// The surface's format row; surfaces that never got one read as 8-bit RGBA.
FormatGLES GetSurfaceFormatGLES(const RenderSurfaceGLES& surface);

// Whether reading the surface (into the other one, when given) needs a
// resolve first. A back-buffer surface asks the bound framebuffer.
bool NeedsResolveGLES(ApiGLES& api, const RenderSurfaceGLES& surface, const RenderSurfaceGLES* other);
// Resolves the source, a colour surface of the bound target, into the
// destination's framebuffer (the Apple resolve at level 1, else a blit).
void ResolveColorSurfaceGLES(DeviceServicesGLES& device, RenderSurfaceGLES& destination,
                             const RenderSurfaceGLES& source);
// A temporary single-sample copy of the source, bound for reading, when the
// source needs a resolve (null otherwise).
RenderSurfaceGLES* CreateResolveSurfaceGLES(DeviceServicesGLES& device, const RenderSurfaceGLES& source,
                                            const RenderSurfaceGLES* other);
// Binds the draw framebuffer back and destroys the temporary (null: none).
void ReleaseResolveSurfaceGLES(DeviceServicesGLES& device, GLuint drawFramebuffer, RenderSurfaceGLES* temporary);
// Copies the bound target's depth into the depth surface (drivers that can
// blit framebuffers).
void ResolveDepthGLES(DeviceServicesGLES& device, RenderSurfaceGLES& depth);
