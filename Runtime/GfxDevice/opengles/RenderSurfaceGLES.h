#pragma once
// The OpenGL ES device's render-surface record: the engine's RenderSurfaceBase
// followed by the GL objects behind the surface. A surface with a texture ID
// renders into that texture (its GL name is in the texture record,
// TextureRecordGLES.h); one without renders into its renderbuffer. A depth
// surface whose format holds depth and stencil keeps its stencil in a second
// renderbuffer on drivers that cannot pack the two.
//
// The device allocates records of this size (GfxDevice::AllocRenderSurface
// zeroes them: no GL objects, format row 0). Threads: the GL thread.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

struct RenderSurfaceGLES : RenderSurfaceBase
{
    GLuint renderbuffer;         // 0: none
    FormatGLES format;           // kFormatNoneGLES until the storage is made
    GLuint stencilRenderbuffer;  // 0: none
    int32_t renderTextureFormat; // the engine's render-texture format (colour surfaces)
};

inline RenderSurfaceGLES* ToSurfaceGLES(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceGLES*>(surface);
}

// The colour surface that renders into a texture ID (kept in the
// render-surface map while the surface lives), null when there is none.
RenderSurfaceGLES* FindColorSurfaceGLES(TextureID texture);
// Records or forgets a colour surface with a texture ID in that map.
void RegisterColorSurfaceGLES(RenderSurfaceGLES& surface);
void UnregisterColorSurfaceGLES(const RenderSurfaceGLES& surface);

// Whether the surface has GL storage of its own (not flagged "never used").
inline bool HasSurfaceStorage(const RenderSurfaceBase* surface)
{
    return surface != nullptr && (surface->flags & kSurfaceCreateNeverUsed) == 0;
}
