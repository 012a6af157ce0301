/*
 * Implements two texture caches, one for OpenGL ES and one for Metal, each made of a cache type
 * and a texture type that points back to its cache. Creating a texture takes a reference on the
 * cache; the texture's final release parks its GL name or Metal object on the cache's released
 * list and then gives that reference back. A flush moves parked GL names to the free list for
 * reuse, but hands parked Metal objects to the factory's release function. GL calls go through
 * g_ApiGLES, Metal ones through a factory that must be installed before a cache can be made. The
 * counts are plain integers, so nothing here may run on two threads at once.
 */
#include "Runtime/Platform/CoreVideo/TextureCache.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

// --- OpenGL ES ---------------------------------------------------------------------

struct CVOpenGLESTextureCache
{
    // One reference for the creator plus one for each live texture; ReleaseCache deletes the cache
    // at zero.
    int32_t references = 1;
    void* context = nullptr;
    // Every name made, the ones released since the last flush, the free ones.
    int32_t names = 0;
    // A name sits here from its texture's last release until the next flush, and is not handed out
    // meanwhile.
    dynamic_array<GLuint> released{kMemTextureCache};
    dynamic_array<GLuint> free{kMemTextureCache};
    // BGRA bytes swizzled to RGBA where the driver lacks BGRA textures.
    dynamic_array<uint8_t> swizzled{kMemTextureCache};
};

struct CVOpenGLESTexture
{
    int32_t references = 1;
    // A counted reference, so the cache outlives the texture even if its creator has already
    // released it.
    CVOpenGLESTextureCache* cache = nullptr;
    GLuint name = 0;
};

namespace
{
// Binds through the device's state block when there is one, so that its
// unit records stay right.
void BindForUpload(ApiGLES& api, GLuint name)
{
    if (g_DeviceStateGLES != nullptr)
        g_DeviceStateGLES->SetTexture(name, kTexDim2D, 0, kSamplerKindNoneGLES);
    else
    {
        // A GL bind acts on the active unit, so unit 0 has to be selected first.
        api.ActiveTexture(0);
        api.BindTexture(name, kTexDim2D);
    }
}

// Empties the list whether or not GL is still there; names are deleted only while g_ApiGLES is
// set.
void DeleteNames(dynamic_array<GLuint>& names)
{
    for (GLuint& name : names)
        if (g_ApiGLES != nullptr)
            g_ApiGLES->DeleteTexture(name);
    names.clear();
}

// Drops one reference, whether the creator's or a texture's. With two live textures the count is
// 3, so the creator's release leaves 2 and the second texture's release deletes the cache.
void ReleaseCache(CVOpenGLESTextureCache* cache)
{
    if (cache == nullptr || --cache->references != 0)
        return;
    // At zero no texture is alive, so these two lists together hold all names the cache made.
    DeleteNames(cache->released);
    DeleteNames(cache->free);
    TAVIX_DELETE(cache, kMemTextureCache);
}
}

int32_t CVOpenGLESTextureCacheCreate(void* context, CVOpenGLESTextureCacheRef* cacheOut)
{
    // The output is checked and cleared before anything can fail, so a failed call leaves null
    // there.
    if (cacheOut == nullptr)
        return kCVReturnInvalidArgument;
    *cacheOut = nullptr;
    if (context == nullptr || g_ApiGLES == nullptr)
        return kCVReturnError;
    CVOpenGLESTextureCache* cache = TAVIX_NEW(CVOpenGLESTextureCache, kMemTextureCache)();
    cache->context = context;
    *cacheOut = cache;
    return kCVReturnSuccess;
}

