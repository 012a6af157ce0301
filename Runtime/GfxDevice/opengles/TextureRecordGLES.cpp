/*
 * Looks up and maintains what the device knows about a texture ID in two process-wide maps. The
 * first leads to heap-allocated records, made on first request and freed by the erase; the second
 * only points at render surfaces that live elsewhere, so a surface has to be unregistered before
 * it goes away. Each routine does nothing, or answers null or 0, while its map is null.
 */
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

TextureRecordGLES* FindTextureRecordGLES(TextureID texture)
{
    NativeTextureMap* map = GetNativeTextureMap();
    return map != nullptr ? static_cast<TextureRecordGLES*>(map->Find(texture)) : nullptr;
}

TextureRecordGLES* GetOrCreateTextureRecordGLES(TextureID texture)
{
    NativeTextureMap* map = GetNativeTextureMap();
    if (map == nullptr || texture == -1 || texture == -2)
        return nullptr;
    if (void* existing = map->Find(texture))
        return static_cast<TextureRecordGLES*>(existing);
    TextureRecordGLES* record = TAVIX_NEW(TextureRecordGLES, kMemGfxDevice)();
    map->Insert(texture, record);
    return record;
}

GLuint EraseTextureRecordGLES(TextureID texture)
{
    NativeTextureMap* map = GetNativeTextureMap();
    if (map == nullptr)
        return 0;
    TextureRecordGLES* record = static_cast<TextureRecordGLES*>(map->Find(texture));
    if (record == nullptr)
        return 0;
    // Read before the record is freed, since the name is what the caller needs to delete the GL
    // texture.
    const GLuint name = record->name;
    map->Erase(texture);
    TAVIX_DELETE(record, kMemGfxDevice);
    return name;
}

void ForgetTextureNamesGLES()
{
    NativeTextureMap* map = GetNativeTextureMap();
    if (map == nullptr)
        return;
    map->ForEach(
        [](TextureID, void* record, void*) {
            TextureRecordGLES& texture = *static_cast<TextureRecordGLES*>(record);
            // The records stay in the map and keep their target, so pointers to them remain valid.
            texture.name = 0;
            texture.lastWrite = 0;
        },
        nullptr);
}

RenderSurfaceGLES* FindColorSurfaceGLES(TextureID texture)
{
    NativeTextureMap* map = GetRenderSurfaceMap();
    return map != nullptr && texture != 0 ? static_cast<RenderSurfaceGLES*>(map->Find(texture)) : nullptr;
}

void RegisterColorSurfaceGLES(RenderSurfaceGLES& surface)
{
    NativeTextureMap* map = GetRenderSurfaceMap();
    if (map != nullptr && surface.textureID != 0 && surface.textureID != -1 && surface.textureID != -2)
        map->Insert(surface.textureID, &surface);
}

void UnregisterColorSurfaceGLES(const RenderSurfaceGLES& surface)
{
    NativeTextureMap* map = GetRenderSurfaceMap();
    // The ID may have been registered for another surface since; that newer entry is left in
    // place.
    if (map != nullptr && surface.textureID != 0 && map->Find(surface.textureID) == &surface)
        map->Erase(surface.textureID);
}
