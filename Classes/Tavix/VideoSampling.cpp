/*
 * Wraps video images as textures of the selected rendering API through a texture cache. A sampler
 * is started to get its cache, then each frame taken retains the new image, drops the old texture
 * and wraps the image in a new one, and stopping releases all three. The opaque pointers do not
 * record which API made them: each call casts by the API selected at that moment, so the selection
 * must stay the same from an object's creation to its release.
 */
#include "Classes/Tavix/VideoSampling.h"

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/GlesHelper.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/ObjCRuntime.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/TavixAppController.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/CoreVideo/TextureCache.h"

namespace
{
bool IsMetal() { return TavixSelectedRenderingAPI() == apiMetal; }

void CheckGLES(int line)
{
    // Without an engine device there is nothing to check against, and the call does nothing.
    if (GfxDeviceGLES* device = GetRealGfxDeviceGLES())
        CheckGLESError(*device, __FILE__, line);
}
}

void* NewCVTextureCache()
{
    int32_t result = kCVReturnSuccess;
    void* cache = nullptr;
    if (IsMetal())
    {
        CVMetalTextureCacheRef metal = nullptr;
        result = CVMetalTextureCacheCreate(TavixGetMetalDevice(), &metal);
        cache = metal;
    }
    else
    {
        CVOpenGLESTextureCacheRef gles = nullptr;
        // The main display's context, in the engine's share group.
        result = CVOpenGLESTextureCacheCreate(TavixGetMainScreenContextGLES(), &gles);
        cache = gles;
    }
    // Both branches meet here, so a Metal failure prints the same text as an OpenGL ES one.
    if (result != kCVReturnSuccess)
    {
        PrintConsoleMessage("Error at CVOpenGLESTextureCacheCreate: %d", result);
        return nullptr;
    }
    return cache;
}

void FlushCVTextureCache(void* cache)
{
    if (IsMetal())
        CVMetalTextureCacheFlush(static_cast<CVMetalTextureCacheRef>(cache), 0);
    else
        CVOpenGLESTextureCacheFlush(static_cast<CVOpenGLESTextureCacheRef>(cache), 0);
}

void ReleaseCVTextureCache(void* cache)
{
    if (IsMetal())
        CVMetalTextureCacheRelease(static_cast<CVMetalTextureCacheRef>(cache));
    else
        CVOpenGLESTextureCacheRelease(static_cast<CVOpenGLESTextureCacheRef>(cache));
}

void* NewTextureFromImageBuffer(void* cache, CVImageBufferRef image, size_t width, size_t height)
{
    int32_t result = kCVReturnSuccess;
    void* texture = nullptr;
    // Both branches read the image as 8-bit BGRA; the OpenGL ES one presents it as an RGBA
    // texture.
    if (IsMetal())
    {
        CVMetalTextureRef metal = nullptr;
        result = CVMetalTextureCacheCreateTextureFromImage(static_cast<CVMetalTextureCacheRef>(cache), image,
                                                           kCVMetalPixelFormatBGRA8Unorm, int32_t(width),
                                                           int32_t(height), 0, &metal);
        texture = metal;
    }
    else
    {
        CVOpenGLESTextureRef gles = nullptr;
        result = CVOpenGLESTextureCacheCreateTextureFromImage(static_cast<CVOpenGLESTextureCacheRef>(cache), image,
                                                              kCVGLTexture2D, kCVGLRGBA, int32_t(width),
                                                              int32_t(height), kCVGLBGRA, kCVGLUnsignedByte, 0, &gles);
        texture = gles;
    }
    if (result != kCVReturnSuccess)
    {
        PrintConsoleMessage("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", result);
        return nullptr;
    }
    return texture;
}

void ReleaseCacheTexture(void* texture)
{
    if (IsMetal())
        CVMetalTextureRelease(static_cast<CVMetalTextureRef>(texture));
    else
        CVOpenGLESTextureRelease(static_cast<CVOpenGLESTextureRef>(texture));
}

uintptr_t GetGLTextureFromCVTextureCache(void* texture)
{
    // The assertion comes before the cast, which would misread a Metal texture as an OpenGL ES
    // one.
    TavixShellAssert(!IsMetal(), "TavixSelectedRenderingAPI() != apiMetal", "VideoSampling.cpp");
    return CVOpenGLESTextureGetName(static_cast<CVOpenGLESTextureRef>(texture));
}

void* GetMetalTextureFromCVTextureCache(void* texture)
{
    TavixShellAssert(IsMetal(), "TavixSelectedRenderingAPI() == apiMetal", "VideoSampling.cpp");
    return CVMetalTextureGetTexture(static_cast<CVMetalTextureRef>(texture));
}

uintptr_t TextureObjectFromCacheTexture(void* texture)
{
    // For Metal the number is the object's address, for OpenGL ES the texture name, so callers
    // need the selected API to interpret it.
    return IsMetal() ? reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture))
                     : GetGLTextureFromCVTextureCache(texture);
}