// Takes a free name or generates one, uploads a copy of the image's pixels into it and wraps it in
// a new texture with one reference. The unnamed fourth parameter is ignored.
int32_t CVOpenGLESTextureCacheCreateTextureFromImage(CVOpenGLESTextureCacheRef cache, CVImageBufferRef image,
                                                     uint32_t target, uint32_t, int32_t width, int32_t height,
                                                     uint32_t format, uint32_t type, int32_t plane,
                                                     CVOpenGLESTextureRef* textureOut)
{
    if (textureOut == nullptr)
        return kCVReturnInvalidArgument;
    *textureOut = nullptr;
    // The upload reads width * height * 4 bytes from the image's base address, so the size given
    // must match the image exactly.
    if (cache == nullptr || image == nullptr || target != kCVGLTexture2D || format != kCVGLBGRA ||
        type != kCVGLUnsignedByte || plane != 0 || width != CVPixelBufferGetWidth(image) ||
        height != CVPixelBufferGetHeight(image))
        return kCVReturnInvalidArgument;
    if (g_ApiGLES == nullptr)
        return kCVReturnError;
    ApiGLES& api = *g_ApiGLES;

    GLuint name = 0;
    // Reusing a flushed name leaves the names count as it was; glTexImage2D below replaces the old
    // contents and size.
    if (!cache->free.empty())
    {
        name = cache->free.back();
        cache->free.resize_uninitialized(cache->free.size() - 1);
    }
    else
    {
        name = api.GenTexture();
        ++cache->names;
    }
    const uint8_t* pixels = CVPixelBufferGetBaseAddress(image);
    GLenum uploadFormat = GL_BGRA_EXT;
    if (!api.QueryExtension("GL_EXT_texture_format_BGRA8888"))
    {
        // The casts come before the multiplication so that it is done in size_t; 1920 x 1080 gives
        // 8294400 bytes.
        const size_t bytes = size_t(width) * size_t(height) * 4;
        cache->swizzled.resize_uninitialized(bytes);
        for (size_t i = 0; i < bytes; i += 4)
        {
            // Bytes 0 and 2 trade places: B, G, R, A of 10, 20, 30, 255 become 30, 20, 10, 255.
            cache->swizzled[i] = pixels[i + 2];
            cache->swizzled[i + 1] = pixels[i + 1];
            cache->swizzled[i + 2] = pixels[i];
            cache->swizzled[i + 3] = pixels[i + 3];
        }
        // glTexImage2D copies client memory before it returns, so the next texture may overwrite
        // this shared buffer.
        pixels = cache->swizzled.data();
        uploadFormat = GL_RGBA;
    }
    BindForUpload(api, name);
    // Rows of 4-byte pixels are multiples of 4, so this alignment adds no padding; it is set here
    // because the setting is context state that other code may have changed.
    api.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // ES takes BGRA with the same internal format only.
    api.glTexImage2D(GL_TEXTURE_2D, 0, GLint(uploadFormat), width, height, 0, uploadFormat, GL_UNSIGNED_BYTE, pixels);
    BindForUpload(api, 0);

    CVOpenGLESTexture* texture = TAVIX_NEW(CVOpenGLESTexture, kMemTextureCache)();
    texture->cache = cache;
    // Given back by CVOpenGLESTextureRelease when the texture's count reaches zero.
    ++cache->references;
    texture->name = name;
    *textureOut = texture;
    return kCVReturnSuccess;
}

uint32_t CVOpenGLESTextureGetName(CVOpenGLESTextureRef texture) { return texture != nullptr ? texture->name : 0; }

// Makes no GL calls, only moves names between lists. Until it runs, a new texture cannot overwrite
// the image of a released one. The options argument is ignored.
void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCacheRef cache, uint64_t)
{
    if (cache == nullptr)
        return;
    for (GLuint name : cache->released)
        cache->free.push_back(name);
    cache->released.clear();
}

void CVOpenGLESTextureRetain(CVOpenGLESTextureRef texture)
{
    if (texture != nullptr)
        ++texture->references;
}

void CVOpenGLESTextureRelease(CVOpenGLESTextureRef texture)
{
    if (texture == nullptr || --texture->references != 0)
        return;
    // The name must be parked before ReleaseCache, which may delete the cache and then deletes the
    // parked names too.
    texture->cache->released.push_back(texture->name);
    ReleaseCache(texture->cache);
    TAVIX_DELETE(texture, kMemTextureCache);
}

void CVOpenGLESTextureCacheRelease(CVOpenGLESTextureCacheRef cache) { ReleaseCache(cache); }

// Counts generated names, not textures: three rounds of create, release and flush leave it at 1.
int32_t CVOpenGLESTextureCacheGetNameCount(CVOpenGLESTextureCacheRef cache) { return cache != nullptr ? cache->names : 0; }

