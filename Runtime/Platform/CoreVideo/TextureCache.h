#pragma once
// Texture caches that make textures of pixel buffers, standing in for the
// platform's CoreVideo caches. Zero-copy wrapping cannot be had here: the
// OpenGL ES cache copies the buffer's BGRA bytes into a GL texture of its
// own (GL_BGRA_EXT where the driver has it, swizzled to RGBA otherwise);
// the Metal cache asks the Metal layer's texture factory for a texture
// object. A released texture's GL name waits in its cache until the next
// flush, which makes it free for the next texture (names are recycled, not
// made anew per frame). Results are 0 for success, else an error code
// (kCVReturnError, kCVReturnInvalidArgument).
//
// Objects are reference counted (one reference at creation); a texture
// keeps its cache alive. The GL cache's calls need its context (the main
// display's) to be current. Threads: the GL thread (the main thread).

#include <cstdint>

#include "Runtime/Platform/CoreVideo/CoreMedia.h"

enum : int32_t
{
    kCVReturnSuccess = 0,
    kCVReturnError = -6660,
    kCVReturnInvalidArgument = -6661,
};

// GL enum values the calls take (so callers need no GL header).
constexpr uint32_t kCVGLTexture2D = 0x0DE1;       // GL_TEXTURE_2D
constexpr uint32_t kCVGLRGBA = 0x1908;            // GL_RGBA
constexpr uint32_t kCVGLBGRA = 0x80E1;            // GL_BGRA_EXT
constexpr uint32_t kCVGLUnsignedByte = 0x1401;    // GL_UNSIGNED_BYTE
constexpr int32_t kCVMetalPixelFormatBGRA8Unorm = 80;

struct CVOpenGLESTextureCache;
struct CVOpenGLESTexture;
typedef CVOpenGLESTextureCache* CVOpenGLESTextureCacheRef;
typedef CVOpenGLESTexture* CVOpenGLESTextureRef;

// kCVReturnError without a context or without GL.
int32_t CVOpenGLESTextureCacheCreate(void* context, CVOpenGLESTextureCacheRef* cacheOut);
// The image must be the size given; target GL_TEXTURE_2D, format
// GL_BGRA_EXT, type GL_UNSIGNED_BYTE, plane 0 (else kCVReturnInvalidArgument).
int32_t CVOpenGLESTextureCacheCreateTextureFromImage(CVOpenGLESTextureCacheRef cache, CVImageBufferRef image,
                                                     uint32_t target, uint32_t internalFormat, int32_t width,
                                                     int32_t height, uint32_t format, uint32_t type, int32_t plane,
                                                     CVOpenGLESTextureRef* textureOut);
uint32_t CVOpenGLESTextureGetName(CVOpenGLESTextureRef texture);
void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCacheRef cache, uint64_t options);
void CVOpenGLESTextureRetain(CVOpenGLESTextureRef texture);
void CVOpenGLESTextureRelease(CVOpenGLESTextureRef texture);
void CVOpenGLESTextureCacheRelease(CVOpenGLESTextureCacheRef cache);
// GL names the cache made so far, and how many of them are free (tests).
int32_t CVOpenGLESTextureCacheGetNameCount(CVOpenGLESTextureCacheRef cache);
int32_t CVOpenGLESTextureCacheGetFreeNameCount(CVOpenGLESTextureCacheRef cache);

// --- Metal -----------------------------------------------------------------------

// What the Metal layer provides: a texture object of a pixel buffer (null
// when it cannot make one) and its release.
struct CVMetalTextureFactory
{
    void* (*makeTexture)(void* device, CVImageBufferRef image, int32_t pixelFormat, int32_t width, int32_t height);
    void (*releaseTexture)(void* texture);
};
// Null removes the factory.
void SetCVMetalTextureFactory(const CVMetalTextureFactory* factory);

struct CVMetalTextureCache;
struct CVMetalTexture;
typedef CVMetalTextureCache* CVMetalTextureCacheRef;
typedef CVMetalTexture* CVMetalTextureRef;

// kCVReturnError without a factory (the device goes to the factory as it is).
int32_t CVMetalTextureCacheCreate(void* device, CVMetalTextureCacheRef* cacheOut);
int32_t CVMetalTextureCacheCreateTextureFromImage(CVMetalTextureCacheRef cache, CVImageBufferRef image,
                                                  int32_t pixelFormat, int32_t width, int32_t height, int32_t plane,
                                                  CVMetalTextureRef* textureOut);
void* CVMetalTextureGetTexture(CVMetalTextureRef texture);
void CVMetalTextureCacheFlush(CVMetalTextureCacheRef cache, uint64_t options);
void CVMetalTextureRelease(CVMetalTextureRef texture);
void CVMetalTextureCacheRelease(CVMetalTextureCacheRef cache);
