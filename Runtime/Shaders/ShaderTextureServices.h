#pragma once
// What the shader layer needs of texture objects, which live above it: the
// values a property sheet reads when a texture is assigned, and the default
// texture of each dimension that unset texture properties fall back to.
// The texture code fills this seam at start-up; until it does, no texture
// object can be read (a sheet treats one as none, with a logged error) and
// every default texture is 0.
//
// Threads: filled on the main thread at start-up and clean-up; read by the
// main thread.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture;

// A texture object as a property sheet reads it.
struct ShaderTextureInfo
{
    TextureID textureID = 0;          // the device texture shaders sample (scaled, padded copy if any)
    TextureID unscaledTextureID = 0;  // the texture at its own size
    int32_t dimension = kTexDimNone;  // TextureDimension
    int32_t glWidth = 0;              // size on the device
    int32_t glHeight = 0;
    int32_t dataWidth = 0;            // size of the texture's own data
    int32_t dataHeight = 0;
    float texelSizeX = 1.0f;          // 1 / width, 1 / height
    float texelSizeY = 1.0f;
    int32_t usageMode = 0;            // encoding of the texels (the texture's lightmap format)
    int32_t colorSpace = 0;           // 1: sampled as sRGB
};

struct ShaderTextureServices
{
    // Fills info from the texture; null: texture objects cannot be read.
    void (*getTextureInfo)(const Texture& texture, ShaderTextureInfo& info);
    // The default texture ID of a dimension (0-5); null: 0.
    TextureID (*getDefaultTextureID)(int32_t dimension);
    // The texture object of an instance ID (loaded when needed), null when
    // there is none; null entry: saved texture references resolve to none.
    const Texture* (*resolveTexture)(int32_t instanceID);
};

// Null uninstalls.
void SetShaderTextureServices(const ShaderTextureServices* services);
const ShaderTextureServices* GetShaderTextureServices();

// The texture of an instance ID through the services; null when they
// cannot resolve it.
const Texture* ResolveTexture(int32_t instanceID);

// The default texture of a dimension: 0 until the texture code installs its
// built-in textures.
TextureID GetDefaultTextureID(int32_t dimension);