int32_t CVOpenGLESTextureCacheGetFreeNameCount(CVOpenGLESTextureCacheRef cache)
{
    return cache != nullptr ? int32_t(cache->free.size()) : 0;
}

// --- Metal -------------------------------------------------------------------------

namespace
{
// Shared by all Metal caches; null members mean that no factory is installed.
CVMetalTextureFactory s_MetalFactory = {};
}

struct CVMetalTextureCache
{
    int32_t references = 1;
    void* device = nullptr;
    // Released textures wait for the next flush, as the GL ones do.
    dynamic_array<void*> released{kMemTextureCache};
};

struct CVMetalTexture
{
    // There is no count on a Metal texture: a single CVMetalTextureRelease ends it.
    CVMetalTextureCache* cache = nullptr;
    void* texture = nullptr;
};

namespace
{
// Uses the factory installed at this moment, which need not be the one that made the textures.
void ReleaseMetalObjects(dynamic_array<void*>& textures)
{
    for (void* texture : textures)
        if (s_MetalFactory.releaseTexture != nullptr)
            s_MetalFactory.releaseTexture(texture);
    textures.clear();
}

void ReleaseMetalCache(CVMetalTextureCache* cache)
{
    if (cache == nullptr || --cache->references != 0)
        return;
    ReleaseMetalObjects(cache->released);
    TAVIX_DELETE(cache, kMemTextureCache);
}
}

void SetCVMetalTextureFactory(const CVMetalTextureFactory* factory)
{
    // The table is copied, so the caller's struct need not outlive the call.
    s_MetalFactory = factory != nullptr ? *factory : CVMetalTextureFactory{};
}

int32_t CVMetalTextureCacheCreate(void* device, CVMetalTextureCacheRef* cacheOut)
{
    if (cacheOut == nullptr)
        return kCVReturnInvalidArgument;
    *cacheOut = nullptr;
    if (s_MetalFactory.makeTexture == nullptr)
        return kCVReturnError;
    CVMetalTextureCache* cache = TAVIX_NEW(CVMetalTextureCache, kMemTextureCache)();
    cache->device = device;
    *cacheOut = cache;
    return kCVReturnSuccess;
}

int32_t CVMetalTextureCacheCreateTextureFromImage(CVMetalTextureCacheRef cache, CVImageBufferRef image,
                                                  int32_t pixelFormat, int32_t width, int32_t height, int32_t plane,
                                                  CVMetalTextureRef* textureOut)
{
    if (textureOut == nullptr)
        return kCVReturnInvalidArgument;
    *textureOut = nullptr;
    if (cache == nullptr || image == nullptr || plane != 0 || width != CVPixelBufferGetWidth(image) ||
        height != CVPixelBufferGetHeight(image))
        return kCVReturnInvalidArgument;
    // Tested again because the factory may have been removed since the cache was made. The pixel
    // format is passed on unchecked.
    void* object = s_MetalFactory.makeTexture != nullptr
                       ? s_MetalFactory.makeTexture(cache->device, image, pixelFormat, width, height)
                       : nullptr;
    // Failing before the wrapper exists leaves the cache's count untouched.
    if (object == nullptr)
        return kCVReturnError;
    CVMetalTexture* texture = TAVIX_NEW(CVMetalTexture, kMemTextureCache)();
    texture->cache = cache;
    ++cache->references;
    texture->texture = object;
    *textureOut = texture;
    return kCVReturnSuccess;
}

void* CVMetalTextureGetTexture(CVMetalTextureRef texture) { return texture != nullptr ? texture->texture : nullptr; }

void CVMetalTextureCacheFlush(CVMetalTextureCacheRef cache, uint64_t)
{
    if (cache != nullptr)
        ReleaseMetalObjects(cache->released);
}

void CVMetalTextureRelease(CVMetalTextureRef texture)
{
    if (texture == nullptr)
        return;
    // Parked first, since ReleaseMetalCache may delete the cache along with its list.
    texture->cache->released.push_back(texture->texture);
    ReleaseMetalCache(texture->cache);
    TAVIX_DELETE(texture, kMemTextureCache);
}

void CVMetalTextureCacheRelease(CVMetalTextureCacheRef cache) { ReleaseMetalCache(cache); }
