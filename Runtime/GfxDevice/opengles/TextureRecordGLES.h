#pragma once
// The OpenGL ES device's record of one engine texture ID, kept in the
// process-wide texture-ID map (NativeTextureMap): the GL texture name (0
// until one is generated), the barrier counter value of the last shader write
// into it (compute memory barriers), and the GL target kind as a texture
// dimension (2D until an upload or a surface says otherwise).
//
// Records are allocated under kMemGfxDevice. Threads: the GL thread.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

struct TextureRecordGLES
{
    GLuint name = 0;
    uint32_t lastWrite = 0;
    TextureDimension target = kTexDim2D;
};

// The record of a texture ID; null when the ID has none (or the map does not
// exist yet).
TextureRecordGLES* FindTextureRecordGLES(TextureID texture);
// The record, created as {0, 0, 2D} when the ID has none; null only when the
// map does not exist or the ID cannot be a key (-1, -2).
TextureRecordGLES* GetOrCreateTextureRecordGLES(TextureID texture);
// Removes the ID's record from the map and frees it; the GL texture is left
// alone (its name is returned, 0 when there was no record).
GLuint EraseTextureRecordGLES(TextureID texture);
// After the GL context was replaced: every record forgets its GL name (and
// its last shader write), since the names belong to the lost context and a
// new context may hand the same names out for other objects.
void ForgetTextureNamesGLES();
// The GL name of a texture ID (0 when it has no record).
inline GLuint GetTextureNameGLES(TextureID texture)
{
    const TextureRecordGLES* record = FindTextureRecordGLES(texture);
    return record != nullptr ? record->name : 0;
}
