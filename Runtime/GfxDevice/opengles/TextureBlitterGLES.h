#pragma once
// TextureBlitterGLES: copies a texture (or a rectangle of it) into the bound
// framebuffer with one viewport-covering triangle and a tiny GLSL program of
// its own, optionally writing linear colour as sRGB and optionally forcing
// alpha to 1. The shell copies the engine's image to the display with one;
// every render-target state keeps one for copies between render textures.
//
// It binds through the device (state objects, viewport, scissor) and its
// state block (program, texture unit 0), so the device's caches stay right.
//
// Threads: the GL thread.

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class ApiGLES;
class DeviceServicesGLES;

class TextureBlitterGLES
{
public:
    // Alpha modes: alpha written as 1, or copied.
    enum AlphaMode : int32_t
    {
        kAlphaOpaque = 0,
        kAlphaCopy = 1,
    };

    TextureBlitterGLES() = default;
    TextureBlitterGLES(const TextureBlitterGLES&) = delete;
    TextureBlitterGLES& operator=(const TextureBlitterGLES&) = delete;

    // Builds the program, the triangle's buffers and the four state objects;
    // true when the program exists. Does nothing once it succeeded. A shader
    // that does not compile or a program that does not link is logged and
    // leaves the blitter empty (later calls answer false without retrying
    // until Release).
    bool Init(DeviceServicesGLES& device, int32_t alphaMode, bool sRGB);
    bool IsInitialized() const { return m_Program != 0; }
    // Deletes the program and buffers (the context that made them must be
    // current; without deleteObjects the names are only forgotten) and clears
    // every field.
    void Release(bool deleteObjects = true);

    // Draws the texture over the viewport with texture coordinates
    // vertex uv × scale + offset (offset x, y, scale x, y). Nothing without a
    // program.
    void Blit(DeviceServicesGLES& device, TextureID texture, const float uvOffsetAndScale[4]);
    void BlitFull(DeviceServicesGLES& device, TextureID texture);
    // Copies the source rectangle of a texture of the given size into the
    // destination rectangle of the bound framebuffer; viewport and scissor
    // are restored afterwards.
    void BlitRect(DeviceServicesGLES& device, int32_t textureWidth, int32_t textureHeight, TextureID texture,
                  int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t dstX, int32_t dstY,
                  int32_t dstWidth, int32_t dstHeight);

    // The program texts for a GL level.
    static std::string GetVertexSource(int32_t level);
    static std::string GetFragmentSource(int32_t level, int32_t alphaMode, bool sRGB);

    GLuint GetProgram() const { return m_Program; }

private:
    ApiGLES* m_Api = nullptr;
    GLuint m_Program = 0;
    GLuint m_VertexBuffer = 0;
    GLuint m_IndexBuffer = 0;
    GLint m_TextureLocation = -1;
    GLint m_UVOffsetAndScaleLocation = -1;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    bool m_Failed = false;
};

// The shell's process-wide blitter (copies the engine's image to the display).
TextureBlitterGLES& GetShellBlitterGLES();
