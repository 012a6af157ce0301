/*
 * Turns a requested render target into a bounded setup, and that setup into a key that can be
 * compared byte by byte. The key holds texture IDs and GL names rather than surface pointers, so
 * two setups with the same attachments find the same framebuffer, and a dying surface can be
 * matched against keys made earlier.
 */
#include "Runtime/GfxDevice/opengles/RenderTargetSetupGLES.h"

void RenderTargetSetupGLES::Init(RenderSurfaceGLES* colorSurface, RenderSurfaceGLES* depthSurface)
{
    *this = RenderTargetSetupGLES();
    color[0] = colorSurface;
    // With no colour surface the count is 0, and GetWidth and GetHeight then answer 0.
    colorCount = colorSurface != nullptr ? 1 : 0;
    depth = depthSurface;
}

RenderTargetSetupGLES RenderTargetSetupGLES::FromGfx(const GfxRenderTargetSetup& setup)
{
    RenderTargetSetupGLES result;
    // The count bounds the loop over a fixed array: -1 becomes 0, and anything above the maximum
    // becomes the maximum.
    result.colorCount = setup.colorCount < 0 ? 0
                        : setup.colorCount > kMaxSupportedRenderTargets ? kMaxSupportedRenderTargets
                                                                         : setup.colorCount;
    for (int32_t i = 0; i < result.colorCount; ++i)
        result.color[i] = ToSurfaceGLES(setup.color[i].object);
    result.depth = ToSurfaceGLES(setup.depth.object);
    result.mipLevel = setup.mipLevel;
    result.cubeFace = setup.cubemapFace;
    result.colorLoadAction = setup.colorLoadAction;
    result.depthLoadAction = setup.depthLoadAction;
    return result;
}

bool RenderTargetSetupGLES::Uses(const RenderSurfaceBase* surface) const
{
    // Without this test null would match a setup that has no depth surface.
    if (surface == nullptr)
        return false;
    if (depth == surface)
        return true;
    for (int32_t i = 0; i < colorCount; ++i)
        if (color[i] == surface)
            return true;
    return false;
}

RenderTargetKeyGLES MakeRenderTargetKeyGLES(const RenderTargetSetupGLES& setup)
{
    RenderTargetKeyGLES key;
    // Keys are compared with memcmp, so entries that are never filled in must hold zeros rather
    // than leftover stack bytes.
    std::memset(&key, 0, sizeof(key));
    // A null surface counts as having no storage too. With two or more colours the count is kept,
    // so every attachment stays at its own index.
    const bool onlyColorWithoutStorage = setup.colorCount == 1 && !HasSurfaceStorage(setup.color[0]);
    const int32_t count = setup.colorCount < 0 ? 0
                          : setup.colorCount > kMaxSupportedRenderTargets ? kMaxSupportedRenderTargets
                                                                           : setup.colorCount;
    key.colorCount = onlyColorWithoutStorage ? 0 : count;
    for (int32_t i = 0; i < key.colorCount; ++i)
    {
        if (const RenderSurfaceGLES* surface = setup.color[i])
        {
            key.color[i].texture = surface->textureID;
            key.color[i].renderbuffer = surface->renderbuffer;
        }
    }
    if (HasSurfaceStorage(setup.depth))
    {
        key.hasDepth = 1;
        key.depthTexture = setup.depth->textureID;
        key.depthRenderbuffer = setup.depth->renderbuffer;
        key.stencilRenderbuffer = setup.depth->stencilRenderbuffer;
    }
    // Two mip levels or faces of one texture need different framebuffers, so both are part of the
    // key. Load actions do not change the attachments and are left out.
    key.mipLevel = setup.mipLevel;
    key.cubeFace = setup.cubeFace;
    return key;
}

bool RenderTargetKeyGLES::Names(const RenderSurfaceGLES& surface) const
{
    // Zero means no object. Unless it is excluded, a surface without a texture would match every
    // key entry that has none.
    auto matches = [&surface](TextureID texture, GLuint renderbuffer) {
        return (surface.textureID != 0 && texture == surface.textureID) ||
               (surface.renderbuffer != 0 && renderbuffer == surface.renderbuffer);
    };
    for (int32_t i = 0; i < colorCount; ++i)
        if (matches(color[i].texture, color[i].renderbuffer))
            return true;
    if (hasDepth == 0)
        return false;
    return matches(depthTexture, depthRenderbuffer) ||
           (surface.stencilRenderbuffer != 0 && stencilRenderbuffer == surface.stencilRenderbuffer);
}
