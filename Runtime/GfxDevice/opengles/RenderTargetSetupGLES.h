#pragma once
// RenderTargetSetupGLES: what the OpenGL ES device renders into — up to eight
// colour surfaces, a depth surface, the mip level and cube face, and the load
// actions asked for the colour and depth contents. RenderTargetKeyGLES is its
// comparable form: the texture IDs and GL names of its attachments, so that
// setups naming the same GL objects share one framebuffer object.
//
// Plain data. Threads: the GL thread.

#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

struct RenderTargetSetupGLES
{
    RenderSurfaceGLES* color[kMaxSupportedRenderTargets] = {};
    RenderSurfaceGLES* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1;        // -1: not a cube face
    uint8_t colorLoadAction = kLoadActionLoad;
    uint8_t depthLoadAction = kLoadActionLoad;

    // One colour surface (count 1, or 0 for null) and the depth surface, mip
    // level 0, no cube face, both load actions 0.
    void Init(RenderSurfaceGLES* colorSurface, RenderSurfaceGLES* depthSurface);
    // The device's form of an engine setup (the handles' records are the
    // device's own RenderSurfaceGLES records).
    static RenderTargetSetupGLES FromGfx(const GfxRenderTargetSetup& setup);

    // Whether the surface is one of the colour surfaces or the depth surface.
    bool Uses(const RenderSurfaceBase* surface) const;
    int32_t GetWidth() const { return colorCount > 0 && color[0] != nullptr ? color[0]->width : 0; }
    int32_t GetHeight() const { return colorCount > 0 && color[0] != nullptr ? color[0]->height : 0; }
};

// The attachment key. Unused colour entries and the depth fields of a key
// without depth are zero, so keys compare as bytes (92 bytes).
struct RenderTargetKeyGLES
{
    struct Attachment
    {
        TextureID texture;
        GLuint renderbuffer;
    };

    int32_t colorCount;   // 0 when the only colour surface has no storage
    Attachment color[kMaxSupportedRenderTargets];
    int32_t hasDepth;     // a depth surface with storage
    TextureID depthTexture;
    GLuint depthRenderbuffer;
    GLuint stencilRenderbuffer;
    int32_t mipLevel;
    int32_t cubeFace;

    bool operator==(const RenderTargetKeyGLES& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
    bool operator<(const RenderTargetKeyGLES& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }

    // Whether a framebuffer of this key has the surface's texture or one of
    // its renderbuffers attached.
    bool Names(const RenderSurfaceGLES& surface) const;
};
static_assert(sizeof(RenderTargetKeyGLES) == 92);

RenderTargetKeyGLES MakeRenderTargetKeyGLES(const RenderTargetSetupGLES& setup);