CVPixelBufferRef NewBGRAPixelBuffer(size_t width, size_t height)
{
    // Either API wraps the stand-in's BGRA buffers.
    return CVPixelBufferCreate(int32_t(width), int32_t(height));
}

void* NewCacheBackedRenderTexture(void* cache, size_t width, size_t height, CVPixelBufferRef* pixelBuffer)
{
    *pixelBuffer = NewBGRAPixelBuffer(width, height);
    // The buffer is handed to the caller before the texture is tried, so after a null result the
    // caller may still hold a buffer to release.
    return NewTextureFromImageBuffer(cache, *pixelBuffer, width, height);
}

// --- The frame sampler -------------------------------------------------------------

void VideoSamplingStart(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling();
    // The reset above overwrites the old pointers without releasing them, so a running sampler has
    // to be stopped first. A null cache is tolerated: taking a frame then gives 0.
    sampling->cvTextureCache = NewCVTextureCache();
}

void VideoSamplingStop(CMVideoSampling* sampling)
{
    // Each pointer is cleared after its release, so a second stop finds nothing to do. The texture
    // goes before the cache it came from.
    if (sampling->cvImageBuffer != nullptr)
        CVPixelBufferRelease(sampling->cvImageBuffer);
    sampling->cvImageBuffer = nullptr;
    if (sampling->cvTextureCacheTexture != nullptr)
        ReleaseCacheTexture(sampling->cvTextureCacheTexture);
    sampling->cvTextureCacheTexture = nullptr;
    if (sampling->cvTextureCache != nullptr)
        ReleaseCVTextureCache(sampling->cvTextureCache);
    sampling->cvTextureCache = nullptr;
}

intptr_t VideoSamplingTakeFrame(CMVideoSampling* sampling, CMSampleBufferRef buffer, size_t* width, size_t* height)
{
    // 1-2.
    CVPixelBufferRelease(sampling->cvImageBuffer);
    // The sampler's own reference keeps the image alive after the caller lets go of the sample
    // buffer, because the texture made below draws on the image's memory. It lasts until the next
    // frame or the stop.
    sampling->cvImageBuffer = CVPixelBufferRetain(CMSampleBufferGetImageBuffer(buffer));
    const size_t w = size_t(CVPixelBufferGetWidth(sampling->cvImageBuffer));
    const size_t h = size_t(CVPixelBufferGetHeight(sampling->cvImageBuffer));
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    // 3. The previous frame's texture goes, and the flush recycles it.
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        // Released before the flush, because a cache can only recycle textures that nobody holds
        // any more. The texture number returned for the previous frame is no longer valid after
        // this.
        ReleaseCacheTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    // 4.
    sampling->cvTextureCacheTexture =
        sampling->cvTextureCache != nullptr
            ? NewTextureFromImageBuffer(sampling->cvTextureCache, sampling->cvImageBuffer, w, h)
            : nullptr;
    // Width and height are already written at this point, so a caller has to test the result and
    // not the size.
    if (sampling->cvTextureCacheTexture == nullptr)
        return 0;
    const intptr_t texture = intptr_t(TextureObjectFromCacheTexture(sampling->cvTextureCacheTexture));
    // 5.
    if (!IsMetal())
    {
        GfxDeviceGLES* device = GetRealGfxDeviceGLES();
        // Before the engine's device exists, the global API table serves instead; with neither,
        // the texture is returned with its parameters unset.
        ApiGLES* api = device != nullptr ? &device->GetApi() : g_ApiGLES;
        if (api != nullptr)
        {
            // With a device, the binding goes through its state object, so that what the device
            // believes to be bound agrees with the context. A direct bind is used only when there
            // is no such state.
            if (device != nullptr)
                device->GetDeviceState().SetTexture(GLuint(texture), kTexDim2D, 0, kSamplerKindNoneGLES);
            else
                api->BindTexture(GLuint(texture), kTexDim2D);
            CheckGLES(__LINE__);
            // Set for each frame, since the cache may hand out another texture object. The default
            // minifying filter expects mipmaps, which a video frame lacks, and OpenGL ES 2 samples
            // sizes that are no power of two, such as 1920 x 1080, only with clamped edges and no
            // mipmaps.
            api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            CheckGLES(__LINE__);
            api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            CheckGLES(__LINE__);
            api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            CheckGLES(__LINE__);
            api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            CheckGLES(__LINE__);
            // Unbinds by the same route as the bind, so later texture calls on this target do not
            // change the video texture.
            if (device != nullptr)
                device->GetDeviceState().SetTexture(0, kTexDim2D, 0, kSamplerKindNoneGLES);
            else
                api->BindTexture(0, kTexDim2D);
            CheckGLES(__LINE__);
        }
    }
    return texture;
}

intptr_t VideoSamplingCurrentTexture(CMVideoSampling* sampling)
{
    // Gives the last frame's texture again without touching the cache: 0 before the first frame,
    // after a failed one and after the stop.
    return sampling->cvTextureCacheTexture != nullptr
               ? intptr_t(TextureObjectFromCacheTexture(sampling->cvTextureCacheTexture))
               : 0;
}
