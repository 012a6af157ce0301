#pragma once
// Video frames and cache-backed render targets as textures of the selected
// rendering API (TavixSelectedRenderingAPI): the texture-cache functions
// over the CoreVideo stand-in (Runtime/Platform/CoreVideo/TextureCache.h:
// OpenGL ES caches on the main display's context, Metal caches on the
// Metal device) and the frame sampler CMVideoSampling that the video player
// and camera capture share. A native texture object is the GL texture name
// for OpenGL ES, the texture object itself for Metal.
//
// Caches and cache textures are handed out as the API's own objects behind
// an opaque pointer; every function picks the API's family. Main thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/Platform/CoreVideo/CoreMedia.h"

// A new cache, or null (printed: "Error at CVOpenGLESTextureCacheCreate: %d").
void* NewCVTextureCache();
void FlushCVTextureCache(void* cache);
void ReleaseCVTextureCache(void* cache);
// A new cache texture of the image, or null (printed: "Error at
// CVOpenGLESTextureCacheCreateTextureFromImage: %d").
void* NewTextureFromImageBuffer(void* cache, CVImageBufferRef image, size_t width, size_t height);
void ReleaseCacheTexture(void* texture);
// The GL name; under Metal a failed assertion.
uintptr_t GetGLTextureFromCVTextureCache(void* texture);
// The texture object; under OpenGL ES a failed assertion.
void* GetMetalTextureFromCVTextureCache(void* texture);
uintptr_t TextureObjectFromCacheTexture(void* texture);
// A BGRA pixel buffer the selected API can wrap (null when it cannot be made).
CVPixelBufferRef NewBGRAPixelBuffer(size_t width, size_t height);
// NewBGRAPixelBuffer into *pixelBuffer, then its cache texture.
void* NewCacheBackedRenderTexture(void* cache, size_t width, size_t height, CVPixelBufferRef* pixelBuffer);

struct CMVideoSampling
{
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    CVImageBufferRef cvImageBuffer = nullptr;
};

void VideoSamplingStart(CMVideoSampling* sampling);
void VideoSamplingStop(CMVideoSampling* sampling);
// The frame of the sample buffer as a native texture object (0 when its
// texture cannot be made; the image is kept all the same); its size into
// width and height.
intptr_t VideoSamplingTakeFrame(CMVideoSampling* sampling, CMSampleBufferRef buffer, size_t* width, size_t* height);
intptr_t VideoSamplingCurrentTexture(CMVideoSampling* sampling);
