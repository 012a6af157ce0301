#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"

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
            texture.name = 0;
            texture.lastWrite = 0;
        },
        nullptr);
}
