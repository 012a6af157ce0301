#pragma once
// The GL storage behind render surfaces: colour and depth surfaces of render
// textures (a texture of the texture ID, or a renderbuffer for a surface
// without one — multisampled ones where the driver cannot render
// multisampled into textures), and the records of surfaces the shell made
// itself (its display's renderbuffers).
//
// Format rows come from asset data through the translation tables: row 0
// (no GL format) is refused with a logged error for a surface that needs
// storage.
//
// Threads: the GL thread.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/Utilities/Seam.h"

class ApiGLES;
class DeviceServicesGLES;

TAVIX_SEAMS(NativeSurfaceStorageSeams,
    // Consulted for a surface created with kSurfaceCreateNativeStorage: true
    // when the texture layer provided the surface's texture storage itself.
    bool (*providesStorage)(RenderSurfaceBase* surface);
)

// The shell's description of one of its surfaces.
struct ShellSurfaceDescGLES
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t samples = 1;
    uint32_t backBuffer = 1;  // non-zero: the surface belongs to a display
};

// Stores the format row, clamps the samples to what the driver allows and
// makes the surface's GL objects (none for a surface flagged
// kSurfaceCreateNeverUsed). False, logged, for format row 0 on a surface
// that gets storage.
bool CreateColorSurfaceGLES(DeviceServicesGLES& device, RenderSurfaceGLES& surface, FormatGLES format);
// The same for a depth surface; a shadow-map depth texture also compares.
bool CreateDepthSurfaceGLES(DeviceServicesGLES& device, RenderSurfaceGLES& surface, FormatGLES format);
// A surface with a texture ID and no renderbuffer gets its texture record
// and a GL texture name (target: the surface's dimension).
void EnsureSurfaceTextureGLES(ApiGLES& api, RenderSurfaceGLES& surface);
// A renderbuffer (plus a stencil one where needed) for a surface without a
// GL texture, else the texture's storage (a full mip chain for mip-mapped
// surfaces); 2D textures are then sampled bilinear and clamped.
void CreateSurfaceStorageGLES(DeviceServicesGLES& device, RenderSurfaceGLES& surface);

// Maps the GL texture name to the surface's texture ID, or to a new ID when
// the surface has none and createID is set; the ID (0: none).
TextureID RegisterShellSurfaceGLES(GfxDevice& device, RenderSurfaceGLES* surface, GLuint texture, bool createID);
// Fills a record (allocated when none is given) for a surface the shell
// made. With kSurfaceCreateNeverUsed only the description is recorded.
RenderSurfaceGLES* CreateShellRenderSurfaceGLES(DeviceServicesGLES& device, RenderSurfaceGLES* surface, bool color,
                                                TextureDimension dimension, TextureID texture, GLuint renderbuffer,
                                                FormatGLES format, uint32_t flags, const ShellSurfaceDescGLES& desc);
// The same with a GL internal format in place of the format row.
RenderSurfaceGLES* CreateShellRenderSurfaceFromInternalGLES(DeviceServicesGLES& device, RenderSurfaceGLES* surface,
                                                            bool color, TextureDimension dimension,
                                                            TextureID texture, GLuint renderbuffer,
                                                            uint32_t internalFormat, uint32_t flags,
                                                            const ShellSurfaceDescGLES& desc);
// A record describing a surface without storage of its own.
RenderSurfaceGLES* AllocShellRenderSurfaceGLES(GfxDevice& device, RenderSurfaceGLES* surface, bool color,
                                               const ShellSurfaceDescGLES& desc);
